#pragma once
// The title loop over the built demo data (layouts, art), with a scripted pen
// and a loaded save record: the menus run as on the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "TabletEdition.h"
#include "TitleLoop.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/core/Object.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"
#include "support/SoundFiles.h"

namespace menutest {

class MenuLoop : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        const std::filesystem::path install = GLYPHMILL_INSTALL_DATA_DIR;
        if (!std::filesystem::exists(install / "fs.arc")) GTEST_SKIP() << "the demo data is not built";
        DSLIBI_InitFS((install.string() + "/").c_str());
        m_root = true;
        game::the.fileMan->unregisterArchive("/fs.arc");
        ASSERT_TRUE(game::the.fileMan->registerArchive("/fs.arc", true));
        game::the.resourceManager->removeRdtLoader("/Game.rdt");
        game::the.resourceManager->addRdtLoader("/Game.rdt");
        // Plain files (layouts, fonts) reach the resource manager as on the device.
        const auto& loaders = game::the.resourceManager->getLoaders();
        if (std::find(loaders.begin(), loaders.end(), game::the.fileResourceFactory) == loaders.end())
            game::the.resourceManager->appendLoader(game::the.fileResourceFactory);
        m_pen = new testsupport::ScriptedPen();
        game::the.input->registerInputSource(Ref<dslib::InputSource>(m_pen));
        frame();
        if (!game::the.save->getCurrentSlot()) game::the.save->loadGame();
        ASSERT_NE(game::the.save->getCurrentSlot(), nullptr);
        ASSERT_TRUE(game::the.fileMan->has("json/AlphabetBook.json"));
        DSLIBI_SetScreenBrightness(0);
    }
    void TearDown() override
    {
        TitleLoop::TearDown();
        if (m_root) DSLIBI_InitFS(nullptr);
    }

    save::Slot& record() { return *game::the.save->getCurrentSlot(); }
    // Enters a state at once (no wipe) and runs one frame.
    template <class State>
    State* enter(boost::shared_ptr<dslib::GameStateParameters> params = {})
    {
        game().setGameState(State::ID, params, false);
        frame();
        return dynamic_cast<State*>(game().getCurrentGameState());
    }
    // A tap: pen down for one frame, then up for one.
    void tap(int x, int y)
    {
        m_pen->next = {x, y};
        frame();
        m_pen->next = {-1, -1};
        frame();
    }
    // A tap on the middle of the object's box as it stands now.
    void tapOn(const dslib::Object* object)
    {
        ASSERT_NE(object, nullptr);
        const auto box = object->getAbsBoundingBox();
        tap((box.min.x.toInt() + box.max.x.toInt()) / 2, (box.min.y.toInt() + box.max.y.toInt()) / 2);
    }
    // A voice file that plays for five seconds, so the lines queued behind it
    // stay in the queue.
    void provideVoice(const std::string& name) { testsupport::writeSilentWav(m_dir / ("install/audio/" + name), 5000); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Every voice-over started or waiting, in order, since the last clear.
    static bool heard(const std::string& name)
    {
        const dslib::BrontSound& sound = *game::the.brontSound;
        const auto& queue = sound.getVOQueue();
        return sound.getVOName() == name || std::find(queue.begin(), queue.end(), name) != queue.end();
    }
    // A paged menu on the tablet's wider screen: each of its three pages
    // stands whole on it and the other pages wholly off it (`items` in page
    // order, `perPage` a page), and the tablet's help, which the menu turns
    // off, does not show as an empty button.
    template <class Menu>
    void expectPagesWholeOnTablet(Menu& menu, const std::vector<const dslib::Object*>& items, unsigned perPage)
    {
        EXPECT_EQ(menu.m_pageWidth, 480);
        const dslib::Object* help = menu.getObject("help");
        ASSERT_NE(help, nullptr);
        EXPECT_FALSE(help->isEnabled());
        EXPECT_FALSE(help->isVisible());
        for (unsigned page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            if (page > 0) {
                tapOn(menu.m_rightButton);
                frames(40);
            }
            ASSERT_EQ(menu.m_pageIndicator->getFrame(), page);
            const dslib::Object* controls[] = {menu.m_backButton, menu.m_leftButton, menu.m_rightButton,
                                               menu.m_pageIndicator};
            for (const dslib::Object* control : controls)
                EXPECT_TRUE(wholeOnScreen(*control));
            for (unsigned i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(i);
                const bool shown = i / perPage == page;
                EXPECT_TRUE(shown ? wholeOnScreen(*items[i]) : wholeOffScreen(*items[i]));
            }
        }
    }
    ::testing::AssertionResult matches(const char* golden)
    {
        std::string path = "game/menus/golden/";
        path += golden;
        return testsupport::matchesGolden(m_gl->readPixels(), testsupport::sourcePath(path), 6, 40);
    }

    testsupport::ScriptedPen* m_pen = nullptr;
    bool m_root = false;
};

} // namespace menutest
