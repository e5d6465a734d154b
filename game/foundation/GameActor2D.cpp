/*
 * Gives an actor its picture: a table of named, numbered states leads to art, and the art's
 * parameters supply the pivot, looping, bounds, combat boxes and sound triggers. switchState picks
 * a state by id, setResource swaps the art and reads its parameters again, and update advances
 * m_frame and passes it to the sprite. Two frame numbers exist side by side: m_frame drives timing
 * and bounds, while combat boxes and sounds follow the frame the sprite reports. m_resourceLoaded
 * records the actor's own load on the current art, apart from the loads held by cached states;
 * without it data() yields nothing.
 */
#include "game/foundation/GameActor2D.h"

#include "dslib/world/NewSpriteGameObject.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sound.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Camera3D.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/WorldMath.h"
#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/foundation/SoundNameTable.h"
#include "port/Display.h"

namespace game {

using dslib::basic_sBox;
using dslib::basic_sVector;
using dslib::worldfx::add;
using dslib::worldfx::isZero;
using dslib::worldfx::neg;
using dslib::worldfx::rx;
using dslib::worldfx::ry;
using dslib::worldfx::rz;
using dslib::worldfx::sub;
using dslib::worldfx::vec;

namespace {

const char* const kBroken = "Tools/broken";

// Text parameters (sound triggers) are stored as types 1 and 6.
constexpr std::uint32_t PARAM_TEXT = 1;
constexpr std::uint32_t PARAM_TEXT_ALT = 6;

GameActor2D::Handle lookUpActorArt(const std::string& name)
{
    dslib::ResourceManager* rm = theDSLib ? theDSLib->resourceManager : nullptr;
    // Without a resource manager the handle is empty, which addState reports as false and
    // switchState treats as a state it cannot show.
    return rm ? rm->getNonSafe(name) : GameActor2D::Handle();
}

basic_sBox<int> pixelBox(const dslib::Param* p)
{
    // The parameter stores a corner and a size, the box two corners: 10, 20, 30, 40 becomes (10,
    // 20) to (40, 60) in pixels, held as 20.12.
    const std::int32_t x = p->getInt(0), y = p->getInt(1), w = p->getInt(2), h = p->getInt(3);
    return basic_sBox<int>(vec(fx::fromPixels(x), fx::fromPixels(y)),
                           vec(fx::fromPixels(add(x, w)), fx::fromPixels(add(y, h))));
}

// The whole-animation entry of a parameter (frame and id both -1), or null.
const dslib::Param* wholeAnimation(const dslib::ParamsResourceData& params, const char* name)
{
    const std::vector<dslib::ParamsResourceData::ParamInfo>* entries = params.find(name);
    if (!entries) return nullptr;
    for (const dslib::ParamsResourceData::ParamInfo& e : *entries)
        if (e.primary == -1 && e.secondary == -1) return e.param;
    return nullptr;
}

enum Mirror { MIRROR_NONE, MIRROR_EXACT, MIRROR_WHOLE_PIXELS };

// One axis of a sprite-local box placed in the world: made relative to the
// pivot, mirrored when asked (the whole-pixel form floors each end before
// negating it), scaled (rounded products) and moved to the origin.
void placeAxis(std::int32_t lo, std::int32_t hi, std::int32_t pivot, Mirror mirror, std::int32_t scale,
               std::int32_t origin, std::int32_t& outLo, std::int32_t& outHi)
{
    std::int32_t a = sub(lo, pivot), z = sub(hi, pivot);
    if (mirror != MIRROR_NONE) {
        // Negating an interval swaps its ends, so the old high end becomes the new low one and the
        // box keeps min below max. For 2 to 10 pixels with the pivot at 4, the relative ends -2
        // and 6 become -6 and 2; at scale 1.0 and origin 100 the box spans 94 to 102.
        const std::int32_t low = a, high = z;
        a = neg(mirror == MIRROR_WHOLE_PIXELS ? fx::fromPixels(fx::toPixels(high)) : high);
        z = neg(mirror == MIRROR_WHOLE_PIXELS ? fx::fromPixels(fx::toPixels(low)) : low);
    }
    outLo = add(fx::mulRounded(a, scale), origin);
    outHi = add(fx::mulRounded(z, scale), origin);
}

dslib::basic_uBox<int> unsignedBox(const basic_sBox<int>& b)
{
    return dslib::basic_uBox<int>(dslib::basic_uVector<int>(b.min), dslib::basic_uVector<int>(b.max));
}

void setBit(std::uint8_t& flags, std::uint8_t bit, bool on)
{
    flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

} // namespace

// ---- Construction ----

void GameActor2D::init()
{
    // The sprite must exist before setResource or play runs, as both write to it; so each
    // constructor calls init first.
    m_sprite = new dslib::BillboardNewSprite();
}

GameActor2D::GameActor2D(const dslib::SpawnObject* spawn, const Handle& resource) : GameActor(spawn)
{
    init();
    setResource(resource);
    play(false, false);
}

GameActor2D::GameActor2D(const dslib::SpawnObject* spawn, const std::string& folder, unsigned) : GameActor(spawn)
{
    init();
    m_folder = folder;
    // With a folder given, the actor starts without art and the play below returns at once; a
    // picture appears only when a state added later is switched to.
    if (folder.empty()) setResource(lookUpActorArt(kBroken));
    play(false, false);
}

GameActor2D::GameActor2D(const dslib::SpawnObject* spawn) : GameActor(spawn)
{
    init();
    setResource(lookUpActorArt(kBroken));
    play(false, false);
}

GameActor2D::~GameActor2D()
{
    // Cached states hold loads of their own, which are given back here; the base destructor
    // returns only the load on the current art.
    for (auto& [name, info] : m_states)
        release(info);
    m_states.clear();
    delete m_sprite;
    m_sprite = nullptr;
    // The game actor gives back the current resource's load.
}

bool GameActor2D::instanceOf(unsigned id) const
{
    return id == CLASS_ID || GameActor::instanceOf(id);
}

// ---- States ----

// Same names as the engine's sprite objects, so state names read alike everywhere.
std::string GameActor2D::sanitizeStateName(const std::string& name)
{
    return dslib::NewSpriteGameObject::sanitizeStateName(name);
}

void GameActor2D::release(ResourceInfo& info)
{
    // Only a cached entry owns a load, so an uncached one must not unload: that would take away a
    // load held elsewhere. The handle is reset after its loader has been used.
    if (info.cached && info.resource) info.resource.getLoader()->unload();
    info.cached = false;
    info.resource.reset();
}

bool GameActor2D::addState(const std::string& name, const std::string& resourceName, unsigned id)
{
    const std::string key = sanitizeStateName(name);
    Handle handle = lookUpActorArt(resourceName);
    // Ids stay unique as well as names. Adding "run" with id 2 while "walk" has id 2 removes
    // "walk" first; after that an entry already named "run" is overwritten, whatever its id was.
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        if (it->second.id == id) {
            release(it->second);
            m_states.erase(it);
            break;
        }
    }
    ResourceInfo& entry = m_states[key];
    // A replaced entry gives back the load it held of its own.
    release(entry);
    entry.id = id;
    entry.resource = handle;
    // A state whose art was not found stays in the table with an empty handle, and the caller
    // learns of it only through this result.
    return static_cast<bool>(handle);
}

bool GameActor2D::addState(const std::string& name, const std::string& resourceName)
{
    const auto it = m_states.find(sanitizeStateName(name));
    // A name already in the table keeps its id, so replacing its art does not disturb callers that
    // switch by number.
    const unsigned id = it != m_states.end() ? it->second.id : m_nextStateId++;
    return addState(name, resourceName, id);
}

bool GameActor2D::addStateBySuffix(const std::string& name, const std::string& suffix, unsigned id)
{
    return addState(name, m_folder + suffix, id);
}

bool GameActor2D::addStateBySuffix(const std::string& name, const std::string& suffix)
{
    return addState(name, m_folder + suffix);
}

bool GameActor2D::addCached(const std::string& name, bool added)
{
    if (!added) return false;
    ResourceInfo& entry = m_states[sanitizeStateName(name)];
    // This has to come after addState, which clears the cached mark and any earlier load of the
    // entry. Since it reported success, the handle is known to be set; the load taken here is held
    // until release.
    entry.cached = true;
    entry.resource.getLoader()->load();
    return true;
}

bool GameActor2D::addCachedStateBySuffix(const std::string& name, const std::string& suffix, unsigned id)
{
    return addCached(name, addStateBySuffix(name, suffix, id));
}

bool GameActor2D::addCachedStateBySuffix(const std::string& name, const std::string& suffix)
{
    return addCached(name, addStateBySuffix(name, suffix));
}

void GameActor2D::mapAnimData(const AnimationMapData* rows, unsigned rowCount, unsigned stateCount)
{
    // The table gets a slot for each state up to stateCount, null where no row fills it, so the
    // attack lookups of the base class find no entry there. Calling this again keeps slots that no
    // new row names.
    m_attackData.resize(stateCount, nullptr);
    for (unsigned i = 0; rows && i < rowCount; ++i) {
        const AnimationMapData& row = rows[i];
        // A row beyond the table is skipped whole: it adds neither art nor attack data.
        if (row.stateId >= stateCount) continue;
        char name[25];
        std::snprintf(name, sizeof name, "state%u", static_cast<unsigned>(row.stateId));
        const std::string suffix = row.suffix ? row.suffix : "";
        if (row.preload)
            addCachedStateBySuffix(name, suffix, row.stateId);
        else
            addStateBySuffix(name, suffix, row.stateId);
        // Only the pointer is stored, so the row's attack data must outlive the actor. It is set
        // even when the art was not found.
        m_attackData[row.stateId] = row.attackData;
    }
}

bool GameActor2D::switchState(unsigned id)
{
    for (auto& [name, info] : m_states) {
        // An entry without art is passed over, so the search ends in the fallback below just as
        // for an unknown id.
        if (info.id != id || !info.resource) continue;
        m_currentAnimState = id;
        setAnimation(info.resource);
        playAnim(false, false);
        // Another animation can have other bounds although the actor has not moved, so the
        // partition entry is marked as out of date.
        setWorldFlag(WF_PARTITION_STALE, true);
        return true;
    }
    // On failure the fallback art is shown, but m_currentAnimState keeps the id of the last state
    // that was switched to successfully.
    setResource(lookUpActorArt(kBroken));
    return false;
}

// ---- Resource and animation ----

dslib::SpriteResourceData* GameActor2D::data() const
{
    // Frame counts and durations are read through here, so both are 0 while the art is unloaded or
    // is not a sprite. A caller that needs real values must hold a load and have set
    // m_resourceLoaded, as play does.
    if (!m_resourceLoaded || !m_spriteResource) return nullptr;
    dslib::ResourceData* d = m_spriteResource.getLoader()->getData();
    return d && d->getType() == dslib::ResourceData::kSprite ? static_cast<dslib::SpriteResourceData*>(d) : nullptr;
}

std::int32_t GameActor2D::duration(unsigned frame) const
{
    const dslib::SpriteResourceData* d = data();
    const dslib::SpriteResourceData::FrameInfo* f = d ? d->getFrame(frame) : nullptr;
    return f ? f->duration : 0;
}

unsigned GameActor2D::getFrameCount() const
{
    const dslib::SpriteResourceData* d = data();
    return d ? d->getFrameCount() : 0;
}

unsigned GameActor2D::getFrame() const
{
    if (!m_sprite) return 0;
    // This is the sprite's frame, not m_frame; the two differ after setFrameAndCheckSfx, which
    // moves only the sprite. A negative value reads as frame 0.
    return static_cast<unsigned>(std::max(m_sprite->getFrame(), 0));
}

void GameActor2D::setAnimation(const std::string& name)
{
    dslib::ResourceManager* rm = theDSLib ? theDSLib->resourceManager : nullptr;
    setResource(rm ? rm->get(name) : Handle());
}

void GameActor2D::setResource(const Handle& resource)
{
    // Setting the same art again changes nothing: the frame, the flags and the boxes stay as they
    // are. Restarting the animation is the job of play.
    if (resource.getLoader() == m_spriteResource.getLoader()) return;
    if (m_resourceLoaded && m_spriteResource) m_spriteResource.getLoader()->unload();
    m_resourceLoaded = 0;
    m_spriteResource = resource;
    if (m_spriteResource) {
        // The load and the flag must come before the calls below, since data() returns null until
        // both are done and the sprite would get an empty resource.
        m_spriteResource.getLoader()->load();
        m_resourceLoaded = 1;
        // Art of another kind is held but never drawn.
        m_sprite->setResource(data() ? dslib::ResourceRef<dslib::SpriteResourceData, 0>(m_spriteResource)
                                     : dslib::ResourceRef<dslib::SpriteResourceData, 0>());
        m_frame = 0;
        // Durations are whole numbers and the countdown is 20.12: a duration of 4 becomes 16384,
        // which a step of 4096 uses up in four updates.
        m_frameTimeLeft = fx::fromPixels(duration(0));
        // Clearing the flags also ends playback, so new art stands on frame 0 until play is
        // called. It must precede readParams, which sets the looping and fixed-bounds flags again.
        m_animFlags = 0;
        for (BoxLists* b : {&m_attackBoxes, &m_vulnerableBoxes, &m_attackSelBoxes})
            b->clear();
        for (IdLists* i : {&m_attackBoxIds, &m_vulnerableBoxIds, &m_attackSelBoxIds})
            i->clear();
        if (data() && data()->getParams()) readParams();
        loadCustomParams(m_spriteResource);
    } else {
        m_sprite->setResource(dslib::ResourceRef<dslib::SpriteResourceData, 0>());
        m_soundTriggers.clear();
    }
    // This may unload the art at once if the actor is hidden or inactive. Boxes and sound triggers
    // were copied out above, so they remain usable then.
    updateLoadStatus();
}

void GameActor2D::readParams()
{
    // The caller has checked that sprite data and parameters are present; neither is tested here.
    // Art without a "center" entry leaves the pivot untouched by this method.
    const dslib::ParamsResourceData& params = *data()->getParams();
    if (const dslib::Param* centre = wholeAnimation(params, "center"))
        m_sprite->m_pivot = vec(fx::fromPixels(centre->getInt(0)), fx::fromPixels(centre->getInt(1)), 0);
    const dslib::Param* looping = wholeAnimation(params, "looping");
    setBit(m_animFlags, ANIM_LOOPING, looping && looping->getSize() > 0 && looping->getValue()[0] != 0);
    if (const dslib::Param* bounds = wholeAnimation(params, "bounds")) {
        m_animFlags |= ANIM_FIXED_BOUNDS;
        m_boundingBox = pixelBox(bounds);
    } else {
        m_animFlags &= static_cast<std::uint8_t>(~ANIM_FIXED_BOUNDS);
    }
    struct Kind {
        const char* name;
        BoxLists* boxes;
        IdLists* ids;
    };
    const Kind kinds[] = {{"attackbox", &m_attackBoxes, &m_attackBoxIds},
                          {"vulnerablebox", &m_vulnerableBoxes, &m_vulnerableBoxIds},
                          {"attackselectbox", &m_attackSelBoxes, &m_attackSelBoxIds}};
    const unsigned frames = getFrameCount();
    for (unsigned i = 0; i < frames; ++i) {
        for (const Kind& k : kinds) {
            const std::vector<dslib::ParamsResourceData::ParamInfo>* entries = params.find(k.name);
            if (!entries) continue;
            for (const dslib::ParamsResourceData::ParamInfo& e : *entries) {
                // For boxes, primary is the frame and secondary the box id. An entry for the whole
                // animation (-1) or for a frame past the end matches no frame and is dropped.
                if (e.primary != static_cast<std::int32_t>(i) || !e.param) continue;
                // The outer lists stay empty until the first box turns up, then get one slot for
                // each frame. Boxes and ids are resized and filled together, so the same index in
                // both means the same box.
                if (k.boxes->empty()) {
                    k.boxes->resize(frames);
                    k.ids->resize(frames);
                }
                (*k.boxes)[i].push_back(pixelBox(e.param));
                (*k.ids)[i].push_back(e.secondary);
            }
        }
    }
}

void GameActor2D::loadCustomParams(const Handle& resource)
{
    m_soundTriggers.clear();
    dslib::ResourceData* d = resource ? resource.getLoader()->getData() : nullptr;
    if (!d || d->getType() != dslib::ResourceData::kSprite) return;
    auto* sprite = static_cast<dslib::SpriteResourceData*>(d);
    const dslib::ParamsResourceData* params = sprite->getParams();
    const std::vector<dslib::ParamsResourceData::ParamInfo>* entries = params ? params->find("sfxtrigger") : nullptr;
    if (!entries) return;
    const unsigned frames = sprite->getFrameCount();
    for (unsigned i = 0; i < frames; ++i) {
        for (const dslib::ParamsResourceData::ParamInfo& e : *entries) {
            const dslib::Param* p = e.param;
            if (e.primary != static_cast<std::int32_t>(i) || !p || !p->getValue()) continue;
            if (p->getType() != PARAM_TEXT && p->getType() != PARAM_TEXT_ALT) continue;
            // Read only within the stored value, whether or not it ends in a 0.
            std::string text(p->getText(), strnlen(p->getText(), p->getSize()));
            // The text holds a sound name and two numbers parted by semicolons: "hit;3;64" yields
            // "hit", 3 and 64. A name containing a space would be split and the trigger dropped,
            // as happens when a number is missing.
            std::replace(text.begin(), text.end(), ';', ' ');
            std::istringstream in(text);
            std::string name;
            unsigned first = 0, second = 0;
            if (!(in >> name >> first >> second)) continue;
            // A name that is not in the sound table gives a negative index and its trigger is left
            // out; the others are still read.
            const int sound = findSoundName(soundNameTable, SOUND_NAME_COUNT, name);
            if (sound < 0) continue;
            m_soundTriggers.push_back({static_cast<std::uint16_t>(sound), static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)});
        }
    }
}

