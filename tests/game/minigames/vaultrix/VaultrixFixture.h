#pragma once
// The catching machine on the title's own frame loop, with the built demo
// data (layouts, art, curriculum tables) as its install folder and a scripted
// pen and button word as its input. Helpers drive it the way a child does:
// tapping the pump and the letters through the engine's input.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "TitleLoop.h"
#include "game/foundation/StateParameters.h"
#include "game/minigames/vaultrix/VaultrixState.h"
#include "support/ScriptedPen.h"

namespace vaultrixtest {

// The pen plus the engine's key word, for the home and hint buttons.
class Pen : public testsupport::ScriptedPen {
public:
    const dslib::InputEvent* doGetInput() override;
    std::uint16_t keys = 0;

private:
    dslib::InputEvent m_out;
    std::uint16_t m_lastKeys = 0;
};

class VaultrixLoop : public flowtest::TitleLoop {
protected:
    void SetUp() override;
    void TearDown() override;

    // Switches (without the wipe) to the machine's state with the record,
    // none when null, and answers its machine.
    game::Vaultrix* enter(boost::shared_ptr<dslib::GameStateParameters> record);
    game::Vaultrix* enterFreePlay() { return enter({}); }
    game::Vaultrix* enterAssemblyLine(bool vaultrix = false, bool pinwhirl = false, bool strokeby = false);
    game::VaultrixState* state() const;

    bool runUntil(const std::function<bool()>& done, int limit);
    // A pen tap: down for one frame, then up for one frame.
    void tap(int x, int y);
    void tapCentreOf(const dslib::Object* object);
    void pressKey(std::uint16_t key);

    // Taps the pump until the machine blows its letters and they wait.
    bool pumpUntilPlaying(game::Vaultrix& machine);
    // Taps every target letter still waiting (at most `count`); answers how many.
    int catchTargets(game::Vaultrix& machine, int count = 99);
    // Taps one letter that is not a target; false when there is none.
    bool tapWrongLetter(game::Vaultrix& machine);
    // A whole round: pump, catch (all targets, or all and one wrong), then
    // wait for the next round or the end of the game.
    bool playRound(game::Vaultrix& machine, bool withWrongTouch);
    // Rounds until the game asks to leave (at most limit rounds).
    bool playGame(game::Vaultrix& machine, bool withWrongTouch, int limit = 20);
    // Frames until a state change is asked for; false when none came.
    bool runUntilSwitch(int limit);

    std::vector<std::string> usageLog() const;
    // The exit codes of the activity-exit records written so far.
    std::vector<int> exitCodes() const;

    Pen* m_pen = nullptr;
    bool m_rootSet = false;
};

} // namespace vaultrixtest
