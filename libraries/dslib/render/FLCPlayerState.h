#pragma once
// A game state that plays queues of FLI/FLC animations on the top and bottom
// background layers and then moves on to the next queued state. A screen
// without animations shows a still background instead. With `skippable` set,
// a touch or a key ends it early. It never enters the state history.

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"

#include <cstdint>
#include <list>
#include <string>

namespace dslib {

class FLCPlayer;

class FLCPlayerStateParameters : public GameStateParameters {
public:
    std::list<std::string> topAnimations;
    std::list<std::string> bottomAnimations;
    std::string background;  // still background for a screen without animations
    std::int32_t song = -1;  // numbered song; -1 stops the song
    std::int32_t sound = -1; // numbered effect; -1 stops all effects
    // The state may end once the last animation of a screen has passed this
    // frame; negative values count from the end (-1 is the last frame).
    std::int32_t endFrame = -1;
    std::uint8_t skippable = 0;
    // Open by path (streamed, or loaded whole for compressed members) rather
    // than through the resource manager.
    std::uint8_t stream = 1;
};

class FLCPlayerState : public GameState, public Listener<InputEvent> {
public:
    // Key bits that skip the state when it is skippable.
    static constexpr std::uint16_t SKIP_KEYS = 0x2FFF;
    static constexpr unsigned SCREEN_COUNT = 2; // 0 top, 1 bottom (also the layer index)

    FLCPlayerState();
    ~FLCPlayerState() override;

    GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;
    void receive(const Event<InputEvent>& event) override;

    // A screen is finished when its queue is empty and its last animation has
    // passed the end frame (or it never had one).
    bool isScreenFinished(unsigned screen) const;
    FLCPlayer* getPlayer(unsigned screen) const { return screen < SCREEN_COUNT ? m_players[screen] : nullptr; }
    const std::list<std::string>& getQueue(unsigned screen) const
    {
        return m_queues[screen < SCREEN_COUNT ? screen : 0];
    }

    static const GameStateID ID;

private:
    void stepScreen(unsigned screen);
    void openNext(unsigned screen);
    void moveOn();

    FLCPlayer* m_players[SCREEN_COUNT] = {nullptr, nullptr};
    std::list<std::string> m_queues[SCREEN_COUNT];
    std::int32_t m_endFrame = -1;
    std::uint8_t m_skippable = 0;
    std::uint8_t m_stream = 1;
};

} // namespace dslib
