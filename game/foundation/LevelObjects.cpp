/*
 * Turns spawn records into placed level objects and runs their behaviour. A maker calls a
 * constructor, which reads the record's parameter block through a native struct, picks the art
 * and, for doors, switches and items, installs a state handler that is a member of the object; the
 * maker then sets the position. On updates a handler runs the table entry for its state, and that
 * step may ask for another state. Engine services are reached through theDSLib and tested for null
 * at each use. Destructors detach the handler before the members go.
 */
#include "game/foundation/LevelObjects.h"

#include <algorithm>

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/AnimSpriteRenderer.h"
#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleActions.h"
#include "dslib/particle/ParticleObject.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/WorldMath.h"
#include "game/foundation/GameLevelStandard.h"
#include "game/foundation/StateIds.h"

namespace game {

namespace {

using dslib::worldfx::rx;
using dslib::worldfx::ry;
using dslib::worldfx::rz;
using dslib::worldfx::vec;

// The native parameter records of the objects without a spawn type: the
// fields as the level reader lays blocks out (LevelSchema.h).
struct SpriteFlipParams { // background object
    // Not read here, but it must stay: it keeps the name at its place in the block.
    std::int32_t unused;
    const char* name;
    std::uint8_t flipX;
};
struct OpacityParams { // non-interactive object
    std::int32_t opacity;
    const char* name;
    std::uint8_t flipX;
};
struct MovingParams {
    std::int32_t unused;
    const char* name;
    std::int32_t speed;
    std::int32_t unused2;
    std::uint8_t flipX;
};

// The cast is unchecked, so the caller must name the struct that belongs to the record's type. A
// null spawn and a null block both give null, which lets constructors test one pointer.
template <class P>
const P* paramsOf(const dslib::SpawnObject* spawn)
{
    return spawn ? static_cast<const P*>(spawn->params) : nullptr;
}

// Building a std::string from a null pointer is undefined, so a null name becomes an empty one
// here.
std::string text(const char* s)
{
    return s ? s : "";
}

GameActor2D::Handle resourceNamed(const char* name)
{
    dslib::ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    return manager ? manager->get(text(name)) : GameActor2D::Handle();
}

// The ids are the handler's State values. The two moving states reuse the art of the state they
// lead to: CLOSING (2) shows "closed", OPENING (3) shows "open".
const GameActor2D::AnimationMapData DoorBasicAnimDataMap[] = {
    {0, "closed", nullptr, false},
    {1, "open", nullptr, false},
    {2, "closed", nullptr, false},
    {3, "open", nullptr, false},
};

const GameActor2D::AnimationMapData SwitchBasicAnimationData[] = {
    {0, "BasicSwitch1_On", nullptr, false},
    {1, "BasicSwitch1_Off", nullptr, false},
};

// The ids follow the item handler's State order: 0 idle, 1 timeout, 2 touched. PersistentBGItem
// maps the same table.
const GameActor2D::AnimationMapData ItemAnimDataMap[] = {
    {0, "idle", nullptr, false},
    {1, "timeout", nullptr, false},
    {2, "touch", nullptr, false},
};

const char* const SWITCH_FOLDER = "objects/SwitchObjects/";

// The position, in whole pixels, inside the camera's screen box (ends
// included), the box spanning depth 0.
bool onScreen(const dslib::basic_sVector<int>& position)
{
    const dslib::Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    // Without a camera nothing counts as on screen, so items cannot be touched either.
    if (!camera) return false;
    const dslib::basic_sBox<int> box = camera->getScreenBox();
    const std::int32_t x = fx::toPixels(rx(position)), y = fx::toPixels(ry(position));
    return fx::toPixels(rx(box.min)) <= x && x <= fx::toPixels(rx(box.max)) && fx::toPixels(ry(box.min)) <= y &&
           y <= fx::toPixels(ry(box.max)) && fx::toPixels(rz(box.min)) <= 0 && fx::toPixels(rz(box.max)) >= 0;
}

// A null record leaves the object where its constructor put it. Pixels become fixed point here,
// with depth 0. The new object is handed back as a raw pointer, and nothing here keeps it.
template <class T>
GameActor* placed(T* object, const dslib::SpawnObject* spawn)
{
    if (spawn) object->setPosition(vec(fx::fromPixels(spawn->x), fx::fromPixels(spawn->y), 0));
    return object;
}

} // namespace

// ---- proximity -------------------------------------------------------------

bool ProximityDetector::isWithinRangeOf(const dslib::basic_sVector<int>& other, unsigned range) const
{
    // Only the horizontal distance counts, and a distance equal to the range is still inside: with
    // the owner at 300 and range 100, 400 is in and 401 is out. The subtraction is done in 64 bits
    // so that far apart positions cannot overflow.
    const std::int64_t d = std::int64_t(fx::toPixels(rx(*m_ownerPosition))) - fx::toPixels(rx(other));
    return (d < 0 ? -d : d) <= std::int64_t(range);
}

bool ProximityDetector::amIOnScreen() const
{
    return onScreen(*m_ownerPosition);
}

// ---- door ------------------------------------------------------------------

const DoorBasicStateHandler::StateOperation DoorBasicStateHandler::DoorBasicHandlerTable[4] = {
    &DoorBasicStateHandler::stateClosedIdle, &DoorBasicStateHandler::stateOpenIdle,
    &DoorBasicStateHandler::stateClosing, &DoorBasicStateHandler::stateOpening};

DoorBasicStateHandler::DoorBasicStateHandler()
{
    // The isSubscribed test keeps the handler from being entered twice. The destructor undoes
    // this, since the input service would otherwise keep a pointer to a dead handler.
    if (theDSLib && theDSLib->input && !theDSLib->input->isSubscribed(this)) theDSLib->input->subscribe(this);
}

DoorBasicStateHandler::~DoorBasicStateHandler()
{
    if (theDSLib && theDSLib->input) theDSLib->input->unsubscribe(this);
}

void DoorBasicStateHandler::stateUpdate()
{
    // The table's entries stand in the order of the State values and 4 is its length, so a new
    // state needs the enum, the table and this count changed together.
    runStateTable(this, DoorBasicHandlerTable, 4);
}

DoorBasic* DoorBasicStateHandler::door() const
{
    // Unchecked cast: the handler must be owned by a DoorBasic, as the constructor arranges. It
    // gives null while no owner is set, and callers test for that.
    return static_cast<DoorBasic*>(m_owner);
}

bool DoorBasicStateHandler::shouldOpenDoor() const
{
    return !isDoorBlocked() && door() && door()->isPlayerInProximity();
}

void DoorBasicStateHandler::stateClosedIdle()
{
    if (shouldOpenDoor()) setNewState(OPENING);
}

void DoorBasicStateHandler::stateClosing()
{
    // The state holds until the door's animation has ended; only then does the door come to rest.
    if (!door() || door()->isPlaying()) return;
    door()->setTapIndicatorVisible(false);
    setNewState(CLOSED_IDLE);
}

void DoorBasicStateHandler::stateOpening()
{
    if (!door() || door()->isPlaying()) return;
    door()->setTapIndicatorVisible(true);
    setNewState(OPEN_IDLE);
}

// GameActor2D is the first base and so is built before the detector, which means m_position
// already exists when it is passed on.
DoorBasic::DoorBasic(const dslib::SpawnObject* spawn)
    : GameActor2D(spawn, text(paramsOf<DoorParams>(spawn) ? paramsOf<DoorParams>(spawn)->folder : nullptr), 0),
      PlayerProximityDetector(dslib::Object::m_position, PROXIMITY)
{
    setStateHandler(&m_handler);
    mapAnimData(DoorBasicAnimDataMap, 4, 4);
    m_handler.setOwner(this);
    setWorldFlag(WF_VECTOR_COLLISION, false);
    setCheckObjectCollision(false, false, false);
    setPriority(1);
    // The signed word is kept as unsigned, so -1 in the block reads back as 4294967295. Without
    // parameters the value stays 0.
    if (const DoorParams* p = paramsOf<DoorParams>(spawn)) m_doorValue = static_cast<std::uint32_t>(p->value);
}

DoorBasic::~DoorBasic()
{
    // An indicator with a parent is still reachable from that parent, so it is only flagged for
    // removal; deleting it here would leave the parent with a dangling pointer. One without a
    // parent is deleted directly.
    if (m_tapIndicator) {
        if (m_tapIndicator->getParent())
            m_tapIndicator->setFlags(m_tapIndicator->getFlags() | FLAG_REMOVE_PENDING | FLAG_OWNED);
        else
            delete m_tapIndicator;
    }
    // m_handler is destroyed after this body but before the GameActor2D part, so the base must let
    // go of it now.
    setStateHandler(nullptr);
}

// ---- switch ----------------------------------------------------------------

const SwitchBasicStateHandler::StateOperation SwitchBasicStateHandler::SwitchBasicHandlerTable[2] = {
    &SwitchBasicStateHandler::stateSwitchOn, &SwitchBasicStateHandler::stateSwitchOff};

void SwitchBasicStateHandler::stateUpdate()
{
    runStateTable(this, SwitchBasicHandlerTable, 2);
}

void SwitchBasicStateHandler::processHit(const GameActor* hitter, const unsigned* attackId)
{
    // Only the latest attack id is remembered: ids 5, 5, 7, 5 count as three hits, the second 5
    // being dropped. The stored id starts at 0, so an attack with id 0 does not count on a fresh
    // switch.
    if (!attackId || *attackId == m_lastAttackId || !hitter || !hitter->instanceOf(HITTER_CLASS)) return;
    // Stored before the broadcast, so a listener that causes the same attack to be reported again
    // is turned away by the test above.
    m_lastAttackId = *attackId;
    const auto* owner = static_cast<const SwitchBasic*>(m_owner);
    dslib::BroadcastMember<SwitchTriggeredEvent>::broadcast(SwitchTriggeredEvent{owner ? owner->getSwitchValue() : 0});
    setNewState(SWITCH_ON);
}

SwitchBasic::SwitchBasic(const dslib::SpawnObject* spawn) : GameActor2D(spawn, SWITCH_FOLDER, 0)
{
    setStateHandler(&m_handler);
    mapAnimData(SwitchBasicAnimationData, 2, 2);
    m_handler.setOwner(this);
    m_handler.setNewState(SwitchBasicStateHandler::SWITCH_OFF);
    setWorldFlag(WF_VECTOR_COLLISION, false);
    setPriority(75);
    if (const SwitchParams* p = paramsOf<SwitchParams>(spawn)) m_switchValue = static_cast<std::uint32_t>(p->value);
    // This later request is for SWITCH_ON, the same state processHit asks for, and it comes after
    // the value has been read.
    m_handler.setNewState(SwitchBasicStateHandler::SWITCH_ON);
}

SwitchBasic::~SwitchBasic()
{
    setStateHandler(nullptr);
}

void SwitchBasic::setAnimation(unsigned state)
{
    // The art is switched first because the box below is measured from it. For art 33 by 40
    // pixels, 33 >> 1 is 16, giving x from -16 to 16 and y from -40 to 0; an odd width loses one
    // pixel.
    switchState(state);
    const dslib::basic_sBox<int> box = getBoundingBox();
    const std::int32_t w = fx::toPixels(rx(box.max)) - fx::toPixels(rx(box.min));
    const std::int32_t h = fx::toPixels(ry(box.max)) - fx::toPixels(ry(box.min));
    setFixedBoundingBox(dslib::basic_sBox<int>(vec(fx::fromPixels(-(w >> 1)), fx::fromPixels(-h), 0),
                                               vec(fx::fromPixels(w >> 1), 0, 0)));
}

// ---- interactive items -----------------------------------------------------

const InteractiveBGItemStateHandler::StateOperation InteractiveBGItemStateHandler::BGItemHandlerTable[3] = {
    &InteractiveBGItemStateHandler::stateIdle, &InteractiveBGItemStateHandler::stateIdleTimeOut,
    &InteractiveBGItemStateHandler::stateTouched};

InteractiveBGItemStateHandler::InteractiveBGItemStateHandler()
{
    if (theDSLib && theDSLib->input && !theDSLib->input->isSubscribed(this)) theDSLib->input->subscribe(this);
}

InteractiveBGItemStateHandler::~InteractiveBGItemStateHandler()
{
    if (theDSLib && theDSLib->input) theDSLib->input->unsubscribe(this);
    // The sparkles are a child of the item, so the pointer is only dropped here, not deleted.
    m_particleObject = nullptr;
}

void InteractiveBGItemStateHandler::stateUpdate()
{
    runStateTable(this, BGItemHandlerTable, 3);
}

// Returns true when a touch has already asked for TOUCHED, and the caller must then stop, or its
// own timeout logic could ask for another state in the same update. The sparkles are made on the
// first idle update rather than in the constructor, when the owner is not yet set.
bool InteractiveBGItemStateHandler::idleTouch()
{
    if (!m_particlesCreated) createParticleFX();
    if (!ownerIsTouched()) return false;
    m_idleTimer = 0;
    if (theDSLib && theDSLib->sound) theDSLib->sound->playSound(TOUCH_SOUND, 127, 128, 0, 0);
    setNewState(TOUCHED);
    return true;
}

void InteractiveBGItemStateHandler::stateIdle()
{
    if (m_done || idleTouch()) return;
    // The touch test above runs on every update, also while counting. After 120 counted updates
    // the timer stands still until the idle animation is on its last frame, so the loop is not cut
    // short: with 10 frames the change comes at frame 9.
    if (m_idleTimer < IDLE_UPDATES) {
        ++m_idleTimer;
        return;
    }
    GameActor* item = m_owner;
    if (item && item->getFrame() + 1 >= item->getFrameCount()) {
        m_idleTimer = 0;
        setNewState(IDLE_TIMEOUT);
    }
}

void InteractiveBGItemStateHandler::stateIdleTimeOut()
{
    // A touch also interrupts the timeout animation, but without the sound that idleTouch plays.
    // The timer was already reset on the way into this state.
    if (ownerIsTouched())
        setNewState(TOUCHED);
    else if (m_owner && !m_owner->isAnimPlaying())
        setNewState(IDLE);
}

void InteractiveBGItemStateHandler::stateTouched()
{
    if (!m_owner || m_owner->isAnimPlaying()) return;
    // Nothing in these handlers switches the sparkles on again, and m_particlesCreated stays set,
    // so they end with the first completed touch.
    if (m_particleObject) m_particleObject->setActive(false);
    setNewState(IDLE);
}

bool InteractiveBGItemStateHandler::ownerIsTouched() const
{
    const GameActor* item = m_owner;
    const dslib::Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    if (!item || !camera || !onScreen(item->getPosition())) return false;
    // Only the update in which the touch begins counts; a finger held down gives one touch, not
    // one per update.
    if (!m_lastInput.touching || m_lastInput.touchingLastFrame) return false;
    // The touch is in screen pixels, so the camera's corner is added to compare it with the item's
    // world box. With the camera at 400, a touch at 50 becomes 450 and hits a box from 440 to 460,
    // edges included.
    const std::int32_t x = std::int32_t(m_lastInput.x) + fx::toPixels(rx(camera->m_topLeft));
    const std::int32_t y = std::int32_t(m_lastInput.y) + fx::toPixels(ry(camera->m_topLeft));
    const dslib::basic_sBox<int> box = item->getAbsBoundingBox();
    return fx::toPixels(rx(box.min)) <= x && x <= fx::toPixels(rx(box.max)) && fx::toPixels(ry(box.min)) <= y &&
           y <= fx::toPixels(ry(box.max)) && fx::toPixels(rz(box.min)) <= 0 && 0 <= fx::toPixels(rz(box.max));
}

void InteractiveBGItemStateHandler::createParticleFX()
{
    using namespace dslib::particle;
    GameActor* item = m_owner;
    // Without an owner the created flag stays clear, so the next idle update tries again.
    if (m_particlesCreated || !item) return;
    const dslib::basic_sVector<int> c = item->getCenter();
    const dslib::basic_sBox<int> b = item->getBoundingBox();

    Ref<Renderer> renderer(new AnimSpriteRenderer(4));
    auto* anims = static_cast<AnimSpriteRenderer*>(renderer.get());
    dslib::ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    // The small sparkle is entered twice, so it fills two of the three entries. Without a resource
    // manager empty references are added, which keeps the number of entries at three.
    for (const char* name : {"particles/sparkle", "particles/sparkle", "particles/sparkleBig"})
        anims->addResource(manager ? dslib::ResourceRef<dslib::SpriteResourceData, 0>(manager->get(name))
                                   : dslib::ResourceRef<dslib::SpriteResourceData, 0>());

    // One sparkle per 256 square pixels, truncated toward zero.
    const std::int64_t area = (std::int64_t(fx::toPixels(rx(b.max))) - fx::toPixels(rx(b.min))) *
                              (std::int64_t(fx::toPixels(ry(b.max))) - fx::toPixels(ry(b.min)));
    // An item of 64 by 40 pixels has an area of 2560 and gets 10 sparkles; one of 15 by 15 has 225
    // and gets none. The sides are widened to 64 bits before they are multiplied, and the result
    // is then clamped to 0 to 0x7FFFFFFF for the unsigned argument.
    const std::int64_t capacity = area / 256;
    auto* sparkles =
        new ParticleObject(capacity > 0 ? static_cast<unsigned>(std::min<std::int64_t>(capacity, 0x7FFFFFFF)) : 0u,
                           renderer, 0, ParticleObject::FOLLOW_PARENT | ParticleObject::MIRROR_VISIBLE);
    sparkles->setFlags(sparkles->getFlags() | dslib::Object::FLAG_ACTIVE | dslib::Object::FLAG_OWNED);
    sparkles->setVisible(true);
    m_particleObject = sparkles;

    // The sparkles appear inside the item's bounding box, taken relative to its centre.
    Ref<Domain> where(new AABox(Box3(Vec3(b.min - c), Vec3(b.max - c))));
    Source source(where, {}, {}, {}, {}, {}, {}, {}, {});
    source.m_animation = Ref<Domain>(new LineSegment(0, 0x2FFF));
    // A reference, not a copy: the actions must go into the system inside the sparkle object. The
    // address given to RandomCreate is therefore good for as long as that object lives.
    ParticleSystem& system = sparkles->m_particleSystem;
    system.m_actions.push_back(Ref<Action>(new RandomCreate(source, &system, Ref<Domain>(new LineSegment(30, 0x5AFFF)),
                                                            Ref<Domain>(new LineSegment(1, 0x1FFF)))));
    system.m_actions.push_back(Ref<Action>(new StepAlpha(0, 68)));
    system.m_actions.push_back(Ref<Action>(new DestroyAlpha(128, false)));
    sparkles->setCameraIndex(0);
    sparkles->setSwappedCameraIndex(0);
    sparkles->setPriority(200);
    item->add(sparkles);
    m_particlesCreated = 1;
}

GameActor* InteractiveBGItemStateHandler::createCollectible(unsigned type, void* params,
                                                            const dslib::basic_sVector<int>& position)
{
    dslib::BaseGame* game = theDSLib ? theDSLib->baseGame : nullptr;
    dslib::GameState* current = game ? game->getCurrentGameState() : nullptr;
    // Spawning needs the main game state and an installed ms_levelOfHubState hook, which is tested
    // before it is called.
    if (!current || current->getId() != stateid::MainGame || !GameLevelStandard::ms_levelOfHubState) return nullptr;
    GameLevelStandard* level = GameLevelStandard::ms_levelOfHubState(current);
    if (!level) return nullptr;
    // The record lives on the stack, so its address is good only until this function returns.
    // Positions go in as whole pixels, as in a level file, and lose any fraction.
    const dslib::SpawnObject record{type, fx::toPixels(rx(position)), fx::toPixels(ry(position)), params};
    GameActor* made = level->spawn(&record);
    if (made) {
        // Set after the spawn because constructors choose their own flags, and several here switch
        // vector collision off; a collectible is to fall and land whatever its type.
        made->setWorldFlag(dslib::GameObject::WF_GRAVITY, true);
        made->setWorldFlag(dslib::GameObject::WF_VECTOR_COLLISION, true);
    }
    return made;
}

GameActor* InteractiveBGItemStateHandler::createCollectibleOnObject(unsigned type, void* params)
{
    GameActor* made = m_owner ? createCollectible(type, params, m_owner->getPosition()) : nullptr;
    // Set even when nothing was made, so there is no second attempt from idle: both stateIdle
    // versions return at once when it is set.
    m_done = 1;
    return made;
}

InteractiveBGItem::InteractiveBGItem(const dslib::SpawnObject* spawn)
    : GameActor2D(spawn, text(paramsOf<ItemParams>(spawn) ? paramsOf<ItemParams>(spawn)->folder : nullptr), 0)
{
    setStateHandler(&m_handler);
    mapAnimData(ItemAnimDataMap, 3, 3);
    m_handler.setOwner(this);
}

InteractiveBGItem::~InteractiveBGItem()
{
    setStateHandler(nullptr);
}

// ---- persistent items ------------------------------------------------------

void PersistentBGItemStateHandler::stateUpdate()
{
    // The table holds pointers to members of the base handler, so the base is named as the
    // template argument. Calls through such pointers are still virtual, so they reach the
    // stateIdle and stateTouched of this class.
    runStateTable<InteractiveBGItemStateHandler>(this, BGItemHandlerTable, 3);
}

void PersistentBGItemStateHandler::setDefaultState()
{
    const auto* item = static_cast<const PersistentBGItem*>(m_owner);
    // Only items with animated states time out; numbered pictures, or a handler without an owner,
    // stay idle until touched. The item's type must be settled before this runs.
    m_timeoutEnabled = item && item->isPersistentType(PersistentBGItem::ANIMATED_STATES) ? 1 : 0;
    setNewState(IDLE);
}

void PersistentBGItemStateHandler::stateIdle()
{
    // Unlike the base version, this one does not wait for the last frame: the timer rises to 120
    // over 120 updates and the next one asks for IDLE_TIMEOUT.
    if (m_done || idleTouch() || !m_timeoutEnabled) return;
    if (m_idleTimer < IDLE_UPDATES) {
        ++m_idleTimer;
        return;
    }
    m_idleTimer = 0;
    setNewState(IDLE_TIMEOUT);
}

void PersistentBGItemStateHandler::stateTouched()
{
    // The item stays in this state, and each new touch moves it one step. With 4 frames, three
    // touches from frame 0 reach frame 3, where 3 + 1 >= 4 marks it done and stops the sparkles.
    // m_done guards only that ending; later touches still reach handleTouch.
    if (!ownerIsTouched()) return;
    auto* item = static_cast<PersistentBGItem*>(m_owner);
    if (!item) return;
    item->handleTouch();
    if (!m_done && item->getFrame() + 1 >= item->getFrameCount()) {
        m_done = 1;
        if (m_particleObject) m_particleObject->setActive(false);
    }
}

// The base constructor reads the same block as ItemParams and takes its folder from there. That
// works because both structs begin with their string pointer, so name must stay the first field of
// PersistentParams.
PersistentBGItem::PersistentBGItem(const dslib::SpawnObject* spawn) : InteractiveBGItem(spawn)
{
    // Replaces the handler the base constructor installed. The base's handler remains a member,
    // but it no longer drives this item.
    setStateHandler(&m_persistentHandler);
    const auto* p = paramsOf<PersistentParams>(spawn);
    m_baseName = text(p ? p->name : nullptr);
    if (p && p->numbered) {
        m_persistentType = NUMBERED_PICTURES;
        m_pictureNumber = 1;
        // A base name of "vase" starts with the picture "vase1"; handleTouch counts on from there.
        setResource(resourceNamed((m_baseName + "1").c_str()));
        play(true, false);
    } else {
        mapAnimData(ItemAnimDataMap, 3, 3);
    }
    m_persistentHandler.setOwner(this);
}

PersistentBGItem::~PersistentBGItem()
{
    // The base destructor detaches too, but it runs after m_persistentHandler has been destroyed,
    // which would be too late.
    setStateHandler(nullptr);
}

void PersistentBGItem::setAnimation(unsigned state)
{
    // Numbered pictures are changed by handleTouch alone, so a state change must not replace the
    // picture.
    if (m_persistentType == ANIMATED_STATES) switchState(state);
}

bool PersistentBGItem::switchState(unsigned state)
{
    for (auto& [name, info] : getStates()) {
        // A matching state without art is passed over and the search goes on; m_currentAnimState
        // changes only once art is found.
        if (info.id != state || !info.resource) continue;
        m_currentAnimState = state;
        setResource(info.resource);
        // The touched art is stopped because handleTouch moves it on by hand, one frame per touch.
        if (state == InteractiveBGItemStateHandler::TOUCHED)
            stopAnim();
        else
            playAnim(true, false);
        return true;
    }
    return false;
}

void PersistentBGItem::handleTouch()
{
    if (m_persistentType == ANIMATED_STATES) {
        const unsigned count = getFrameCount();
        const unsigned next = getFrame() + 1;
        // Stays on the last frame instead of wrapping: with 4 frames, frame 3 gives next 4 and is
        // held at 3. An empty animation gives 0 rather than count - 1, which would wrap round as
        // unsigned.
        setFrameAndCheckSfx(next < count ? next : (count ? count - 1 : 0));
        return;
    }
    // Counts up even when no picture follows. With pictures 1 to 3, the touch that asks for number
    // 4 finds nothing and picture 3 stays, while getPictureNumber gives 4.
    ++m_pictureNumber;
    dslib::ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!manager) return;
    const Handle picture = manager->getNonSafe(m_baseName + std::to_string(m_pictureNumber));
    if (!picture) return;
    setResource(picture);
    play(true, false);
}

