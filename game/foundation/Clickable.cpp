/*
 * Drives touchable toys as a small state machine: idle, then one of three click states, then idle
 * again. The toy's constructor takes art, animation map and sound row from the spawn record and
 * plugs its embedded handler into the actor. After that, touch flags lead through stateIdle or
 * stateClicked to handleTouch, which sends stars, changes state with its sound and updates the
 * save record. The lever reaches the same handleTouch through operate(), which skips the touch
 * test.
 */
#include "game/foundation/Clickable.h"

#include <string>

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/world/Camera2D.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/TitleSound.h"
#include <vo/Lines.h>

namespace game {

namespace {

constexpr int TOY_PRIORITY = 15;
// The touch count's fourth touch completes the toy.
constexpr std::int32_t COMPLETING_CLICK = 3;

// sounds[i] belongs to click state i + 1; idle has no entry because it makes no sound.
struct SoundRow {
    std::uint32_t type;
    vo::Effect sounds[3];
};

// Searched by spawn type; m_soundRow keeps the index of the row found. A type without a row stays
// silent.
const SoundRow CLICKABLE_SOUND_TABLE[] = {
    {157, {vo::fx::Clickable_LightSwitch, vo::fx::Clickable_LightSwitch, vo::fx::Clickable_LightSwitch}},
    {158, {vo::fx::Clickable_Button, vo::fx::Clickable_Button, vo::fx::Clickable_Button}},
    {159, {vo::fx::Clickable_Monitor_On, vo::fx::Clickable_Monitor_On, vo::fx::Clickable_Monitor_On}},
    {161, {vo::fx::Clickable_LightSwitch, vo::fx::Clickable_LightSwitch, vo::fx::Clickable_LightSwitch}},
    {162, {vo::fx::Clickable_Buckets_ChangeDir, vo::fx::Clickable_Buckets_Wiggle, vo::fx::Clickable_Buckets_ChangeDir}},
    {165, {vo::fx::Clickable_Switch, vo::fx::Clickable_Switch, vo::fx::Clickable_Switch}},
    {167, {vo::fx::Clickable_RobotCleaner_1, vo::fx::Clickable_RobotCleaner_1, vo::fx::Clickable_RobotCleaner_1}},
    {168, {vo::fx::Clickable_Vent_Move, vo::fx::Clickable_Vent_Air, vo::fx::Clickable_Vent_Move}},
    {176, {vo::fx::Clickable_Eye_1, vo::fx::Clickable_Eye_2, vo::fx::Clickable_Eye_3}},
};

using Row = GameActor2D::AnimationMapData;
// The first column follows ClickableStateHandler::State, 0 for idle and 1 to 3 for the clicks. The
// micromod tables below must keep the same four rows, since setAnimationData maps whichever it
// picks with the same counts.
const Row ClickableAnimationData[] = {{0, "idle", nullptr, false},
                                      {1, "click1", nullptr, false},
                                      {2, "click2", nullptr, false},
                                      {3, "click3", nullptr, false}};
const Row MonitorMicromodAnimationData[] = {{0, "idle", nullptr, false},
                                            {1, "click4", nullptr, false},
                                            {2, "click5", nullptr, false},
                                            {3, "click3", nullptr, false}};
const Row LightMicromodAnimationData[] = {{0, "mod_idle", nullptr, false},
                                          {1, "mod_click1", nullptr, false},
                                          {2, "mod_click2", nullptr, false},
                                          {3, "mod_click3", nullptr, false}};
const Row ButtonMicromodAnimationData[] = {{0, "idle", nullptr, false},
                                           {1, "click4", nullptr, false},
                                           {2, "click2", nullptr, false},
                                           {3, "click3", nullptr, false}};

using StateFn = void (ClickableStateHandler::*)();
// Indexed by state number, so the order must follow the State enum. The three click states share
// one function because they differ only in animation and sound.
const StateFn ClickableStateTable[] = {&ClickableStateHandler::stateIdle, &ClickableStateHandler::stateClicked,
                                       &ClickableStateHandler::stateClicked, &ClickableStateHandler::stateClicked};

const ClickableSpawnParams* paramsOf(const dslib::SpawnObject* spawn)
{
    return spawn ? static_cast<const ClickableSpawnParams*>(spawn->params) : nullptr;
}

// The toy's name becomes a folder and a file prefix: a name that could leave
// the toys' folder (a separator, a drive mark, a parent step) or that is too
// long is refused with one line, and the toy shows the placeholder art.
std::string resourceBase(const dslib::SpawnObject* spawn)
{
    const ClickableSpawnParams* params = paramsOf(spawn);
    const char* text = params && params->name ? params->name : "";
    // Reads one character past the limit at most.
    std::size_t length = 0;
    // A name of exactly 64 characters stops at its terminator with length 64 and passes; a longer
    // one leaves the loop at 65, which the next test refuses.
    while (length <= Clickable::MAX_NAME && text[length] != '\0')
        ++length;
    if (length > Clickable::MAX_NAME) {
        DSLIB_DATA_LOG("Clickable: toy name longer than %zu characters refused\n", Clickable::MAX_NAME);
        return std::string();
    }
    const std::string name(text, length);
    if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) {
        DSLIB_DATA_LOG("Clickable: toy name \"%s\" refused: it may not hold '/', '\\', ':' or '..'\n", name.c_str());
        return std::string();
    }
    // The name is used twice: "lamp" gives "objects/clickables/lamp/lamp_".
    return std::string(Clickable::CLICKABLE_RESOURCE_PATH) + name + "/" + name + "_";
}

dslib::basic_sVector<int> spawnPosition(const dslib::SpawnObject* spawn)
{
    if (!spawn) return dslib::basic_sVector<int>();
    return pixelPoint(spawn->x, spawn->y);
}

dslib::ResourceRef<dslib::ResourceData, 0> lookUp(const std::string& name)
{
    // Yields an empty handle while the engine or its resource manager does not exist.
    if (!theDSLib || !theDSLib->resourceManager) return {};
    return theDSLib->resourceManager->get(name);
}

} // namespace

