/*
 * Flies a banner toy across the hub and steers it by comparing heights in whole pixels. The
 * constructor sets up the flyer, the letters and one waiting parachute per letter; update() then
 * restarts finished flights, swaps landed parachutes to their landing art and handles a new touch.
 * A letter at the row's height behind the flyer is flying, and any other height means it was
 * dropped. The letter and parachute lists run in step, so one index serves both.
 */
#include "game/hub/FlyBy.h"

#include <string>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/hub/ToyArt.h"

namespace game {

namespace {

using toyart::art;
using toyart::TOUCH_BITS;
// Letters rank above their parachutes, and parachutes above the flyer.
constexpr int FLYER_PRIORITY = 49;
constexpr int PARACHUTE_PRIORITY = 51;
constexpr int LETTER_PRIORITY = 52;
// The spawn parameters are read as a pointer to a C string pointer. With a name "kite" the result
// ends in "flyBy/kite", or "flyBy/kite2" for WELCOME; a null record, parameter block or name adds
// nothing to the path.
std::string flyerName(const dslib::SpawnObject* spawn, bool welcome)
{
    const char* name = nullptr;
    if (spawn && spawn->params) name = *static_cast<const char* const*>(spawn->params);
    return std::string(FlyBy::RESOURCE_PATH) + (name ? name : "") + (welcome ? "2" : "");
}

// Each edge is brought to whole pixels before the subtraction, so the row is laid out in whole
// pixels.
std::int32_t widthOf(dslib::NewSpriteObject* sprite)
{
    const dslib::basic_sBox<int> box = sprite->getBoundingBox();
    return wholePixels(box.max.x) - wholePixels(box.min.x);
}

// A sprite without data counts 0 frames, which keeps it out of the one-frame test for landing
// parachutes.
unsigned frameCountOf(const dslib::NewSpriteObject& sprite)
{
    const dslib::SpriteResourceData* data = sprite.getSpriteData();
    return data ? data->getFrameCount() : 0;
}

// The toy's sprites stand in the scene tree, which steps their animations
// once a frame; the ones still waiting outside it are stepped here.
void stepOutsideTree(dslib::NewSpriteObject& sprite)
{
    if (!sprite.getParent()) sprite.update();
}

} // namespace

FlyBy::FlyBy(const dslib::SpawnObject* spawn, bool welcome)
    : m_flyer(art(flyerName(spawn, welcome)), dslib::NewSpriteObject::TYPE_BILLBOARD, true)
{
    // The toy owns its sprites: the tree must never delete them.
    m_flyer.setFlag(dslib::Object::FLAG_OWNED, false);
    m_flyer.setPosition(spawn ? pixelPoint(spawn->x, spawn->y) : pixelPoint(0, 0));
    m_flyer.setPriority(FLYER_PRIORITY);
    addToScreen(m_flyer);
    m_flyer.playAnim(true, false);

    std::vector<std::string> names;
    if (welcome) {
        for (char c : std::string("WELCOME"))
            names.push_back(getFullGlyphResourcePath(convertAsciiToAlphaNumIdx(c), 0) + "_idle");
        // The WELCOME row rides five pixels off the flyer's own height; TAP keeps offset 0. It
        // must be set before the letters are placed below, because isFlying() subtracts it again.
        m_rowOffset = -5;
    } else {
        for (char c : std::string("TAP"))
            names.push_back(getFullGlyphResourcePath(convertAsciiToAlphaNumIdx(c), 1) + "_idle_up");
    }
    for (const std::string& name : names) {
        auto* letter = new FactoryWrapSpriteObject(art(name), dslib::NewSpriteObject::TYPE_BILLBOARD, true);
        letter->setFlag(dslib::Object::FLAG_OWNED, false);
        // All letters start at the flyer's x. The first update() finds them without a move and
        // spreads them out into the row.
        m_letters.push_back(letter);
        dslib::basic_sVector<int> where = m_flyer.getPosition();
        where.y = where.y + pixelPoint(0, m_rowOffset).y;
        letter->setPosition(where);
        letter->setPriority(LETTER_PRIORITY);
        addToScreen(*letter);
        letter->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
        letter->playAnim(true, false);

        // The parachute is only prepared here. It joins the screen when its letter is touched in
        // flight.
        auto* parachute = new FactoryWrapSpriteObject(art(std::string(RESOURCE_PATH) + "parachute"),
                                                      dslib::NewSpriteObject::TYPE_BILLBOARD, true);
        parachute->setFlag(dslib::Object::FLAG_OWNED, false);
        parachute->setPriority(PARACHUTE_PRIORITY);
        m_parachutes.push_back(parachute);
    }
}

FlyBy::~FlyBy()
{
    // The constructor adds one parachute for each letter, so the letter count bounds both lists.
    for (std::size_t i = 0; i < m_letters.size(); ++i) {
        delete m_letters[i];
        delete m_parachutes[i];
    }
    m_letters.clear();
    m_parachutes.clear();
}

bool FlyBy::isFlying(dslib::NewSpriteObject* letter) const
{
    // With the flyer at y 60 and offset -5, a letter at 55 gives 55 + 5 = 60 and is flying; once
    // it has sunk a pixel the test fails. The flyer must therefore keep its y from flight to
    // flight.
    return wholePixels(letter->getPosition().y) - m_rowOffset == wholePixels(m_flyer.getPosition().y);
}

std::int32_t FlyBy::getSpacing(dslib::NewSpriteObject* a, dslib::NewSpriteObject* b)
{
    // Each half is rounded down by itself: widths 15 and 20 give 7 + 10 + 1 = 18.
    return widthOf(a) / 2 + widthOf(b) / 2 + 1;
}

void FlyBy::update()
{
    stepOutsideTree(m_flyer);
    // A flight ends when its move is gone; the next one starts at once from
    // the world's right end, just left of x 0 across the seam.
    if (m_flyer.getRunningEffects().empty()) {
        const int y = wholePixels(m_flyer.getPosition().y);
        m_flyer.setPosition(pixelPoint(FLIGHT_START_X, y));
        m_flyer.setEffect(new dslib::MoveLinearEffect(pixelPoint(0, y), true, 0, FLIGHT_FRAMES));
    }
    const std::uint32_t count = static_cast<std::uint32_t>(m_letters.size());
    // Once all letters are done only the flyer's part above still runs.
    if (m_lettersDone >= count) return;

    m_rowX = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        FactoryWrapSpriteObject* letter = m_letters[i];
        FactoryWrapSpriteObject* parachute = m_parachutes[i];
        stepOutsideTree(*letter);
        stepOutsideTree(*parachute);
        // Dropped letters still add their width, so the others keep their places. Widths 20, 30
        // and 20 give x 10, then 10 + 26 = 36, then 36 + 26 = 62.
        m_rowX += i == 0 ? widthOf(letter) / 2 : getSpacing(m_letters[i - 1], letter);
        if (letter->getRunningEffects().empty() && isFlying(letter)) {
            const int y = wholePixels(m_flyer.getPosition().y) + m_rowOffset;
            // Start and goal lie FLIGHT_START_X apart, as for the flyer, and the move takes the
            // same number of frames, so the row holds its distance to it. A landed letter has no
            // move either, but fails isFlying() and stays down.
            letter->setPosition(pixelPoint(m_rowX + FLIGHT_START_X, y));
            letter->setEffect(new dslib::MoveLinearEffect(pixelPoint(m_rowX, y), true, 0, FLIGHT_FRAMES));
        }
        // The falling picture has one frame. Landing art with more frames fails this test, so the
        // swap and its animation are not restarted on every update.
        if (wholePixels(parachute->getPosition().y) == GROUND_Y && frameCountOf(*parachute) == 1) {
            parachute->setResource(std::string(RESOURCE_PATH) + "parachute_land", true);
            parachute->playAnimUsingDefaults(false);
        }
    }

