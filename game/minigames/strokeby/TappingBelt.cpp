// The tracing machine's belt: after a letter is traced, three copies of it
// ride toward the belt's right end and the child taps them. A tapped letter
// clicks, gives meter points in free play and fades; a letter past the end is
// dropped; an empty belt ends the round.
//
// The letters show only over the belt. The handheld's belt spans its screen,
// whose edges cut the letters as they come and go, and a letter leaves 20 px
// past the screen's right edge, whatever the belt's art measures; the
// tablet's wider screen shows the same belt with room on either side, so
// there its letters are cut at the belt's ends instead, and leave 20 px past
// its right end.

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/NewPanel.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Save.h"
#include "game/foundation/TitleSound.h"
#include "game/minigames/strokeby/Strokeby.h"
#include "port/Display.h"
#include <vo/Lines.h>

namespace game {

namespace {

using Vec = dslib::basic_sVector<int>;

// Medium coloured glyphs ("objects/letters/mediumColoredLetters/").
constexpr std::uint32_t BELT_GLYPH_TYPE = 1;
// Letters with a tail ride this much higher (px) so the tail clears the belt.
constexpr int DESCENDER_LIFT_PX = 18;
constexpr unsigned TAP_FADE_FRAMES = 30;
// An object flag word's touch bits: touchable, touching, was touching, drag
// candidate, dragging.
constexpr std::uint32_t BELT_TOUCH_BITS = dslib::Object::FLAG_TOUCHABLE | dslib::Object::FLAG_TOUCHING |
                                          dslib::Object::FLAG_WAS_TOUCHING | dslib::Object::FLAG_DRAG_CANDIDATE |
                                          dslib::Object::FLAG_DRAGGING;
// Marked for removal and owned: the parent deletes it at its next update.
constexpr std::uint32_t REMOVE_BY_PARENT = dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED;

bool hasDescender(std::uint32_t letter)
{
    return letter == 32 || letter == 35 || letter == 41 || letter == 42 || letter == 50;
}

} // namespace

void Strokeby::removeTapLetter(std::list<dslib::NewSpriteObject*>::iterator it)
{
    dslib::NewSpriteObject* sprite = *it;
    if (sprite->getParent())
        sprite->setFlags(sprite->getFlags() | REMOVE_BY_PARENT);
    else
        delete sprite;
    tapLetters.erase(it);
}

void Strokeby::clearTapLetters()
{
    while (!tapLetters.empty())
        removeTapLetter(tapLetters.begin());
}

void Strokeby::findBeltEnds()
{
    int left = 0, right = dslib::LCD_WIDTH;
    if (conveyor && g_isKvadra) {
        const dslib::basic_sBox<int> box = conveyor->getAbsBoundingBox();
        left = box.min.x.toInt();
        right = box.max.x.toInt();
    }
    beltShowsFrom = left > 0 ? left : INT_MIN;
    beltShowsTo = right < dslib::LCD_WIDTH ? right : INT_MAX;
    beltRightEnd = right;
}

void Strokeby::enterTappingMode()
{
    clearTapLetters();
    findBeltEnds();
    for (int k = 1; k <= 3; ++k) {
        Vec position = beltReference;
        // The belt's spacing goes through a rounded 20.12 product with a plain
        // factor, in 64 bits (so the raw step 0xD8000000 becomes -40 px per
        // letter).
        position.x = Vec::value_type::fromRaw(beltReference.x.raw() + fx::mulRounded(TAP_LETTER_SEPARATION_RAW, k));
        createTapLetter(position);
    }
    if (conveyor) conveyor->playAnim(true, false);
    mode = MODE_TAPPING;
}

void Strokeby::createTapLetter(Vec& position)
{
    dslib::ResourceRef<dslib::ResourceData, 0> art;
    if (theDSLib && theDSLib->resourceManager)
        art = theDSLib->resourceManager->get(getFullGlyphResourcePath(letter, BELT_GLYPH_TYPE) + "_idle_up");
    auto* sprite = new dslib::NewSpriteObject(art, dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    sprite->setFlag(dslib::Object::FLAG_OWNED, true);
    if (menuPanel) menuPanel->add(sprite);
    if (hasDescender(letter))
        position = Vec(Vec::value_type(position.x.toInt()), Vec::value_type(position.y.toInt() - DESCENDER_LIFT_PX),
                       Vec::value_type());
    sprite->setPosition(position);
    sprite->setPriority(1);
    if (dslib::BillboardNewSprite* drawn = sprite->getSprite()) drawn->clipColumns(beltShowsFrom, beltShowsTo);
    sprite->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    sprite->playAnim(true, false);
    const dslib::basic_uVector<int> target(position.x + Vec::value_type(BELT_TARGET_X_DISPLACEMENT_PX), position.y,
                                           position.z);
    sprite->pushEffect(new dslib::MoveLinearEffect(target, true, 0, BELT_GLIDE_FRAMES));
    tapLetters.push_back(sprite);
}

void Strokeby::tappingReceive(const dslib::InputEvent& input)
{
    const Vec t = input.getTouchPos();
    // Beyond the belt's ends its letters are not drawn, so not touched.
    const int column = fx::toPixels(t.x.raw());
    const bool overBelt = column >= beltShowsFrom && column < beltShowsTo;
    if (input.isNewPress() && overBelt) {
        for (dslib::NewSpriteObject* sprite : tapLetters) {
            if (!sprite->hasFlag(dslib::Object::FLAG_TOUCHABLE)) continue;
            const dslib::basic_sBox<int> box = sprite->getAbsBoundingBox();
            const auto inside = [](int v, int lo, int hi) {
                return fx::toPixels(v) >= fx::toPixels(lo) && fx::toPixels(v) <= fx::toPixels(hi);
            };
            if (!inside(t.x.raw(), box.min.x.raw(), box.max.x.raw()) ||
                !inside(t.y.raw(), box.min.y.raw(), box.max.y.raw()) ||
                !inside(t.z.raw(), box.min.z.raw(), box.max.z.raw()))
                continue;
            if (isFreePlay && the.save) {
                const unsigned level = std::min(2u, the.save->getMeterLevel());
                dslib::BroadcastMember<StarEvent>::broadcast(
                    StarEvent{sprite->getPosition(), STROKEBY_TAPLETTER_POINTS[level]});
            }
            playEffect(the.brontSound, vo::fx::h_KROM_DefaultClickSfx_6);
            sprite->setFlags(sprite->getFlags() & ~BELT_TOUCH_BITS);
            sprite->pushEffect(new dslib::FadeEffect(TAP_FADE_FRAMES, 0, 0, fx::ONE));
            tapCount += 1;
            if (tapCount == 3 && isTutorialComplete()) BadgeRuleBook::unlockTapLettersBadge();
            break;
        }
    }
    for (auto it = tapLetters.begin(); it != tapLetters.end(); ++it)
        if ((*it)->getOpacity() == 0) {
            dslib::NewSpriteObject* sprite = *it;
            tapLetters.erase(it);
            dslib::safeNuke(sprite);
            break;
        }
}

void Strokeby::tappingModeUpdate()
{
    for (auto it = tapLetters.begin(); it != tapLetters.end(); ++it)
        if (wholePixels((*it)->getPosition().x) > beltRightEnd + 20) {
            removeTapLetter(it);
            break;
        }
    if (leaving || !tapLetters.empty()) return;
    endRound();
}

} // namespace game
