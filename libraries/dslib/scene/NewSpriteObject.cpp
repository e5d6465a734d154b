/*
 * Binds a sprite resource to a scene object, plays its frames and answers its boxes. setResource()
 * loads and checks the data, resets the state of the former sprite and can go on to loadParams(),
 * which takes pivot, bounds, looping and the per-frame boxes from the resource's parameters.
 * playAnim() sets the start frame and flags, and update() then spends time on the frames and fires
 * sound triggers. The current frame is the shared key by which durations, boxes and triggers are
 * looked up. Scale, rotation and pivot live in the drawable, so without one they are not kept.
 */
#include "dslib/scene/NewSpriteObject.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/Sound.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Camera3D.h"

#include <cstring>
#include <sstream>

namespace dslib {

namespace {

const int scaleHash = generateHash("scale");
const int playAnimHash = generateHash("playAnim");

constexpr std::uint32_t PARAM_BYTE = 3;
constexpr std::uint32_t PARAM_POINT = 4;
constexpr std::uint32_t PARAM_RECT = 5;

using Vec = basic_sVector<int>;

// Callers do their sums in 64 bits and narrow the result only here, so that x + w cannot overflow
// int on the way.
Vec raw(std::int64_t x, std::int64_t y, std::int64_t z)
{
    return Vec::fromRaw(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
}

// Whole pixels from a parameter into 20.12 (wrapping like the device's shift).
// A parameter name with its hash, worked out once: every sprite asks for
// the same few names.
struct ParamName {
    explicit ParamName(const char* text)
        : name(text), hash(ParamsResourceData::hashName(text, static_cast<std::uint32_t>(std::strlen(text))))
    {}
    const char* name;
    std::uint32_t hash;
};

const ParamName kCenter("center"), kBounds("bounds"), kLooping("looping"), kAttackBox("attackbox"),
    kVulnerableBox("vulnerablebox"), kAttackSelectBox("attackselectbox");

// The default entry of a parameter when it has the expected kind and size.
const Param* defaultParam(const ParamsResourceData& params, const ParamName& param, std::uint32_t type)
{
    const char* name = param.name;
    const Param* p = params.findHashed(param.hash, -1, -1);
    if (!p) return nullptr;
    // The size is checked along with the type because callers go on to read a fixed number of
    // values from the entry; extra bytes are tolerated. A missing parameter returns null silently,
    // a malformed one is logged.
    if (p->getType() != type || p->getSize() < Param::fixedLength(type)) {
        DSLIB_DATA_LOG("NewSpriteObject: parameter \"%s\" has type %u, size %u; ignored\n", name,
                       static_cast<unsigned>(p->getType()), static_cast<unsigned>(p->getSize()));
        return nullptr;
    }
    return p;
}

bool present(const Json::JsonValue& v)
{
    return v.type() != Json::emptyValue;
}

} // namespace

// Turns a sound name from the sprite's data into a sound number, or -1 for none. While it is null,
// loadSFXParams() does nothing.
int (*NewSpriteObject::ms_pSFXTableFunc)(const std::string&) = nullptr;
void (*NewSpriteObject::ms_pApplyVfxFunc)(NewSpriteObject*, int) = nullptr;

NewSpriteObject::NewSpriteObject(const ResourceRef<ResourceData, 0>& resource, Type type, bool loadParams)
{
    // The drawable has to exist before setResource() runs, since that hands the resource on to it.
    // Other types get none here, which is why m_sprite is tested before each use.
    if (type == TYPE_BILLBOARD) m_sprite = new BillboardNewSprite();
    setResource(resource, loadParams);
}

NewSpriteObject::~NewSpriteObject()
{
    // Effects still running end while the object is whole.
    clearEffects(nullptr);
    // Binding an empty reference gives back the load held on the resource and detaches the
    // drawable before it is deleted.
    setResource(ResourceRef<ResourceData, 0>(), false);
    delete m_sprite;
}

bool NewSpriteObject::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Object::instanceOf(id);
}

SpriteResourceData* NewSpriteObject::getSpriteData() const
{
    return m_resource.get();
}

unsigned NewSpriteObject::frameCount() const
{
    const SpriteResourceData* data = m_resource.get();
    return data ? data->getFrameCount() : 0;
}

std::int16_t NewSpriteObject::durationOf(unsigned frame) const
{
    const SpriteResourceData* data = m_resource.get();
    const SpriteResourceData::FrameInfo* info = data ? data->getFrame(frame) : nullptr;
    return info ? static_cast<std::int16_t>(info->duration) : 0;
}

void NewSpriteObject::clearBoxLists()
{
    for (BoxLists* boxes : {&m_attackBoxes, &m_vulnerableBoxes, &m_attackSelBoxes})
        boxes->clear();
    for (KeyLists* keys : {&m_attackBoxKeys, &m_vulnerableBoxKeys, &m_attackSelBoxKeys})
        keys->clear();
}

void NewSpriteObject::setResource(const std::string& name, bool loadParams)
{
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!manager) {
        DSLIB_DATA_LOG("NewSpriteObject: no resource manager for \"%s\"\n", name.c_str());
        setResource(ResourceRef<ResourceData, 0>(), loadParams);
        return;
    }
    setResource(manager->get(name), loadParams);
}

