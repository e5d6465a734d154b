#pragma once
// The title loop over the built demo data (layouts in the archive, art in the
// resource archive), with a scripted pen, scripted random draws, and sound
// time that advances with the frames, so that voices end by themselves.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "game/foundation/ProgressRandom.h"
#include "support/ScriptedPen.h"

namespace flowtest {

// Hands out the scripted numbers in order, then 0.
class ScriptedRandom : public game::ProgressRandomSource {
public:
    std::uint32_t next() override
    {
        if (draws.empty()) return 0;
        const std::uint32_t n = draws.front();
        draws.pop_front();
        return n;
    }
    std::deque<std::uint32_t> draws;
};

class RevealLoop : public TitleLoop {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: a 60th of a second of sound time, then the engine frame.
    void step();
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    // Steps until the current state has the id (at most limit frames).
    bool stepUntilState(int id, int limit);
    static bool contains(const std::vector<std::string>& files, const std::string& name);

    testsupport::ScriptedPen* m_pen = nullptr;
    ScriptedRandom m_random;
    bool m_dataReady = false;

private:
    game::ProgressRandomSource* m_previousRandom = nullptr;
};

} // namespace flowtest
