/*
 * Loads a binary file into one memory block and finds the payload in it, along with the payload
 * words that hold offsets to other payload bytes. The loader either uses the file's own memory in
 * place or reads a copy, then setImage calls fixup to skip the header and builds a sorted list of
 * checked relocations. Those words keep their offsets and are never turned into pointers; resolve
 * does that on request, so an image can be copied elsewhere and still work. A file without the
 * expected header is all payload and has no relocations.
 */
#include "dslib/data/BinaryResource.h"

#include "dslib/core/LittleEndian.h"
#include "dslib/core/Memory.h"
#include "dslib/data/DataLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dslib {

namespace {

constexpr std::uint32_t kMagic = 0x0001B10Bu;
// Kept in the top bit of the magic word to mark an image fixup has been through. The comparison
// masks it out, so the same memory can be loaded again.
constexpr std::uint32_t kFixedBit = 0x80000000u;

void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t* allocImage(std::uint32_t size, std::uint32_t alignment, int heapId)
{
    return static_cast<std::uint8_t*>(Memory::alloc(size, alignment, 0, heapId));
}

} // namespace

BinaryResourceData::BinaryResourceData() : ResourceData(kBinary)
{}

BinaryResourceData::~BinaryResourceData()
{
    // A borrowed image belongs to the file and must not be freed here.
    if (m_ownsBuffer) Memory::free(m_buffer, m_heapId);
}

std::uint8_t* BinaryResourceData::fixup(std::uint8_t* data, std::uint32_t size)
{
    // The header takes 8 bytes: the magic word, then the payload offset. Returning data itself
    // tells setImage that the whole buffer is payload.
    if (!data || size <= 7) return data;
    const std::uint32_t word0 = le32(data);
    if ((word0 & ~kFixedBit) != kMagic) return data;
    const std::uint32_t payloadOffset = le32(data + 4);
    if (payloadOffset >= size) return data;
    // Rounded down to a whole word: an offset of 22 gives 20, leaving table entries at 8, 12 and
    // 16.
    const std::uint32_t start = payloadOffset & ~3u;
    if (start < 8) {
        // The entry table would have no end: the file is not relocatable.
        DSLIB_DATA_LOG("BinaryResourceData: payload offset %u lies inside the header\n", payloadOffset);
        return data;
    }
    // Writes into the image itself, which is the file's own memory when the buffer is borrowed.
    if (!(word0 & kFixedBit)) setLe32(data, word0 | kFixedBit);
    return data + start;
}

void BinaryResourceData::setImage(std::uint8_t* buffer, std::uint32_t length)
{
    m_buffer = buffer;
    m_bufferSize = length;
    m_payload = fixup(buffer, length);
    m_payloadSize = buffer ? length - static_cast<std::uint32_t>(m_payload - buffer) : 0;
    m_relocations.clear();
    if (!buffer || m_payload == buffer) return;
    const std::uint32_t start = static_cast<std::uint32_t>(m_payload - buffer);
    for (std::uint32_t at = 8; at + 4 <= start; at += 4) {
        const std::uint32_t word = le32(buffer + at) & ~3u;
        // The order matters: the word must lie inside the payload before its target is read. The
        // sum is made in 64 bits because 0xFFFFFFFC + 4 would wrap to 0 in 32 and pass the test. A
        // bad entry is dropped and the others still count.
        if (std::uint64_t(word) + 4 > m_payloadSize || le32(m_payload + word) >= m_payloadSize) {
            DSLIB_DATA_LOG("BinaryResourceData: relocation entry %u (word %u) lies outside the payload\n", (at - 8) / 4,
                           word);
            continue;
        }
        m_relocations.push_back(word);
    }
    // resolve needs the list sorted for its binary search. Dropping the low two bits can make
    // entries equal, 4 and 5 both giving 4, so duplicates are removed.
    std::sort(m_relocations.begin(), m_relocations.end());
    m_relocations.erase(std::unique(m_relocations.begin(), m_relocations.end()), m_relocations.end());
}