void NewSpriteObject::setResource(const ResourceRef<ResourceData, 0>& resource, bool loadParams)
{
    // Binding the same loader again changes nothing: the animation goes on, and loadParams is not
    // acted on.
    if (resource.getLoader() == m_resource.getLoader()) return;
    // OBJ_USE_FRAME_TIME is the owner's setting and survives; the rest, such as the box and
    // trigger bits, belong to the old resource. Clearing the trigger bit also silences the old
    // trigger list, which itself stays until loadSFXParams() runs.
    m_objFlags &= OBJ_USE_FRAME_TIME;
    clearBoxLists();
    if (ResourceLoader* old = m_resource.getLoader()) {
        old->unload();
        m_resource.reset();
    }
    ResourceLoader* loader = resource.getLoader();
    if (loader) {
        // The type can only be checked once the data is loaded, so a resource of the wrong kind is
        // loaded first and then unloaded, keeping the calls in pairs.
        loader->load();
        const ResourceData* data = loader->getData();
        if (!data || data->getType() != ResourceData::kSprite) {
            DSLIB_DATA_LOG("NewSpriteObject: \"%s\" is not a sprite; nothing bound\n", loader->getName().c_str());
            loader->unload();
            loader = nullptr;
        }
    }
    if (!loader) {
        if (m_sprite) m_sprite->setResource(ResourceRef<SpriteResourceData, 0>());
        return;
    }
    m_resource = resource;
    if (m_sprite) m_sprite->setResource(m_resource);
    // m_animFlags is left alone, so a running animation carries on from frame 0 of the new sprite.
    m_frame = 0;
    m_timeLeft = durationOf(0);
    // The parameter hides the method of the same name, hence this->.
    if (loadParams) this->loadParams();
}

ResourceRef<PltResourceData, 0> NewSpriteObject::getPalette() const
{
    const SpriteResourceData* data = m_resource.get();
    return data ? data->getPaletteRef() : ResourceRef<PltResourceData, 0>();
}