// Row 2 also serves every level above 2. A zero entry sends no star event at all.
const std::int32_t Clickable::CLICKABLE_POINTS[3][6] = {
    {15, 15, 10, 8, 5, 3},
    {12, 12, 8, 6, 4, 0},
    {10, 5, 2, 1, 0, 0},
};

// ---- State handler ----

ClickableStateHandler::ClickableStateHandler()
{
    // The isSubscribed test keeps one handler from being entered twice; the destructor takes the
    // entry out again so that the input system keeps no pointer to a dead handler.
    if (theDSLib && theDSLib->input && !theDSLib->input->isSubscribed(this)) theDSLib->input->subscribe(this);
}

ClickableStateHandler::~ClickableStateHandler()
{
    if (theDSLib && theDSLib->input) theDSLib->input->unsubscribe(this);
}

Clickable* ClickableStateHandler::toy() const
{
    return static_cast<Clickable*>(m_owner);
}

void ClickableStateHandler::stateUpdate()
{
    runStateTable(this, ClickableStateTable, std::size(ClickableStateTable));
}

void ClickableStateHandler::setNewState(unsigned state)
{
    // The state changes first, then its sound plays. As handleTouch and the return to idle both
    // come through here, no caller has to start the sound itself.
    GenericStateHandler::setNewState(state);
    playAssociatedSound(state);
}

void ClickableStateHandler::initAssociatedSounds()
{
    if (!toy()) return;
    // Needs the owner to be set and its spawn type known. Without a match m_soundRow keeps its
    // value, -1 from the start, which playAssociatedSound takes as silence.
    for (std::size_t row = 0; row < std::size(CLICKABLE_SOUND_TABLE); ++row) {
        if (CLICKABLE_SOUND_TABLE[row].type != toy()->getSpawnType()) continue;
        m_soundRow = static_cast<std::int32_t>(row);
        return;
    }
}

void ClickableStateHandler::playAssociatedSound(unsigned state)
{
    // This guard also keeps the index below in range: only states 1 to 3 get through, giving 0 to
    // 2.
    if (state == IDLE || state > CLICKED_3 || m_soundRow < 0) return;
    playEffect(engineSound(), CLICKABLE_SOUND_TABLE[m_soundRow].sounds[state - 1]);
}

void ClickableStateHandler::handleTouch(bool force)
{
    Clickable* owner = toy();
    // force is how operate() works a toy that nobody is touching, including one in mode
    // OPERATED_ONLY.
    if (!owner || !(force || Clickable::hasNewTouch(*owner))) return;

    const std::int32_t touches = owner->getTouchCount();
    // The points table has six columns, so from the seventh touch on a toy earns nothing, though
    // it still animates and counts.
    if (touches >= 0 && touches <= 5) {
        // Without a current save slot s stays null and level 0 applies, the best paid row.
        save::Save* s = the.save && the.save->getCurrentSlot() ? the.save : nullptr;
        const unsigned level = s ? s->getMeterLevel() : 0;
        // At level 5 the row is capped to 2, so the second touch (touches is 1) is worth 5 points.
        const std::int32_t points = Clickable::CLICKABLE_POINTS[level < 3 ? level : 2][touches];
        if (points != 0) {
            dslib::basic_sVector<int> where = owner->getPosition();
            // Turns the world position into one relative to the view's top-left corner; without a
            // 2D camera the world position is sent as it is.
            if (theDSLib && theDSLib->camera2D) where -= theDSLib->camera2D->m_topLeft;
            dslib::BroadcastMember<StarEvent>::broadcast(StarEvent{where, static_cast<std::uint32_t>(points)});
        }
    }
    // Click counts 0, 1, 2, 3 give states 1, 2, 3, 1: the remainder walks through the click states
    // and the added 1 keeps it off IDLE.
    setNewState(static_cast<unsigned>(m_clickCount % 3) + 1);
    // Tested for equality, so later touches do not count the toy again. If no save slot is current
    // at this touch, the completion is not made up for later.
    if (m_clickCount == COMPLETING_CLICK && the.save && the.save->getCurrentSlot()) {
        the.save->incrementNumberClickablesComplete();
        BadgeRuleBook::unlockClickableBadge();
    }
    // Both counters move last, because the points column, the click state and the completion test
    // above need the number of touches before this one.
    ++m_clickCount;
    owner->countTouch();
}

