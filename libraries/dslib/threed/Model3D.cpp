/*
 * Holds a model's state on a device without the console renderer: transform, animation data,
 * current texture and palette, and attached models. update gathers frame ticks and spends them on
 * animations and texture frames. The VRAM managers know texture and palette data by a key per data
 * pointer, so the key is dropped when a private copy is made or freed. reset is the teardown
 * shared by the destructor and loadModel, and its order of steps matters.
 */
#include "dslib/threed/Model3D.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/MTX.h"
#include "dslib/core/Memory.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Print.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace dslib {

int Model3D::ms_animSpeed = 2048;
bool Model3D::ms_skipEveryOtherFrame = true;
bool Model3D::ms_defaultCloneModel = false;
bool Model3D::ms_enableViewCulling = true;
bool Model3D::ms_showViewCullingBounds = false;
int Model3D::ms_culledCount = 0;
int Model3D::ms_culledXCount = 0;
int Model3D::ms_culledYCount = 0;
int Model3D::ms_visibleCount = 0;

namespace {

// The device keyed its texture tables by data address; a 64-bit address does
// not fit a key, so each data pointer gets a counter key from its own range.
constexpr std::uint32_t MODEL_KEY_BASE = 0x40000000u;
constexpr std::uint32_t MODEL_KEY_STEP = 0x20u; // one home slot per key

std::unordered_map<const void*, std::uint32_t>& modelKeys()
{
    static std::unordered_map<const void*, std::uint32_t> keys;
    return keys;
}

// Forgets the key of a data pointer and returns it (0 when it had none).
std::uint32_t takeKey(const void* data)
{
    auto& keys = modelKeys();
    auto it = keys.find(data);
    if (it == keys.end()) return 0;
    const std::uint32_t key = it->second;
    // Dropping the entry matters once the data is freed: a later allocation at the same address
    // would otherwise inherit the old key.
    keys.erase(it);
    return key;
}

// The sine/cosine entry an angle in 20.12 degrees selects: its 16-bit index
// rounded and divided by 16. The product wraps like the device's 64-bit multiply.
const std::int16_t* sinCosOf(int angle)
{
    // The factor is 65536 / 360 scaled by 2^32 and cut, so the added half is needed: 90 degrees is
    // 368640 raw and selects entry 1024, but would select 1023 without it. The mask wraps negative
    // angles: -90 gives 3072.
    const std::uint64_t product =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(angle)) * 0xB60B60B60BULL + (2048ULL << 32);
    const unsigned index = static_cast<unsigned>(static_cast<std::int64_t>(product) >> 48) & 0xFFF;
    return &SinCosTable16[index * 2];
}

} // namespace

std::uint32_t Model3D::vramKeyOf(const void* data)
{
    if (!data) return 0;
    static std::uint32_t s_counter = 0;
    auto& keys = modelKeys();
    auto it = keys.find(data);
    if (it != keys.end()) return it->second;
    // Keys run from 0x40000020 in steps of 0x20; the mask keeps them below 0x50000000. A counter
    // that wraps to 0 moves on to the first step, so the bare base is not handed out.
    s_counter = (s_counter + MODEL_KEY_STEP) & 0x0FFFFFFFu;
    if (s_counter == 0) s_counter = MODEL_KEY_STEP;
    const std::uint32_t key = MODEL_KEY_BASE + s_counter;
    keys.emplace(data, key);
    return key;
}

Model3D::ICMRecord::ICMRecord(Camera3D* cam)
    : invCameraMtx(cam->getInvCameraMtx()), camera(cam), generation(cam->getInvViewCount())
{}

Model3D::Model3D(bool flag1, bool flag2, bool flag3)
{
    initializeResetMembers();
    // The dirty flag is set in either case so that the first setupTransform builds the matrix.
    // flag3 marks animation data as the caller's, which makes unloadAnimationData use the release
    // callback instead of dropping a file handle.
    m_flags = flag1 ? (FLAG_TRANSFORM_DIRTY | FLAG_CONSTRUCTED) : FLAG_TRANSFORM_DIRTY;
    if (flag2) m_flags |= FLAG_SBC_OPT;
    if (flag3) m_flags |= FLAG_CALLER_ANIM_DATA;
}

Model3D::Model3D(const std::string& name, bool flag1, bool flag2, bool flag3) : Model3D(flag1, flag2, flag3)
{
    loadModel(name, ms_defaultCloneModel);
}

Model3D::~Model3D()
{
    reset();
}

void Model3D::loadModel(const std::string&, bool)
{
    // There is no model parser on this device: loading a model only starts afresh.
    reset();
}