// Reads the default entries first, then the boxes of each frame. Boxes are appended, so the lists
// are expected to be empty, as setResource() leaves them.
void NewSpriteObject::loadParams()
{
    m_objFlags &= OBJ_USE_FRAME_TIME;
    const SpriteResourceData* data = m_resource.get();
    const ParamsResourceData* params = data ? data->getParams() : nullptr;
    if (!params) return;
    if (const Param* centre = defaultParam(*params, kCenter, PARAM_POINT)) {
        // Whole pixels become 20.12 values: a centre of (16, 24) gives the raw pivot (65536,
        // 98304).
        if (m_sprite)
            m_sprite->m_pivot = Vec::fromRaw(fx::fromPixels(centre->getInt(0)), fx::fromPixels(centre->getInt(1)), 0);
        m_objFlags |= OBJ_CENTRE_SET;
    }
    if (const Param* bounds = defaultParam(*params, kBounds, PARAM_RECT)) {
        const std::int64_t x = bounds->getInt(0), y = bounds->getInt(1), w = bounds->getInt(2), h = bounds->getInt(3);
        // The values -8, -16, 16, 16 give a box from (-8, -16) to (8, 0). A negative size would
        // put the maximum before the minimum; it is refused, and the box then comes from the frame
        // geometry.
        if (w < 0 || h < 0) {
            DSLIB_DATA_LOG("NewSpriteObject: negative \"bounds\" size %lld x %lld; ignored\n",
                           static_cast<long long>(w), static_cast<long long>(h));
        } else {
            m_boundingBox = basic_sBox<int>(raw(fx::fromPixels64(x), fx::fromPixels64(y), 0),
                                            raw(fx::fromPixels64(x + w), fx::fromPixels64(y + h), 0));
            m_objFlags |= OBJ_BOX_VALID;
        }
    }
    const Param* looping = defaultParam(*params, kLooping, PARAM_BYTE);
    if (looping && looping->getValue()[0] != 0)
        m_animFlags |= ANIM_LOOPING;
    else
        m_animFlags &= ~ANIM_LOOPING;

    const unsigned n = frameCount();
    struct Family {
        const ParamName& param;
        BoxLists* boxes;
        KeyLists* keys;
    };
    const Family families[] = {{kAttackBox, &m_attackBoxes, &m_attackBoxKeys},
                               {kVulnerableBox, &m_vulnerableBoxes, &m_vulnerableBoxKeys},
                               {kAttackSelectBox, &m_attackSelBoxes, &m_attackSelBoxKeys}};
    for (unsigned f = 0; f < n; ++f)
        for (const Family& family : families) {
            const std::vector<ParamsResourceData::ParamInfo>* entries = params->findHashed(family.param.hash);
            if (!entries) continue;
            for (const ParamsResourceData::ParamInfo& entry : *entries) {
                // An entry's primary number is its frame. Entries for a frame outside 0 to n - 1,
                // such as a default entry at -1, match no pass and are left out.
                if (entry.primary != static_cast<int>(f)) continue;
                const Param* p = entry.param;
                if (p->getType() != PARAM_RECT || p->getSize() < Param::fixedLength(PARAM_RECT)) {
                    DSLIB_DATA_LOG("NewSpriteObject: \"%s\" entry of frame %u is not a rectangle\n", family.param.name,
                                   f);
                    continue;
                }
                // Sized on the first valid rectangle; later calls change nothing, and a family
                // without any stays at size 0. Box and key are pushed as a pair, so the same index
                // in both lists belongs together.
                family.boxes->resize(n);
                family.keys->resize(n);
                const std::int64_t x = p->getInt(0), y = p->getInt(1), w = p->getInt(2), h = p->getInt(3);
                (*family.boxes)[f].push_back(basic_sBox<int>(raw(fx::fromPixels64(x), fx::fromPixels64(y), 0),
                                                             raw(fx::fromPixels64(x + w), fx::fromPixels64(y + h), 0)));
                (*family.keys)[f].push_back(entry.secondary);
            }
        }
}

// Has to run after setResource() or loadParams(), since both clear the flag that update() checks
// before it plays triggers.
void NewSpriteObject::loadSFXParams()
{
    const SpriteResourceData* data = m_resource.get();
    if (!ms_pSFXTableFunc || !data) return;
    m_soundTriggers.clear();
    const ParamsResourceData* params = data->getParams();
    const std::vector<ParamsResourceData::ParamInfo>* entries = params ? params->find("sfxtrigger") : nullptr;
    const unsigned n = frameCount();
    for (unsigned i = 0; entries && i < n; ++i)
        for (const ParamsResourceData::ParamInfo& entry : *entries) {
            const Param* p = entry.param;
            if (entry.primary != static_cast<int>(i) || (p->getType() != 1 && p->getType() != 6)) continue;
            // The stored text need not end in a null, so its length is limited by the entry's
            // size.
            std::string text(p->getText(), strnlen(p->getText(), p->getSize()));
            // An entry "hit;3;7" becomes "hit 3 7" and is then split at the blanks into the name
            // hit and the numbers 3 and 7. An entry short of a field, or a name the table answers
            // with -1, adds no trigger.
            for (char& c : text)
                if (c == ';') c = ' ';
            std::istringstream in(text);
            std::string name;
            unsigned first = 0, second = 0;
            if (!(in >> name >> first >> second)) continue;
            const int sound = ms_pSFXTableFunc(name);
            if (sound == -1) continue;
            m_soundTriggers.push_back({static_cast<std::uint16_t>(sound), static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)});
        }
    if (!m_soundTriggers.empty()) m_objFlags |= OBJ_SOUND_TRIGGERS;
}

