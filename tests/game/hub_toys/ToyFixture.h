#pragma once
// The heads-up display's test world plus a sound service over the platform's
// audio module (every toy sound exists as a silent file), the star events
// and the sounds a toy plays, and touches the way the root's touch pass
// leaves them on an object before the frame's updates.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/HudFixture.h"
#include "dslib/core/BrontSound.h"
#include "game/foundation/Letters.h"
#include "platform/PlatformFixture.h"
#include "support/SoundFiles.h"

namespace toytest {

using hudtest::px;
using hudtest::StarLog;

class ToyTest : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        slot().meterLevel = 0;
        std::filesystem::create_directories(m_dir / "install/audio");
        std::vector<std::string> names = {"Interactable_Present_Pop.wav", "Interactable_Present_Open.wav",
                                          "Global_AssemblyLine_Stop.wav", "Global_AssemblyLine_ChangeDir.wav"};
        for (std::uint32_t i = 0; i < 52; ++i) {
            names.push_back(game::getLetterSoundFile(i, 0, 4));
            names.push_back(game::getLetterSoundFile(i, 1, 4));
        }
        for (const std::string& name : names)
            testsupport::writeSilentWav(m_dir / ("install/audio/" + name), 100);
        table.brontSound = new dslib::BrontSound();
    }
    void TearDown() override
    {
        delete table.brontSound;
        table.brontSound = nullptr;
        HudTest::TearDown();
    }

    // The file names of the sounds started so far, oldest first.
    std::vector<std::string> sounds()
    {
        std::vector<std::string> out;
        for (const std::string& line : platformtest::readLines(m_dir / "data/audio.log")) {
            if (line.find("\"event\":\"start\"") == std::string::npos) continue;
            const std::size_t at = line.find("\"path\":\"");
            if (at == std::string::npos) continue;
            std::string path = line.substr(at + 8);
            path = path.substr(0, path.find('"'));
            out.push_back(path.substr(path.rfind('/') + 1));
        }
        return out;
    }

    // A touch that begins on the object this frame (the touch pass only
    // marks touchable objects).
    static void press(dslib::Object& o)
    {
        if (!(o.getFlags() & dslib::Object::FLAG_TOUCHABLE)) return;
        o.setFlag(dslib::Object::FLAG_TOUCHING, true);
        o.setFlag(dslib::Object::FLAG_WAS_TOUCHING, false);
    }
    // The same touch on the next frames.
    static void hold(dslib::Object& o)
    {
        if (o.getFlags() & dslib::Object::FLAG_TOUCHABLE)
            o.setFlag(dslib::Object::FLAG_TOUCHING | dslib::Object::FLAG_WAS_TOUCHING, true);
    }
    static void release(dslib::Object& o)
    {
        o.setFlag(dslib::Object::FLAG_TOUCHING | dslib::Object::FLAG_WAS_TOUCHING, false);
    }
    // One frame of the scene tree.
    void frame() { topScreen().updateTree(); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    static dslib::basic_sVector<int> screenOf(const dslib::Object& o)
    {
        return o.getPosition() - theDSLib->camera2D->m_topLeft;
    }
    static std::vector<std::uint32_t> points(const StarLog& log)
    {
        std::vector<std::uint32_t> out;
        for (const game::StarEvent& e : log.events)
            out.push_back(e.points);
        return out;
    }
};

} // namespace toytest
