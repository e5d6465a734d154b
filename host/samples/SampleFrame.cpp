/*
 * Holds the plumbing that sample screens have in common: building pictures and texts, hooking a
 * screen's event queues to the platform, and turning queued events into actions. The functions
 * keep no state of their own; a screen passes in its queues, buttons and debug output, while the
 * title path, draw manager and keyboard manager are shared singletons. A screen calls listen
 * before its loops can see events, and stopListening when it leaves.
 */
#include "SampleFrame.h"

#include "OdApp.h"
#include "OdButton.h"
#include "OdPickerState.h"
#include "app/CDrawManager.h"
#include "app/CSystemData.h"
#include "app/KeyboardManager.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"

namespace samples {

Glib::ustring titleFile(const char* name)
{
    return CSystemData::Instance()->GetCurrentTitlePath() + name;
}

boost::shared_ptr<CBillboard> addPicture(const char* name, int x, int y, int depth)
{
    boost::shared_ptr<CBillboard> picture(new CBillboard);
    picture->loadTexture(titleFile(name), nullptr);
    picture->setOrigin(tVect2{0, 0});
    // Positions carry 16 fraction bits: y 220 is stored as 220 * 65536 = 14417920.
    picture->setPosition(tVect3{x << 16, y << 16, depth << 16});
    picture->show();
    CDrawManager::Instance()->add(picture);
    return picture;
}

// Unlike addPicture, this does not hand the element to the draw manager: the caller keeps it and
// has to draw it.
boost::shared_ptr<CText> makeText(const Glib::ustring& text, const Glib::ustring& font, int size, int x, int y,
                                  int depth)
{
    boost::shared_ptr<CText> element(new CText);
    element->setText(text);
    element->setFont(font);
    element->setSize(size);
    element->setColor(TEXT_BLACK);
    element->setPosition(tVect3{x << 16, y << 16, depth << 16});
    return element;
}

Glib::ustring prepareInput()
{
    if (!KeyboardManager::keyManager) KeyboardManager::keyManager = new KeyboardManager;
    KeyboardManager::keyManager->clearButtonPressedMask(kButtonsAll);
    return CSystemData::Instance()->FindFont("MobuPropBold.ttf");
}

TitleBar makeTitleBar(const Glib::ustring& caption, const Glib::ustring& font)
{
    TitleBar made;
    made.bar = addPicture("images/titleBar.png", 0, 220, 2);
    made.title = makeText(caption, font, 12, 10, 227, 3);
    made.version = makeText("V 1.3.0", font, 8, 290, 227, 3);
    return made;
}

// The platform is given the queues' addresses, so both must stay alive until stopListening.
void listen(Corvane::Halvex::CTouchEventQueue* touches, Corvane::Halvex::CButtonEventQueue& buttons)
{
    if (touches) Corvane::Halvex::CEventKSV().RegisterEventListener(touches, 0);
    Corvane::Halvex::CButtonKSV().RegisterEventListener(&buttons);
}

void stopListening(Corvane::Halvex::CTouchEventQueue* touches, Corvane::Halvex::CButtonEventQueue& buttons)
{
    if (touches) Corvane::Halvex::CEventKSV().UnregisterEventListener(touches);
    Corvane::Halvex::CButtonKSV().UnregisterEventListener(&buttons);
}

void suspend(const Corvane::Halvex::CDebugKSV& debug, const char* name, Corvane::Halvex::CTouchEventQueue* touches,
             Corvane::Halvex::CButtonEventQueue& buttons)
{
    debug.DebugOut(4, "[%s] Suspend\n", name);
    stopListening(touches, buttons);
}

void resume(const Corvane::Halvex::CDebugKSV& debug, const char* name, Corvane::Halvex::CTouchEventQueue* touches,
            Corvane::Halvex::CButtonEventQueue& buttons)
{
    debug.DebugOut(4, "[%s] Resume\n", name);
    listen(touches, buttons);
}

int keyLoop(Corvane::Halvex::CButtonEventQueue& queue, const Corvane::Halvex::CDebugKSV& debug, const char* name,
            const std::function<void(U32)>& onEvent)
{
    for (const Corvane::Halvex::tButtonData& event : queue.GetQueue()) {
        const U32 buttonState = event.buttonState & 0xFFFFu;
        debug.DebugOut(4, "[%s] button: %d\n", name, int(buttonState));
        // Callers may pass nullptr, and calling an empty std::function would throw.
        if (onEvent) onEvent(buttonState);
        // Tested as a bit, so home counts even while other buttons are down.
        if (buttonState & Corvane::Halvex::kButtonHome) {
            debug.DebugOut(4, "\tHOME\n");
            // The picker is made on first need and reused after that.
            if (!OdPickerState::mState) OdPickerState::mState = new OdPickerState;
            OdApp::RequestNewState(OdPickerState::mState);
            // The rest of the queue belongs to a screen that is going away.
            return 1;
        }
    }
    return 0;
}

int touchLoop(Corvane::Halvex::CTouchEventQueue& queue, const Corvane::Halvex::CDebugKSV& debug, const char* name,
              OdButton* buttons, std::size_t count, const std::function<void(int)>& select)
{
    for (const Corvane::Halvex::tTouchData& event : queue.GetQueue()) {
        const U16 touchState = event.touchState;
        const int x = static_cast<U16>(event.x);
        // Events count y from the top, buttons from the bottom: 35 becomes 205. A y above 240
        // wraps, 250 to 65526, which is far off the screen.
        const int y = static_cast<U16>(240 - event.y);
        debug.DebugOut(4, "[%s] (%d, %d)\n", name, x, y);
        for (std::size_t i = 0; i < count; ++i) {
            OdButton& button = buttons[i];
            if (!button.isEnabled()) continue;
            // Reset before the hit test, so a button loses its pressed look once the touch slides
            // off it.
            button.setNormal();
            if (!button.hitTest(x, y)) continue;
            // State 1 is a touch still held; any other state inside the button selects it.
            if (touchState == 1)
                button.setPressed();
            else
                select(static_cast<int>(i));
        }
    }
    return 0;
}

} // namespace samples
