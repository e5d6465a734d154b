/*
 * Decodes a sprite's animations and frames from two binary resources, an animation table and a
 * list of frame images. The constructor loads both, checks the images and then the table against
 * the image count, and only then keeps raw pointers into the payloads; later reads follow stored
 * offsets without checking them again. Choosing an animation decodes its record and shows frame 0,
 * and each frame shown refills the cached boxes, trigger event, image and visible box that the
 * getters answer from. The destructor gives back the loads.
 */
#include "dslib/render/BillBoardSprite.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LittleEndian.h"
#include "dslib/data/ResourceManager.h"
#include "port/Print.h"

namespace dslib {

namespace {

constexpr std::uint32_t ANIMATION_RECORD = 36;
constexpr std::uint32_t FRAME_RECORD = 16;
constexpr std::uint32_t IMAGE_RECORD = 16;
constexpr std::uint32_t BOX_RECORD = 24;

// Whether count records of recordSize bytes from offset lie inside size bytes.
bool fits(std::uint32_t size, std::uint64_t offset, std::uint64_t count, std::uint64_t recordSize)
{
    // The offset is tested first so that the subtraction cannot wrap, and the 64-bit product
    // cannot overflow for 32-bit counts. With size 40, offset 4 and 36-byte records, one record
    // fits (36 <= 36) and two do not (72 > 36).
    return offset <= size && count * recordSize <= size - offset;
}

Sprite::Box readBox(const std::uint8_t* p)
{
    return Sprite::Box(basic_sVector<int>::fromRaw(les32(p), les32(p + 4), les32(p + 8)),
                       basic_sVector<int>::fromRaw(les32(p + 12), les32(p + 16), les32(p + 20)));
}

// Reads a box list that checkAnimations has already found inside the data.
void readBoxes(const std::uint8_t* data, std::uint32_t offset, std::uint32_t count, std::vector<Sprite::Box>& out)
{
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        out.push_back(readBox(data + offset + i * BOX_RECORD));
}

// Takes a load on a binary resource; an empty handle when there is none.
ResourceRef<BinaryResourceData, 0> loadBinary(const std::string& name)
{
    ResourceManager* resources = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!resources) {
        OSi_Printf("BillBoardSprite: no resource manager for '%s'\n", name.c_str());
        return {};
    }
    ResourceRef<ResourceData, 0> found = resources->getNonSafe(name);
    if (!found) {
        OSi_Printf("BillBoardSprite: resource '%s' not found\n", name.c_str());
        return {};
    }
    // This load is matched by the unload in the destructor, which runs for every non-empty handle,
    // even if the data later fails its checks.
    found.getLoader()->load();
    return ResourceRef<BinaryResourceData, 0>(found);
}

// The loaded bytes of a binary resource, or null.
const BinaryResourceData* bytesOf(const ResourceRef<BinaryResourceData, 0>& ref, const std::string& name)
{
    const ResourceData* data = ref.getLoader() ? ref.getLoader()->getData() : nullptr;
    if (!data) return nullptr;
    // The handle's type does not prove what was loaded, so the data's own type is tested before
    // the cast below.
    if (data->getType() != ResourceData::kBinary) {
        OSi_Printf("BillBoardSprite: resource '%s' is not binary data\n", name.c_str());
        return nullptr;
    }
    return static_cast<const BinaryResourceData*>(data);
}

} // namespace

bool BillBoardSprite::checkImages(const std::uint8_t* data, std::uint32_t size, std::uint32_t& count)
{
    // The count stays 0 on every failing path. A payload of just a zero count passes, as an empty
    // list.
    count = 0;
    if (!data || size < 4 || !fits(size, 4, le32(data), IMAGE_RECORD)) return false;
    count = le32(data);
    return true;
}

bool BillBoardSprite::checkAnimations(const std::uint8_t* data, std::uint32_t size, std::uint32_t imageCount,
                                      std::uint32_t& count)
{
    count = 0;
    if (!data || size < 4) return false;
    const std::uint32_t animations = le32(data);
    if (!fits(size, 4, animations, ANIMATION_RECORD)) return false;
    for (std::uint32_t a = 0; a < animations; ++a) {
        const std::uint8_t* p = data + 4 + a * ANIMATION_RECORD;
        const std::uint32_t frameCount = le16(p + 28);
        const std::uint32_t framesAt = le32(p + 32);
        // The limit of 256 frames keeps every frame index within the 8 bits of m_frame. An
        // animation with no frames is accepted if its offset is inside the data.
        if (frameCount > MAX_FRAMES || !fits(size, framesAt, frameCount, FRAME_RECORD)) return false;
        for (std::uint32_t f = 0; f < frameCount; ++f) {
            const std::uint8_t* r = data + framesAt + f * FRAME_RECORD;
            // The image index is checked here because showFrame uses it unchecked to reach into
            // the other resource. Box offsets must lie inside the data even when their count is 0.
            if (le16(r) >= imageCount || !fits(size, le32(r + 8), le16(r + 4), BOX_RECORD) ||
                !fits(size, le32(r + 12), le16(r + 6), BOX_RECORD))
                return false;
        }
    }
    count = animations;
    return true;
}