void NewSpriteObject::playAnim(bool loop, bool reverse)
{
    const unsigned n = frameCount();
    if (!m_resource) return;
    // A single frame has nothing to play: the animation is marked as looped at once and
    // ANIM_PLAYING stays off.
    if (n <= 1) {
        m_frame = 0;
        m_animFlags = ANIM_LOOPED;
        return;
    }
    // Assigned, not added, so the looped, reversed and looping bits of an earlier run are dropped.
    m_animFlags = ANIM_PLAYING;
    if (reverse) {
        m_animFlags |= ANIM_REVERSED;
        m_frame = static_cast<std::uint16_t>(n - 1);
    } else {
        m_frame = 0;
    }
    if (loop) m_animFlags |= ANIM_LOOPING;
    m_timeLeft = durationOf(m_frame);
}

// Takes the looping choice from the resource itself, so it works even when the parameters were not
// loaded at binding.
void NewSpriteObject::playAnimUsingDefaults(bool reverse)
{
    const SpriteResourceData* data = m_resource.get();
    if (!data) return;
    const ParamsResourceData* params = data->getParams();
    const Param* looping = params ? defaultParam(*params, kLooping, PARAM_BYTE) : nullptr;
    playAnim(looping && looping->getValue()[0] != 0, reverse);
}

// Spends the ticks and carries any overrun into the following frames. With frames of 4 ticks, 2
// left on frame 0 and 7 ticks passed, the time left goes to -5, then -1 on frame 1 and 3 on frame
// 2, where it stops. A run that does not loop ends on its last frame with all flags cleared.
void NewSpriteObject::incrementAnimationByTime(unsigned ticks)
{
    const unsigned n = frameCount();
    if (n == 0) {
        m_animFlags = 0;
        return;
    }
    m_timeLeft = static_cast<std::int16_t>(m_timeLeft - static_cast<int>(ticks));
    if (m_timeLeft > 0) return;
    // Frames of 0 ticks pass without time; a whole cycle of them ends this
    // call (a looping run of such frames would otherwise never leave).
    unsigned stepsWithoutTime = 0;
    do {
        if (m_animFlags & ANIM_REVERSED) {
            if (m_frame != 0)
                --m_frame;
            else if (m_animFlags & ANIM_LOOPING) {
                m_animFlags |= ANIM_LOOPED;
                m_frame = static_cast<std::uint16_t>(n - 1);
            } else {
                m_animFlags = 0;
                return;
            }
        } else {
            ++m_frame;
            if (m_frame >= n) {
                if (m_animFlags & ANIM_LOOPING) {
                    m_animFlags |= ANIM_LOOPED;
                    m_frame = 0;
                } else {
                    m_animFlags = 0;
                    m_frame = static_cast<std::uint16_t>(n - 1);
                    return;
                }
            }
        }
        const std::int16_t duration = durationOf(m_frame);
        m_timeLeft = static_cast<std::int16_t>(m_timeLeft + duration);
        if (m_sprite) m_sprite->setFrame(m_frame);
        stepsWithoutTime = duration > 0 ? 0 : stepsWithoutTime + 1;
    } while (m_timeLeft < 1 && stepsWithoutTime < n);
}

void NewSpriteObject::setFrame(unsigned frame)
{
    m_frame = static_cast<std::uint16_t>(frame);
    if (m_sprite) m_sprite->setFrame(m_frame);
}

void NewSpriteObject::setUseFrameTime(bool use)
{
    if (use)
        m_objFlags |= OBJ_USE_FRAME_TIME;
    else
        m_objFlags &= ~OBJ_USE_FRAME_TIME;
}

void NewSpriteObject::update()
{
    if (!isAnimPlaying() || !m_resource) return;
    // Durations count in update() calls unless OBJ_USE_FRAME_TIME is set, when RootObject's frame
    // time is spent instead.
    incrementAnimationByTime((m_objFlags & OBJ_USE_FRAME_TIME) ? RootObject::ms_frameTime : 1);
    if (!(m_objFlags & OBJ_SOUND_TRIGGERS)) return;
    Sound* sound = theDSLib ? theDSLib->sound : nullptr;
    if (!sound) return;
    // Only the frame reached after the step is compared. It may stay for several updates, and the
    // isSndPlaying() test keeps its sound from being started again over itself.
    for (const AnimationSoundFxInfo& trigger : m_soundTriggers)
        if (trigger.frame == m_frame && !sound->isSndPlaying(trigger.sound, 0))
            sound->playSound(trigger.sound, trigger.first, trigger.second, 0, 0);
}

