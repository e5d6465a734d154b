#pragma once
// The in-game cutscene engine. Held by the service table from start-up to
// shut-down; it plays nothing until a level asks it to.

namespace game {
namespace ics {

class Cutscene {
public:
    Cutscene() = default;
    Cutscene(const Cutscene&) = delete;
    Cutscene& operator=(const Cutscene&) = delete;
    virtual ~Cutscene() = default;
};

} // namespace ics
} // namespace game