BillBoardSprite::BillBoardSprite(const BillBoardSpriteAnimset& animset, unsigned animation, bool useVisibleBox)
    : Sprite(TYPE_BILLBOARD), m_animset(animset), m_useVisibleBox(useVisibleBox)
{
    m_animationData = loadBinary(animset.animationData);
    m_frameImages = loadBinary(animset.frameImages);
    const BinaryResourceData* table = bytesOf(m_animationData, animset.animationData);
    const BinaryResourceData* images = bytesOf(m_frameImages, animset.frameImages);
    if (table && images) {
        std::uint32_t imageCount = 0;
        std::uint32_t animationCount = 0;
        // Images come first because the animation check needs their count. If either check fails,
        // m_animationCount stays 0 and the setAnimation call below does nothing.
        if (!checkImages(images->getPayload(), images->getPayloadSize(), imageCount)) {
            OSi_Printf("BillBoardSprite: frame images '%s' are damaged\n", animset.frameImages.c_str());
        } else if (!checkAnimations(table->getPayload(), table->getPayloadSize(), imageCount, animationCount)) {
            OSi_Printf("BillBoardSprite: animation data '%s' is damaged\n", animset.animationData.c_str());
        } else {
            m_table = table->getPayload();
            m_images = images->getPayload();
            m_animationCount = animationCount;
        }
    }
    setAnimation(animation);
}

BillBoardSprite::~BillBoardSprite()
{
    for (ResourceRef<BinaryResourceData, 0>* ref : {&m_animationData, &m_frameImages}) {
        // Unload has to come before reset, which drops the handle that leads to the loader.
        if (ref->getLoader()) ref->getLoader()->unload();
        ref->reset();
    }
}

bool BillBoardSprite::hasAnimation(unsigned index) const
{
    // The index test also guards m_table, which is null while the count is 0. The absent byte is
    // consulted only here; setAnimation tests the index alone.
    return index < m_animationCount && m_table[4 + index * ANIMATION_RECORD + 1] == 0;
}

void BillBoardSprite::setAnimation(unsigned index)
{
    if (index >= m_animationCount) return;
    const std::uint8_t* p = m_table + 4 + index * ANIMATION_RECORD;
    // Choosing the current animation again restarts it at frame 0, paused.
    m_animationIndex = index;
    m_frame = 0;
    m_animation.loop = p[0] != 0;
    m_animation.box = readBox(p + 4);
    m_animation.frameCount = le16(p + 28);
    m_animation.framesAt = le32(p + 32);
    // Must be set, along with the frame count and offset, before getFrameDelay and showFrame,
    // since frameRecord answers null without it.
    m_hasAnimation = true;
    m_frameTimer = static_cast<std::int8_t>(getFrameDelay(0));
    m_playState = static_cast<std::uint8_t>(PLAY_PAUSED | (m_animation.loop ? PLAY_LOOP : 0));
    showFrame(0);
}

const std::uint8_t* BillBoardSprite::frameRecord(unsigned frame) const
{
    if (!m_hasAnimation || frame >= m_animation.frameCount) return nullptr;
    return m_table + m_animation.framesAt + frame * FRAME_RECORD;
}

void BillBoardSprite::setFrame(unsigned frame)
{
    // Rejecting frames past the count also means the narrowing below loses nothing. The frame
    // timer is left as it was.
    if (!frameRecord(frame)) return;
    m_frame = static_cast<std::uint8_t>(frame);
    showFrame(frame);
}