void GameActor2D::updateLoadStatus()
{
    if (!m_spriteResource) return;
    // Either reason is enough to release the art, and both must be absent for it to come back.
    // Acting only when the wish differs from m_resourceLoaded keeps this actor at one load at
    // most.
    const bool release = (!isVisible() && (ms_flags & MS_UNLOAD_WHEN_INVISIBLE)) ||
                         (!isActive() && (ms_flags & MS_UNLOAD_WHEN_INACTIVE));
    if (release && m_resourceLoaded) {
        m_spriteResource.getLoader()->unload();
        m_resourceLoaded = 0;
    } else if (!release && !m_resourceLoaded) {
        m_spriteResource.getLoader()->load();
        m_resourceLoaded = 1;
    }
}

void GameActor2D::play(bool loop, bool reverse)
{
    if (!m_spriteResource) return;
    // Unloaded art is loaded just long enough to read its frames.
    const bool borrowed = !m_resourceLoaded;
    if (borrowed) {
        m_spriteResource.getLoader()->load();
        // The flag has to be raised along with the load, because getFrameCount and duration see no
        // data without it. Both are undone at the end, which leaves the load state as it was
        // found.
        m_resourceLoaded = 1;
    }
    const unsigned count = getFrameCount();
    if (count < 2) {
        m_frame = 0;
        // With fewer than two frames there is nothing to advance, so a full pass counts as done
        // straight away and the playing flag is not set.
        m_animFlags |= ANIM_LOOPED;
    } else {
        m_animFlags |= ANIM_PLAYING;
        m_animFlags &= static_cast<std::uint8_t>(~(ANIM_REVERSED | ANIM_LOOPED | ANIM_PAUSED));
        if (reverse) m_animFlags |= ANIM_REVERSED;
        m_frame = static_cast<std::uint16_t>(reverse ? count - 1 : 0);
        // The argument can only add looping: passing false leaves a looping flag that came from
        // the art's own parameters in force.
        if (loop) m_animFlags |= ANIM_LOOPING;
    }
    m_frameTimeLeft = fx::fromPixels(duration(m_frame));
    // The picture starts with the animation: a reversed or replayed one
    // would otherwise show the frame left from before for a whole frame.
    m_sprite->setFrame(m_frame);
    if (borrowed) {
        m_spriteResource.getLoader()->unload();
        m_resourceLoaded = 0;
    }
}

