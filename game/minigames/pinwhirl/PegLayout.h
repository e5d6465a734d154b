#pragma once
// A ball-machine peg board: a small layout menu whose sprite objects named
// "Pin01" to "Pin40" stand where the board's pins and bumpers stand. The
// pachinko world reads the objects (shows, lights and hides them) but never
// deletes them: they stay the layout's. A layout may use any subset of the
// forty names; what each object is follows from its sprite resource (see
// PachinkoWorld.h).

#include <string>

#include "dslib/ui/GenericMenu.h"

namespace dslib {
class Component;
}

namespace game {

class PegLayout : public dslib::GenericMenu {
public:
    // Builds the board from "json/" + name + ".json".
    explicit PegLayout(const std::string& name);
    ~PegLayout() override;

    dslib::GenericMenuID getClassId() const override { return ID; }
    // True for this class's id and for the generic menu's.
    bool isA(dslib::GenericMenuID id) const override;

    // The first screen's root as a panel; null when the layout built no first
    // screen (or its root is no panel).
    dslib::Component* getMenuPanel() const;

    static const dslib::GenericMenuID ID;
};

} // namespace game
