#pragma once
// What every sample screen shares: making pictures and texts in the screen's
// coordinates (pixels, y from the bottom of the 320 by 240 screen), the
// title bar with its title and version texts, and the button and touch loops.

#include <cstddef>
#include <functional>

#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "app/CBillboard.h"
#include "app/CText.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"

class OdButton;

namespace samples {

const tColor TEXT_BLACK{0, 0, 0, 255};

// The title path joined with name.
Glib::ustring titleFile(const char* name);
// A shown picture from the title path + name at (x, y, depth), added to the
// host draw manager.
boost::shared_ptr<CBillboard> addPicture(const char* name, int x, int y, int depth);
// A text in the sample font, opaque black.
boost::shared_ptr<CText> makeText(const Glib::ustring& text, const Glib::ustring& font, int size, int x, int y,
                                  int depth);

struct TitleBar {
    boost::shared_ptr<CBillboard> bar;
    boost::shared_ptr<CText> title;
    boost::shared_ptr<CText> version;
};

// Clears the keyboard manager's presses (making it when missing), and answers
// the sample font's path.
Glib::ustring prepareInput();
TitleBar makeTitleBar(const Glib::ustring& caption, const Glib::ustring& font);

// Registers a state's queues with the platform: the touch queue first (null
// for a state that reads no touches), then the button queue.
void listen(Corvane::Halvex::CTouchEventQueue* touches, Corvane::Halvex::CButtonEventQueue& buttons);
// Unregisters the same queues.
void stopListening(Corvane::Halvex::CTouchEventQueue* touches, Corvane::Halvex::CButtonEventQueue& buttons);
// A state's Suspend and Resume: "[name] Suspend" or "[name] Resume", then the
// queues unregistered or registered again.
void suspend(const Corvane::Halvex::CDebugKSV& debug, const char* name, Corvane::Halvex::CTouchEventQueue* touches,
             Corvane::Halvex::CButtonEventQueue& buttons);
void resume(const Corvane::Halvex::CDebugKSV& debug, const char* name, Corvane::Halvex::CTouchEventQueue* touches,
            Corvane::Halvex::CButtonEventQueue& buttons);

// Walks the queued button events; onEvent sees each state word first. A home
// press goes back to the picker and answers 1 at once; otherwise 0.
int keyLoop(Corvane::Halvex::CButtonEventQueue& queue, const Corvane::Halvex::CDebugKSV& debug, const char* name,
            const std::function<void(U32)>& onEvent);
// Walks the queued touches over buttons[0..count): a touch held in an enabled
// button shows it pressed; a touch ended inside it selects it.
int touchLoop(Corvane::Halvex::CTouchEventQueue& queue, const Corvane::Halvex::CDebugKSV& debug, const char* name,
              OdButton* buttons, std::size_t count, const std::function<void(int)>& select);

} // namespace samples