// Overwrites raw pointers without freeing what they point to, so reset does its releasing first;
// the constructor can call it directly because nothing is held yet.
void Model3D::initializeResetMembers()
{
    m_scratch.reset();
    m_animData = nullptr;
    m_animObject = nullptr;
    m_boneBoxes = nullptr;
    m_sbcData = nullptr;
    m_animRelease = nullptr;
    m_boneStore = nullptr;
    m_curTexture = m_suppliedTexture = nullptr;
    m_textureCopy.reset();
    m_textureSize = 0;
    m_curPalette = m_suppliedPalette = nullptr;
    m_paletteCopy.reset();
    m_paletteSize = 0;
    m_hasOwnSpeed = false;
    m_ownSpeed = 0;
    m_texAnim = nullptr;
    m_texCountdown = 0;
    m_texAnimIndex = 0;
    m_texAnimMode = 0;
    m_texFrame = 0;
    m_texSecondPass = false;
    m_textureLoaded = m_paletteLoaded = false;
    m_tickAccumulator = 0;
    m_boneBoxIterator = 0;
    m_alpha = 31;
}

void Model3D::reset()
{
    // Comes while the sub-models are still listed, since animation objects must be detached from
    // them before removeAllModels deletes the owned ones.
    clearAnimations();
    unloadAnimationData();
    restorePalette();
    restoreTexture();
    // The two restores above made the supplied data current again, so this drops the keys of that
    // data rather than those of the private copies.
    if (m_modelData) {
        removeTexture(m_curTexture);
        removePalette(m_curPalette);
    }
    m_animations.clear();
    removeAllModels();
    // Carried models are forgotten here, not deleted.
    m_modelsOnBones.clear();
    m_objectsOnBones.clear();
    m_bones.clear();
    MTX_Identity43(&m_transform);
    m_position = VECTOR_ZERO;
    m_scale = VECTOR_ONES;
    m_rotation = VECTOR_ZERO;
    m_animResource.reset();
    // Without a resource handle the model owns this memory and frees it. The test has to come
    // before the handle is reset, or data held by a resource would look owned.
    if (!m_modelResource && m_modelData) Memory::free(m_modelData);
    m_modelData = nullptr;
    m_modelResource.reset();
    initializeResetMembers();
    for (auto& extra : m_extraResources)
        extra.reset();
    m_textures.clear();
    m_flags = (m_flags & FLAGS_KEPT_BY_RESET) | FLAG_TRANSFORM_DIRTY;
}

void Model3D::setupTransform()
{
    if (m_flags & FLAG_TRANSFORM_DIRTY) updateTransform();
}

void Model3D::updateTransform()
{
    m_flags &= ~FLAG_TRANSFORM_DIRTY;
    // Vectors are rows here: scale applies first, then the rotations about z, y and x. The last
    // row takes the position as it is, neither scaled nor rotated.
    Matrix33 m;
    MTX_Scale33(&m, m_scale.x.raw(), m_scale.y.raw(), m_scale.z.raw());
    const int angles[3] = {m_rotation.z.raw(), m_rotation.y.raw(), m_rotation.x.raw()};
    void (*const rotations[3])(Matrix33*, int, int) = {MTX_RotZ33, MTX_RotY33, MTX_RotX33};
    for (int i = 0; i < 3; ++i) {
        if (angles[i] == 0) continue;
        const std::int16_t* sc = sinCosOf(angles[i]);
        Matrix33 r;
        rotations[i](&r, sc[0], sc[1]);
        MTX_Concat33(&m, &r, &m);
    }
    MTX_Copy33To43(&m, &m_transform);
    m_transform.m[3][0] = m_position.x;
    m_transform.m[3][1] = m_position.y;
    m_transform.m[3][2] = m_position.z;
}

void Model3D::use60Hz()
{
    // At one tick per frame this advances 4096 (1.0) every frame, where the defaults advance two
    // ticks of 2048 every second frame.
    ms_animSpeed = fx::ONE;
    ms_skipEveryOtherFrame = false;
}

