#pragma once
// The in-game cutscene engine: a queue of voice lines, animations and
// callbacks that the title's states step once a frame. Held by the service
// table from start-up to shut-down; it plays nothing until a level asks it to.
// Until the queue itself is built it holds no steps: update does nothing,
// terminate has nothing to drop and nothing is ever playing.

namespace game {
namespace ics {

class Cutscene {
public:
    Cutscene() = default;
    Cutscene(const Cutscene&) = delete;
    Cutscene& operator=(const Cutscene&) = delete;
    virtual ~Cutscene() = default;

    // Runs the front step of the queue.
    virtual void update() {}
    // Drops every queued step; input taken by a major cutscene comes back.
    virtual void terminate() {}
    // True while any step is queued.
    virtual bool isPlaying() const { return false; }
};

} // namespace ics
} // namespace game
