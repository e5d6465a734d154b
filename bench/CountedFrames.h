#pragma once
// The counted work of the frame benches' "--count" (Verdict.h): frames of one
// side (a class with frame()), in a function of its own for each side and
// size, out of line so that callgrind's inclusive count of it is the frames
// alone.

#include <string>

#include "Verdict.h"

namespace benchsupport {

template <class Side, int N>
[[gnu::noipa]] void countedFrames(Side& side, int frames)
{
    for (int i = 0; i < frames; ++i)
        side.frame();
}

// The name callgrind gives countedFrames<Side, N> for a side declared in a
// bench's unnamed namespace, as InstructionCounts::of looks it up.
inline std::string countedFramesName(const std::string& side, int n)
{
    return "countedFrames<(anonymous namespace)::" + side + ", " + std::to_string(n) + ">";
}

// Counts steady frames (countedSteady) of the side `make()` gives, N items a
// frame.
template <class Side, int N, typename Make>
void countSteadyFrames(Make&& make, int frames)
{
    countedSteady(make, [&](Side& side) { countedFrames<Side, N>(side, frames); });
}

} // namespace benchsupport