void Model3D::update()
{
    const std::uint8_t ticks = RootObject::ms_frameTime;
    m_tickAccumulator = static_cast<std::uint8_t>(m_tickAccumulator + ticks);
    // With one tick per frame, the odd frame leaves 1 in the accumulator and the even one makes it
    // 2, so the work below runs at half rate without losing time.
    if (ms_skipEveryOtherFrame && (RootObject::ms_frameCount & 1u)) {
        // The carried models gather the skipped frame's ticks and step with us.
        for (auto& [model, bone] : m_modelsOnBones)
            model->m_tickAccumulator = static_cast<std::uint8_t>(model->m_tickAccumulator + ticks);
        return;
    }
    for (auto& [model, bone] : m_modelsOnBones)
        model->update();
    if (m_texAnim && m_texAnimIndex >= 0) {
        // A countdown of 255 or more is left alone, which holds its frame. With 2 ticks per active
        // update a duration of 4 goes 4, 2, 0, and the update after that steps.
        if (m_texCountdown <= 0)
            stepTextureAnimation();
        else if (m_texCountdown <= 254)
            m_texCountdown = static_cast<std::int16_t>(m_texCountdown - m_tickAccumulator);
    }
    const int speed = m_hasOwnSpeed ? m_ownSpeed : ms_animSpeed;
    const int amount = m_tickAccumulator * speed;
    animate(m_animObject, amount, true);
    for (auto& [name, info] : m_animations)
        animate(info.animObject, amount, false);
    // Cleared last, after the texture countdown and the animations have used the ticks.
    m_tickAccumulator = 0;
    if ((m_flags & FLAG_SBC_OPT) && m_sbcData) updateSBCOpt();
}

void Model3D::setTextureAnimation(const TextureAnimList* const* table, int index, std::uint8_t mode,
                                  std::int16_t countdown)
{
    // A negative index switches stepping off. Frame 0 is not loaded by this call: the texture
    // already current stands in for it, and the first step moves on from there.
    m_texAnim = table;
    m_texAnimIndex = static_cast<std::int8_t>(index);
    m_texAnimMode = mode;
    m_texCountdown = countdown;
    m_texFrame = 0;
    m_texSecondPass = false;
}

void Model3D::stepTextureAnimation()
{
    // Index 0 selects the table's second entry; the first is skipped.
    const TextureAnimList* list = m_texAnim[m_texAnimIndex + 1];
    if (!list || list->count == 0 || !list->frames) return;
    ++m_texFrame;
    if (m_texFrame >= list->count) {
        // Three frames starting from 0 go 1, 2, 0, 1, 2 and then stay on 2 when played twice, or
        // keep cycling in a loop. A held frame is loaded again whenever its countdown runs out.
        switch (m_texAnimMode) {
        case TEXANIM_TWICE:
            if (m_texSecondPass) {
                m_texFrame = static_cast<std::uint8_t>(list->count - 1);
            } else {
                m_texFrame = 0;
                m_texSecondPass = true;
            }
            break;
        case TEXANIM_LOOP:
            m_texFrame = 0;
            m_texSecondPass = true;
            break;
        default:
            // Hold on the last frame; an unknown mode holds too.
            m_texFrame = static_cast<std::uint8_t>(list->count - 1);
            break;
        }
    }
    const TextureAnimFrame& frame = list->frames[m_texFrame];
    m_texCountdown = static_cast<std::int16_t>(frame.duration);
    removeTexture(m_curTexture);
    removePalette(m_curPalette);
    loadTexture(frame.name ? frame.name : "");
}

void Model3D::setOpacity(int opacity)
{
    // Turns a 20.12 opacity into the 0 to 31 range: 4096 gives 31. Attached models get the same
    // opacity and pass it on, so attachments must not form a loop.
    m_alpha = static_cast<std::uint8_t>(fx::mul(opacity, 31));
    for (auto& [model, bone] : m_modelsOnBones)
        model->setOpacity(opacity);
    for (Model3D* model : m_subModels)
        model->setOpacity(opacity);
}

// ---- animations ----

void Model3D::loadAnimationData(const std::string& fileName)
{
    unloadAnimationData();
    if (!theDSLib || !theDSLib->resourceManager) return;
    ResourceRef<ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(fileName);
    if (!found) return;
    m_animResource = found;
    const ResourceData* data = m_animResource.getLoader()->getData();
    if (!data || data->getType() != ResourceData::kBinary) {
        m_animResource.reset();
        return;
    }
    // Points into the resource's bytes, so m_animResource has to be held as long as this pointer
    // is used.
    m_animData = reinterpret_cast<std::uint32_t*>(m_animResource->getPayload());
    loadAnimation(0);
}

void Model3D::unloadAnimationData()
{
    unloadAnimation(true);
    if (!m_animData) return;
    // Caller-supplied data goes back through the callback when there is one; data from a file goes
    // with its handle.
    if (m_flags & FLAG_CALLER_ANIM_DATA) {
        if (m_animRelease) m_animRelease(m_animData);
    } else {
        m_animResource.reset();
    }
    m_animData = nullptr;
}