// ---- scenery ---------------------------------------------------------------

BackgroundObject::BackgroundObject(const dslib::SpawnObject* spawn)
    : GameActor2D(spawn,
                  resourceNamed(paramsOf<SpriteFlipParams>(spawn) ? paramsOf<SpriteFlipParams>(spawn)->name : ""))
{
    const auto* p = paramsOf<SpriteFlipParams>(spawn);
    play(true, false);
    setVisible(true);
    setFlipX(p && p->flipX);
    setPriority(1);
    setWorldFlag(WF_VECTOR_COLLISION, false);
}

ForegroundObject::ForegroundObject(const dslib::SpawnObject* spawn)
    : GameActor2D(spawn,
                  resourceNamed(paramsOf<ForegroundParams>(spawn) ? paramsOf<ForegroundParams>(spawn)->name : ""))
{
    setWorldFlag(WF_GRAVITY, false);
    setWorldFlag(WF_VECTOR_COLLISION, false);
    setPriority(200);
}

void ForegroundObject::render()
{
    if (getSprite()) getSprite()->render(getAbsPosition(), DEPTH);
    // Names GameObject directly, so whatever the classes in between would add to rendering is
    // passed over.
    dslib::GameObject::render();
}

NonInteractiveObject::NonInteractiveObject(const dslib::SpawnObject* spawn)
    : GameActor2D(spawn, resourceNamed(paramsOf<OpacityParams>(spawn) ? paramsOf<OpacityParams>(spawn)->name : ""))
{
    const auto* p = paramsOf<OpacityParams>(spawn);
    play(true, false);
    setVisible(true);
    setFlipX(p && p->flipX);
    // Without parameters the object gets fx::ONE. The sprite's own field takes only the low 16
    // bits of the value, while setOpacity receives all of it.
    const std::int32_t opacity = p ? p->opacity : fx::ONE;
    if (getSprite()) getSprite()->m_opacity = static_cast<std::int16_t>(opacity & 0xFFFF);
    setOpacity(opacity);
    setWorldFlag(WF_VECTOR_COLLISION, false);
}

