/*
 * Unpacks a stored or deflated member out of another file and then serves reads from memory.
 * open() opens the private source clone, checks header and sizes, picks a buffer, fills it and
 * closes the source again; reads and seeks then work on the unpacked bytes alone. A failure once
 * the source is open goes through fail(), which undoes the partial open. Instances share one
 * static buffer and its in-use flag, so an open member must be closed to give the buffer back.
 */
#include "dslib/data/NcrFile.h"

#include "dslib/data/DataLog.h"
#include "dslib/data/RamFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace dslib {

namespace {

alignas(32) std::uint8_t sStaticCompressedBuffer[NcrFile::kStaticBufferSize];
// Nonzero while one open member holds the static buffer. It is a plain variable without a lock, so
// members must not be opened or closed on several threads at once.
std::uint8_t sUsingStaticBuffer = 0;

voidpf inflateAlloc(voidpf, uInt items, uInt size)
{
    // Widened before multiplying, so the product is formed in size_t rather than in uInt.
    return std::malloc(static_cast<std::size_t>(items) * size);
}

void inflateFree(voidpf, voidpf block)
{
    if (block) std::free(block);
}

} // namespace

NcrFile::NcrFile(File* source, std::uint32_t storedSize, std::uint32_t offset, std::uint32_t unpackedSize)
{
    m_source = source ? source->clone() : nullptr;
    // Length and position come from the caller's source, not from the clone, so they reflect its
    // state at this moment.
    m_storedSize = storedSize == kWhole ? (source ? source->getLength() : 0) : storedSize;
    m_offset = offset == kWhole ? (source ? source->getPosition() : 0) : offset;
    m_length = unpackedSize;
    if (m_source && m_source->exists()) m_flags |= kExists;
}

NcrFile::~NcrFile()
{
    // Closing hands back the static buffer; otherwise its flag would stay set and later members
    // would all go to the heap.
    if (isOpen()) close();
    delete m_source;
}

void NcrFile::setExpectedLength(std::uint32_t length)
{
    m_checkLength = true;
    m_expectedLength = length;
}

std::uint32_t NcrFile::getTypeFlags() const
{
    return kTypeCompressed | (m_offset != 0 ? kTypeWindow : 0u) | (m_source ? m_source->getTypeFlags() : 0u);
}

// Expects a non-null m_source and works at any stage of open(), even before a buffer was chosen.
// Always returns false so that callers can return its result directly. The length drops to 0,
// replacing the size given at construction.
bool NcrFile::fail(const char* why)
{
    DSLIB_DATA_LOG("NcrFile: %s (stored %u bytes at %u)\n", why, m_storedSize, m_offset);
    releaseBuffer();
    m_flags &= static_cast<std::uint8_t>(~kOpen);
    m_length = 0;
    m_position = 0;
    m_source->close();
    return false;
}

void NcrFile::releaseBuffer()
{
    // A null m_buffer takes the else branch, where delete[] does nothing, so another member's
    // claim on the static buffer is not cleared.
    if (m_buffer == sStaticCompressedBuffer)
        sUsingStaticBuffer = 0;
    else
        delete[] m_buffer;
    m_buffer = nullptr;
}

