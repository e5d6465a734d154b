/*
 * Runs the toy as a state machine, with one state function called per update. The constructor
 * places both sprites and hides the letter; a touch on the pump starts the drop, and the end of
 * both the drop animation and the letter's movement opens the letter to touches. One index then
 * walks the vowel tables until they are used up. The state only moves forward, so an object plays
 * through once.
 */
#include "game/hub/VowelDrop.h"

#include <string>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Pixels.h"
#include "game/hub/ToyArt.h"
#include <vo/Lines.h>

namespace game {

namespace {

using toyart::art;
// Serves both as the length of the vowel tables and as the touch count sent with the star events.
constexpr std::uint32_t VOWELS = 5;

} // namespace

const char* const VowelDrop::VowelDropMachineAnimPrefixes[2] = {"idle", "drop"};
const char* const VowelDrop::VowelPath[5] = {
    "objects/letters/smallColoredLetters/upper_a_idle", "objects/letters/smallColoredLetters/upper_e_idle",
    "objects/letters/smallColoredLetters/upper_i_idle", "objects/letters/smallColoredLetters/upper_o_idle",
    "objects/letters/smallColoredLetters/upper_u_idle",
};
// Alphabet positions counted from 0, in the same order as VowelPath, because m_vowelIndex reads
// both tables.
const std::uint32_t VowelDrop::VowelLetter[5] = {0, 4, 8, 14, 20}; // A, E, I, O, U

VowelDrop::VowelDrop(const dslib::SpawnObject* spawn)
    : m_letter(art(VowelPath[0]), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_pump(art(std::string(BASE_PATH_FOR_VOWEL_MACHINE) + VowelDropMachineAnimPrefixes[0]),
             dslib::NewSpriteObject::TYPE_BILLBOARD, true)
{
    const int x = spawn ? spawn->x : 0;
    const int y = spawn ? spawn->y : 0;
    const auto* params = spawn ? static_cast<const VowelDropParams*>(spawn->params) : nullptr;
    // Without parameters the landing height equals the letter's starting height: for y = 100 both
    // are 130.
    const int landingY = params ? params->landingY : y + 30;
    m_pumpPosition = pixelPoint(x, y);
    m_landingPoint = pixelPoint(x + 4, landingY);
    // The toy owns its sprites: the tree must never delete them.
    m_pump.setFlag(dslib::Object::FLAG_OWNED, false);
    m_letter.setFlag(dslib::Object::FLAG_OWNED, false);
    m_pump.setPosition(m_pumpPosition);
    m_letter.setPosition(pixelPoint(x + 4, y + 30));
    m_pump.playAnim(true, false);
    addToScreen(m_pump);
    m_pump.setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    m_letter.playAnim(true, false);
    addToScreen(m_letter);
    m_letter.setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    m_letter.setPriority(20);
    m_pump.setPriority(21);
    m_letter.setVisible(false);
}

void VowelDrop::update()
{
    switch (m_state) {
    case INACTIVE: inactiveState(); break;
    case LETTER_FALLING: letterFallingState(); break;
    case WAITING_FOR_TOUCH: waitingForPlayerToTouchState(); break;
    case ALL_VOWELS_TOUCHED: allVowelsTouchedState(); break;
    default: break;
    }
}

void VowelDrop::inactiveState()
{
    if (!isNewTouch(m_pump)) return;
    m_dropping = true;
    m_state = LETTER_FALLING;
    m_pump.setResource(std::string(BASE_PATH_FOR_VOWEL_MACHINE) + VowelDropMachineAnimPrefixes[1], true);
    // Played once, not looped, because letterFallingState waits for this animation to stop.
    m_pump.playAnim(false, false);
    m_letter.setEffect(new dslib::MoveLinearEffect(m_landingPoint, true, 0, 30));
    m_letter.setVisible(true);
    playToySound(vo::fx::Interactable_VowelDrop);
}

void VowelDrop::letterFallingState()
{
    // m_dropping makes the return to the idle loop happen once; afterwards the looping pump no
    // longer matters to this state.
    if (m_dropping && !m_pump.isAnimPlaying()) {
        m_dropping = false;
        m_pump.setResource(std::string(BASE_PATH_FOR_VOWEL_MACHINE) + VowelDropMachineAnimPrefixes[0], true);
        m_pump.playAnim(true, false);
    }
    // The drop and the movement may end in either order. As m_dropping is cleared above, the state
    // can change in the same call that ends the drop.
    if (m_letter.getRunningEffects().empty() && m_letter.getQueuedEffects().empty() && !m_dropping)
        m_state = WAITING_FOR_TOUCH;
}

void VowelDrop::waitingForPlayerToTouchState()
{
    if (!isNewTouch(m_letter)) return;
    // The name is spoken before the index moves: at index 0 the child hears A, then the index
    // becomes 1 and the art turns to E.
    playToySound(vo::letterLine<vo::voice::QF>(VowelLetter[m_vowelIndex], 0));
    ++m_vowelIndex;
    // On U the index goes from 4 to 5, so this branch must return before VowelPath is read past
    // its end.
    if (m_vowelIndex >= VOWELS) {
        m_letter.setVisible(false);
        broadcastStarEvent(screenPosition(m_letter), VOWELS, true);
        m_state = ALL_VOWELS_TOUCHED;
        return;
    }
    m_letter.setResource(VowelPath[m_vowelIndex], true);
    m_letter.playAnim(true, false);
    broadcastStarEvent(screenPosition(m_letter), VOWELS, false);
}

} // namespace game