void ClickableStateHandler::stateIdle()
{
    if (toy() && toy()->getMode() != Clickable::OPERATED_ONLY) handleTouch(false);
}

void ClickableStateHandler::stateClicked()
{
    Clickable* owner = toy();
    if (!owner) return;
    // The return to idle comes before the touch test, so in mode TOUCH_ALWAYS a new touch can
    // start the next click in the same call. In the other modes a touch during the animation is
    // dropped here.
    if (!owner->isAnimPlaying()) setNewState(IDLE);
    if (owner->getMode() == Clickable::TOUCH_ALWAYS) handleTouch(false);
}

// ---- Toy ----

Clickable::Clickable(const dslib::SpawnObject* spawn) : GameActor2D(spawn, resourceBase(spawn), 0)
{
    // Must be set before setAnimationData and initAssociatedSounds, which both choose by this
    // type.
    m_spawnType = spawn ? spawn->type : 0;
    const ClickableSpawnParams* params = paramsOf(spawn);
    m_mode = params ? params->mode : TOUCH_WHEN_IDLE;
    if (m_mode == 3) m_mode = TOUCH_WHEN_IDLE;
    setPosition(spawnPosition(spawn));
    setCameraIndex(1);
    setSwappedCameraIndex(1);
    setStateHandler(&m_handler);
    setAnimationData(m_spawnType);
    // The owner has to be known before initAssociatedSounds, which returns at once without one and
    // would leave the toy silent.
    m_handler.setOwner(this);
    m_handler.initAssociatedSounds();
    setWorldFlag(WF_GRAVITY, false);
    setCheckObjectCollision(false, false, false);
    setFlag(FLAG_TOUCHABLE, true);
    setPriority(TOY_PRIORITY);
}

Clickable::~Clickable()
{
    // m_handler is a member and is destroyed before the base class destructor runs, so the base
    // must not keep pointing at it.
    setStateHandler(nullptr);
}

bool Clickable::instanceOf(unsigned id) const
{
    // Id 1 is answered with false whatever the base class would say; other foreign ids go up the
    // class chain.
    return id == CLASS_ID || (id != 1 && GameActor2D::instanceOf(id));
}

void Clickable::setActive(bool)
{
    dslib::GameObject::setActive(true);
}

void Clickable::setAnimationData(std::uint32_t type)
{
    const Row* table = ClickableAnimationData;
    // Each of these three types has its own micromod index. The choice is made at the time of the
    // call, so a micromod activated afterwards leaves the mapped table as it is until this runs
    // again.
    if (type == 159 && Micromod::isActivated(0))
        table = MonitorMicromodAnimationData;
    else if (type == 157 && Micromod::isActivated(1))
        table = LightMicromodAnimationData;
    else if (type == 158 && Micromod::isActivated(2))
        table = ButtonMicromodAnimationData;
    mapAnimData(table, 4, 4);
}

bool Clickable::hasNewTouch(const dslib::Object& object)
{
    constexpr std::uint32_t TOUCH_BITS = FLAG_TOUCHING | FLAG_WAS_TOUCHING | FLAG_DRAG_CANDIDATE | FLAG_DRAGGING;
    // Comparing the whole masked value demands that the other three bits are clear: TOUCHING with
    // WAS_TOUCHING is a held pen and gives false.
    return (object.getFlags() & TOUCH_BITS) == FLAG_TOUCHING;
}

// ---- Lever ----

ClickableOperator::ClickableOperator(const dslib::SpawnObject* spawn, Clickable* toy)
    : GameActor2D(spawn, lookUp(std::string(OPERATOR_RESOURCE_PATH) + OPERATOR_SWITCH_UP)), m_toy(toy)
{
    setPosition(spawnPosition(spawn));
    setCameraIndex(1);
    setSwappedCameraIndex(1);
    setFlag(FLAG_OWNED | FLAG_TOUCHABLE, true);
    setPriority(TOY_PRIORITY);
}

void ClickableOperator::update()
{
    if (m_toy && Clickable::hasNewTouch(*this)) {
        m_toy->operate();
        // The art is picked from the old value, then the flag flips: a lever that is up loads the
        // down art and afterwards reports down.
        setResource(
            lookUp(std::string(OPERATOR_RESOURCE_PATH) + (m_switchUp ? OPERATOR_SWITCH_DOWN : OPERATOR_SWITCH_UP)));
        m_switchUp = !m_switchUp;
    }
    GameActor2D::update();
}

} // namespace game