MovingObject::MovingObject(const dslib::SpawnObject* spawn)
    : GameActor2D(spawn, resourceNamed(paramsOf<MovingParams>(spawn) ? paramsOf<MovingParams>(spawn)->name : ""))
{
    const auto* p = paramsOf<MovingParams>(spawn);
    play(true, false);
    setWorldFlag(WF_GRAVITY, false);
    setWorldFlag(WF_VECTOR_COLLISION, false);
    setFlipX(p && p->flipX);
    if (spawn) setPosition(vec(fx::fromPixels(spawn->x), fx::fromPixels(spawn->y), 0));
    // The speed is used as it stands in the block, as a fixed-point value; unlike the position it
    // is not converted from pixels. Its sign gives the direction that update wraps in.
    setVelocity(vec(p ? p->speed : 0, 0, 0));
}

void MovingObject::setActive(bool)
{
    dslib::GameObject::setActive(true);
}

void MovingObject::update()
{
    // Restarts an animation that has ended; art with a single frame is left alone.
    if (!isAnimPlaying() && getFrameCount() > 1) playAnim(true, false);
    const std::int32_t vx = rx(getVelocity());
    const std::int32_t worldWidth =
        theDSLib && theDSLib->camera2D ? fx::toPixels(rx(theDSLib->camera2D->m_worldSize)) : 0;
    if (vx != 0) {
        const dslib::basic_sBox<int> box = getAbsBoundingBox();
        const std::int32_t left = fx::toPixels(rx(box.min)), right = fx::toPixels(rx(box.max));
        const std::int32_t y = fx::toPixels(ry(getPosition()));
        // The object wraps once its whole box has left the world. With a world 1000 wide and a box
        // of 40, moving right past 1000 sets x to -40, and moving left past 0 sets it to 1040. The
        // y position is cut to whole pixels when this happens.
        if (vx > 0 && left > worldWidth)
            setPosition(vec(fx::fromPixels(left - right), fx::fromPixels(y), 0));
        else if (vx < 0 && rx(box.max) < 0)
            setPosition(vec(fx::fromPixels(worldWidth + right - left), fx::fromPixels(y), 0));
    }
    GameActor2D::update();
}