void GameActor2D::stopAnim()
{
    // Looping and fixed bounds are properties of the art and survive a stop. Losing the bounds
    // flag would let getBoundingBox overwrite the box read from the parameters with a frame's box.
    m_animFlags &= static_cast<std::uint8_t>(ANIM_LOOPING | ANIM_FIXED_BOUNDS);
}

void GameActor2D::updateSprite()
{
    if (!m_resourceLoaded || !isAnimPlaying()) return;
    // A frame of duration 3 with a step of 4096 counts 12288, 8192, 4096, 0 and gives way on the
    // third update. A duration of 0 lasts one update.
    m_frameTimeLeft = sub(m_frameTimeLeft, m_frameStep);
    if (m_frameTimeLeft > 0) return;
    const unsigned count = getFrameCount();
    if (count == 0) return;
    if (m_animFlags & ANIM_REVERSED) {
        if (m_frame == 0) {
            if (!isAnimLooping()) {
                stopAnim();
                return;
            }
            // One past the last frame is set on purpose, for the decrement below: with 5 frames, 0
            // becomes 5 and then 4.
            m_frame = static_cast<std::uint16_t>(count);
            m_animFlags |= ANIM_LOOPED;
        }
        --m_frame;
    } else {
        ++m_frame;
        if (m_frame >= count) {
            if (!isAnimLooping()) {
                // The step went one past the end, so m_frame is brought back to the last frame.
                // The sprite still shows that frame and needs no call.
                m_frame = static_cast<std::uint16_t>(count - 1);
                stopAnim();
                return;
            }
            m_frame = 0;
            m_animFlags |= ANIM_LOOPED;
        }
    }
    // The overshoot is dropped, not carried into the next frame.
    m_frameTimeLeft = fx::fromPixels(duration(m_frame));
    m_sprite->setFrame(m_frame);
}

