#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/CAppManager.h"
#include "app/CLogFile.h"

using namespace LogData::Pelorin;
using platformtest::readLines;

namespace {

class UsageLog : public platformtest::PlatformTest {};

TEST_F(UsageLog, EveryRecordIsOneJsonLineWithItsFieldsNamed) {
    advanceMs(1500);
    CLogFile* log = CAppManager::Instance()->GetLogFile();
    ASSERT_EQ(log, CLogFile::Instance());
    log->Append(CTitleStart(42, "000-000000", "0.0.0.0", 0));
    log->Append(CTitleExit(3));
    log->Append(CActivityStart("VX", "FP", "1.3"));
    log->Append(CActivityExit(0, 5));
    log->Append(CCorrectAnswer(60, "", ""));
    log->Append(CWrongAnswer(61, "q", "icantspell"));
    log->Append(CHintRequest(7, "letter: t"));
    log->Append(CLevelUp("2.1"));
    log->Append(CLevelDown("1"));
    log->Append(CAchievementEarned(47));
    log->Append(CGameStart("qp"));
    log->Append(CGameAreaStart("gen"));
    log->Append(CGameAreaExit());
    log->Append(CGameExit());
    log->Append(CCyoStart(9, "spelling"));
    log->Append(CCyoExit(9, "spelling"));
    const char* expected[] = {
        "\"record\":\"TitleStart\",\"productId\":42,\"partNumber\":\"000-000000\",\"packageVersion\":\"0.0.0.0\","
        "\"logDataVersion\":0}",
        "\"record\":\"TitleExit\",\"exitCode\":3}",
        "\"record\":\"ActivityStart\",\"activity\":\"VX\",\"mode\":\"FP\",\"level\":\"1.3\"}",
        "\"record\":\"ActivityExit\",\"score\":0,\"exitCode\":5}",
        "\"record\":\"CorrectAnswer\",\"questionId\":60,\"question\":\"\",\"answer\":\"\"}",
        "\"record\":\"WrongAnswer\",\"questionId\":61,\"question\":\"q\",\"answer\":\"icantspell\"}",
        "\"record\":\"HintRequest\",\"questionId\":7,\"hint\":\"letter: t\"}",
        "\"record\":\"LevelUp\",\"level\":\"2.1\"}",
        "\"record\":\"LevelDown\",\"level\":\"1\"}",
        "\"record\":\"AchievementEarned\",\"achievementId\":47}",
        "\"record\":\"GameStart\",\"game\":\"qp\"}",
        "\"record\":\"GameAreaStart\",\"area\":\"gen\"}",
        "\"record\":\"GameAreaExit\"}",
        "\"record\":\"GameExit\"}",
        "\"record\":\"CyoStart\",\"dataSetId\":9,\"kind\":\"spelling\"}",
        "\"record\":\"CyoExit\",\"dataSetId\":9,\"kind\":\"spelling\"}",
    };
    std::vector<std::string> lines = readLines(m_dir / "data/usage.log");
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], std::string("{\"time\":1.500,") + expected[i]);
}

TEST_F(UsageLog, TextIsEscapedAndInvalidBytesReplaced) {
    CLogFile::Instance()->Append(CLevelUp("a\"b\\c\nd\x01\xff" "\xc3\xa9"));
    std::vector<std::string> lines = readLines(m_dir / "data/usage.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"level\":\"a\\\"b\\\\c\\nd\\u0001\xEF\xBF\xBD\xc3\xa9\"}"), std::string::npos) << lines[0];
}

TEST_F(UsageLog, LaunchesAndHomeRequestsAreRecorded) {
    Glib::ustring query = "tutorialId=TZV.7.0&myLetter=t";
    CAppManager::Instance()->PushApp("/tutorials/TZV_Tutorials.swf", &query);
    CAppManager::Instance()->PopApp();
    CAppManager::Instance()->PopApp();
    ASSERT_EQ(CAppManager::Instance()->GetLaunches().size(), 1u);
    EXPECT_EQ(CAppManager::Instance()->GetLaunches()[0].query, query);
    EXPECT_TRUE(CAppManager::Instance()->IsPopRequested());
    std::vector<std::string> lines = readLines(m_dir / "data/usage.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"time\":0.000,\"record\":\"PushApp\",\"path\":\"/tutorials/TZV_Tutorials.swf\",\"query\":"
                        "\"tutorialId=TZV.7.0&myLetter=t\"}");
    EXPECT_EQ(lines[1], "{\"time\":0.000,\"record\":\"PopApp\"}");
}

} // namespace
