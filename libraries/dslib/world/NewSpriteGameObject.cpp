/*
 * Game object that shows one sprite resource at a time, picked by a named or numbered state, and
 * plays its frames. States are registered in a map first; switching to one hands over its
 * resource, restarts the animation and broadcasts an event, and a failed switch shows a fallback
 * resource. setResource loads the art and reads looping, bounds and per-frame boxes from its
 * parameters. After that update counts down m_timeLeft and step moves m_frame, which also selects
 * the boxes the queries return. m_loaded records whether this object currently holds a load on
 * m_resource, and loads and unloads must stay paired with it.
 */
#include "dslib/world/NewSpriteGameObject.h"

#include <algorithm>
#include <cctype>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Camera3D.h"
#include "dslib/world/WorldMath.h"

namespace dslib {

namespace {

// Shown when no state can be entered or when the object is built from an empty name.
const char* const kBroken = "Tools/broken";
// Applied by update and setFrame; playAnim, setResource and incrementAnimationByTime use the full
// duration.
constexpr std::int32_t kMaxStepDuration = 255;

ResourceManager* resources()
{
    return theDSLib ? theDSLib->resourceManager : nullptr;
}

// Gives an empty handle when there is no resource manager.
NewSpriteGameObject::Handle lookUp(const std::string& name)
{
    ResourceManager* rm = resources();
    return rm ? rm->getNonSafe(name) : NewSpriteGameObject::Handle();
}

// Turns a parameter of x, y, width and height in pixels into a box of two corners in 20.12: 10,
// 20, 30, 40 becomes (10, 20) to (40, 60). The parameter must not be null.
basic_sBox<int> pixelBox(const Param* p)
{
    const std::int32_t x = p->getInt(0), y = p->getInt(1), w = p->getInt(2), h = p->getInt(3);
    return basic_sBox<int>(worldfx::vec(fx::fromPixels(x), fx::fromPixels(y)),
                           worldfx::vec(fx::fromPixels(worldfx::add(x, w)), fx::fromPixels(worldfx::add(y, h))));
}

// The whole-sprite entry of a parameter (frame and id both -1), or null.
const Param* wholeSprite(const ParamsResourceData& params, const char* name)
{
    const std::vector<ParamsResourceData::ParamInfo>* entries = params.find(name);
    if (!entries) return nullptr;
    for (const ParamsResourceData::ParamInfo& e : *entries)
        if (e.primary == -1 && e.secondary == -1) return e.param;
    return nullptr;
}

// The bounding box is mirrored exactly, the boxes placed by worldBox in whole pixels.
enum Mirror { MIRROR_NONE, MIRROR_EXACT, MIRROR_WHOLE_PIXELS };

// One axis of a sprite-local box placed in the world: made relative to the
// centre, mirrored when asked (the whole-pixel form floors each bound before
// negating it), scaled (rounded products) and moved to the origin.
void placeAxis(std::int32_t lo, std::int32_t hi, std::int32_t centre, Mirror mirror, std::int32_t scale,
               std::int32_t origin, std::int32_t& outLo, std::int32_t& outHi)
{
    // With bounds 10 and 30, centre 16, scale 2 and origin 100, the bounds become -6 and 14 and
    // end at 88 and 128. Mirrored, they become -14 and 6 and end at 72 and 112.
    std::int32_t a = worldfx::sub(lo, centre), z = worldfx::sub(hi, centre);
    if (mirror != MIRROR_NONE) {
        // Each new bound comes from the opposite old one, so both are saved first. The exchange
        // keeps the low bound below the high one after negation. In whole pixels a high bound of
        // 14.5 is floored to 14 and becomes -14.
        const std::int32_t low = a, high = z;
        a = worldfx::neg(mirror == MIRROR_WHOLE_PIXELS ? fx::fromPixels(fx::toPixels(high)) : high);
        z = worldfx::neg(mirror == MIRROR_WHOLE_PIXELS ? fx::fromPixels(fx::toPixels(low)) : low);
    }
    outLo = worldfx::add(fx::mulRounded(a, scale), origin);
    outHi = worldfx::add(fx::mulRounded(z, scale), origin);
}

} // namespace

// ---- Construction ----

void NewSpriteGameObject::init()
{
    // Has to come first in every constructor, because setResource uses m_sprite without a check.
    m_sprite = std::make_unique<BillboardNewSprite>();
}

NewSpriteGameObject::NewSpriteGameObject(const std::string& baseName, AutoStates, const std::string& initialState)
{
    init();
    m_baseName = baseName;
    // The states must be registered before the switch, which would otherwise find an empty map and
    // show the fallback.
    autoStates(baseName);
    switchState(initialState, true);
    // The fallback only sets a resource, so this call is what starts its animation when the switch
    // failed.
    playAnim(false, false);
}

NewSpriteGameObject::NewSpriteGameObject(const std::string& baseName, AutoStates states)
    : NewSpriteGameObject(baseName, states, std::string("idle"))
{}

NewSpriteGameObject::NewSpriteGameObject(const Handle& resource)
{
    init();
    initNSGO(resource, 0);
    playAnim(false, false);
}

NewSpriteGameObject::NewSpriteGameObject(const std::string& name, unsigned, bool)
{
    init();
    m_baseName = name;
    if (name.empty())
        setResource(lookUp(kBroken));
    else
        initNSGO(Handle(), 0);
    playAnim(false, false);
}

NewSpriteGameObject::~NewSpriteGameObject()
{
    // The sprite lets go of the art before the load is given back. Loads held by cached states are
    // separate and are returned by releaseAll.
    m_sprite->setResource(ResourceRef<SpriteResourceData, 0>());
    if (m_loaded && m_resource) m_resource.getLoader()->unload();
    m_loaded = false;
    releaseAll(m_states);
}

bool NewSpriteGameObject::instanceOf(unsigned id) const
{
    return id == CLASS_ID || GameObject::instanceOf(id);
}

// ---- States ----

std::string NewSpriteGameObject::sanitizeStateName(const std::string& name)
{
    // Lowers ASCII letters and drops everything before the first letter or digit, so "_Walk_Left"
    // and "walk_left" name the same state. A name with neither becomes the empty string, which is
    // a valid key.
    std::string s = name;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The cast matters: isalnum is undefined for negative char values.
    const auto first =
        std::find_if(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    return std::string(first, s.end());
}

void NewSpriteGameObject::release(ResourceInfo& info)
{
    // Only a cached entry holds a load of its own. Clearing the flag and the handle makes a second
    // release do nothing.
    if (info.cached && info.resource) info.resource.getLoader()->unload();
    info.cached = false;
    info.resource.reset();
}

void NewSpriteGameObject::releaseAll(StateMap& states)
{
    for (auto& [name, info] : states)
        release(info);
    states.clear();
}

void NewSpriteGameObject::AddStateFunctor::operator()(const std::string& name) const
{
    // With prefix "hero", the resource "hero_walk" gives "_walk", which addState stores as "walk".
    // The resource "hero" itself gets the empty key.
    object->addState(name.size() >= prefix.size() ? name.substr(prefix.size()) : std::string(), name);
}

bool NewSpriteGameObject::autoStates(const std::string& prefix)
{
    ResourceManager* rm = resources();
    // An empty prefix would match every resource name, so it is refused.
    if (prefix.empty() || !rm) return false;
    unsigned found = 0;
    for (ResourceFactory* factory : rm->getLoaders())
        if (factory) found += factory->visitNamesMatchingPrefix(prefix, AddStateFunctor{this, prefix});
    return found > 0;
}

// Keeps ids and names unique. If id 3 belongs to "run", adding "jump" with id 3 removes "run"
// first; an entry already called "jump" is then overwritten. A resource that is not found still
// leaves an entry, but false is returned and the switch methods pass that entry over.
bool NewSpriteGameObject::addState(const std::string& name, const std::string& resourceName, unsigned id)
{
    const std::string key = sanitizeStateName(name);
    Handle handle = lookUp(resourceName);
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        if (it->second.id == id) {
            release(it->second);
            m_states.erase(it);
            // The erase has invalidated the iterator, and ids are unique, so the search must end
            // here.
            break;
        }
    }
    ResourceInfo& entry = m_states[key];
    // Returns the load of a cached entry that is being replaced; a new entry has nothing to
    // release.
    release(entry);
    entry.id = id;
    entry.resource = handle;
    return static_cast<bool>(handle);
}

bool NewSpriteGameObject::addState(const std::string& name, const std::string& resourceName)
{
    const auto it = m_states.find(sanitizeStateName(name));
    // A known name keeps its id, so registering it again replaces its resource without using up a
    // number.
    const unsigned id = it != m_states.end() ? it->second.id : m_nextStateId++;
    return addState(name, resourceName, id);
}

bool NewSpriteGameObject::addStateBySuffix(const std::string& name, const std::string& suffix, unsigned id)
{
    return addState(name, m_baseName + suffix, id);
}

bool NewSpriteGameObject::addStateBySuffix(const std::string& name, const std::string& suffix)
{
    return addState(name, m_baseName + suffix);
}

bool NewSpriteGameObject::addCachedStateBySuffix(const std::string& name, const std::string& suffix)
{
    // Success means the entry has a resource, so its loader can be used below without another
    // check.
    if (!addStateBySuffix(name, suffix)) return false;
    ResourceInfo& entry = m_states[sanitizeStateName(name)];
    // The flag stands for the load made on the next line, which lasts until release returns it.
    entry.cached = true;
    entry.resource.getLoader()->load();
    return true;
}

bool NewSpriteGameObject::addCachedStateBySuffix(const std::string& name, const std::string& suffix, unsigned id)
{
    if (!addStateBySuffix(name, suffix, id)) return false;
    ResourceInfo& entry = m_states[sanitizeStateName(name)];
    entry.cached = true;
    entry.resource.getLoader()->load();
    return true;
}

bool NewSpriteGameObject::changeBaseResource(const std::string& newBase, const std::string& stateName)
{
    if (newBase.empty()) return false;
    StateMap aside;
    // The old states are set aside and keep their cached loads until the switch is over. On
    // failure they are not brought back: the new base name and whatever was found for it remain.
    // Ids go on counting, so a state of the same name gets a new one.
    aside.swap(m_states);
    m_baseName = newBase;
    const bool result = autoStates(newBase) && switchState(stateName, true);
    releaseAll(aside);
    return result;
}

bool NewSpriteGameObject::switchEntry(StateMap::iterator entry)
{
    // An entry without a resource is refused before anything has changed, which lets the callers
    // go on to another candidate.
    if (entry == m_states.end() || !entry->second.resource) return false;
    const std::uint32_t previous = m_stateId;
    m_stateId = entry->second.id;
    // A copy of its own, so the resource stays referenced whatever happens to the map entry.
    const Handle handle = entry->second.resource;
    setAnimation(handle);
    playAnim(false, false);
    // Sent after the id, art and animation are in place, so listeners see the new state. The
    // previous id was saved before it was overwritten.
    BroadcastMember<SpriteGameObjectEvent>::broadcast(SpriteGameObjectEvent{this, m_stateId, previous});
    // The new art can have other bounds than the old.
    setWorldFlag(WF_PARTITION_STALE, true);
    return true;
}

// Changes the art alone: m_stateId keeps its value, no event is sent and no animation is started.
void NewSpriteGameObject::fallBackToBroken()
{
    setResource(lookUp(kBroken));
}

bool NewSpriteGameObject::switchState(const std::string& name, bool matchPrefix)
{
    const std::string key = sanitizeStateName(name);
    // An exact match wins, even when prefix matching is allowed.
    if (switchEntry(m_states.find(key))) return true;
    if (matchPrefix) {
        // Walking back from where the key would stand meets the longest
        // stored prefix first.
        for (auto it = m_states.lower_bound(key); it != m_states.begin();) {
            // lower_bound gives the first key not less than the wanted one, possibly end(), so the
            // step back comes before the read.
            --it;
            if (key.compare(0, it->first.size(), it->first) == 0 && switchEntry(it)) return true;
        }
    }
    fallBackToBroken();
    return false;
}

bool NewSpriteGameObject::switchState(unsigned id)
{
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        if (it->second.id == id && switchEntry(it)) return true;
    fallBackToBroken();
    return false;
}

bool NewSpriteGameObject::hasState(const std::string& name, bool matchPrefix) const
{
    const std::string key = sanitizeStateName(name);
    const auto exact = m_states.find(key);
    // The same tests as in switchState, without the switch; the two must change together.
    if (exact != m_states.end() && exact->second.resource) return true;
    if (!matchPrefix) return false;
    for (auto it = m_states.lower_bound(key); it != m_states.begin();) {
        --it;
        if (key.compare(0, it->first.size(), it->first) == 0 && it->second.resource) return true;
    }
    return false;
}

// Goes by the resource shown, not by m_stateId. States sharing a resource give the first name in
// map order, and art that belongs to no state gives an empty name.
std::string NewSpriteGameObject::getStateName() const
{
    if (!m_resource) return std::string();
    for (const auto& [name, info] : m_states)
        if (info.resource.getLoader() == m_resource.getLoader()) return name;
    return std::string();
}

// ---- Resource and animation ----

SpriteResourceData* NewSpriteGameObject::data() const
{
    // Null while unloaded or when the art is not a sprite. Frame counts and durations go through
    // here, so both read as 0 in those cases.
    if (!m_loaded || !m_resource) return nullptr;
    ResourceData* d = m_resource.getLoader()->getData();
    return d && d->getType() == ResourceData::kSprite ? static_cast<SpriteResourceData*>(d) : nullptr;
}

std::int32_t NewSpriteGameObject::duration(unsigned frame) const
{
    const SpriteResourceData* d = data();
    const SpriteResourceData::FrameInfo* f = d ? d->getFrame(frame) : nullptr;
    return f ? f->duration : 0;
}

unsigned NewSpriteGameObject::getFrameCount() const
{
    const SpriteResourceData* d = data();
    return d ? d->getFrameCount() : 0;
}

void NewSpriteGameObject::initNSGO(const Handle& resource, unsigned)
{
    if (resource) setResource(resource);
}

void NewSpriteGameObject::setAnimation(const std::string& name)
{
    ResourceManager* rm = resources();
    setResource(rm ? rm->get(name) : Handle());
}

void NewSpriteGameObject::setResource(const Handle& resource)
{
    // The same resource again changes nothing: frame, flags and boxes stay as they are, and no
    // load is made.
    if (resource.getLoader() == m_resource.getLoader()) return;
    if (m_loaded && m_resource) m_resource.getLoader()->unload();
    m_loaded = false;
    m_resource = resource;
    if (!m_resource) {
        m_sprite->setResource(ResourceRef<SpriteResourceData, 0>());
    } else {
        // data() answers only once m_loaded is set, so the load and the flag must precede every
        // read below.
        m_resource.getLoader()->load();
        m_loaded = true;
        // Art of another kind is held but never drawn.
        m_sprite->setResource(data() ? ResourceRef<SpriteResourceData, 0>(m_resource)
                                     : ResourceRef<SpriteResourceData, 0>());
        m_frame = 0;
        m_timeLeft = fx::fromPixels(duration(0));
        // Cleared before readParams, which sets the looping and fixed-bounds flags from the new
        // art.
        m_animFlags = 0;
        // readParams appends to these lists and sizes only empty ones, so boxes of the earlier art
        // must go first.
        for (BoxLists* b : {&m_attackBoxes, &m_vulnerableBoxes, &m_attackSelBoxes})
            b->clear();
        for (IdLists* i : {&m_attackBoxIds, &m_vulnerableBoxIds, &m_attackSelBoxIds})
            i->clear();
        if (data() && data()->getParams()) {
            readParams();
            loadCustomParams(m_resource);
        }
    }
    // Comes last because the parameters had to be read from loaded data; a hidden or inactive
    // object may give its load back here.
    updateLoadStatus();
}

void NewSpriteGameObject::readParams()
{
    // Relies on setResource having checked that both the data and its parameters exist.
    const ParamsResourceData& params = *data()->getParams();
    if (const Param* centre = wholeSprite(params, "center"))
        m_sprite->m_pivot = worldfx::vec(fx::fromPixels(centre->getInt(0)), fx::fromPixels(centre->getInt(1)), 0);
    const Param* looping = wholeSprite(params, "looping");
    // The first byte of the value decides: nonzero means looping.
    if (looping && looping->getSize() > 0 && looping->getValue()[0] != 0)
        m_animFlags |= ANIM_LOOPING;
    else
        m_animFlags &= static_cast<std::uint8_t>(~ANIM_LOOPING);
    if (const Param* bounds = wholeSprite(params, "bounds")) {
        // Tells getBoundingBox to return this box for every frame rather than measure the current
        // one.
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
            const std::vector<ParamsResourceData::ParamInfo>* entries = params.find(k.name);
            if (!entries) continue;
            for (const ParamsResourceData::ParamInfo& e : *entries) {
                // The primary number is the frame the box belongs to, the secondary one its id.
                if (e.primary != static_cast<std::int16_t>(i) || !e.param) continue;
                // Lists stay empty for a kind the sprite does not have. The first box sizes both
                // to the frame count, which keeps boxes and ids parallel: with 4 frames and one
                // attack box of id 7 on frame 2, the box is at [2][0] and ids[2][0] is 7.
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

void NewSpriteGameObject::updateLoadStatus()
{
    if (!m_resource) return;
    // Either condition is enough, so a visible but inactive object is unloaded under the inactive
    // flag.
    const bool release = (!isVisible() && (ms_flags & MS_UNLOAD_WHEN_INVISIBLE)) ||
                         (!isActive() && (ms_flags & MS_UNLOAD_WHEN_INACTIVE));
    // Acts only when the wanted state differs from m_loaded, so repeated calls do not load or
    // unload twice. Frame and remaining time are kept, and update stands still while the art is
    // unloaded.
    if (release && m_loaded) {
        m_resource.getLoader()->unload();
        m_loaded = false;
    } else if (!release && !m_loaded) {
        m_resource.getLoader()->load();
        m_loaded = true;
    }
}

void NewSpriteGameObject::playAnim(bool loop, bool reverse)
{
    if (!m_resource) return;
    // Frame count and duration need loaded art, so an unloaded resource is loaded for this call
    // and given back at the end, leaving the choice of updateLoadStatus in force.
    const bool borrowed = !m_loaded;
    if (borrowed) {
        m_resource.getLoader()->load();
        m_loaded = true;
    }
    const unsigned count = getFrameCount();
    // One frame or none cannot advance, so the animation is marked as looped at once and not set
    // playing.
    if (count <= 1) {
        m_frame = 0;
        m_animFlags |= ANIM_LOOPED;
    } else {
        m_animFlags |= ANIM_PLAYING;
        m_animFlags &= static_cast<std::uint8_t>(~(ANIM_LOOPED | ANIM_PAUSED | ANIM_REVERSED));
        if (reverse) m_animFlags |= ANIM_REVERSED;
        m_frame = static_cast<std::uint16_t>(reverse ? count - 1 : 0);
        // Passing false does not clear the flag, so art whose parameters ask for looping still
        // loops.
        if (loop) m_animFlags |= ANIM_LOOPING;
        m_timeLeft = fx::fromPixels(duration(m_frame));
    }
    if (borrowed) {
        m_resource.getLoader()->unload();
        m_loaded = false;
    }
}

void NewSpriteGameObject::stopAnim()
{
    // Keeps only the two flags readParams derives from the art; playing, paused, reversed and
    // looped are cleared.
    m_animFlags &= static_cast<std::uint8_t>(ANIM_LOOPING | ANIM_FIXED_BOUNDS);
}

// Moves one frame in the current direction. True means a new frame was entered, wrapping included;
// false means there are no frames or the end was reached and the animation stopped. With 4 frames,
// going forwards from 3 leads to 0 when looping and stays at 3 otherwise; in reverse, 0 leads to 3
// or stops.
bool NewSpriteGameObject::step()
{
    const unsigned count = getFrameCount();
    if (count == 0) return false;
    if (!(m_animFlags & ANIM_REVERSED)) {
        if (m_frame + 1u < count) {
            ++m_frame;
        } else if (isAnimLooping()) {
            m_frame = 0;
            m_animFlags |= ANIM_LOOPED;
        } else {
            m_frame = static_cast<std::uint16_t>(count - 1);
            stopAnim();
            return false;
        }
    } else if (m_frame == 0) {
        if (!isAnimLooping()) {
            stopAnim();
            return false;
        }
        m_frame = static_cast<std::uint16_t>(count - 1);
        m_animFlags |= ANIM_LOOPED;
    } else {
        --m_frame;
    }
    return true;
}

void NewSpriteGameObject::update()
{
    GameObject::update();
    if (!m_loaded || !isAnimPlaying()) return;
    // Both values are 20.12. At speed 1.0 a frame of duration 3 lasts three updates, at 0.5 six.
    m_timeLeft = worldfx::sub(m_timeLeft, m_animSpeed);
    if (m_timeLeft > 0 || !step()) return;
    // The overshoot is dropped, and a long frame is cut to 255 updates.
    m_timeLeft = fx::fromPixels(std::min(duration(m_frame), kMaxStepDuration));
    m_sprite->setFrame(m_frame);
}

void NewSpriteGameObject::incrementAnimationByTime(int time)
{
    if (!data()) return;
    // Computed in 64 bits and clamped, so a large time saturates instead of wrapping.
    m_timeLeft = worldfx::clamp32(std::int64_t(m_timeLeft) - fx::mulRounded(time, m_animSpeed));
    // Frames of no duration add nothing: one pass over every frame ends the
    // walk instead of looping for ever.
    for (unsigned steps = 0; m_timeLeft <= 0; ++steps) {
        if (steps > getFrameCount() && duration(m_frame) == 0) break;
        if (!step()) break;
        // The overshoot is carried on, unlike in update. With durations 2, 3 and 4, a fresh frame
        // 0 and an advance of 6, the time left goes from -4 to -1 to 3, ending on frame 2.
        m_timeLeft = worldfx::clamp32(std::int64_t(m_timeLeft) + fx::fromPixels(duration(m_frame)));
        m_sprite->setFrame(m_frame);
    }
}

void NewSpriteGameObject::setFrame(unsigned frame, int time)
{
    const unsigned count = getFrameCount();
    if (!m_loaded || count == 0) return;
    const std::int32_t d = std::min(duration(m_frame), kMaxStepDuration);
    m_timeLeft = fx::fromPixels(time >= 0 && time <= d ? time : d);
    // An index past the end shows the last frame. The count is at least 1 here, so the subtraction
    // cannot wrap.
    m_frame = static_cast<std::uint16_t>(std::min(frame, count - 1));
    m_sprite->setFrame(m_frame);
}

int NewSpriteGameObject::getFrameByTime() const
{
    if (!data()) return 0;
    std::int64_t t = 0;
    // Sums the durations up to and including the current frame, then takes off what is left of it:
    // with 2, 3 and 4, on frame 1 with 1 left, the result is 5 - 1 = 4.
    for (unsigned i = 0; i <= m_frame; ++i)
        t += fx::fromPixels(duration(i));
    return worldfx::clamp32(t - m_timeLeft);
}

int NewSpriteGameObject::getFrameByTimeCount() const
{
    // Total of all durations, in the same 20.12 unit as getFrameByTime, so the two can be
    // compared.
    std::int64_t t = 0;
    for (unsigned i = 0; i < getFrameCount(); ++i)
        t += fx::fromPixels(duration(i));
    return worldfx::clamp32(t);
}

void NewSpriteGameObject::setActive(bool active)
{
    // The base call comes first because updateLoadStatus reads the flag it sets; setVisible
    // follows the same order.
    GameObject::setActive(active);
    updateLoadStatus();
}

void NewSpriteGameObject::setVisible(bool visible)
{
    GameObject::setVisible(visible);
    updateLoadStatus();
}

void NewSpriteGameObject::render()
{
    // Unloaded art skips the base class drawing as well.
    if (!m_loaded) return;
    m_sprite->render(getAbsPosition(), Camera3D::ms_renderDepth);
    GameObject::render();
}

// ---- Drawing accessors ----

void NewSpriteGameObject::setFlipX(bool flip)
{
    // The flip lives only in this sprite flag, which the box methods read back through getFlipX.
    m_sprite->m_flags = static_cast<std::uint8_t>(flip ? (m_sprite->m_flags | NewSprite::FLIP_H)
                                                       : (m_sprite->m_flags & ~NewSprite::FLIP_H));
}

bool NewSpriteGameObject::getFlipX() const
{
    return (m_sprite->m_flags & NewSprite::FLIP_H) != 0;
}

void NewSpriteGameObject::setFlipY(bool flip)
{
    m_sprite->m_flags = static_cast<std::uint8_t>(flip ? (m_sprite->m_flags | NewSprite::FLIP_V)
                                                       : (m_sprite->m_flags & ~NewSprite::FLIP_V));
}

bool NewSpriteGameObject::getFlipY() const
{
    return (m_sprite->m_flags & NewSprite::FLIP_V) != 0;
}

void NewSpriteGameObject::setScale(const basic_sVector<int>& scale)
{
    m_sprite->m_scale = scale;
    // Depth alone does not switch scaling on for drawing, but worldBox still applies it to the z
    // bounds.
    const bool scaled = worldfx::rx(scale) != fx::ONE || worldfx::ry(scale) != fx::ONE;
    m_sprite->m_flags = static_cast<std::uint8_t>(scaled ? (m_sprite->m_flags | NewSprite::APPLY_SCALE)
                                                         : (m_sprite->m_flags & ~NewSprite::APPLY_SCALE));
}

void NewSpriteGameObject::setUniformScale(int scale)
{
    setScale(worldfx::vec(scale, scale, scale));
}

basic_sVector<int> NewSpriteGameObject::getScale() const
{
    return m_sprite->m_scale;
}

void NewSpriteGameObject::setRotation(const basic_sVector<int>& rotation)
{
    // Affects drawing; the box methods use pivot, scale, flips and position without the rotation.
    m_sprite->m_rotation = rotation;
    m_sprite->m_flags =
        static_cast<std::uint8_t>(!worldfx::isZero(rotation) ? (m_sprite->m_flags | NewSprite::APPLY_ROTATION)
                                                             : (m_sprite->m_flags & ~NewSprite::APPLY_ROTATION));
}

basic_sVector<int> NewSpriteGameObject::getRotation() const
{
    return m_sprite->m_rotation;
}

basic_sVector<int> NewSpriteGameObject::getCenter() const
{
    return m_sprite->m_pivot;
}

void NewSpriteGameObject::setColor(unsigned short colour)
{
    m_sprite->m_colour = colour;
    Object::setColor(colour);
}

void NewSpriteGameObject::setOpacity(int opacity)
{
    m_sprite->m_opacity = static_cast<std::int16_t>(opacity);
    Object::setOpacity(opacity);
}

// ---- Boxes ----

basic_sBox<int> NewSpriteGameObject::getBoundingBox() const
{
    SpriteResourceData* d = data();
    // Measures the current frame and keeps the result in m_boundingBox. While the art is unloaded
    // the last stored box is returned instead.
    if (!(m_animFlags & ANIM_FIXED_BOUNDS) && d && m_frame < d->getFrameCount()) {
        const basic_sVector<int> offset = d->getDataOffset(m_frame);
        const basic_sVector<int> size = d->getSize(m_frame);
        const_cast<NewSpriteGameObject*>(this)->m_boundingBox = basic_sBox<int>(offset, offset + size);
    }
    return m_boundingBox;
}

basic_sBox<int> NewSpriteGameObject::getAbsBoundingBox() const
{
    const basic_sBox<int> b = getBoundingBox();
    const basic_sVector<int> c = m_sprite->m_pivot, s = m_sprite->m_scale, at = getAbsPosition();
    std::int32_t x1, x2, y1, y2;
    // Takes the box from sprite to world space, each axis on its own, mirrored about the pivot.
    // Depth is set to 0.
    placeAxis(worldfx::rx(b.min), worldfx::rx(b.max), worldfx::rx(c), getFlipX() ? MIRROR_EXACT : MIRROR_NONE,
              worldfx::rx(s), worldfx::rx(at), x1, x2);
    placeAxis(worldfx::ry(b.min), worldfx::ry(b.max), worldfx::ry(c), getFlipY() ? MIRROR_EXACT : MIRROR_NONE,
              worldfx::ry(s), worldfx::ry(at), y1, y2);
    return basic_sBox<int>(worldfx::vec(x1, y1, 0), worldfx::vec(x2, y2, 0));
}

const std::vector<basic_sBox<int>>* NewSpriteGameObject::framesBoxes(const BoxLists& lists) const
{
    // The first test also covers a kind without boxes, whose list is empty.
    if (m_frame >= lists.size() || lists[m_frame].empty()) return nullptr;
    return &lists[m_frame];
}

int NewSpriteGameObject::frameId(const IdLists& ids, unsigned i) const
{
    // -1 stands for no such box on the current frame.
    if (m_frame >= ids.size() || i >= ids[m_frame].size()) return -1;
    return ids[m_frame][i];
}

basic_sBox<int> NewSpriteGameObject::worldBox(const BoxLists& lists, bool mirror) const
{
    const std::vector<basic_sBox<int>>* boxes = framesBoxes(lists);
    if (!boxes) return basic_sBox<int>();
    // Places only the first box of the frame; the pointer and count methods give access to the
    // others.
    const basic_sBox<int>& b = boxes->front();
    const basic_sVector<int> c = m_sprite->m_pivot, s = m_sprite->m_scale, at = getAbsPosition();
    std::int32_t x1, x2, y1, y2, z1, z2;
    placeAxis(worldfx::rx(b.min), worldfx::rx(b.max), worldfx::rx(c),
              mirror && getFlipX() ? MIRROR_WHOLE_PIXELS : MIRROR_NONE, worldfx::rx(s), worldfx::rx(at), x1, x2);
    placeAxis(worldfx::ry(b.min), worldfx::ry(b.max), worldfx::ry(c),
              mirror && getFlipY() ? MIRROR_WHOLE_PIXELS : MIRROR_NONE, worldfx::ry(s), worldfx::ry(at), y1, y2);
    // Depth is never mirrored.
    placeAxis(worldfx::rz(b.min), worldfx::rz(b.max), worldfx::rz(c), MIRROR_NONE, worldfx::rz(s), worldfx::rz(at), z1,
              z2);
    return basic_sBox<int>(worldfx::vec(x1, y1, z1), worldfx::vec(x2, y2, z2));
}

const basic_sBox<int>* NewSpriteGameObject::firstBox(const BoxLists& lists) const
{
    const auto* b = framesBoxes(lists);
    // Points into the stored list, in sprite space without flip, scale or position. It belongs to
    // the current frame and is lost once setResource takes other art, so read it together with its
    // count.
    return b ? b->data() : nullptr;
}

unsigned NewSpriteGameObject::boxCount(const BoxLists& lists) const
{
    const auto* b = framesBoxes(lists);
    return b ? static_cast<unsigned>(b->size()) : 0;
}

const basic_sBox<int>* NewSpriteGameObject::getAttackBoxes() const
{
    return firstBox(m_attackBoxes);
}

unsigned NewSpriteGameObject::getAttackBoxCount() const
{
    return boxCount(m_attackBoxes);
}

const basic_sBox<int>* NewSpriteGameObject::getVulnerableBoxes() const
{
    return firstBox(m_vulnerableBoxes);
}

unsigned NewSpriteGameObject::getVulnerableBoxCount() const
{
    return boxCount(m_vulnerableBoxes);
}

const basic_sBox<int>* NewSpriteGameObject::getAttackSelBoxes() const
{
    return firstBox(m_attackSelBoxes);
}

unsigned NewSpriteGameObject::getAttackSelBoxCount() const
{
    return boxCount(m_attackSelBoxes);
}

int NewSpriteGameObject::getAttackBoxID(unsigned i) const
{
    return frameId(m_attackBoxIds, i);
}

int NewSpriteGameObject::getAttackSelBoxID(unsigned i) const
{
    return frameId(m_attackSelBoxIds, i);
}

int NewSpriteGameObject::getVulnerableBoxID(unsigned i) const
{
    return frameId(m_vulnerableBoxIds, i);
}

basic_sBox<int> NewSpriteGameObject::getAttackBox() const
{
    return worldBox(m_attackBoxes, false);
}

basic_sBox<int> NewSpriteGameObject::getAttackSelBox() const
{
    return worldBox(m_attackSelBoxes, false);
}

basic_sBox<int> NewSpriteGameObject::getVulnerableBox() const
{
    // Follows the sprite's flips, while getAttackBox and getAttackSelBox pass false and stay
    // unmirrored.
    return worldBox(m_vulnerableBoxes, true);
}

} // namespace dslib