void GameActor2D::update()
{
    GameActor::update();
    updateSprite();
    const dslib::Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    const std::int32_t cx = camera ? fx::toPixels(rx(camera->m_position)) : 0;
    const std::int32_t cy = camera ? fx::toPixels(ry(camera->m_position)) : 0;
    // The range is open at both ends: with a camera at x 100 and a screen 256 wide, x must lie
    // above -28 and below 484. Comparing in 64 bits keeps the sums from overflowing near the edge
    // of the number range.
    const std::int64_t ax = fx::toPixels(rx(m_position)), ay = fx::toPixels(ry(m_position));
    // Only actors within half a screen of the view make sounds.
    if (std::int64_t(cx) - dslib::LCD_WIDTH_HALF < ax &&
        ax < std::int64_t(cx) + dslib::LCD_WIDTH + dslib::LCD_WIDTH_HALF &&
        std::int64_t(cy) - dslib::LCD_HEIGHT_HALF < ay &&
        ay < std::int64_t(cy) + dslib::LCD_HEIGHT + dslib::LCD_HEIGHT_HALF)
        checkToPlaySFX();
}

void GameActor2D::setFrameAndCheckSfx(unsigned frame)
{
    // Only the picture is moved. m_frame stays, so a running animation continues from its own
    // count and replaces this frame at its next step.
    m_sprite->setFrame(static_cast<int>(frame));
    checkToPlaySFX();
}

