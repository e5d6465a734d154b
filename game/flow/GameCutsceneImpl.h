#pragma once
// The title's code-driven cutscene: the splash. The licensor's logo fades in
// from white on the main screen, stays for 120 frames, and the title goes on
// to the next queued state (the intro cutscene). Whatever the cutscene id,
// the splash is the one scene; the id decides only whether the home control
// may end it (not for the splash, id 0) and how the next state is picked.

#include <string>

#include "dslib/render/DrawStateWarmup.h"
#include "dslib/ui/cutscene/CutsceneImpl.h"

namespace game {

class GameCutsceneImpl : public dslib::CutsceneImpl {
public:
    explicit GameCutsceneImpl(int id);
    ~GameCutsceneImpl() override;

    void update() override;
    using dslib::CutsceneImpl::receive;
    // A new press of the home control ends any scene but the splash.
    void receive(const dslib::Event<dslib::InputEvent>& event) override;

    // The splash's segments, one per call that the runtime lets run.
    void CSSplashScreens();
    // Ends the scene and picks the next state; ignored while the engine is
    // switching states. A cutscene state in test mode only leaves test mode.
    void endCutscene();

    // The logo of the edition: the tablet has one of its own.
    static std::string splashBackground(bool tablet);

    static constexpr const char* PROMPT = "cutscenes/stylusTap";
    static constexpr int NO_TAP_SOUND = -1;
    // Frames the logo stays once it has faded in.
    static constexpr unsigned LOGO_FRAMES = 120;
    // While the logo stands still, the GL driver compiles the title's every
    // drawing state (see DrawStateWarmup) over this many of those frames, so
    // that no later refresh waits for it.
    static constexpr unsigned WARMUP_FRAMES = 100;
    // The engine's key bit of the home control.
    static constexpr unsigned short HOME_KEY = 0x0008;
    // The tap prompt stands this far from the right and bottom edges.
    static constexpr int PROMPT_RIGHT_INSET = 26;
    static constexpr int PROMPT_BOTTOM_INSET = 12;

private:
    dslib::DrawStateWarmup m_warmup;
};

} // namespace game
