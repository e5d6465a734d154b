// The application object in-process: start-up, the warm-up and paced frames,
// the usage records and shut-down.
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OdApp.h"
#include "app/CAppManager.h"
#include "app/CGraphics2D.h"
#include "app/PlatformHost.h"
#include "dslib/core/BaseGame.h"
#include "game/flow/StartupState.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "port/Display.h"

namespace od_app_test {

namespace {

timespec s_now{};

void fakeClock(timespec* now)
{
    *now = s_now;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

class OdAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_folder.path();
        std::filesystem::create_directories(m_root / "install");
        m_config.installDir = (m_root / "install").string();
        m_config.dataDir = (m_root / "data").string();
        FramePacer::setClock(fakeClock);
        s_now = {50, 0};
    }
    void TearDown() override
    {
        FramePacer::setClock(nullptr);
        OdApp::setExitType(1);
        CAppManager::Instance()->Reset();
        platform::Shutdown();
        std::filesystem::remove_all(m_root);
    }
    void configure()
    {
        std::string error;
        ASSERT_TRUE(platform::Configure(m_config, error)) << error;
    }
    // One host call per 60 Hz period.
    void update(CAppInterfacePtr& app, int calls)
    {
        for (int i = 0; i < calls; ++i) {
            s_now.tv_nsec += 16666667;
            if (s_now.tv_nsec >= 1000000000) {
                s_now.tv_nsec -= 1000000000;
                ++s_now.tv_sec;
            }
            app->Update();
        }
    }
    std::vector<std::string> usage() { return readLines(m_config.dataDir + "/usage.log"); }

    testsupport::TempDir m_folder{"glyphmill-odapp"};
    std::filesystem::path m_root;
    platform::Config m_config;
};

TEST_F(OdAppTest, StartRecordCarriesTheMetaInformationOrItsDefaults)
{
    struct Case {
        const char* metaInf; // null: no file
        const char* expected;
    } cases[] = {
        {nullptr, "\"productId\":0,\"partNumber\":\"000-000000\",\"packageVersion\":\"0.0.0.0\",\"logDataVersion\":0"},
        {"product_id = 77\npart_number = 152-00001\npackage_version = 2.1.0.0\n",
         "\"productId\":77,\"partNumber\":\"152-00001\",\"packageVersion\":\"2.1.0.0\",\"logDataVersion\":1"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_root / "install" / "meta.inf");
        if (c.metaInf) std::ofstream(m_root / "install" / "meta.inf") << c.metaInf;
        configure();
        CAppInterfacePtr app = CreateApp(nullptr);
        app->Enter();
        app->Exit();
        app.reset();
        const std::vector<std::string> lines = usage();
        ASSERT_EQ(2u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(c.expected)) << lines[0];
        platform::Shutdown();
        std::filesystem::remove_all(m_root / "data");
    }
}

TEST_F(OdAppTest, WarmUpThenTheEngineRunsAndTheExitRecordTellsHowTheTitleLeft)
{
    // The home exit comes first: the start after it leaves as the system's.
    for (bool returnHome : {true, false}) {
        configure();
        CAppInterfacePtr app = CreateApp(nullptr);
        app->Enter();
        ASSERT_NE(nullptr, game::the.player);
        ASSERT_NE(nullptr, game::the.baseGame);
        ASSERT_NE(nullptr, game::the.baseGame->getCurrentGameState());
        EXPECT_EQ(game::StartupState::ID, game::the.baseGame->getCurrentGameState()->getId())
            << "the start state exists when start-up returns";
        EXPECT_EQ(16, g_screenBrightness) << "white until the start state fades in";

        update(app, 29);
        // The player's off-task wait grows by one in every engine frame and
        // starts at 151; no key is pressed here.
        EXPECT_EQ(151u, game::the.player->m_offTaskTime) << "no engine frame in the warm-up";
        EXPECT_EQ(29u, CGraphics2D::Instance()->GetSwapCount());
        update(app, 10);
        EXPECT_EQ(161u, game::the.player->m_offTaskTime);
        EXPECT_EQ(39u, CGraphics2D::Instance()->GetSwapCount());

        if (returnHome) game::the.player->returnHome();
        app->Exit();
        app.reset();
        EXPECT_EQ(nullptr, game::the.player);
        EXPECT_EQ(nullptr, game::the.baseGame) << "no slot keeps the deleted base game";
        EXPECT_EQ(nullptr, game::the.persistence) << "no slot keeps the deleted save manager";
        const std::vector<std::string> lines = usage();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::string::npos, lines.back().find(returnHome ? "\"exitCode\":1" : "\"exitCode\":3"))
            << lines.back();
        EXPECT_TRUE(std::filesystem::exists(m_config.dataDir + "/SAVE.DAT"));
        platform::Shutdown();
        std::filesystem::remove_all(m_root / "data");
    }
}

// Start-up reads its string tables, fonts and layouts out of the packed
// archive: the file is opened once, however many members are read before the
// first frame. The kernel reports every open of the file to a watch on it
// (closes are watched too: the kernel folds a repeated event into the unread
// one before it, and an open after a close is not a repeat).
TEST_F(OdAppTest, ThePackedArchiveIsOpenedOnceBeforeTheFirstFrame)
{
    const std::filesystem::path built = std::filesystem::path(GLYPHMILL_INSTALL_DATA_DIR) / "fs.arc";
    ASSERT_TRUE(std::filesystem::exists(built)) << "the demo data is built with the tests";
    const std::filesystem::path archive = m_root / "install" / "fs.arc";
    std::filesystem::copy_file(built, archive);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, archive.c_str(), IN_OPEN | IN_CLOSE), 0);

    configure();
    CAppInterfacePtr app = CreateApp(nullptr);
    app->Enter();
    update(app, 30);
    // The off-task wait starts at 151 and grows by one in every engine frame.
    ASSERT_EQ(152u, game::the.player->m_offTaskTime) << "the first engine frame has run";
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) != 0;
    close(watch);
    EXPECT_EQ(1, opens);
    app->Exit();
    app.reset();
}

} // namespace

} // namespace od_app_test