void GameActor2D::checkToPlaySFX()
{
    dslib::Sound* sound = theDSLib ? theDSLib->sound : nullptr;
    const unsigned f = getFrame();
    // Comparing in 64 bits keeps the idle value -1 from matching a large unsigned frame number.
    const bool sameFrame = static_cast<std::int64_t>(f) == m_lastSoundFrame;
    bool started = false;
    for (const AnimationSoundFxInfo& trigger : m_soundTriggers) {
        // A trigger whose sound is still playing is skipped without being marked as fired. If no
        // other trigger started, it is tried again on later checks for as long as the frame is
        // shown.
        if (trigger.frame != f || sameFrame || !sound || sound->isSndPlaying(trigger.sound, 0)) continue;
        sound->playSound(trigger.sound, trigger.first, trigger.second, 0, 0);
        started = true;
    }
    // A trigger fires once as its frame is reached, and again only after
    // another frame was shown.
    if (started)
        m_lastSoundFrame = static_cast<std::int32_t>(f);
    else if (!sameFrame)
        m_lastSoundFrame = -1;
}

// ---- Drawing ----

void GameActor2D::render()
{
    if (!m_resourceLoaded) return;
    dslib::basic_uVector<int> at(getAbsPosition());
    // The position is passed by reference and drawn as this call leaves it; when the call returns
    // false, the actor is not drawn at all.
    if (FactoryWrapSpriteObject::getWrappingAbsPosition(getCameraIndex(), unsignedBox(getAbsBoundingBox()), at))
        m_sprite->render(basic_sVector<int>(at), dslib::Camera3D::ms_renderDepth);
    GameActor::render();
}