basic_sBox<int> NewSpriteObject::getBoundingBox() const
{
    SpriteResourceData* data = m_resource.get();
    if ((m_objFlags & OBJ_BOX_VALID) || !data) return m_boundingBox;
    const SpriteResourceData::FrameInfo* f = data->getFrameGeometry(m_frame);
    if (!f) return basic_sBox<int>(Vec(), Vec());
    return basic_sBox<int>(f->origin, f->origin + f->displaySize);
}

// Stores what the const version finds and marks it valid, so the box of that frame is answered
// from then on until setResource() or loadParams() clears the flag.
basic_sBox<int> NewSpriteObject::getBoundingBox()
{
    if ((m_objFlags & OBJ_BOX_VALID) || !m_resource.get()) return m_boundingBox;
    m_boundingBox = static_cast<const NewSpriteObject*>(this)->getBoundingBox();
    m_objFlags |= OBJ_BOX_VALID;
    return m_boundingBox;
}

// Works out (value - pivot) * scale + position for each axis and corner: an edge at 10 with pivot
// 4, scale 2 and position 100 lands on 112. The difference is taken in 64 bits. Rotation has no
// part in it.
basic_sBox<int> NewSpriteObject::placed(const basic_sBox<int>& box) const
{
    const Vec pivot = m_sprite ? m_sprite->m_pivot : Vec();
    const Vec s = getScale();
    const Vec& a = getAbsPosition();
    auto axis = [](int value, int p, int scale, int at) {
        return static_cast<int>(static_cast<std::int64_t>(at) + fx::mulRounded(std::int64_t(value) - p, scale));
    };
    return basic_sBox<int>(raw(axis(box.min.x.raw(), pivot.x.raw(), s.x.raw(), a.x.raw()),
                               axis(box.min.y.raw(), pivot.y.raw(), s.y.raw(), a.y.raw()),
                               axis(box.min.z.raw(), pivot.z.raw(), s.z.raw(), a.z.raw())),
                           raw(axis(box.max.x.raw(), pivot.x.raw(), s.x.raw(), a.x.raw()),
                               axis(box.max.y.raw(), pivot.y.raw(), s.y.raw(), a.y.raw()),
                               axis(box.max.z.raw(), pivot.z.raw(), s.z.raw(), a.z.raw())));
}

basic_sBox<int> NewSpriteObject::getAbsBoundingBox() const
{
    return placed(getBoundingBox());
}

basic_sBox<int> NewSpriteObject::firstBox(const BoxLists& lists) const
{
    // The default box is returned without being placed, so it does not sit at the object's
    // position; boxCount() tells it from a real one.
    if (m_frame >= lists.size() || lists[m_frame].empty()) return basic_sBox<int>();
    return placed(lists[m_frame].front());
}

unsigned NewSpriteObject::boxCount(const BoxLists& lists) const
{
    return m_frame < lists.size() ? static_cast<unsigned>(lists[m_frame].size()) : 0;
}

basic_sBox<int> NewSpriteObject::getAttackBox() const
{
    return firstBox(m_attackBoxes);
}
basic_sBox<int> NewSpriteObject::getAttackSelBox() const
{
    return firstBox(m_attackSelBoxes);
}
basic_sBox<int> NewSpriteObject::getVulnerableBox() const
{
    return firstBox(m_vulnerableBoxes);
}
unsigned NewSpriteObject::getAttackBoxCount() const
{
    return boxCount(m_attackBoxes);
}
unsigned NewSpriteObject::getAttackSelBoxCount() const
{
    return boxCount(m_attackSelBoxes);
}
unsigned NewSpriteObject::getVulnerableBoxCount() const
{
    return boxCount(m_vulnerableBoxes);
}

