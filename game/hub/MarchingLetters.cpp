/*
 * Runs a find-the-odd-letter game as two nested state machines driven by member function tables.
 * The toy moves from inactive through marching in and waiting for a touch to marching out, while
 * each letter steps through behaviours of its own. The toy pushes letters into a behaviour, then
 * polls them until all have left it. Each update runs the toy's state first and the letters
 * second, so the toy sees a letter's finished march one update later.
 */
#include "game/hub/MarchingLetters.h"

#include <cstdlib>
#include <utility>

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/TitleSound.h"
#include "game/hub/ToyArt.h"
#include <vo/Lines.h>

namespace game {

namespace {

using toyart::art;
using Fixed = dslib::basic_sVector<int>::value_type;
// Letters are numbered 0 to 25 throughout.
constexpr std::uint32_t LETTERS = 26;
constexpr int SLOT_FROM_END = 45;
constexpr int SPAN_FROM_END = 101;
constexpr std::uint32_t FRAMES_BETWEEN_STARTS = 15;
constexpr unsigned LIGHT_MOVE_FRAMES = 60;
// Counted in updates of the waiting state.
constexpr std::uint32_t RED_UPDATES = 30;
constexpr int FRONT = 20;
constexpr int BACK = 2;
constexpr std::uint32_t MARCHING_TOUCHES = 1;
// The letter as the glyph sets name it, upper case; its name is said by the
// narrator's voice.
constexpr std::uint32_t GLYPH_MEDIUM_COLOURED = 1;
constexpr std::uint32_t GLYPH_WHITE = 11;
constexpr std::uint32_t SOUND_NAME = 0;
constexpr std::uint32_t SOUND_OF_LETTER = 1;

// The parameters carry no type of their own. makeToy picks this toy for records of type 171, and
// their params must point to a MarchingLettersParams.
const MarchingLettersParams* marchingParamsOf(const dslib::SpawnObject* spawn)
{
    return spawn ? static_cast<const MarchingLettersParams*>(spawn->params) : nullptr;
}

// The static record of zeros lets the constructor read fields without null checks, and the
// returned reference stays valid. Its wake range of 0 leaves no position that could wake the toy.
const MarchingLettersParams& orDefault(const MarchingLettersParams* p)
{
    static const MarchingLettersParams none{0, 0, nullptr, 0, 0, {0, 0}, 0, 0, 0, 0, 0};
    return p ? *p : none;
}

std::string conveyorName(const MarchingLettersParams& p)
{
    // A null pointer must not reach std::string, so it becomes an empty name.
    return p.conveyorSprite ? p.conveyorSprite : "";
}

} // namespace

// ---------------------------------------------------------------------------
// The marching letter

const MarchingLettersLetter::Handler MarchingLettersLetter::ms_behaviorHelper[2 * NUM_BEHAVIORS] = {
    &MarchingLettersLetter::behaviorInactive,
    &MarchingLettersLetter::behaviorTransitionIn,
    &MarchingLettersLetter::behaviorWaitingToBeTouched,
    &MarchingLettersLetter::behaviorTouchedCorrectly,
    &MarchingLettersLetter::behaviorTouchedIncorrectly,
    &MarchingLettersLetter::behaviorTransitionOut,
    &MarchingLettersLetter::behaviorRejected,
    &MarchingLettersLetter::setBehaviorInactive,
    &MarchingLettersLetter::setBehaviorTransitionIn,
    &MarchingLettersLetter::setBehaviorWaitingToBeTouched,
    &MarchingLettersLetter::setBehaviorTouchedCorrectly,
    &MarchingLettersLetter::setBehaviorTouchedIncorrectly,
    &MarchingLettersLetter::setBehaviorTransitionOut,
    &MarchingLettersLetter::setBehaviorRejected,
};

MarchingLettersLetter::MarchingLettersLetter(std::string resource, dslib::basic_sVector<int> start,
                                             dslib::basic_sVector<int> slot, dslib::basic_sVector<int> end,
                                             std::uint32_t letter)
    : m_resourceName(std::move(resource)), m_start(start), m_end(end), m_slot(slot), m_letter(letter)
{
    // The sprite starts without a picture; changeBehavior() at the end of the constructor loads
    // it.
    m_sprite = new FactoryWrapSpriteObject(dslib::ResourceRef<dslib::ResourceData, 0>(),
                                           dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    Interactable::addToScreen(*m_sprite);
    m_sprite->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    m_sprite->setPosition(m_start);
    m_sprite->setPriority(BACK);
    // m_behavior starts at NUM_BEHAVIORS, which matches no real behaviour, so this change is not
    // dropped as a repeat and the entry handler hides the letter.
    changeBehavior(INACTIVE);
}

MarchingLettersLetter::~MarchingLettersLetter()
{
    if (!m_sprite) return;
    if (m_sprite->getParent()) {
        // The tree may be walking over its children: the parent deletes the
        // sprite at its next update.
        m_sprite->setFlag(dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED, true);
    } else {
        // Outside the tree no parent will delete the sprite, so it is freed here.
        delete m_sprite;
    }
    m_sprite = nullptr;
}

void MarchingLettersLetter::update()
{
    // The behaviour is used as a table index, so the range test has to come before the lookup.
    if (!m_sprite || m_behavior < INACTIVE || m_behavior >= NUM_BEHAVIORS) return;
    const Handler step = ms_behaviorHelper[static_cast<int>(m_behavior)];
    (this->*step)();
}

// Entering the current behaviour again does nothing, so a running move is not restarted.
void MarchingLettersLetter::changeBehavior(MarchingLettersLetterBehaviors behavior)
{
    if (behavior < INACTIVE || behavior >= NUM_BEHAVIORS || behavior == m_behavior) return;
    m_behavior = behavior;
    if (m_sprite) {
        // The picture is reloaded and played before the entry handler runs, because the handler
        // for INACTIVE stops the animation again.
        m_sprite->setResource(m_resourceName, true);
        m_sprite->playAnim(true, false);
    }
    // Entry handlers fill the second half of the table: TRANSITION_OUT, 5, has its update handler
    // at 5 and its entry handler at 7 + 5 = 12.
    const Handler entry = ms_behaviorHelper[NUM_BEHAVIORS + static_cast<int>(behavior)];
    (this->*entry)();
}

bool MarchingLettersLetter::isTouched() const
{
    return m_sprite && Interactable::isNewTouch(*m_sprite);
}

dslib::basic_sVector<int> MarchingLettersLetter::getPosition() const
{
    return m_sprite ? m_sprite->getPosition() : dslib::basic_sVector<int>();
}

bool MarchingLettersLetter::hasEffects() const
{
    // Queued moves count as well, so a letter whose move has not begun is not taken for one that
    // has arrived.
    return !m_sprite->getRunningEffects().empty() || !m_sprite->getQueuedEffects().empty();
}

void MarchingLettersLetter::behaviorTransitionIn()
{
    if (!hasEffects()) changeBehavior(WAITING_TO_BE_TOUCHED);
}

void MarchingLettersLetter::behaviorWaitingToBeTouched()
{
    // The letter comes forward only after it has reached its slot; while marching in or out it is
    // at BACK.
    m_sprite->setPriority(FRONT);
}

void MarchingLettersLetter::behaviorTransitionOut()
{
    if (!hasEffects()) changeBehavior(INACTIVE);
}

void MarchingLettersLetter::behaviorRejected()
{
    if (!hasEffects()) changeBehavior(INACTIVE);
}

void MarchingLettersLetter::setBehaviorInactive()
{
    if (!m_sprite) return;
    m_sprite->setVisible(false);
    m_sprite->stopAnim();
}

void MarchingLettersLetter::setBehaviorTransitionIn()
{
    if (!m_sprite) return;
    m_sprite->setVisible(true);
    // The two frame numbers are set by spawnLetters() after construction and must be in place
    // before this behaviour is entered.
    m_sprite->setEffect(new dslib::MoveLinearEffect(m_slot, true, m_startFrame, m_endFrame));
}

void MarchingLettersLetter::setBehaviorTransitionOut()
{
    if (!m_sprite) return;
    // The three letters get end frames 15, 30 and 45, so the one nearest the exit arrives first.
    m_sprite->setEffect(new dslib::MoveLinearEffect(m_end, true, 0, m_startFrame + FRAMES_BETWEEN_STARTS));
    m_sprite->setPriority(BACK);
}

SoundOutLetter::SoundOutLetter(std::string resource, dslib::basic_sVector<int> start, dslib::basic_sVector<int> slot,
                               dslib::basic_sVector<int> end, std::uint32_t letter,
                               const vo::LetterLine<vo::voice::QF>& sound)
    : MarchingLettersLetter(std::move(resource), start, slot, end, letter), m_sound(sound)
{}

// ---------------------------------------------------------------------------
// The toy

void (MarchingLetters::*const MarchingLetters::ms_MarchingLettersStateTable[NUM_STATES])() = {
    &MarchingLetters::inactiveState,
    &MarchingLetters::transitioningInState,
    &MarchingLetters::waitingForPlayerToTouchState,
    &MarchingLetters::transitioningOutState,
};

// Indexed by RedLightStates, so the order must match the enum. The initial and the green state
// share one picture.
const char* const MarchingLetters::ms_RedLightAnimations[4] = {"green", "green", "yellow", "red"};

MarchingLetters::MarchingLetters(const dslib::SpawnObject* spawn)
    : m_light(art(std::string(BASE_PATH_FOR_MARCHING_LETTERS_RESOURCES) + ms_RedLightAnimations[LIGHT_INITIAL]),
              dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_conveyor(art(conveyorName(orDefault(marchingParamsOf(spawn)))), dslib::NewSpriteObject::TYPE_BILLBOARD, true)
{
    const MarchingLettersParams& p = orDefault(marchingParamsOf(spawn));
    const int x = spawn ? spawn->x : 0;
    const int y = spawn ? spawn->y : 0;
    m_startPoint = pixelPoint(p.startX, p.startY);
    m_endPoint = pixelPoint(p.endX, p.endY);
    m_wakeRange = p.wakeRange;
    m_lightLoweredY = p.lightLoweredY;
    // The spawn height is kept as the raised position to which moveLightUp() returns.
    m_lightRaisedY = y;
    m_soundOut = p.soundOut != 0;

    // The toy owns its light and belt: the tree must never delete them.
    m_light.setFlag(dslib::Object::FLAG_OWNED, false);
    m_conveyor.setFlag(dslib::Object::FLAG_OWNED, false);
    m_light.setPosition(pixelPoint(x, y));
    addToScreen(m_light);
    m_light.setPriority(FRONT);
    // The light state is still LIGHT_INITIAL, which differs from LIGHT_GREEN, so this call takes
    // effect and starts the animation.
    changeLightState(LIGHT_GREEN, true, false);

    m_conveyor.setPosition(pixelPoint(p.conveyorX, p.conveyorY));
    m_conveyor.setPriority(BACK);
    addToScreen(m_conveyor);
    m_conveyor.playAnim(true, false);

    spawnLetters();
}

MarchingLetters::~MarchingLetters()
{
    // Light and belt are members and die with the toy, so the tree must let go of them first.
    if (dslib::Object* parent = m_light.getParent()) parent->remove(&m_light);
    if (dslib::Object* parent = m_conveyor.getParent()) parent->remove(&m_conveyor);
    m_letters.clear();
}

std::uint32_t MarchingLetters::getCorrectLetter() const
{
    return static_cast<std::uint32_t>(std::rand()) % LETTERS;
}

std::uint32_t MarchingLetters::getDistractor(std::uint32_t target) const
{
    // Starting equal to the target forces at least one draw; draws repeat until the letter
    // differs.
    std::uint32_t d = target;
    while (d == target)
        d = static_cast<std::uint32_t>(std::rand()) % LETTERS;
    return d;
}

// Builds the line once, from the constructor; the letters stay hidden until the toy wakes. The
// light, wake range and points must be set beforehand, since the start point, end point and
// m_soundOut are read here.
void MarchingLetters::spawnLetters()
{
    const std::uint32_t n = getNumLettersToSpawn();
    // The count must be at least 1, as it is the divisor here.
    const std::uint32_t odd = static_cast<std::uint32_t>(std::rand()) % n;
    const std::uint32_t target = getCorrectLetter();
    m_targetLetter = target;
    const std::uint32_t distractor = getDistractor(target);

    const int startX = wholePixels(m_startPoint.x);
    const int startY = wholePixels(m_startPoint.y);
    const int endX = wholePixels(m_endPoint.x);
    const int span = std::abs(endX - SPAN_FROM_END - startX);
    // One letter needs no gap, and the test avoids dividing by 0. With startX 100 and endX 401 the
    // span is 401 - 101 - 100 = 200, so three letters stand 100 apart.
    const int spacing = n == 1 ? 0 : span / static_cast<int>(n - 1);
    const vo::LetterLine<vo::voice::QF> rightSound = vo::letterLine<vo::voice::QF>(target, SOUND_OF_LETTER);

    for (std::uint32_t i = 0; i < n; ++i) {
        // Slots count back from the exit: in the same example they lie at x 356, 256 and 156.
        const dslib::basic_sVector<int> slot = pixelPoint(endX - SLOT_FROM_END - static_cast<int>(i) * spacing, startY);
        boost::shared_ptr<MarchingLettersLetter> letter;
        if (m_soundOut) {
            // All letters look like the target here; only the sound of the odd one belongs to the
            // distractor.
            const vo::LetterLine<vo::voice::QF> sound =
                i == odd ? vo::letterLine<vo::voice::QF>(distractor, SOUND_OF_LETTER) : rightSound;
            letter = boost::shared_ptr<MarchingLettersLetter>(new SoundOutLetter(
                getFullGlyphResourcePath(target, GLYPH_WHITE), m_startPoint, slot, m_endPoint, target, sound));
        } else {
            // In the plain game the odd one is the target itself, so touching the target letter is
            // the right choice.
            const std::uint32_t shown = i == odd ? target : distractor;
            letter = boost::shared_ptr<MarchingLettersLetter>(
                new MarchingLettersLetter(getFullGlyphResourcePath(shown, GLYPH_MEDIUM_COLOURED) + "_idle_up",
                                          m_startPoint, slot, m_endPoint, shown));
        }
        // The start frames are 0, 15 and 30 and the end frame is 45 for all, so the letters set
        // off one after another and line up together.
        letter->m_startFrame = FRAMES_BETWEEN_STARTS * i;
        letter->m_endFrame = FRAMES_BETWEEN_STARTS * n;
        m_letters.push_back(letter);
    }
}

void MarchingLetters::update()
{
    // Guards the table lookup below against a state outside the enum.
    if (m_state >= NUM_STATES) return;
    const auto handler = ms_MarchingLettersStateTable[m_state];
    (this->*handler)();
    updateLetters();
}

void MarchingLetters::updateLetters()
{
    for (const auto& letter : m_letters)
        letter->update();
}

void MarchingLetters::changeLightState(RedLightStates state, bool loop, bool reverse)
{
    // Asking for the current colour must not restart its animation.
    if (state == m_lightState) return;
    m_lightState = state;
    m_light.setResource(std::string(BASE_PATH_FOR_MARCHING_LETTERS_RESOURCES) + ms_RedLightAnimations[state], true);
    m_light.playAnim(loop, reverse);
}

void MarchingLetters::moveLightDown()
{
    dslib::basic_sVector<int> target = m_light.getPosition();
    // Only the height changes; x is taken from the light's present position.
    target.y = Fixed::fromRaw(fx::fromPixels(m_lightLoweredY));
    m_light.setEffect(new dslib::MoveLinearEffect(target, true, 0, LIGHT_MOVE_FRAMES));
}

void MarchingLetters::moveLightUp()
{
    dslib::basic_sVector<int> target = m_light.getPosition();
    target.y = Fixed::fromRaw(fx::fromPixels(m_lightRaisedY));
    m_light.setEffect(new dslib::MoveLinearEffect(target, true, 0, LIGHT_MOVE_FRAMES));
}

void MarchingLetters::changeLettersBehavior(MarchingLettersLetter::MarchingLettersLetterBehaviors behavior)
{
    for (const auto& letter : m_letters)
        if (letter->getBehavior() != behavior) letter->changeBehavior(behavior);
}

void MarchingLetters::inactiveState()
{
    // The toy returns to this state after it is solved, and the flag keeps it from waking again.
    if (m_completed) return;
    // Compared as they stand, without the hub's wrap.
    const int px = the.player ? wholePixels(the.player->getAbsPosition().x) : 0;
    const int lx = wholePixels(m_light.getAbsPosition().x);
    // Both bounds are exclusive: a light at x 500 with a range of 100 wakes for 401 to 599.
    if (!(lx - m_wakeRange < px && px < lx + m_wakeRange)) return;
    changeMarchingLettersState(TRANSITIONING_IN);
    changeLightState(LIGHT_RED, true, false);
    moveLightDown();
    // The letters must enter this behaviour before the next update, or transitioningInState()
    // would find none marching and move on at once.
    changeLettersBehavior(MarchingLettersLetter::TRANSITION_IN);
}

void MarchingLetters::transitioningInState()
{
    // One letter still on its way holds up the whole line.
    for (const auto& letter : m_letters)
        if (letter->getBehavior() == MarchingLettersLetter::TRANSITION_IN) return;
    changeLightState(LIGHT_YELLOW, true, false);
    m_conveyor.pauseAnim();
    playToySound(vo::fx::Global_AssemblyLine_Stop);
    changeMarchingLettersState(WAITING_FOR_PLAYER_TO_TOUCH);
}

void MarchingLetters::waitingForPlayerToTouchState()
{
    if (m_lightState == LIGHT_RED) {
        // A wrong choice sets the counter to 0. The next 30 updates raise it to 30, and the one
        // after that turns the light yellow and still ignores touches.
        if (m_redCounter > RED_UPDATES - 1) {
            changeLightState(LIGHT_YELLOW, true, false);
            return;
        }
        ++m_redCounter;
        return;
    }
    // Only the first touched letter in spawn order counts, even if several are touched in one
    // update.
    const MarchingLettersLetter* touched = nullptr;
    for (const auto& letter : m_letters)
        if (letter->isTouched()) {
            touched = letter.get();
            break;
        }
    if (!touched) return;

    if (!m_soundOut) {
        // The name is spoken for a wrong letter too, before the choice is judged.
        queueVoice(engineSound(), vo::letterLine<vo::voice::QF>(touched->getLetter(), SOUND_NAME), true);
        if (touched->getLetter() == m_targetLetter) {
            succeed(*touched);
        } else {
            changeLightState(LIGHT_RED, true, false);
            m_redCounter = 0;
        }
        return;
    }

    // The cast is valid because m_soundOut is set before the letters are made and not changed
    // later, so in this mode every letter is a SoundOutLetter.
    const vo::LetterLine<vo::voice::QF>& sound = static_cast<const SoundOutLetter*>(touched)->getSound();
    // Here right means that the letter makes the target's sound, as the two ordinary letters do.
    // The letter to be found is the one for which it is false.
    const bool right =
        std::string(sound.name()) == vo::letterLine<vo::voice::QF>(m_targetLetter, SOUND_OF_LETTER).name();
    if (m_soundOutArmCount == 0) {
        playToySound(sound);
        // The first touch of the odd letter only arms the choice. Touching an ordinary letter
        // while nothing is armed plays its sound without a penalty.
        if (!right) ++m_soundOutArmCount;
    } else if (right) {
        playToySound(sound);
        changeLightState(LIGHT_RED, true, false);
        m_redCounter = 0;
        // An ordinary letter after the odd one breaks the sequence, so the odd one needs two
        // touches again.
        m_soundOutArmCount = 0;
    } else {
        // The odd letter was touched while armed, which confirms the choice.
        succeed(*touched);
    }
}

void MarchingLetters::succeed(const MarchingLettersLetter& touched)
{
    dslib::basic_sVector<int> where = touched.getPosition();
    if (theDSLib && theDSLib->camera2D) where -= theDSLib->camera2D->m_topLeft;
    // With a touch count of 1, level 0 pays 75 / 2 = 37, doubled to 74 for completing.
    broadcastStarEvent(where, MARCHING_TOUCHES, true);
    changeMarchingLettersState(TRANSITIONING_OUT);
    changeLightState(LIGHT_GREEN, true, false);
    moveLightUp();
    m_conveyor.resumeAnim();
    playToySound(vo::fx::Global_AssemblyLine_ChangeDir);
    // This has to happen in the same update as the state change; otherwise transitioningOutState()
    // would see no letter leaving and finish at once.
    changeLettersBehavior(MarchingLettersLetter::TRANSITION_OUT);
}

void MarchingLetters::transitioningOutState()
{
    // The toy counts as completed only when the last letter has gone; the stars were already paid
    // in succeed().
    for (const auto& letter : m_letters)
        if (letter->getBehavior() == MarchingLettersLetter::TRANSITION_OUT) return;
    changeMarchingLettersState(INACTIVE);
    m_completed = true;
}

} // namespace game