bool GameActor2D::checkTouching(const dslib::InputEvent& event, bool check) const
{
    if (!check || !event.touching) return false;
    // The box is tested only on the first frame of a touch. After that the touching flag decides,
    // so a stylus sliding off keeps its hold and one sliding on from elsewhere does not gain it.
    if (!event.touchingLastFrame) {
        const dslib::basic_uVector<int> point = FactoryWrapSpriteObject::getWrappingTouchPos(
            getCameraIndex(), dslib::basic_uVector<int>(vec(fx::fromPixels(event.x), fx::fromPixels(event.y), 0)));
        const basic_sBox<int> box = getTouchBox();
        auto inside = [](std::int32_t v, std::int32_t lo, std::int32_t hi) {
            // Both ends count and fractions are dropped: a box from 10 to 20 pixels accepts any
            // value from 10.0 to just under 21.0.
            return fx::toPixels(lo) <= fx::toPixels(v) && fx::toPixels(v) <= fx::toPixels(hi);
        };
        if (inside(rx(point), rx(box.min), rx(box.max)) && inside(ry(point), ry(box.min), ry(box.max)) &&
            inside(rz(point), rz(box.min), rz(box.max)))
            return true;
    }
    return hasFlag(FLAG_TOUCHING);
}

void GameActor2D::setFlipX(bool flip)
{
    // The sprite's flag is the only record of the flip here; the base class's m_flipX is neither
    // written nor read by these overrides.
    setBit(m_sprite->m_flags, dslib::NewSprite::FLIP_H, flip);
}