void NewSpriteObject::setCenter(PivotType pivot)
{
    if (!m_sprite) return;
    // This call picks the non-const getBoundingBox() and so fixes the box as well.
    const basic_sBox<int> b = getBoundingBox();
    switch (pivot) {
    case PIVOT_ORIGIN: m_sprite->m_pivot = Vec(); break;
    case PIVOT_RIGHT: m_sprite->m_pivot = raw(b.max.x.raw(), 0, 0); break;
    case PIVOT_BOTTOM: m_sprite->m_pivot = raw(0, b.max.y.raw(), 0); break;
    case PIVOT_BOTTOM_RIGHT: m_sprite->m_pivot = raw(b.max.x.raw(), b.max.y.raw(), 0); break;
    case PIVOT_CENTRE:
        m_sprite->m_pivot =
            raw((std::int64_t(b.min.x.raw()) + b.max.x.raw()) >> 1, (std::int64_t(b.min.y.raw()) + b.max.y.raw()) >> 1,
                (std::int64_t(b.min.z.raw()) + b.max.z.raw()) >> 1);
        break;
    default: break;
    }
}

basic_sVector<int> NewSpriteObject::getScale() const
{
    return m_sprite ? m_sprite->m_scale : VECTOR_ONES;
}

basic_sVector<int> NewSpriteObject::getRotation() const
{
    return m_sprite ? m_sprite->m_rotation : VECTOR_ZERO;
}

void NewSpriteObject::setScale(const basic_sVector<int>& scale)
{
    if (!m_sprite) return;
    m_sprite->m_scale = scale;
    // Only x and y decide whether scaling is applied; a z other than 1 is stored but does not
    // switch it on.
    const bool active = scale.x.raw() != fx::ONE || scale.y.raw() != fx::ONE;
    m_sprite->m_flags = static_cast<std::uint8_t>(active ? (m_sprite->m_flags | BillboardNewSprite::APPLY_SCALE)
                                                         : (m_sprite->m_flags & ~BillboardNewSprite::APPLY_SCALE));
}

void NewSpriteObject::setRotation(const basic_sVector<int>& rotation)
{
    if (!m_sprite) return;
    m_sprite->m_rotation = rotation;
    const bool active = rotation.x.raw() != 0 || rotation.y.raw() != 0 || rotation.z.raw() != 0;
    m_sprite->m_flags = static_cast<std::uint8_t>(active ? (m_sprite->m_flags | BillboardNewSprite::APPLY_ROTATION)
                                                         : (m_sprite->m_flags & ~BillboardNewSprite::APPLY_ROTATION));
}

void NewSpriteObject::setColor(unsigned short color)
{
    Object::setColor(color);
    if (m_sprite) m_sprite->m_colour = color & 0x7FFF;
}

void NewSpriteObject::setOpacity(int opacity)
{
    Object::setOpacity(opacity);
    if (m_sprite) m_sprite->m_opacity = static_cast<std::int16_t>(opacity);
}

void NewSpriteObject::render()
{
    if (m_sprite) m_sprite->render(getAbsPosition(), Camera3D::ms_renderDepth);
}

std::string NewSpriteObject::toString() const
{
    return Object::toString() + "::<NewSpriteObject>";
}

int NewSpriteObject::assignFromJsonData(const Json::JsonValue* value)
{
    if (!Object::assignFromJsonData(value)) return 0;
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        // The resource comes first in each pass, because playAnim() further down does nothing
        // while none is bound.
        if (const Json::JsonValue& resource = v.getByHash(layoutkey::resource); present(resource))
            setResource(resource.asString(), v.getByHash(layoutkey::loadParams).asBool());
        if (const Json::JsonValue& scale = v.getByHash(scaleHash); present(scale))
            setScale(raw(fx::fromPixels64(scale[0u].asInt()), fx::fromPixels64(scale[1u].asInt()),
                         fx::fromPixels64(scale[2u].asInt())));
        // The member's value chooses looping, not whether to play: false plays the animation once.
        if (const Json::JsonValue& play = v.getByHash(playAnimHash); present(play)) playAnim(play.asBool(), false);
        if (const Json::JsonValue& vfx = v.getByHash(layoutkey::vfx); present(vfx)) {
            const int preset = vfx.asInt();
            // Called for the presets 1 to 3 only; others, and a null pointer, are passed over.
            if (preset >= 1 && preset <= 3 && ms_pApplyVfxFunc) ms_pApplyVfxFunc(this, preset);
        }
    });
    return 1;
}

} // namespace dslib
