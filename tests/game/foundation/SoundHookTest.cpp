// The title, started on the demo data the build made, installs the lookup by
// which sound triggers in sprite files find their sound numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OdApp.h"
#include "app/CAppManager.h"
#include "app/PlatformHost.h"
#include "dslib/core/BaseGame.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/flow/GameImpl.h"
#include "game/foundation/Globals.h"
#include "lib/RdtWriter.h"
#include "support/SceneFixtures.h"
#include "support/TempDir.h"

namespace sound_hook_test {

namespace {

// The sound names in the order of their readable list (comments and blank
// lines skipped): a name's place is its sound number.
std::vector<std::string> soundNameList()
{
    std::vector<std::string> names;
    std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/data/sound/soundnames.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    return names;
}

class SoundHookTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CAppManager::Instance()->Reset();
        platform::Shutdown();
    }
    testsupport::TempDir m_folder{"glyphmill-soundhook"};
};

TEST_F(SoundHookTest, StartingTheTitleLetsSpriteFilesNameItsSounds)
{
    const std::string install = GLYPHMILL_INSTALL_DATA_DIR;
    const std::string sound = "Global_SFX_Klom_Transform";
    ASSERT_TRUE(std::filesystem::exists(install + "/game.rdt"))
        << "no built data in " << install << ": build the demodata target first";
    ASSERT_TRUE(std::filesystem::exists(install + "/audio/" + sound + ".wav")) << "the built data plays it";
    const std::vector<std::string> names = soundNameList();
    const auto listed = std::find(names.begin(), names.end(), sound);
    ASSERT_NE(listed, names.end());
    const int number = int(listed - names.begin());

    platform::Config config;
    config.installDir = install;
    config.dataDir = m_folder.str() + "/data";
    std::string error;
    ASSERT_TRUE(platform::Configure(config, error)) << error;

    dslib::NewSpriteObject::ms_pSFXTableFunc = nullptr;
    CAppInterfacePtr app = CreateApp(nullptr);
    app->Enter();
    ASSERT_NE(game::the.baseGame, nullptr);
    ASSERT_EQ(dslib::NewSpriteObject::ms_pSFXTableFunc, &game::SFXTableLookup) << "start-up installs the lookup";
    EXPECT_EQ(dslib::NewSpriteObject::ms_pSFXTableFunc(sound), number);

    {
        // A sprite whose file names the sound on its frame 1.
        std::vector<testsupport::SpriteFrameSpec> frames(2);
        dslib::NewSpriteObject sprite(
            testsupport::makeSprite(frames, {writer::rdtParamText("sfxtrigger", sound + ";100;2", 1, 0)}));
        sprite.loadSFXParams();
        ASSERT_EQ(sprite.getSoundTriggers().size(), 1u);
        EXPECT_EQ(sprite.getSoundTriggers()[0].sound, number);
        EXPECT_EQ(sprite.getSoundTriggers()[0].frame, 1);
        EXPECT_EQ(sprite.getSoundTriggers()[0].first, 100);
    }

    app->Exit();
    app.reset();
}

} // namespace

} // namespace sound_hook_test