bool GameActor2D::getFlipX() const
{
    return (m_sprite->m_flags & dslib::NewSprite::FLIP_H) != 0;
}

void GameActor2D::setFlipY(bool flip)
{
    setBit(m_sprite->m_flags, dslib::NewSprite::FLIP_V, flip);
}

bool GameActor2D::getFlipY() const
{
    return (m_sprite->m_flags & dslib::NewSprite::FLIP_V) != 0;
}

void GameActor2D::setScale(const basic_sVector<int>& scale)
{
    m_sprite->m_scale = scale;
    // The flag depends on x and y only, so a change of z alone is stored without switching scaling
    // on. The box methods use m_scale directly, whatever the flag says.
    setBit(m_sprite->m_flags, dslib::NewSprite::APPLY_SCALE, rx(scale) != fx::ONE || ry(scale) != fx::ONE);
}

void GameActor2D::setUniformScale(int scale)
{
    m_sprite->m_scale = vec(scale, scale, scale);
    setBit(m_sprite->m_flags, dslib::NewSprite::APPLY_SCALE, scale != fx::ONE);
}

basic_sVector<int> GameActor2D::getScale() const
{
    return m_sprite->m_scale;
}

void GameActor2D::setRotation(const basic_sVector<int>& rotation)
{
    m_sprite->m_rotation = rotation;
    setBit(m_sprite->m_flags, dslib::NewSprite::APPLY_ROTATION, !isZero(rotation));
}

basic_sVector<int> GameActor2D::getRotation() const
{
    return m_sprite->m_rotation;
}

basic_sVector<int> GameActor2D::getCenter() const
{
    return m_sprite->m_pivot;
}

int GameActor2D::getFacingDir() const
{
    // The flip wins over the rotation: a flipped actor turned by half a circle still faces left,
    // as the two do not cancel out.
    if (getFlipX()) return -fx::ONE;
    // The whole part of z is a 16-bit angle: from a quarter turn up to just
    // before three quarters the actor looks left.
    const std::int32_t angle = fx::toPixels(rz(m_sprite->m_rotation));
    return (angle >= 0x4000 && angle <= 0xBFFE) ? -fx::ONE : fx::ONE;
}

// ---- Boxes ----

