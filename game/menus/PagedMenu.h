#pragma once
// What the badges and micromods menus share: pages of layout objects that
// slide sideways by one page width over 30 frames, a page indicator sprite
// whose frame is the page number, and the hit test of a new touch against an
// object's box in whole pixels (edges included).

#include <cstdint>

#include "dslib/core/Input.h"
#include "dslib/core/Vector.h"

namespace dslib {
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {
namespace paging {

constexpr unsigned SLIDE_FRAMES = 30;
// Both menus have three pages; the last one ends their tables.
constexpr unsigned PAGES = 3;

// Starts a linear move of the object to target (20.12) over the slide.
void slideTo(dslib::Object* object, const dslib::basic_sVector<int>& target);
// Starts a linear move of the object by dx whole pixels over the slide.
void slideBy(dslib::Object* object, int dx);
// The page the indicator shows (0 without one).
unsigned pageOf(const dslib::NewSpriteObject* indicator);
void showPage(dslib::NewSpriteObject* indicator, unsigned page);
// Whether the object's move of the last slide has ended.
bool isStill(const dslib::Object* object);
// The distance in whole pixels between two objects' x positions.
int pageWidth(const dslib::Object* first, const dslib::Object* firstOfNextPage);
// A touch that began this frame and lies in the object's absolute box.
bool isNewTouchOn(const dslib::InputEvent& input, const dslib::Object* object);

} // namespace paging
} // namespace game
