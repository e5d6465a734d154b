/*
 * Runs one letter as a small state machine. The setBehavior methods store the new state and start
 * sprite effects; update then calls that state's handler, which polls the sprite and moves on once
 * the motion is over. Blowing up leads to waiting, while fading, flying and falling lead back to
 * invisible; the other changes come from the caller. The states share the sprite and the layout
 * position, so initObjectResource has to come first.
 */
#include "game/minigames/vaultrix/VaultrixLetter.h"

#include <cstdlib>

#include "dslib/core/Box.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/scene/effects/ScaleRotateEffects.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"

namespace game {

// Indexed by m_behavior, so the order must follow the Behavior enum: entry 3 is behaviorFlying
// because BEHAVIOR_FLYING is 3.
const VaultrixLetter::BehaviorFunction VaultrixLetter::LettersBehaviorTable[BEHAVIOR_NONE] = {
    &VaultrixLetter::behaviorInvisible, &VaultrixLetter::behaviorWaitForTouch, &VaultrixLetter::behaviorFade,
    &VaultrixLetter::behaviorFlying,    &VaultrixLetter::behaviorStaggering,   &VaultrixLetter::behaviorFalling,
    &VaultrixLetter::behaviorBlowingUp,
};

VaultrixLetter::VaultrixLetter(dslib::basic_uVector<int> home) : m_home(home)
{}

void VaultrixLetter::initObjectResource(dslib::NewSpriteObject* sprite)
{
    if (!sprite) return;
    m_sprite = sprite;
    // Read before the letter is parked, because parking moves the sprite to m_home and the layout
    // place would be lost.
    m_layoutPosition = dslib::basic_uVector<int>(sprite->getAbsPosition());
    setBehaviorInvisible();
}

void VaultrixLetter::update()
{
    // The range test keeps the index inside the seven-entry table. The sprite test lets the
    // handlers and effectsDone use m_sprite without checking it themselves.
    if (!m_sprite || m_behavior >= BEHAVIOR_NONE) return;
    const BehaviorFunction run = LettersBehaviorTable[m_behavior];
    (this->*run)();
}

void VaultrixLetter::setBackToOriginalPos()
{
    if (m_sprite) m_sprite->setPosition(dslib::basic_sVector<int>(m_layoutPosition));
}

void VaultrixLetter::changeLetter(unsigned letter, std::uint32_t glyphSet)
{
    // The layout places the letter by its top-left corner, so the glyph's own
    // pivot is left unread.
    if (m_sprite) m_sprite->setResource(getFullGlyphResourcePath(letter, glyphSet), false);
    m_letter = static_cast<std::int32_t>(letter);
    // Only sets 13 and 14 clear the flag; like m_letter, it is updated even when there is no
    // sprite.
    m_isLetter = (glyphSet == GLYPHS_SYMBOLS || glyphSet == GLYPHS_DIGITS) ? 0 : 1;
}

bool VaultrixLetter::letterIsTouched(const dslib::basic_sVector<int>& point) const
{
    if (!m_touchable || !m_sprite) return false;
    return m_sprite->getAbsBoundingBox().contains(point);
}

bool VaultrixLetter::effectsDone() const
{
    // Queued effects count too, so a motion still waiting its turn is not taken for a finished
    // one.
    return m_sprite->getRunningEffects().empty() && m_sprite->getQueuedEffects().empty();
}

void VaultrixLetter::behaviorFade()
{
    // Opacity, not the effect lists, marks the end here: at 0 the sprite can jump home unseen.
    if (m_sprite->getOpacity() <= 0) setBehaviorInvisible();
}

void VaultrixLetter::behaviorFlying()
{
    if (m_sprite->getOpacity() <= 0) setBehaviorInvisible();
}

void VaultrixLetter::behaviorFalling()
{
    if (effectsDone()) setBehaviorInvisible();
}

void VaultrixLetter::behaviorBlowingUp()
{
    if (effectsDone()) setBehaviorWaitToBeTouched();
}

void VaultrixLetter::setBehaviorInvisible()
{
    m_behavior = BEHAVIOR_INVISIBLE;
    m_touchable = 0;
    if (!m_sprite) return;
    m_sprite->setOpacity(0);
    m_sprite->setPosition(dslib::basic_sVector<int>(m_home));
}

void VaultrixLetter::setBehaviorBlowingUp()
{
    m_behavior = BEHAVIOR_BLOWING_UP;
    m_touchable = 0;
    if (!m_sprite) return;
    m_sprite->setOpacity(fx::ONE);
    // Flying to the HUD scales the sprite towards double size and parking does not undo that, so
    // normal size is restored before the letter shows again.
    m_sprite->setScale(dslib::basic_sVector<int>::fromRaw(fx::ONE, fx::ONE, 0));
    m_sprite->setEffect(new dslib::MoveLinearEffect(m_layoutPosition, true, 0, MOVE_FRAMES));
}

void VaultrixLetter::setBehaviorWaitToBeTouched()
{
    m_behavior = BEHAVIOR_WAIT_FOR_TOUCH;
    m_touchable = 1;
    if (!m_sprite) return;
    // The random start of 0 to 9 lets letters bob out of step. At 550 phase steps a frame, a full
    // turn of 65536 takes about 119 frames.
    const unsigned start = static_cast<unsigned>(std::rand()) % BOB_START_SPREAD;
    m_sprite->setEffect(new dslib::MoveSineYEffect(dslib::basic_uVector<int>(pixelPoint(0, BOB_AMPLITUDE_PX)), true,
                                                   start, 0xFFFFFFFFu, BOB_SPEED, 0));
}

void VaultrixLetter::setBehaviorStaggering()
{
    // m_touchable is left alone, so a letter that was waiting can still be caught while it
    // staggers.
    m_behavior = BEHAVIOR_STAGGERING;
    if (!m_sprite) return;
    const dslib::basic_uVector<int> lower = dslib::basic_uVector<int>(m_sprite->getAbsPosition()) +
                                            dslib::basic_uVector<int>(pixelPoint(0, STAGGER_DROP_PX));
    auto* drop = new dslib::MoveLinearEffect(lower, true, 0, STAGGER_DROP_FRAMES);
    drop->setBlocking(true);
    m_sprite->setEffect(drop);
    const unsigned start = static_cast<unsigned>(std::rand()) % BOB_START_SPREAD;
    // Pushed behind the blocking drop instead of set like it. At 1092 phase steps a frame a turn
    // takes about 60 frames, twice as fast as the waiting bob.
    m_sprite->pushEffect(new dslib::MoveSineYEffect(dslib::basic_uVector<int>(pixelPoint(0, BOB_AMPLITUDE_PX)), true,
                                                    start, STAGGER_BOB_END, STAGGER_BOB_SPEED, 0));
}

void VaultrixLetter::setBehaviorFlyToHUD()
{
    m_behavior = BEHAVIOR_FLYING;
    m_touchable = 0;
    if (!m_sprite) return;
    m_sprite->setEffect(new dslib::FadeScaleEffect(0, MOVE_FRAMES, dslib::basic_uVector<int>(m_sprite->getScale()),
                                                   dslib::basic_uVector<int>::fromRaw(2 * fx::ONE, 2 * fx::ONE, 0), 0,
                                                   fx::ONE));
}

void VaultrixLetter::setBehaviorFading()
{
    m_behavior = BEHAVIOR_FADE;
    m_touchable = 0;
    if (!m_sprite) return;
    m_sprite->setEffect(new dslib::FadeEffect(MOVE_FRAMES, 0, 0, fx::ONE));
}

void VaultrixLetter::setBehaviorFalling()
{
    m_touchable = 0;
    // Opacity stays as it is during the fall, so behaviorFalling has to watch for the end of the
    // move instead.
    if (m_sprite) m_sprite->setEffect(new dslib::MoveLinearEffect(m_home, true, 0, MOVE_FRAMES));
    m_behavior = BEHAVIOR_FALLING;
}

} // namespace game
