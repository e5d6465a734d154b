/*
 * Checks the text that usage records leave in data/usage.log. The fixture tests append records
 * through the CLogFile singleton, or make CAppManager calls that log by themselves, then read the
 * file back while the log is still in use and compare whole lines, so field order and number
 * format count too. The last step of that path, turning text into a JSON string, is also tested
 * alone through platform::JsonString.
 */
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/JsonText.h"

namespace usage_log_test {

using namespace LogData::Pelorin;
using platformtest::readLines;

namespace {

// The empty subclass gives these tests their own suite name. Each counts the lines of the whole
// file, so each must start without records from another test.
class UsageLog : public platformtest::PlatformTest {};

TEST_F(UsageLog, EveryRecordIsOneJsonLineWithItsFieldsNamed)
{
    // Must come before the first Append: 1500 ms is what puts 1.500 in the time field of every
    // line below.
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
    // Entries stand in the order of the appends and leave out the shared opening with the time,
    // which the loop puts in front.
    const char* expected[] = {
        ("\"record\":\"TitleStart\",\"productId\":42,\"partNumber\":\"000-000000\",\"packageVersion\":\"0.0.0.0\","
         "\"logDataVersion\":0}"),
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
    // Stops the test on a mismatch, since the loop indexes expected by the line count.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], std::string("{\"time\":1.500,") + expected[i]);
}

TEST_F(UsageLog, TextIsEscapedAndInvalidBytesReplaced)
{
    // A raw newline would split the record in two, so it has to come out as backslash and n. The
    // lone byte FF is replaced, while the valid pair C3 A9 after it stays.
    CLogFile::Instance()->Append(CLevelUp("a\"b\\c\nd\x01\xff"
                                          "\xc3\xa9"));
    std::vector<std::string> lines = readLines(m_dir / "data/usage.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"level\":\"a\\\"b\\\\c\\nd\\u0001\xEF\xBF\xBD\xc3\xa9\"}"), std::string::npos)
        << lines[0];
}

// A plain TEST needs another suite name, as GoogleTest refuses to mix TEST and TEST_F in one
// suite.
TEST(UsageLogText, OnlyWellFormedUtf8IsKeptAndEveryOtherByteIsReplaced)
{
    // U+FFFD in UTF-8. One stands for each rejected byte, not for each bad sequence: E2 82 cut
    // short gives two.
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"two bytes", "\xC3\xA9", "\xC3\xA9"},
        {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"first after the surrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
        {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lead byte F5", "\xF5\x80\x80", R + R + R},
        {"lead byte FF", "\xFF\x80\x80", R + R + R},
        {"overlong two bytes", "\xC0\xAF", R + R},
        {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
        {"overlong four bytes", "\xF0\x80\x80\xAF", R + R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"cut short", "a\xE2\x82", "a" + R + R},
        {"lone continuation", "\x80z", R + "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::JsonString(c.in), "\"" + c.out + "\"");
    }
}

TEST_F(UsageLog, LaunchesAndHomeRequestsAreRecorded)
{
    Glib::ustring query = "tutorialId=TZV.7.0&myLetter=t";
    CAppManager::Instance()->PushApp("/tutorials/TZV_Tutorials.swf", &query);
    // The second request adds no record: one push and two pops leave two lines.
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

} // namespace usage_log_test
