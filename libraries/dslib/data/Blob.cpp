/*
 * Appends bytes to a heap buffer that grows on demand, and drives it through two wrappers that
 * take the same rw calls. The writer turns each call into an append to its blob, while the reader
 * copies out of a source and moves a position forward. That source is either the reader's own blob
 * or the caller's memory, and m_ownsCopy tells which. Appends go through reserveMore, which may
 * replace the buffer, so a pointer from data() is good only until the next growth.
 */
#include "dslib/data/Blob.h"

#include "port/Print.h"

#include <cstring>
#include <utility>

namespace blob {

// A capacity of 0 still allocates one byte, while m_capacity stays 0 so that the first append
// grows the buffer.
Blob::Blob(std::uint32_t capacity, std::uint32_t growthStep)
    : m_data(new std::uint8_t[capacity ? capacity : 1]), m_capacity(capacity), m_growthStep(growthStep)
{
    std::memset(m_data, UNUSED_BYTE, capacity);
}

Blob::Blob(const Blob& other) : Blob(other.m_capacity, other.m_growthStep)
{
    if (other.m_length) std::memcpy(m_data, other.m_data, other.m_length);
    m_length = other.m_length;
}

Blob& Blob::operator=(const Blob& other)
{
    // Copying first means a failed allocation leaves this blob as it was, and self-assignment
    // works; the old buffer is freed with the temporary.
    Blob copy(other);
    swap(copy);
    return *this;
}

Blob::~Blob()
{
    delete[] m_data;
}

void Blob::swap(Blob& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_growthStep, other.m_growthStep);
}

bool Blob::reserveMore(std::uint32_t n)
{
    // Compared by subtraction because m_length + n could wrap round in 32 bits.
    if (n > UINT32_MAX - m_length) {
        OSi_Printf("Blob: %u more bytes do not fit\n", n);
        return false;
    }
    const std::uint32_t needed = m_length + n;
    if (needed <= m_capacity) return true;
    // Whole growth steps; a blob without a step grows to exactly what it needs.
    std::uint64_t capacity = m_capacity;
    // With capacity 16, step 8 and 27 bytes needed, the 11 missing bytes round up to two steps,
    // giving 32.
    if (m_growthStep == 0)
        capacity = needed;
    else
        capacity += (static_cast<std::uint64_t>(needed - m_capacity) + m_growthStep - 1) / m_growthStep * m_growthStep;
    // If rounding up leaves the 32-bit range, the exact size is used, which the first check has
    // shown to fit.
    if (capacity > UINT32_MAX) capacity = needed;
    auto* grown = new std::uint8_t[capacity];
    if (m_length) std::memcpy(grown, m_data, m_length);
    std::memset(grown + m_length, UNUSED_BYTE, capacity - m_length);
    delete[] m_data;
    m_data = grown;
    m_capacity = static_cast<std::uint32_t>(capacity);
    return true;
}

// The bytes must not lie inside this blob, since growth frees the old buffer before they are
// copied.
void Blob::add(const void* bytes, std::uint32_t n)
{
    if (n == 0 || !reserveMore(n)) return;
    std::memcpy(m_data + m_length, bytes, n);
    m_length += n;
}

void Blob::fill(std::uint32_t n, std::uint8_t byte)
{
    if (n == 0 || !reserveMore(n)) return;
    std::memset(m_data + m_length, byte, n);
    m_length += n;
}

void Blob::align(std::uint32_t alignment, std::uint8_t byte)
{
    // Length 10 with alignment 4 leaves a remainder of 2, so 2 bytes are added.
    if (alignment == 0 || m_length % alignment == 0) return;
    fill(alignment - m_length % alignment, byte);
}

void Blob::clear()
{
    std::memset(m_data, UNUSED_BYTE, m_length);
    m_length = 0;
}

void Blob::writeTo(std::ostream& stream) const
{
    stream.write(reinterpret_cast<const char*>(m_data), m_length);
}

IOBlobWrapper::~IOBlobWrapper() = default;

void WriteBlob::rw(void* bytes, std::uint32_t count)
{
    m_blob.add(bytes, count);
}

void WriteBlob::rw(const Fill& fill)
{
    m_blob.fill(fill.count, fill.byte);
}

void WriteBlob::rw(const Align& align)
{
    m_blob.align(align.alignment, align.byte);
}

ReadBlob::ReadBlob(std::uint32_t capacity, std::uint32_t growthStep)
    : IOBlobWrapper(capacity, growthStep), m_source(m_blob.data())
{}

ReadBlob::ReadBlob(const void* bytes, std::uint32_t n, std::uint32_t capacity, std::uint32_t growthStep, bool copy)
    : ReadBlob(capacity, growthStep)
{
    if (copy)
        copyData(bytes, n);
    else
        setData(bytes, n);
}

// A reader that owns its bytes must point into its new blob, not the other's; a borrowed source is
// shared.
ReadBlob::ReadBlob(const ReadBlob& other)
    : IOBlobWrapper(other), m_source(other.m_ownsCopy ? m_blob.data() : other.m_source),
      m_sourceLength(other.m_sourceLength), m_position(other.m_position), m_ownsCopy(other.m_ownsCopy),
      m_overrun(other.m_overrun)
{}

ReadBlob& ReadBlob::operator=(const ReadBlob& other)
{
    if (this == &other) return *this;
    m_blob = other.m_blob;
    m_ownsCopy = other.m_ownsCopy;
    m_source = m_ownsCopy ? m_blob.data() : other.m_source;
    m_sourceLength = other.m_sourceLength;
    m_position = other.m_position;
    m_overrun = other.m_overrun;
    return *this;
}

void ReadBlob::copyData(const void* bytes, std::uint32_t n)
{
    m_blob.clear();
    m_blob.add(bytes, n);
    // Taken after add, which may have moved the buffer.
    m_source = m_blob.data();
    m_sourceLength = m_blob.length();
    m_position = 0;
    m_ownsCopy = true;
    m_overrun = false;
}

void ReadBlob::setData(const void* bytes, std::uint32_t n)
{
    m_blob.clear();
    m_source = static_cast<const std::uint8_t*>(bytes);
    m_sourceLength = bytes ? n : 0;
    m_position = 0;
    m_ownsCopy = false;
    m_overrun = false;
}

void ReadBlob::overrun(std::uint32_t wanted)
{
    if (!m_overrun)
        OSi_Printf("ReadBlob: %u bytes wanted at %u, the source holds %u\n", wanted, m_position, m_sourceLength);
    m_overrun = true;
    m_position = m_sourceLength;
}

void ReadBlob::rw(void* bytes, std::uint32_t count)
{
    // Cannot wrap, because no path moves the position past the source length.
    const std::uint32_t left = m_sourceLength - m_position;
    if (count <= left) {
        if (count) std::memcpy(bytes, m_source + m_position, count);
        m_position += count;
        return;
    }
    if (left) std::memcpy(bytes, m_source + m_position, left);
    std::memset(static_cast<std::uint8_t*>(bytes) + left, 0, count - left);
    overrun(count);
}

// Steps over the bytes without comparing them to fill.byte.
void ReadBlob::rw(const Fill& fill)
{
    if (fill.count <= m_sourceLength - m_position)
        m_position += fill.count;
    else
        overrun(fill.count);
}

void ReadBlob::rw(const Align& align)
{
    if (align.alignment == 0 || m_position % align.alignment == 0) return;
    rw(Fill{align.alignment - m_position % align.alignment, align.byte});
}

} // namespace blob