void Model3D::setAnimation(const std::string& name)
{
    if (!m_animations.empty()) clearAnimations();
    loadAnimationData(name + ".nsbca");
    m_flags &= ~(0x0004 | 0x0008 | 0x0010);
}

void Model3D::setAnimation(std::uint32_t* data)
{
    if (!m_animations.empty()) clearAnimations();
    // Setting the same pointer again must not release it, since it stays in use.
    if (m_animData && data != m_animData && m_animRelease) m_animRelease(m_animData);
    m_animData = data;
    loadAnimation(0);
    m_flags &= ~FLAG_PLAY_STATE;
}

void Model3D::loadAnimation(unsigned)
{
    // No animation object can be created here; only the old one goes.
    unloadAnimation(true);
}

void Model3D::unloadAnimation(bool)
{
    if (!m_animObject) return;
    // Sub-models must let go of the object before the pointer is forgotten; the object itself is
    // not freed here.
    unloadAnimation(static_cast<std::uint32_t*>(m_animObject), true);
    m_animObject = nullptr;
}

void Model3D::unloadAnimation(std::uint32_t* animObject, bool flag)
{
    if (!flag) return;
    for (Model3D* model : m_subModels)
        model->removeAnimObject(animObject);
}

// Returns false on every path and adds no entry to m_animations. The name is the full file name:
// unlike setAnimation, no extension is appended.
bool Model3D::addAnimation(const std::string& name, unsigned)
{
    if (m_animations.count(name)) return false;
    if (theDSLib && theDSLib->resourceManager) {
        // Fetched and dropped again: the animation object needs the console renderer.
        ResourceRef<BinaryResourceData, 1> file(theDSLib->resourceManager->getNonSafe(name));
    }
    return false;
}

bool Model3D::removeAnimation(const std::string& name)
{
    auto it = m_animations.find(name);
    if (it == m_animations.end()) return false;
    for (Model3D* model : m_subModels)
        model->removeAnimObject(it->second.animObject);
    m_animations.erase(it);
    return true;
}

void Model3D::clearAnimations()
{
    for (auto& [name, info] : m_animations)
        for (Model3D* model : m_subModels)
            model->removeAnimObject(info.animObject);
    m_animations.clear();
}

bool Model3D::isPlayingAnimation(const std::string& name) const
{
    if (!theDSLib || !theDSLib->resourceManager) return false;
    ResourceRef<ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(name + ".nsbca");
    // Compares loaders rather than names. Testing found first keeps a missing file from matching a
    // model that has no animation file.
    return found && found.getLoader() == m_animResource.getLoader();
}

// ---- sub-models ----

void Model3D::addModel(Model3D* model, bool owned)
{
    // Ownership is recorded in the child, so a later addModel overwrites it. removeAllModels
    // deletes the owned ones.
    model->m_ownedByParent = owned;
    m_subModels.push_back(model);
    model->addAnimObject(m_animObject);
}

void Model3D::removeModel(Model3D* model)
{
    auto it = std::find(m_subModels.begin(), m_subModels.end(), model);
    // Takes out the first listing and deletes nothing, so an owned model passes back to the
    // caller.
    if (it != m_subModels.end()) m_subModels.erase(it);
}

void Model3D::removeAllModels()
{
    std::vector<Model3D*> models;
    // The member list is emptied before any destructor runs, so it holds no deleted model in the
    // meantime.
    models.swap(m_subModels);
    // A model listed twice is deleted once.
    std::sort(models.begin(), models.end());
    models.erase(std::unique(models.begin(), models.end()), models.end());
    for (Model3D* model : models)
        if (model->m_ownedByParent) delete model;
}

// ---- textures and palettes ----

void Model3D::removeTexture(const void* data)
{
    if (!data) return;
    // The key is forgotten even when there is no manager. A second removal of the same pointer
    // finds key 0 and does nothing.
    const std::uint32_t key = takeKey(data);
    if (key && theDSLib && theDSLib->textureVramManager) theDSLib->textureVramManager->remove(key);
}

void Model3D::removePalette(const void* data)
{
    if (!data) return;
    const std::uint32_t key = takeKey(data);
    if (key && theDSLib && theDSLib->texturePlttVramManager) theDSLib->texturePlttVramManager->remove(key);
}

void Model3D::loadTexture(const std::string& name)
{
    const void* keptTexture = m_curTexture;
    const void* keptPalette = m_curPalette;
    loadTextureSeparate(name);
    loadPaletteSeparate(name);
    // The first load after a reset or an unload just marks the slot as filled; later ones drop the
    // key of the data that was current before.
    if (!m_textureLoaded)
        m_textureLoaded = true;
    else
        removeTexture(keptTexture);
    if (!m_paletteLoaded)
        m_paletteLoaded = true;
    else
        removePalette(keptPalette);
}

