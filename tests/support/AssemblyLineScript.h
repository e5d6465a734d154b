#pragma once
// The first assembly line as apphost's input script plays it on the
// handheld's screen (320x240), for the end-to-end tests and the benches that
// count its frames: a later launch (the story heard, the tutorials and the
// walking lesson done; the youngest grade of the range, so the line is the
// first assembly level, two machines of one round each). Each step is a tap
// at a refresh, with room on both sides for a screen that comes a little
// earlier or later.

#include <string>

namespace testsupport {

// An input-script tap: the pen down at (x, y) on the refresh, up four
// refreshes later.
inline std::string tap(int refresh, int x, int y)
{
    return std::to_string(refresh) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(refresh + 4) + " up\n";
}

namespace line {

struct Point {
    int x, y;
};

// A later launch: the story starts again, a tap skips it, and the title
// menu's Start leads to the hub.
constexpr int kSkipAt = 420;
constexpr Point kSkip{160, 120};
constexpr int kStartAt = 600;
constexpr Point kStart{160, 110};
// Bront stands where the companion enters the hub; a tap on him offers the
// line's letter, whose pop-up's tick starts the line.
constexpr int kBrontAt = 1400;
constexpr Point kBront{77, 195};
constexpr int kTickAt = 2200;
constexpr Point kTick{225, 178};
// The catching machine: five pumps of the handle blow the letters, and the
// two targets ("T" on the line's first letter) wait at their slots.
constexpr Point kPump{278, 140};
constexpr int kPumps[] = {2600, 2660, 2720, 2780, 2840};
constexpr int kFirstTargetAt = 2920;
constexpr Point kFirstTarget{84, 80};
constexpr int kSecondTargetAt = 2950;
constexpr Point kSecondTarget{44, 62};
// The ball machine, the line's last: the middle picture ("tree") is the
// letter's, the tick under the pictures confirms it, and the launcher at the
// top fires the balls the answer loaded until none is left.
constexpr int kPictureAt = 4500;
constexpr Point kPicture{68, 96};
constexpr int kConfirmAt = 4540;
constexpr Point kConfirm{72, 136};
constexpr Point kLauncher{228, 12};
constexpr int kLaunches[] = {4620, 4680, 4740, 4800, 4860, 4920, 4980, 5040, 5100, 5160};
// The letter reveal: the machine's switch confirms the letter, and smoke
// then covers the screen. The switch lights only once Bront's opening lines
// are over (about refresh 7190 with today's voices).
constexpr int kSwitchAt = 7300;
constexpr Point kSwitch{160, 168};
// Once the smoke covers the screen, the pen brushes it away (scrub); the
// line is back at the hub by kHubAgain.
constexpr int kScrubFrom = kSwitchAt + 500;
constexpr int kHubAgain = kSwitchAt + 1200;

inline std::string tapAt(int refresh, Point p)
{
    return tap(refresh, p.x, p.y);
}

// The smoke brushed away, from the refresh on (kScrubFrom on the handheld's
// line): the pen held down and swept across the screen from LEFT to RIGHT,
// row after row.
inline std::string scrub(int from = kScrubFrom, int left = 30, int right = 310)
{
    std::string lines;
    int refresh = from;
    for (int y = 30; y <= 210; y += 15) {
        lines += std::to_string(refresh++) + " down " + std::to_string(left - 20) + " " + std::to_string(y) + "\n";
        for (int x = left; x <= right; x += 20)
            lines += std::to_string(refresh++) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        lines += std::to_string(refresh++) + " up\n";
    }
    return lines;
}

// From the launch to the hub: the story skipped, Start.
inline std::string toTheHub()
{
    return tapAt(kSkipAt, kSkip) + tapAt(kStartAt, kStart);
}

// The catching machine played: its pumps and its two targets.
inline std::string catchingMachine()
{
    std::string s;
    for (int pump : kPumps)
        s += tapAt(pump, kPump);
    return s + tapAt(kFirstTargetAt, kFirstTarget) + tapAt(kSecondTargetAt, kSecondTarget);
}

// The ball machine played: the picture, the tick, every launch.
inline std::string ballMachine()
{
    std::string s = tapAt(kPictureAt, kPicture) + tapAt(kConfirmAt, kConfirm);
    for (int launch : kLaunches)
        s += tapAt(launch, kLauncher);
    return s;
}

// The whole line from the launch to the reveal's switch.
inline std::string taps()
{
    return toTheHub() + tapAt(kBrontAt, kBront) + tapAt(kTickAt, kTick) + catchingMachine() + ballMachine() +
           tapAt(kSwitchAt, kSwitch);
}

} // namespace line

} // namespace testsupport
