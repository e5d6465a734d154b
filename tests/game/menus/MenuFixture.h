#pragma once
// The title's own start-up (the flow tests' title loop) over the built demo
// data's layouts, art, fonts and strings, without its sounds: every voice
// line is refused at once, so a script runs through in frames. The profile
// is written first, so the cheats switch and the grade are the test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/Input.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/data/Strings.h"
#include "dslib/render/FontOverlay.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "port/Files.h"
#include "support/SoundFiles.h"

namespace hubmenutest {

class MenuLoop : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path demo = GLYPHMILL_INSTALL_DATA_DIR;
        if (!fs::exists(demo / "game.rdt")) GTEST_SKIP() << "the demo data is not built";
        fs::create_directories(m_dir / "install");
        for (const auto& entry : fs::directory_iterator(demo)) {
            if (entry.path().filename() == "audio") continue;
            fs::copy(entry.path(), m_dir / "install" / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        // Short silent stand-ins for the lines the menus and the story speak:
        // they play for their length on the platform's clock, which step()
        // moves along with the frames.
        fs::create_directories(m_dir / "install/audio");
        const auto silent = [this](const char* name) {
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 100);
        };
        for (const char* name : STORY)
            silent(name);
        for (const char* name : MENU_SOUNDS)
            silent(name);
        fs::create_directories(m_dir / "data");
        std::ofstream(m_dir / "data/profile.txt") << profile();
        TitleLoop::SetUp();
        if (!m_started) return;
        // What the host's start-up does with the install folder.
        DSLIBI_InitFS((m_dir / "install/").c_str());
        dslib::GlobalTable& table = *theDSLib;
        table.fileMan->registerArchive("/fs.arc", false);
        dslib::FontOverlay::registerStaticFontData("/fonts/smallUI.fnt");
        const auto& loaders = table.resourceManager->getLoaders();
        if (std::find(loaders.begin(), loaders.end(), table.fileResourceFactory) == loaders.end())
            table.resourceManager->appendLoader(table.fileResourceFactory);
        for (const char* name : {"GameStrings", "adhocstrings", "savegamestrings", "localizationStrings"})
            table.strings->loadAndGetFile(name, -1);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        table.resourceManager->addRdtLoader("/Game.rdt");
    }
    virtual std::string profile() const { return "grade = 3\ncheats = off\n"; }

    // One engine frame of 60 Hz time, on the platform's clock too.
    void step()
    {
        advanceMs(17);
        frame();
    }
    // Steps until the current state has the id (at most limit).
    bool stepUntilState(int id, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (game().getCurrentGameState() && game().getCurrentGameState()->getId() == id) return true;
            step();
        }
        return game().getCurrentGameState() && game().getCurrentGameState()->getId() == id;
    }
    // The sound files started, in order, as the platform's audio log has them.
    std::vector<std::string> started() const { return startedSince(0); }
    bool heard(const std::string& file)
    {
        const std::vector<std::string> all = started();
        return std::find(all.begin(), all.end(), file) != all.end();
    }

    // The opening story's voice lines, in the order it speaks them.
    static constexpr const char* STORY[] = {"Intro_Bront_1.ogg",
                                            "Intro_Bront_2.ogg",
                                            "Intro_Fennet_3.ogg",
                                            "Intro_Nubbo_4.ogg",
                                            "Intro_NubboFennet_5.ogg",
                                            "Intro_Klom_6.ogg",
                                            "Intro_Fennet_7.ogg",
                                            "Intro_Klom_8.ogg",
                                            "Intro_Finish_Fennet_1.ogg",
                                            "Global_Klom_Okay.ogg",
                                            "Intro_Finish_Klom_2.ogg",
                                            "Intro_Finish_Bront_3.ogg",
                                            "Intro_Finish_Nubbo_4.ogg",
                                            "Intro_Finish_Fennet_5.ogg",
                                            "Intro_Finish_Klom_6.ogg",
                                            "Intro_Finish_Bront_7.ogg",
                                            "Intro_Finish_NubboFennetKlom_8.ogg"};
    // What the title menu and its narration play.
    static constexpr const char* MENU_SOUNDS[] = {
        "h_KROM_MenuSelectSfx_6.ogg", "h_KROM_BackSfx_6.ogg",  "Start_Nar_Begin.ogg",        "Start_Nar_Badges.ogg",
        "Start_Nar_Micromods.ogg",    "Start_Nar_Options.ogg", "Credits_Klomper_People.ogg", "ExitGame.ogg"};

    // Frames until no state switch is under way (at most limit).
    void settle(int limit = 100)
    {
        for (int i = 0; i < limit && game().getTransitionStep() != dslib::BaseGame::STEP_IDLE; ++i)
            step();
    }
    // A touch that began this frame, as the player last saw it.
    static void newTouch(int x, int y)
    {
        dslib::InputEvent& input = game::the.player->m_input;
        input = dslib::InputEvent();
        input.touching = 1;
        input.x = std::uint16_t(x);
        input.y = std::uint16_t(y);
    }
    static void noInput() { game::the.player->m_input = dslib::InputEvent(); }
};

} // namespace hubmenutest