void Model3D::loadTextureSeparate(const void* data, unsigned size)
{
    m_suppliedTexture = data;
    m_textureSize = size;
    // Has to come before the copy is freed below, since m_curTexture may point into it. The new
    // data is not copied, so it must outlive its use here.
    removeTexture(m_curTexture);
    m_curTexture = m_suppliedTexture;
    m_textureCopy.reset();
    m_textureLoaded = true;
}

void Model3D::setSuppliedPalette(const void* data, std::uint16_t size)
{
    m_suppliedPalette = data;
    m_curPalette = data;
    m_paletteSize = size;
}

void Model3D::unloadCurTextureAndPalette()
{
    if (!m_modelData || !m_textureLoaded || !m_paletteLoaded) return;
    removeTexture(m_curTexture);
    removePalette(m_curPalette);
    // The pointers stay. With the flags clear, a second call does nothing and the next loadTexture
    // skips its removal step.
    m_textureLoaded = m_paletteLoaded = false;
}

void Model3D::restoreTexture()
{
    // The key is found by address, so it goes first; then the current pointer leaves the copy, and
    // the copy can be freed.
    removeTexture(m_curTexture);
    m_curTexture = m_suppliedTexture;
    m_textureCopy.reset();
}

void Model3D::restorePalette()
{
    removePalette(m_curPalette);
    m_curPalette = m_suppliedPalette;
    m_paletteCopy.reset();
}

void Model3D::changeTexture()
{
    removeTexture(m_curTexture);
    if (!m_textureCopy && m_curTexture) {
        // Rounded up to an even size with the spare byte zeroed: 5 bytes get a buffer of 6. Later
        // calls keep the existing copy and its changes.
        m_textureCopy.reset(new std::uint8_t[(m_textureSize + 1) & ~1u]());
        std::memcpy(m_textureCopy.get(), m_curTexture, m_textureSize);
    }
    if (m_textureCopy) m_curTexture = m_textureCopy.get();
}

// The copy is the palette size rounded down to whole 16-bit colours, and only
// that much is copied: an odd size never writes past the copy.
void Model3D::copyPalette(const void* from)
{
    const std::uint16_t bytes = static_cast<std::uint16_t>(m_paletteSize & ~1u);
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes ? bytes : 1]());
    // Filled before the old copy is replaced, because from may point into it: changePalette passes
    // the current palette.
    if (from && bytes) std::memcpy(copy.get(), from, bytes);
    removePalette(m_curPalette);
    m_paletteCopy = std::move(copy);
    m_curPalette = m_paletteCopy.get();
}

void Model3D::changePalette()
{
    copyPalette(m_curPalette);
}

void Model3D::changeOriginalPalette()
{
    if (!m_paletteCopy) {
        copyPalette(m_suppliedPalette);
        return;
    }
    const std::uint16_t bytes = static_cast<std::uint16_t>(m_paletteSize & ~1u);
    // Refilled in place, so the copy keeps its address; its key is then dropped because the
    // colours under that address changed.
    if (m_suppliedPalette && bytes) std::memcpy(m_paletteCopy.get(), m_suppliedPalette, bytes);
    removePalette(m_curPalette);
    m_curPalette = m_paletteCopy.get();
}

// ---- culling and debug ----

void Model3D::enableSphereCulling(bool enable)
{
    m_sphereCulling = enable;
    // Cleared on either change, so an earlier cached result does not carry over.
    m_sphereCullingCached = false;
}

void Model3D::enableSphereCulling(bool enable, int value, bool flag)
{
    enableSphereCulling(enable);
    m_sphereCullingFlag = flag;
    m_sphereCullingValue = value;
}

void Model3D::resetCullingStats()
{
    // The counters are static, so this clears them for every model at once.
    ms_culledCount = ms_culledXCount = ms_culledYCount = ms_visibleCount = 0;
}

void Model3D::outputCullingStats()
{
    OSi_Printf("== CULLING STATS ==\n");
    OSi_Printf(" Culled  %d \n", ms_culledCount);
    OSi_Printf("       x %d \n", ms_culledXCount);
    OSi_Printf("       y %d \n", ms_culledYCount);
    OSi_Printf(" Visible %d \n", ms_visibleCount);
}

void Model3D::renderBounds()
{
    // The bounds come from the console renderer's culling data, which this
    // device never has, so there is nothing to draw.
    basic_uVector<int> centre;
    int radius = 0;
    if (!getValidSphereBounds(centre, radius)) return;
}

} // namespace dslib
