#pragma once
// The state that hosts a menu hub built from layout files. The switch's menu
// record says which hub: type 0 is the title menu hub, any other type or no
// record builds none, and the state then shows nothing, ignores input and
// does nothing per frame. The state hears every input event before the
// listeners that subscribed earlier and hands it to the hub.

#include <memory>

#include "dslib/core/GameState.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/menus/MainMenuHub.h"

namespace game {

class JsonMenuState : public GlyphmillState, public dslib::Listener<dslib::InputEvent> {
public:
    JsonMenuState();
    ~JsonMenuState() override;

    dslib::GameStateID getId() const override { return ID; }
    // The hub runs the in-game cutscene engine itself, so the base state's
    // step is not run here.
    void update() override;
    void receive(const dslib::Event<dslib::InputEvent>& event) override;

    // Null when the record asked for no hub.
    MainMenuHub* getMenuHub() const { return m_hub.get(); }

    static inline dslib::GameStateID& ID = stateid::JsonMenu;

private:
    std::unique_ptr<MainMenuHub> m_hub;
};

} // namespace game
