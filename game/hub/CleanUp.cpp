/*
 * Runs a toy in which letters are picked off the floor and slid to a cart that then leaves. The
 * whole sequence is in update(), with no state variable: progress is read from the pick count, the
 * effects on the sprites and whether the letters are still visible. The Letter records supply
 * positions, art and sounds, and their order in update() must match m_letters.
 */
#include "game/hub/CleanUp.h"

#include <string>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/hub/ToyArt.h"
#include <vo/Lines.h>

namespace game {

namespace {

using toyart::TOUCH_BITS;
constexpr int CLEAN_UP_PRIORITY = 20;
constexpr std::uint32_t CLEAN_UP_TOUCHES = 4;

dslib::ResourceRef<dslib::ResourceData, 0> cleanUpArt(const char* name)
{
    if (!theDSLib || !theDSLib->resourceManager) return {};
    return theDSLib->resourceManager->get(std::string(CleanUp::RESOURCE_PATH) + (name ? name : ""));
}

// The name must be the first field of the parameters. A null record, null parameters or a null
// name gives an empty string.
const char* cartName(const dslib::SpawnObject* spawn)
{
    if (!spawn || !spawn->params) return "";
    const char* name = *static_cast<const char* const*>(spawn->params);
    return name ? name : "";
}

bool hasEffects(const dslib::Object& o)
{
    return !o.getRunningEffects().empty() || !o.getQueuedEffects().empty();
}

} // namespace

// Sounds are zero-based letter numbers, so D is 3. Ground and cart positions must differ, since
// update() knows a landed letter by its having left the ground position.
Letter letterD = {"upper_d_ground", "upper_d_cart", pixelPoint(1009, 245), pixelPoint(900, 149), 3};
Letter letterE = {"upper_e_ground", "upper_e_cart", pixelPoint(921, 217), pixelPoint(954, 148), 4};
Letter letterF = {"upper_f_ground", "upper_f_cart", pixelPoint(895, 227), pixelPoint(919, 150), 5};
Letter letterG = {"upper_g_ground", "upper_g_cart", pixelPoint(994, 212), pixelPoint(935, 151), 6};

CleanUp::CleanUp(const dslib::SpawnObject* spawn)
    : m_cart(cleanUpArt(cartName(spawn)), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_d(cleanUpArt(letterD.groundArt), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_e(cleanUpArt(letterE.groundArt), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_f(cleanUpArt(letterF.groundArt), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_g(cleanUpArt(letterG.groundArt), dslib::NewSpriteObject::TYPE_BILLBOARD, true)
{
    // The toy owns its sprites: the tree must never delete them.
    for (dslib::Object* o :
         {static_cast<dslib::Object*>(&m_cart), static_cast<dslib::Object*>(&m_d), static_cast<dslib::Object*>(&m_e),
          static_cast<dslib::Object*>(&m_f), static_cast<dslib::Object*>(&m_g)})
        o->setFlag(dslib::Object::FLAG_OWNED, false);
    if (spawn) m_cart.setPosition(pixelPoint(spawn->x, spawn->y));
    m_cart.setPriority(CLEAN_UP_PRIORITY);
    addToScreen(m_cart);
    spawnLetter(&m_e, &letterE);
    spawnLetter(&m_f, &letterF);
    spawnLetter(&m_d, &letterD);
    spawnLetter(&m_g, &letterG);
}

void CleanUp::spawnLetter(dslib::NewSpriteObject* sprite, Letter* letter)
{
    sprite->setPosition(letter->groundPosition);
    sprite->setPriority(CLEAN_UP_PRIORITY);
    addToScreen(*sprite);
    sprite->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    sprite->playAnim(true, false);
}

bool CleanUp::picked(dslib::NewSpriteObject* sprite) const
{
    return sprite && isNewTouch(*sprite);
}

void CleanUp::pickLetter(dslib::NewSpriteObject* sprite, Letter* letter)
{
    // Counting first makes the completed flag true on the fourth pick alone: of 1, 2, 3 and 4,
    // only 4 exceeds 3. Clearing the touch bits keeps a letter from being counted twice.
    ++m_count;
    broadcastStarEvent(screenPosition(*sprite), CLEAN_UP_TOUCHES, m_count > 3);
    sprite->setFlag(TOUCH_BITS, false);
    playToySound(vo::letterLine<vo::voice::QF>(letter->sound, 0));
    sprite->setEffect(new dslib::MoveLinearEffect(letter->cartPosition, true, 0, 15));
}

// The sprites stand in the scene tree, which steps their animations once a
// frame; the toy only judges touches and runs the sequence.
void CleanUp::update()
{
    Letter* const letters[4] = {&letterD, &letterE, &letterF, &letterG};
    if (m_count <= 3 && the.player && the.player->m_input.touching && !the.player->m_input.touchingLastFrame) {
        for (int i = 0; i < 4; ++i)
            if (picked(m_letters[i])) pickLetter(m_letters[i], letters[i]);
    }
    for (int i = 0; i < 4; ++i) {
        FactoryWrapSpriteObject& s = *m_letters[i];
        // A letter without effects is either still at its ground position or has finished its
        // slide. D, for example, gets its cart picture after going from (1009, 245) to (900, 149).
        if (!hasEffects(s) && !(s.getPosition() == letters[i]->groundPosition))
            s.setResource(std::string(RESOURCE_PATH) + letters[i]->cartArt, true);
    }
    if (m_count != 4) return;
    // The fourth letter is still sliding when the count reaches 4, so the cart waits for the last
    // slide to end.
    for (FactoryWrapSpriteObject* s : m_letters)
        if (hasEffects(*s)) return;
    // m_d stands for all four letters and works as a run-once mark: hiding it stops later frames
    // from restarting the cart's animation.
    if (m_d.isVisible()) {
        for (FactoryWrapSpriteObject* s : m_letters)
            s->setVisible(false);
        m_cart.setResource(std::string(RESOURCE_PATH) + "cart_move", true);
        m_cart.playAnimUsingDefaults(false);
    }
    // The drive-off animation is started before this test is first reached, so the cart stays
    // visible until it has run out.
    if (!m_cart.isAnimPlaying()) m_cart.setVisible(false);
}

} // namespace game