// ---- makers ----------------------------------------------------------------

GameActor* MakeBackgroundObject(const dslib::SpawnObject* spawn)
{
    return placed(new BackgroundObject(spawn), spawn);
}
GameActor* MakeForegroundObject(const dslib::SpawnObject* spawn)
{
    return placed(new ForegroundObject(spawn), spawn);
}
GameActor* MakeNonInteractiveObject(const dslib::SpawnObject* spawn)
{
    return placed(new NonInteractiveObject(spawn), spawn);
}
GameActor* MakeMovingObject(const dslib::SpawnObject* spawn)
{
    return placed(new MovingObject(spawn), spawn);
}
// The position is set after the constructor has passed m_position to the proximity detector. The
// detector reads it through a pointer, so it sees the placed position.
GameActor* MakeDoorBasic(const dslib::SpawnObject* spawn)
{
    return placed(new DoorBasic(spawn), spawn);
}
GameActor* MakeSwitchBasic(const dslib::SpawnObject* spawn)
{
    return placed(new SwitchBasic(spawn), spawn);
}
GameActor* MakeInteractiveBGItem(const dslib::SpawnObject* spawn)
{
    return placed(new InteractiveBGItem(spawn), spawn);
}
GameActor* MakePersistentBGItem(const dslib::SpawnObject* spawn)
{
    return placed(new PersistentBGItem(spawn), spawn);
}

} // namespace game