bool NcrFile::open(const char*)
{
    if (!exists()) return isOpen();
    if (isOpen()) return true;
    if (!m_source->open("")) return isOpen();
    const std::uint32_t sourceLength = m_source->getLength();
    // The offset is tested first so that the subtraction cannot wrap. With a source of 100 bytes
    // and offset 90, a stored size of 20 exceeds the remaining 10 and is refused.
    if (m_offset > sourceLength || m_storedSize > sourceLength - m_offset || m_storedSize < 4)
        return fail("stored form lies outside its file");
    m_source->setPosition(static_cast<int>(m_offset), kOriginStart);
    std::uint8_t head[4];
    if (m_source->readRaw(head, 4) != 4) return fail("header cut short");
    m_header = std::uint32_t(head[0]) | std::uint32_t(head[1]) << 8 | std::uint32_t(head[2]) << 16 |
               std::uint32_t(head[3]) << 24;
    m_flags |= kOpen;
    // Header bytes 10 00 01 00 (hex) form 0x00010010: method 1, unpacked size 0x100, that is 256
    // bytes.
    m_length = m_header >> 8;
    m_position = 0;
    if (m_checkLength && m_length != m_expectedLength) return fail("header size differs from the index");

    const std::uint32_t method = (m_header >> 4) & 0xF;
    const std::uint32_t packed = m_storedSize - 4;
    // Refuse sizes the stored bytes cannot hold before allocating for them
    // (deflate never expands more than about 1032 to 1).
    if (method == 0 && packed < m_length) return fail("stored member shorter than its header says");
    // Computed in 64 bits because packed * 1032 can exceed 32 bits. Ten packed bytes allow at most
    // 10,384 unpacked ones.
    if (method == 1 && std::uint64_t(m_length) > std::uint64_t(packed) * 1032 + 64)
        return fail("unpacked size impossible for the stored bytes");
    if (method > 1) return fail("unknown packing method");

    // A member of exactly kStaticBufferSize bytes goes to the heap. There an empty member still
    // gets one byte, keeping m_buffer non-null as reads require.
    if (m_length < kStaticBufferSize && !sUsingStaticBuffer) {
        m_buffer = sStaticCompressedBuffer;
        sUsingStaticBuffer = 1;
    } else
        m_buffer = new (std::nothrow) std::uint8_t[m_length ? m_length : 1];
    if (!m_buffer) return fail("out of memory");

    if (method == 0) {
        if (m_source->readRaw(m_buffer, m_length) != m_length) return fail("stored member cut short");
    } else {
        std::uint8_t* input = new (std::nothrow) std::uint8_t[packed ? packed : 1];
        if (!input) return fail("out of memory");
        if (m_source->readRaw(input, packed) != packed) {
            delete[] input;
            return fail("compressed member cut short");
        }
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        stream.zalloc = inflateAlloc;
        stream.zfree = inflateFree;
        stream.opaque = Z_NULL;
        // zlib compares the version's first character and the structure size with its own, and
        // returns an error if either differs.
        int result = inflateInit_(&stream, "1.2.3", static_cast<int>(sizeof(z_stream)));
        if (result == Z_OK) {
            stream.next_in = input;
            stream.avail_in = packed;
            stream.next_out = m_buffer;
            stream.avail_out = m_length;
            // One call is enough for a sound stream, since all input and the full output space are
            // supplied at once.
            result = inflate(&stream, Z_NO_FLUSH);
            // Both tests are needed: a stream that ends early fails the size test, and one with
            // more data than m_length never reaches its end.
            const bool complete = result == Z_STREAM_END && stream.total_out == m_length;
            inflateEnd(&stream);
            result = complete ? Z_OK : Z_DATA_ERROR;
        }
        delete[] input;
        if (result != Z_OK) return fail("zlib stream damaged or of the wrong size");
    }
    m_source->close();
    return true;
}

void NcrFile::close()
{
    releaseBuffer();
    m_flags &= static_cast<std::uint8_t>(~kOpen);
    m_length = 0;
    m_position = 0;
}

// The pointer starts at the current position and is valid only until close() releases the buffer.
const void* NcrFile::getTempData() const
{
    return isOpen() && m_buffer ? m_buffer + m_position : nullptr;
}

std::uint32_t NcrFile::readRaw(void* buffer, std::uint32_t count)
{
    if (!isOpen() || !m_buffer) return 0;
    // Relies on m_position never exceeding m_length, or the subtraction would wrap. At position 8
    // of 10, a request for 5 bytes yields 2.
    if (count > m_length - m_position) count = m_length - m_position;
    if (count) std::memcpy(buffer, m_buffer + m_position, count);
    m_position += count;
    return count;
}

std::uint32_t NcrFile::writeRaw(const void*, std::uint32_t)
{
    return 0;
}

void NcrFile::setPosition(int offset, Origin origin)
{
    m_position = clampedSeek(m_position, m_length, offset, origin);
}

// The copy starts closed at position 0 with its own source clone, so opening it unpacks the member
// again. A copy of a closed member that had been open reports length 0 until it is opened.
File* NcrFile::clone() const
{
    NcrFile* copy = new NcrFile();
    copy->m_source = m_source ? m_source->clone() : nullptr;
    copy->m_header = m_header;
    copy->m_storedSize = m_storedSize;
    copy->m_offset = m_offset;
    copy->m_length = m_length;
    copy->m_checkLength = m_checkLength;
    copy->m_expectedLength = m_expectedLength;
    if (copy->m_source && copy->m_source->exists()) copy->m_flags |= kExists;
    return copy;
}

bool NcrFile::usesStaticBuffer() const
{
    return m_buffer != nullptr && m_buffer == sStaticCompressedBuffer;
}

bool NcrFile::isStaticBufferInUse()
{
    return sUsingStaticBuffer != 0;
}

} // namespace dslib