const std::uint8_t* BinaryResourceData::resolve(std::uint32_t wordOffset) const
{
    // Only words named by the relocation table are followed, so an offset that is not a multiple
    // of 4 always gives null.
    if (!std::binary_search(m_relocations.begin(), m_relocations.end(), wordOffset)) return nullptr;
    const std::uint32_t target = le32(m_payload + wordOffset);
    // Checked again because the payload word is read afresh and may have changed since setImage.
    // In a payload of 64 bytes, a word holding 40 gives m_payload + 40 and one holding 64 gives
    // null.
    return target < m_payloadSize ? m_payload + target : nullptr;
}

ResourceData* BinaryResourceData::clone() const
{
    auto* copy = new BinaryResourceData();
    copy->m_file = m_file;
    copy->m_heapId = m_heapId;
    copy->m_payloadSize = m_payloadSize;
    copy->m_ownsBuffer = m_ownsBuffer;
    copy->m_bufferSize = m_bufferSize;
    copy->m_relocations = m_relocations;
    if (m_ownsBuffer && m_buffer) {
        copy->m_buffer = allocImage(m_bufferSize, 4, m_heapId);
        // Without memory the caller still gets an object, but an empty one: no relocations remain,
        // so resolve returns null for every offset.
        if (!copy->m_buffer) {
            copy->m_payloadSize = 0;
            copy->m_bufferSize = 0;
            copy->m_relocations.clear();
            return copy;
        }
        std::memcpy(copy->m_buffer, m_buffer, m_bufferSize);
        // The payload keeps its distance from the start of the buffer; the relocations are offsets
        // into the payload and hold for the copy unchanged.
        copy->m_payload = copy->m_buffer + (m_payload - m_buffer);
    } else {
        // A borrowed image is shared, not copied: both objects point at the same bytes, and the
        // copy carries m_file as well.
        copy->m_ownsBuffer = 0;
        copy->m_buffer = m_buffer;
        copy->m_payload = m_payload;
    }
    return copy;
}

std::uint32_t BinaryResourceData::getTotalSize() const
{
    return static_cast<std::uint32_t>(sizeof(BinaryResourceData)) + m_payloadSize;
}

BinaryResourceLoader::BinaryResourceLoader(Ref<File> file, std::uint32_t alignment, int heapId)
    : m_file(std::move(file)), m_alignment(alignment), m_heapId(heapId == -1 ? Memory::getHeapIds()[0] : heapId)
{}

BinaryResourceLoader::~BinaryResourceLoader()
{
    delete m_data;
    dropData();
}

ResourceData* BinaryResourceLoader::loadData() const
{
    // Never returns null: when there is no file, or it can't be opened or read whole, the caller
    // gets this object without an image.
    auto* data = new BinaryResourceData();
    data->m_heapId = m_heapId;
    if (!m_file) return data;
    File& file = *m_file;
    if (!file.isOpen() && !file.open("")) {
        DSLIB_DATA_LOG("BinaryResourceLoader: '%s' does not open\n", getName().c_str());
        return data;
    }
    const std::uint32_t length = file.getLength();
    const void* image = file.getData();
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(image);
    // Used in place only if the bytes have the alignment asked for (0 accepts any address) and lie
    // on the requested heap; otherwise they are read into a new block there.
    if (image && (m_alignment == 0 || address % m_alignment == 0) && Memory::isOnHeap(image, m_heapId)) {
        // The bytes already lie in memory: use them where they are.
        data->m_file = m_file;
        data->m_ownsBuffer = 0;
        data->setImage(static_cast<std::uint8_t*>(const_cast<void*>(image)), length - file.getPosition());
        return data;
    }
    std::uint8_t* buffer = allocImage(length, m_alignment, m_heapId);
    if (!buffer || file.readRaw(buffer, length) != length) {
        DSLIB_DATA_LOG("BinaryResourceLoader: '%s' could not be read whole (%u bytes)\n", getName().c_str(), length);
        Memory::free(buffer, m_heapId);
        file.close();
        return data;
    }
    data->m_ownsBuffer = 1;
    data->setImage(buffer, length);
    file.close();
    return data;
}

} // namespace dslib