void BillBoardSprite::showFrame(unsigned frame)
{
    const std::uint8_t* r = frameRecord(frame);
    // readBoxes appends, so the previous frame's boxes must go first. Box pointers handed out
    // earlier do not survive a frame change.
    m_frameRecord.attackBoxes.clear();
    m_frameRecord.vulnerableBoxes.clear();
    // Reached when an animation has no frames: everything cached is reset, so nothing of the
    // previous animation's last frame lingers.
    if (!r) {
        m_hasFrame = false;
        m_frameRecord.triggerEvent = 0;
        m_image = Image();
        m_visibleBox = Box();
        return;
    }
    m_hasFrame = true;
    m_frameRecord.triggerEvent = r[3];
    readBoxes(m_table, le32(r + 8), le16(r + 4), m_frameRecord.attackBoxes);
    readBoxes(m_table, le32(r + 12), le16(r + 6), m_frameRecord.vulnerableBoxes);

    // Skips the 4-byte count; image index 2 is read at byte 36.
    const std::uint8_t* p = m_images + 4 + le16(r) * IMAGE_RECORD;
    m_image.x = les16(p);
    m_image.y = les16(p + 2);
    m_image.width = le16(p + 4);
    m_image.height = le16(p + 6);
    m_image.centerX = les16(p + 8);
    m_image.centerY = les16(p + 10);
    m_image.mirroredCenterX = les16(p + 12);
    m_image.mirroredCenterY = les16(p + 14);
    // Whole pixels become raw 20.12 by multiplying by 4096: x -8 with width 16 spans -32768 to
    // 32768. The 16-bit inputs keep this within an int. The box is flat, with z 0 on both sides.
    m_visibleBox = Box(
        basic_sVector<int>::fromRaw(m_image.x * fx::ONE, m_image.y * fx::ONE, 0),
        basic_sVector<int>::fromRaw((m_image.x + m_image.width) * fx::ONE, (m_image.y + m_image.height) * fx::ONE, 0));
}

unsigned BillBoardSprite::getTriggerEvent() const
{
    return m_frameRecord.triggerEvent;
}

unsigned BillBoardSprite::getFrameCount() const
{
    return m_hasAnimation ? m_animation.frameCount : 0;
}

int BillBoardSprite::getFrameDelay(unsigned frame) const
{
    const std::uint8_t* r = frameRecord(frame);
    // A frame that does not exist gives 0, the same as a stored delay of 0.
    return r ? r[2] : 0;
}

basic_sVector<int> BillBoardSprite::getCenter() const
{
    if (!m_hasFrame) return basic_sVector<int>();
    // Each axis picks its centre on its own: with only FLAG_MIRROR_X set, the result is
    // mirroredCenterX with centerY.
    const int x = (m_flags & FLAG_MIRROR_X) ? m_image.mirroredCenterX : m_image.centerX;
    const int y = (m_flags & FLAG_MIRROR_Y) ? m_image.mirroredCenterY : m_image.centerY;
    return basic_sVector<int>(x, y, 0);
}

void BillBoardSprite::render(const basic_sVector<int>&, int)
{}

namespace {
const Sprite::Box s_noBox;
} // namespace

const Sprite::Box* BillBoardSprite::getBoundingBox() const
{
    // The visible box follows the current frame's image, while the animation's box stays the same
    // for all its frames.
    if (m_useVisibleBox) return &m_visibleBox;
    return m_hasAnimation ? &m_animation.box : &s_noBox;
}

const Sprite::Box* BillBoardSprite::getAttackBoxes() const
{
    // An empty vector's data() need not be null, so null is returned explicitly; getAttackBox
    // relies on it.
    return m_frameRecord.attackBoxes.empty() ? nullptr : m_frameRecord.attackBoxes.data();
}

const Sprite::Box* BillBoardSprite::getAttackBox() const
{
    const Box* boxes = getAttackBoxes();
    // Gives the first box of the list and is never null, so use the count to tell whether the
    // frame has a box.
    return boxes ? boxes : &s_noBox;
}

unsigned BillBoardSprite::getAttackBoxCount() const
{
    return static_cast<unsigned>(m_frameRecord.attackBoxes.size());
}

const Sprite::Box* BillBoardSprite::getVulnerableBoxes() const
{
    // The pointer leads into the cached vector and holds only until the next setFrame or
    // setAnimation that takes effect.
    return m_frameRecord.vulnerableBoxes.empty() ? nullptr : m_frameRecord.vulnerableBoxes.data();
}

const Sprite::Box* BillBoardSprite::getVulnerableBox() const
{
    const Box* boxes = getVulnerableBoxes();
    return boxes ? boxes : &s_noBox;
}

unsigned BillBoardSprite::getVulnerableBoxCount() const
{
    return static_cast<unsigned>(m_frameRecord.vulnerableBoxes.size());
}

} // namespace dslib
