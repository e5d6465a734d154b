/*
 * Runs a hub toy as a state machine: a state's entry handler does one-off setup and its update
 * handler watches for whatever ends the state. The actor holds the handler as a member, and the
 * handler reaches back through its owner pointer. The update handlers move only forward, and the
 * last state has no way out. The letter is a separate sprite, built hidden and shown when the
 * present opens.
 */
#include "game/hub/BalloonBox.h"

#include <cstdlib>
#include <iterator>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include "game/hub/ToyArt.h"
#include <vo/Lines.h>

namespace game {

namespace {

using toyart::TOUCH_BITS;
constexpr int BOX_PRIORITY = 20;
constexpr std::uint32_t TOUCHES = 3;
using Row = GameActor2D::AnimationMapData;
// States 3, 4 and 5 share present_open, so the box keeps that animation while the letter is out
// and after it is touched.
const Row BalloonBoxAnimationData[] = {
    {0, "balloon_idle", nullptr, false}, {1, "balloon_pop", nullptr, false},  {2, "present_idle", nullptr, false},
    {3, "present_open", nullptr, false}, {4, "present_open", nullptr, false}, {5, "present_open", nullptr, false},
};

using StateFn = void (BalloonBoxStateHandler::*)();
// The handlers of states 0 to 5: what each frame does, and what entering does.
const StateFn ms_BalloonBoxUpdates[] = {
    &BalloonBoxStateHandler::balloonIdle,   &BalloonBoxStateHandler::balloonPop,
    &BalloonBoxStateHandler::presentIdle,   &BalloonBoxStateHandler::presentOpen,
    &BalloonBoxStateHandler::letterSpawned, &BalloonBoxStateHandler::letterTouched,
};
// Both tables are indexed by state number, so they must follow the State enum, and a new state
// needs a row in each.
const StateFn ms_BalloonBoxEntries[] = {
    &BalloonBoxStateHandler::setBalloonIdle,   &BalloonBoxStateHandler::setBalloonPop,
    &BalloonBoxStateHandler::setPresentIdle,   &BalloonBoxStateHandler::setPresentOpen,
    &BalloonBoxStateHandler::setLetterSpawned, &BalloonBoxStateHandler::setLetterTouched,
};

dslib::ResourceRef<dslib::ResourceData, 0> lookUp(const std::string& name)
{
    if (!theDSLib || !theDSLib->resourceManager) return {};
    return theDSLib->resourceManager->get(name);
}

} // namespace

const std::uint32_t BalloonBoxStateHandler::INTERACTABLE_POINTS[3] = {75, 40, 30};

BalloonBoxStateHandler::BalloonBoxStateHandler()
{
    // The remainder keeps the letter in 0 to 25: a rand() of 60 gives 8. Picture and spoken line
    // both use this number.
    m_letter = static_cast<std::uint32_t>(std::rand()) % 26;
    if (theDSLib && theDSLib->input && !theDSLib->input->isSubscribed(this)) theDSLib->input->subscribe(this);
    m_letterSprite = new FactoryWrapSpriteObject(lookUp(getFullGlyphResourcePath(m_letter, 1) + "_idle_up"),
                                                 dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    m_letterSprite->setVisible(false);
    m_letterSprite->setFlag(TOUCH_BITS, false);
    Interactable::addToScreen(*m_letterSprite);
}

BalloonBoxStateHandler::~BalloonBoxStateHandler()
{
    if (theDSLib && theDSLib->input) theDSLib->input->unsubscribe(this);
    // A sprite in the tree is left for the tree to delete, by marking it owned and pending
    // removal; deleting it here too would free it twice.
    if (m_letterSprite) {
        if (m_letterSprite->getParent())
            m_letterSprite->setFlag(dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED, true);
        else
            delete m_letterSprite;
        m_letterSprite = nullptr;
    }
}

BalloonBox* BalloonBoxStateHandler::box() const
{
    return static_cast<BalloonBox*>(m_owner);
}

void BalloonBoxStateHandler::stateUpdate()
{
    runStateTable(this, ms_BalloonBoxUpdates, std::size(ms_BalloonBoxUpdates));
}

void BalloonBoxStateHandler::setNewState(unsigned state)
{
    // The base call comes first because runStateTable is not passed the state: it picks the row
    // from what the handler has recorded.
    GenericStateHandler::setNewState(state);
    runStateTable(this, ms_BalloonBoxEntries, std::size(ms_BalloonBoxEntries));
}

bool BalloonBoxStateHandler::balloonBoxWasTouched() const
{
    return box() && Interactable::isNewTouch(*box());
}

bool BalloonBoxStateHandler::letterWasTouched() const
{
    return m_letterSprite && Interactable::isNewTouch(*m_letterSprite);
}

void BalloonBoxStateHandler::broadcastStarEvent(dslib::basic_sVector<int> position, std::uint32_t touches,
                                                bool completed)
{
    Interactable::payStars(INTERACTABLE_POINTS, position, touches, completed);
}

void BalloonBoxStateHandler::setBalloonIdle()
{
    BalloonBox* b = box();
    if (!b) return;
    // The vector takes the box's own x and z, and only y is set to 2 units. The random start of 0
    // to 9 lets several boxes bob out of step.
    const dslib::basic_sVector<int>& at = b->getAbsPosition();
    const auto amplitude = dslib::basic_uVector<int>::fromRaw(at.x.raw(), 2 * fx::ONE, at.z.raw());
    const unsigned start = static_cast<unsigned>(std::rand()) % 10;
    b->setEffect(new dslib::MoveSineYEffect(amplitude, true, start, ~0u, 225, 0));
}

void BalloonBoxStateHandler::balloonIdle()
{
    if (!balloonBoxWasTouched()) return;
    broadcastStarEvent(Interactable::screenPosition(*box()), TOUCHES, false);
    setNewState(BALLOON_POP);
}

void BalloonBoxStateHandler::setBalloonPop()
{
    // Ends the bob begun by setBalloonIdle, which would otherwise still be attached when gravity
    // takes over.
    if (box()) box()->clearEffects(nullptr);
}

// The present waits until the balloon's pop has played through, so that the
// pop is seen before the present drops.
void BalloonBoxStateHandler::balloonPop()
{
    BalloonBox* b = box();
    if (!b || b->isAnimPlaying()) return;
    b->setWorldFlag(dslib::GameObject::WF_GRAVITY, true);
    setNewState(PRESENT_IDLE);
    Interactable::playToySound(vo::fx::Interactable_Present_Pop);
}

void BalloonBoxStateHandler::presentIdle()
{
    BalloonBox* b = box();
    // While the box moves vertically, touches are ignored, so a tap during the fall neither pays
    // stars nor opens the present.
    if (!b || b->getVelocity().y.raw() != 0 || !balloonBoxWasTouched()) return;
    broadcastStarEvent(Interactable::screenPosition(*b), TOUCHES, false);
    setNewState(PRESENT_OPEN);
}

// Does its work in one frame, since it ends by leaving the state. The letter appears where the box
// is now, not where it was spawned, with priority 21 against the box's 20.
void BalloonBoxStateHandler::presentOpen()
{
    BalloonBox* b = box();
    if (!b) return;
    Interactable::playToySound(vo::fx::Interactable_Present_Open);
    if (m_letterSprite) {
        m_letterSprite->setVisible(true);
        m_letterSprite->setFlag(dslib::Object::FLAG_TOUCHABLE, true);
        m_letterSprite->setPosition(b->getAbsPosition());
        m_letterSprite->playAnim(true, false);
        m_letterSprite->setPriority(BOX_PRIORITY + 1);
    }
    setNewState(LETTER_SPAWNED);
}

void BalloonBoxStateHandler::letterSpawned()
{
    if (!letterWasTouched()) return;
    // Leaving the state here, and clearing the touch bits below, means the letter is spoken and
    // paid for once.
    setNewState(LETTER_TOUCHED);
    Interactable::playToySound(vo::letterLine<vo::voice::QF>(m_letter, 0));
    m_letterSprite->pushEffect(new dslib::FadeEffect(90, 0, 0, fx::ONE));
    m_letterSprite->setFlag(TOUCH_BITS, false);
    if (box()) broadcastStarEvent(Interactable::screenPosition(*box()), TOUCHES, true);
}

BalloonBox::BalloonBox(const dslib::SpawnObject* spawn, const char* folder)
    : GameActor2D(spawn, folder ? folder : "", 0)
{
    setStateHandler(&m_handler);
    if (spawn) setPosition(pixelPoint(spawn->x, spawn->y));
    Interactable::addToScreen(*this);
    mapAnimData(BalloonBoxAnimationData, 6, 6);
    m_handler.setOwner(this);
    setWorldFlag(WF_GRAVITY, false);
    setCheckObjectCollision(true, false, false);
    setFlag(FLAG_TOUCHABLE, true);
    setPriority(BOX_PRIORITY);
}

BalloonBox::~BalloonBox()
{
    // Members are destroyed before the base class, so without this the base would be left pointing
    // at a dead handler.
    setStateHandler(nullptr);
}

void BalloonBox::setActive(bool)
{
    dslib::GameObject::setActive(true);
}

} // namespace game