basic_sBox<int> GameActor2D::getBoundingBox() const
{
    dslib::SpriteResourceData* d = data();
    // With fixed bounds, or while the art is unloaded, the last stored box is returned unchanged.
    // Otherwise the current frame's box is written to m_boundingBox even though the method is
    // const.
    if (!(m_animFlags & ANIM_FIXED_BOUNDS) && d && m_frame < d->getFrameCount()) {
        const dslib::SpriteResourceData::FrameInfo* f = d->getFrameGeometry(m_frame);
        const basic_sVector<int> offset = f->origin;
        const basic_sVector<int> size = f->displaySize;
        // The box of the frame shown is kept as the object's local box.
        const_cast<GameActor2D*>(this)->m_boundingBox = basic_sBox<int>(offset, offset + size);
    }
    return m_boundingBox;
}

basic_sBox<int> GameActor2D::getAbsBoundingBox() const
{
    const basic_sBox<int> b = getBoundingBox();
    const basic_sVector<int> c = m_sprite->m_pivot, s = m_sprite->m_scale, at = getAbsPosition();
    std::int32_t x1, x2, y1, y2;
    placeAxis(rx(b.min), rx(b.max), rx(c), getFlipX() ? MIRROR_EXACT : MIRROR_NONE, rx(s), rx(at), x1, x2);
    placeAxis(ry(b.min), ry(b.max), ry(c), getFlipY() ? MIRROR_EXACT : MIRROR_NONE, ry(s), ry(at), y1, y2);
    // The box is flattened to depth 0, and the sprite's rotation is not taken into account: a
    // turned actor keeps its upright box.
    return basic_sBox<int>(vec(x1, y1, 0), vec(x2, y2, 0));
}

const std::vector<basic_sBox<int>>* GameActor2D::framesBoxes(const BoxLists& lists) const
{
    const unsigned f = getFrame();
    // Null covers both art with no such boxes at all and a frame that has none. The pointer is
    // good only until setResource clears the lists.
    if (f >= lists.size() || lists[f].empty()) return nullptr;
    return &lists[f];
}

const basic_sBox<int>* GameActor2D::firstBox(const BoxLists& lists) const
{
    const auto* boxes = framesBoxes(lists);
    return boxes ? boxes->data() : nullptr;
}

unsigned GameActor2D::boxCount(const BoxLists& lists) const
{
    const auto* boxes = framesBoxes(lists);
    return boxes ? static_cast<unsigned>(boxes->size()) : 0;
}

int GameActor2D::frameId(const IdLists& ids, unsigned index) const
{
    const unsigned f = getFrame();
    // A result of -1 means that there is no such box in the shown frame.
    if (f >= ids.size() || index >= ids[f].size()) return -1;
    return ids[f][index];
}

basic_sBox<int> GameActor2D::worldBox(const BoxLists& lists, bool mirror) const
{
    const auto* boxes = framesBoxes(lists);
    if (!boxes) return basic_sBox<int>();
    // Only the frame's first box is placed; the others can be reached through firstBox and
    // boxCount, still in sprite coordinates.
    const basic_sBox<int>& b = boxes->front();
    const basic_sVector<int> c = m_sprite->m_pivot, s = m_sprite->m_scale, at = getAbsPosition();
    std::int32_t x1, x2, y1, y2, z1, z2;
    // Unlike the bounding box, this mirrors whole pixels: an end 5.5 pixels right of the pivot
    // lands 5 to its left, and one at -2.25 is floored to -3 and lands at 3.
    placeAxis(rx(b.min), rx(b.max), rx(c), mirror && getFlipX() ? MIRROR_WHOLE_PIXELS : MIRROR_NONE, rx(s), rx(at), x1,
              x2);
    placeAxis(ry(b.min), ry(b.max), ry(c), mirror && getFlipY() ? MIRROR_WHOLE_PIXELS : MIRROR_NONE, ry(s), ry(at), y1,
              y2);
    // Depth is scaled and moved like the other axes but is not mirrored, since the sprite has
    // flips for x and y only.
    placeAxis(rz(b.min), rz(b.max), rz(c), MIRROR_NONE, rz(s), rz(at), z1, z2);
    return basic_sBox<int>(vec(x1, y1, z1), vec(x2, y2, z2));
}

} // namespace game