    const Player* player = the.player;
    // Only the first frame of a touch counts; a finger held down would otherwise drop a letter and
    // fade it at once.
    if (!player || !player->m_input.touching || player->m_input.touchingLastFrame) return;
    const dslib::basic_sVector<int> point = player->getWorldTouchPos();
    // Each letter takes two touches, one to drop and one to fade, so TAP is worth 6 and WELCOME
    // 14.
    const std::uint32_t touches = 2 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        FactoryWrapSpriteObject* letter = m_letters[i];
        FactoryWrapSpriteObject* parachute = m_parachutes[i];
        const dslib::basic_sBox<int> box = letter->getAbsBoundingBox();
        const bool inside = insideInWholePixels(box, point);
        if (!inside || !(letter->getFlags() & dslib::Object::FLAG_TOUCHABLE)) continue;
        if (isFlying(letter)) {
            const dslib::basic_sVector<int> from = letter->getPosition();
            parachute->setPosition(pixelPoint(wholePixels(from.x), wholePixels(from.y)));
            addToScreen(*parachute);
            // Letter and parachute get the same landing point and frame count so that they come
            // down together, 20 pixels further right.
            const dslib::basic_sVector<int> landing = pixelPoint(wholePixels(from.x) + 20, GROUND_Y);
            letter->setEffect(new dslib::MoveLinearEffect(landing, true, 0, DROP_FRAMES));
            parachute->setEffect(new dslib::MoveLinearEffect(landing, true, 0, DROP_FRAMES));
            broadcastStarEvent(screenPosition(*letter), touches, false);
        } else {
            // The choice rests on height alone, so this branch takes a letter that is still
            // falling as well as one on the ground.
            letter->setFlag(TOUCH_BITS, false);
            letter->setEffect(new dslib::FadeEffect(FADE_FRAMES, 0, 0, fx::ONE));
            parachute->setEffect(new dslib::FadeEffect(FADE_FRAMES, 0, 0, fx::ONE));
            // The count must rise before the broadcast, which compares it with the number of
            // letters to find the completing touch.
            ++m_lettersDone;
            broadcastStarEvent(screenPosition(*letter), touches, m_lettersDone == count);
        }
    }
}

} // namespace game
