#pragma once
// The letter reveal that ends the assembly line or a full star meter. It owns
// the letter machine and the transformation menu (whose panel lies above the
// machine's), hands the switch's record to the machine - free play draws the
// letter itself; the assembly line brings the learned letter - and steps the
// cutscene queue, then the machine, then the transformation, every frame. It
// always ends in the hub, which the transformation asks for. Without a record
// it is free play.

#include "dslib/core/GameState.h"
#include "game/flow/DedaveMenu.h"
#include "game/flow/DedaveTransformationMenu.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"

namespace game {

class DedaveState : public GlyphmillState {
public:
    DedaveState();
    // The transformation menu goes first, then the machine, then the base.
    ~DedaveState() override;

    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    DedaveMenu& getMenu() { return m_menu; }
    DedaveTransformationMenu& getTransformation() { return m_transformation; }

    static constexpr int MENU_PRIORITY = 1;
    static constexpr int TRANSFORMATION_PRIORITY = 2;

    static inline dslib::GameStateID& ID = stateid::Dedave;

private:
    DedaveMenu m_menu;
    DedaveTransformationMenu m_transformation;
};

} // namespace game
