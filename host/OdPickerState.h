#pragma once
// The one platform host state the title keeps running: it hands the
// platform's touch events to the engine's touch stack once per frame. It also
// builds the platform sample project's menu (its pictures go into the host
// draw manager, which the title never draws) and the audio listener through
// which a finished sample clip would choose a sample screen.

#include <array>
#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "app/CBillboard.h"
#include "app/CText.h"
#include "samples/OdButton.h"

#include "app/CGameStateBase.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"

class OdPickerState : public CGameStateBase {
public:
    OdPickerState();
    ~OdPickerState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* userData) override;
    void Update(CGameStateHandler* handler) override;
    void Exit() override;

    // Feeds this frame's touch records to the touch stack; answers how many
    // records were handled.
    int DoTouchEventLoop();
    // Buttons reach the engine through its own device input source, so the
    // platform's button records are fetched and dropped.
    int DoKeyEventLoop();

    // The sample menu's action: 0 to 3 switch to the sample game, add-on,
    // badge or direction-pad screen (each made on first use and kept); 4 asks
    // the application manager to leave; anything else does nothing.
    void buttonSelected(unsigned short index);

    // The sample clip playing (kNoAudioID, -1, for none).
    std::int32_t getCurrentAudioId() const { return m_audioId; }
    void setCurrentAudioId(std::int32_t id) { m_audioId = id; }

    static const int SAMPLE_BUTTONS = 5;
    const OdButton& sampleButton(int index) const { return m_buttons[index]; }
    const boost::shared_ptr<CText>& menuTitle() const { return m_caption; }
    const boost::shared_ptr<CText>& menuVersion() const { return m_version; }
    Corvane::Halvex::IEventListener* audioListener() const { return m_listener; }

    // The one instance, created by the first OdApp::Enter and kept.
    static OdPickerState* mState;

    // The last touch handed over: x, y, phase (0 pen down, 3 pen up).
    static const int32_t* touchPoints();

private:
    void dropPendingEvents();
    void buildSampleMenu();

    Corvane::Halvex::CDebugKSV m_debug;
    boost::shared_ptr<CBillboard> m_titleBar;
    boost::shared_ptr<CText> m_caption;
    boost::shared_ptr<CText> m_version;
    boost::shared_ptr<CBillboard> m_background;
    std::array<Glib::ustring, SAMPLE_BUTTONS> m_captions;
    std::array<OdButton, SAMPLE_BUTTONS> m_buttons;
    Corvane::Halvex::CTouchEventQueue m_touchQueue;
    Corvane::Halvex::CButtonEventQueue m_buttonQueue;
    Corvane::Halvex::IEventListener* m_listener = nullptr;
    std::int32_t m_audioId = -1;
    bool m_registered = false;
};
