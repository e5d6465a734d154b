/*
 * Keeps nine key pictures in step with the button word. Enter builds the screen and starts
 * listening; each Update runs the key loop, which reloads the textures on button events, and then
 * draws and swaps the frame. The KEYS table ties together a key's bit, place, image name and debug
 * text, and the Key enum indexes both that table and mKeys. Exit takes the pictures out of the
 * draw manager and stops listening.
 */
#include "OdDpadState.h"

#include <string>

#include "SampleFrame.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"

OdDpadState* OdDpadState::mState = nullptr;

namespace {

struct KeyLook {
    Corvane::Halvex::tButtonState bit;
    int x, y;
    const char* image; // released picture, under images/; the pressed one adds "_high"
    const char* line;  // debug line while pressed, or null
};

// Rows must keep the order of the Key enum. A key added there without a row here would get a
// zero-filled one, whose null image keyImage cannot append.
const KeyLook KEYS[OdDpadState::KEY_COUNT] = {
    {Corvane::Halvex::kButtonLeft, 71, 65, "dpad_left", "\tLEFT\n"},
    {Corvane::Halvex::kButtonUp, 90, 102, "dpad_up", "\tUP\n"},
    {Corvane::Halvex::kButtonRight, 129, 65, "dpad_right", "\tRIGHT\n"},
    {Corvane::Halvex::kButtonDown, 90, 46, "dpad_down", "\tDOWN\n"},
    {Corvane::Halvex::kButtonA, 190, 80, "dpad_a", nullptr},
    {Corvane::Halvex::kButtonB, 230, 96, "dpad_b", nullptr},
    {Corvane::Halvex::kButtonHint, 192, 140, "dpad_hint", "\tHINT\n"},
    {Corvane::Halvex::kButtonLeftShoulder, 70, 160, "dpad_leftShoulder", "\tLEFT_SHOULDER\n"},
    {Corvane::Halvex::kButtonRightShoulder, 218, 160, "dpad_rightShoulder", "\tRIGHT_SHOULDER\n"},
};

// The order the key loop refreshes the pictures in.
const OdDpadState::Key REFRESH_ORDER[] = {
    OdDpadState::HINT,          OdDpadState::A,    OdDpadState::B,     OdDpadState::UP,
    OdDpadState::DOWN,          OdDpadState::LEFT, OdDpadState::RIGHT, OdDpadState::LEFT_SHOULDER,
    OdDpadState::RIGHT_SHOULDER};

// LEFT gives "images/dpad_left_high.png" when pressed and "images/dpad_left.png" when released.
std::string keyImage(int key, bool pressed)
{
    return std::string("images/") + KEYS[key].image + (pressed ? "_high.png" : ".png");
}

} // namespace

OdDpadState::OdDpadState() : mDebug(1024)
{}

OdDpadState::~OdDpadState() = default;

void OdDpadState::Enter(void*)
{
    mDebug.SetDebugLevel(4);
    mDebug.DebugOut(4, "[OdDpadState] DPAD STARTED\n\n");
    const Glib::ustring font = samples::prepareInput();
    samples::TitleBar bar = samples::makeTitleBar("Ondrix Sample Project - DPAD Demo", font);
    mTitleBar = bar.bar;
    mTitle = bar.title;
    mVersion = bar.version;
    for (int key = 0; key < KEY_COUNT; ++key)
        mKeys[key] = samples::addPicture(keyImage(key, false).c_str(), KEYS[key].x, KEYS[key].y, 3);
    mBackground = samples::addPicture("images/bg_badge.png", 0, 0, 0);
    // Null stands in for the touch queue here and in Exit, Suspend and Resume, so these calls must
    // change together.
    samples::listen(nullptr, mButtonQueue);
    mDebug.DebugOut(4, "[OdDpadState] finished Enter\n\n");
}

int OdDpadState::DoKeyEventLoop()
{
    return samples::keyLoop(mButtonQueue, mDebug, "OdDpadState", [this](U32 buttons) {
        // Every event redraws all keys from the whole word, so chords show.
        for (Key key : REFRESH_ORDER) {
            const bool pressed = (buttons & KEYS[key].bit) != 0;
            // The text is passed as the format string itself, so a line in the table must not
            // contain a percent sign.
            if (pressed && KEYS[key].line) mDebug.DebugOut(4, KEYS[key].line);
            // The billboard stays the same and only its texture is replaced, so nothing has to be
            // placed or added again.
            mKeys[key]->loadTexture(samples::titleFile(keyImage(key, pressed).c_str()), nullptr);
        }
    });
}

void OdDpadState::Update(CGameStateHandler*)
{
    mDebug.DebugOut(5, "[OdDpadState] Update\n\n");
    CGraphics2D::Instance()->clearBuffer();
    // A result of 1 means the picker was asked for, so this frame is neither drawn nor swapped.
    if (DoKeyEventLoop() == 1) return;
    CDrawManager::Instance()->drawAll();
    mTitle->draw(nullptr);
    mVersion->draw(nullptr);
    CGraphics2D::Instance()->swapBuffer();
}

void OdDpadState::Exit()
{
    CDrawManager* manager = CDrawManager::Instance();
    manager->remove(mTitleBar);
    manager->remove(mBackground);
    manager->deleteAll();
    samples::stopListening(nullptr, mButtonQueue);
}

void OdDpadState::Suspend()
{
    samples::suspend(mDebug, "OdDpadState", nullptr, mButtonQueue);
}

void OdDpadState::Resume()
{
    samples::resume(mDebug, "OdDpadState", nullptr, mButtonQueue);
}
