#pragma once
// A platform in a temporary folder whose profile the test writes (player,
// grade, grade range, milestones, badges), the save device in the player's
// data folder, and a save record in the service table.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dslib/data/Backup.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "platform/PlatformFixture.h"

namespace progresstest {

struct ProfileSpec {
    int player = 1;
    int grade = 1;
    int rangeLow = 0;
    int rangeHigh = 2;
    std::vector<std::string> milestones;
};

class ProgressTest : public platformtest::PlatformTest {
protected:
    void TearDown() override
    {
        game::the.save = nullptr;
        m_save.reset();
        PlatformTest::TearDown();
    }

    void useProfile(const ProfileSpec& spec)
    {
        std::string text = "player = " + std::to_string(spec.player) + "\ngrade = " + std::to_string(spec.grade) +
                           "\ngrade_range = " + std::to_string(spec.rangeLow) + " " + std::to_string(spec.rangeHigh) +
                           "\n";
        for (const std::string& m : spec.milestones)
            text += "milestone = " + m + "\n";
        std::filesystem::create_directories(m_dir / "data");
        platformtest::writeFile(m_dir / "data/profile.txt", text);
        configure();
        std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", (m_dir / "data").c_str());
    }

    // A save manager over the data folder's SAVE.DAT, loaded, in the table.
    save::Save& loadRecord()
    {
        game::the.save = nullptr;
        m_save.reset();
        m_save = std::make_unique<save::Save>();
        m_save->loadGame();
        game::the.save = m_save.get();
        return *m_save;
    }

    save::Slot& slot() { return *m_save->getCurrentSlot(); }
    std::string savePath() const { return m_dir / "data/SAVE.DAT"; }
    std::string asidePath() const { return m_dir / "data/SAVE.DAT.bak"; }

    std::unique_ptr<save::Save> m_save;
};

} // namespace progresstest
