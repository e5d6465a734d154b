/*
 * Plays FLI and FLC animations on a background layer. The openFLC calls lead to openFLCInternal,
 * which checks the 128-byte header, prepares the picture buffer and rewinds; after that, update
 * has to be called regularly. An update decodes at most one frame into m_picture, an image of
 * palette indices that the sub-chunk decoders change in place, and setupDMA uploads it once the
 * previous frame's delay is over. A set m_file means streaming: m_position then counts from the
 * start of the chunk buffer, otherwise from the start of the animation's bytes in memory.
 */
#include "dslib/render/FLCPlayer.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Print.h"
#include "port/Tick.h"

#include <GLES/gl.h>

#include <cstring>

namespace dslib {

namespace {

// The data is little-endian; joining single bytes works at odd addresses and on a machine of
// either byte order.
std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t get32(const std::uint8_t* p)
{
    return get16(p) | static_cast<std::uint32_t>(get16(p + 2)) << 16;
}

// Doubles from 8 until the side fits: 5 gives 8, 192 gives 256, and 256 stays 256.
unsigned textureSide(int side)
{
    unsigned t = 8;
    while (t < static_cast<unsigned>(side))
        t <<= 1;
    return t;
}

} // namespace

// Reads one sub-chunk's data; every read stays inside it.
struct FLCPlayer::Reader {
    const std::uint8_t* p;
    std::size_t left;

    // The reads below check nothing, so has() must be asked first for the full amount. As an
    // unsigned number, `left` would wrap to a huge value when overdrawn, and later checks would
    // pass.
    bool has(std::size_t n) const { return left >= n; }
    std::uint8_t u8()
    {
        --left;
        return *p++;
    }
    std::uint16_t u16()
    {
        left -= 2;
        p += 2;
        return get16(p - 2);
    }
    const std::uint8_t* take(std::size_t n)
    {
        left -= n;
        p += n;
        return p - n;
    }
};

FLCPlayer::FLCPlayer(unsigned layer, Screen* screen) : m_layer(layer), m_screen(screen)
{}

FLCPlayer::~FLCPlayer()
{
    // The picture and the texels share this one block, so a single delete frees both.
    delete[] m_buffer;
    dropStreaming();
    if (m_resource && m_resource.getLoader()) m_resource.getLoader()->unload();
    m_resource.reset();
}

// In system ticks, the unit decodeFrame converts the frame delays to, so the two compare directly.
std::uint64_t FLCPlayer::now() const
{
    return OS_GetTick();
}

// Drops a pending frame too, so a half-decoded picture is not uploaded and the layer keeps its
// last texels. m_broken stays set until an open gets past the header checks.
void FLCPlayer::fail(const char* what)
{
    OSi_Printf("FLCPlayer: frame %d of layer %u is malformed (%s); the animation stops\n",
               static_cast<int>(m_currentFrame), m_layer, what);
    m_broken = true;
    m_framePending = 0;
}

// Emptying m_file is what switches update and decodeFrame back to reading from memory, so the
// opens call this before they choose their source.
void FLCPlayer::dropStreaming()
{
    if (m_chunkBuffer) Memory::free(m_chunkBuffer);
    m_chunkBuffer = nullptr;
    m_chunkBufferCapacity = 0;
    if (m_file && m_file->isOpen()) m_file->close();
    m_file = Ref<File>();
}

bool FLCPlayer::openFLC(const unsigned char* bytes, unsigned char loopFrame)
{
    if (!bytes) return false;
    // The caller's block is as long as the header says.
    return openFLC(bytes, get32(bytes), loopFrame);
}

// The bytes are not copied: m_base points into them, so they must stay in place for as long as the
// animation plays.
bool FLCPlayer::openFLC(const unsigned char* bytes, std::size_t size, unsigned char loopFrame)
{
    dropStreaming();
    if (m_resource && m_resource.getLoader()) m_resource.getLoader()->unload();
    m_resource.reset();
    return openFLCInternal(bytes, size, loopFrame);
}

bool FLCPlayer::openFLC(const ResourceRef<BinaryResourceData, 0>& resource, unsigned char loopFrame)
{
    dropStreaming();
    // The new resource is loaded before the old one is unloaded, so the old reference has to
    // outlive the assignment to m_resource.
    ResourceRef<BinaryResourceData, 0> previous = m_resource;
    m_resource = resource;
    if (m_resource.getLoader()) m_resource.getLoader()->load();
    if (previous.getLoader()) previous.getLoader()->unload();
    BinaryResourceData* data = m_resource.get();
    if (!data || data->getType() != ResourceData::kBinary || !data->getPayload()) {
        OSi_Printf("FLCPlayer: the animation resource has no data\n");
        return false;
    }
    // The resource stays loaded after this, because frames are decoded straight from its payload.
    return openFLCInternal(data->getPayload(), data->getPayloadSize(), loopFrame);
}

bool FLCPlayer::openFLC(const std::string& path, unsigned char loopFrame)
{
    if (m_resource && m_resource.getLoader()) m_resource.getLoader()->unload();
    m_resource.reset();
    dropStreaming();
    FileMan* files = theDSLib->fileMan;
    Ref<File> file = files ? files->get(path) : Ref<File>();
    if (!file || !file->open(path.c_str())) {
        OSi_Printf("FLCPlayer: cannot open \"%s\"\n", path.c_str());
        return false;
    }
    // Streaming reads raw bytes at frame offsets, which needs plain data. A compressed file goes
    // through the resource manager instead, and m_file stays empty so that the frames are decoded
    // from memory.
    if (file->getTypeFlags() & File::kTypeCompressed) {
        file->close();
        ResourceManager* rm = theDSLib->resourceManager;
        ResourceRef<ResourceData, 0> any = rm ? rm->getNonSafe(path) : ResourceRef<ResourceData, 0>();
        if (!any.getLoader()) return false;
        // This load only serves to look at the type; the openFLC for resources loads it again for
        // itself.
        any.getLoader()->load();
        const bool binary = any.get() && any->getType() == ResourceData::kBinary;
        any.getLoader()->unload();
        if (!binary) return false;
        return openFLC(ResourceRef<BinaryResourceData, 0>(any), loopFrame);
    }
    m_file = file;
    if (!readFromFile(0, 128)) return false;
    return openFLCInternal(m_chunkBuffer, 128, loopFrame);
}

// Reads count bytes from a file position into the start of the chunk
// buffer, growing it as needed.
bool FLCPlayer::readFromFile(std::uint32_t position, std::uint32_t count)
{
    const std::uint32_t length = m_file->getLength();
    // Subtracting avoids a sum that could wrap. With a length of 1000 and a position of 990, a
    // count of 16 is more than the 10 bytes left and is refused.
    if (position > length || count > length - position) {
        OSi_Printf("FLCPlayer: %u bytes at %u run past the end of the file (%u)\n", count, position, length);
        return false;
    }
    // Growing does not carry the old bytes over, since the read below fills the buffer from its
    // start. Pointers into the old buffer are dead afterwards.
    if (count > m_chunkBufferCapacity) {
        std::uint8_t* grown = static_cast<std::uint8_t*>(Memory::alloc(count, 32));
        if (!grown) return false;
        if (m_chunkBuffer) Memory::free(m_chunkBuffer);
        m_chunkBuffer = grown;
        m_chunkBufferCapacity = count;
    }
    m_file->setPosition(static_cast<int>(position), File::kOriginStart);
    if (m_file->readRaw(m_chunkBuffer, count) != count) {
        OSi_Printf("FLCPlayer: short read of %u bytes at %u\n", count, position);
        return false;
    }
    // From here on the readable range is just these bytes: m_position 0 stands for `position` in
    // the file.
    m_base = m_chunkBuffer;
    m_position = 0;
    m_limit = count;
    return true;
}

// The position is kept because decodeFrame reads the body 16 bytes after it and finds the next
// frame by adding the frame size.
bool FLCPlayer::readFrameHeaderFromFile(std::uint32_t position)
{
    m_frameFilePosition = position;
    return readFromFile(position, 16);
}

bool FLCPlayer::openFLCInternal(const unsigned char* bytes, std::size_t size, unsigned char loopFrame)
{
    if (!bytes || size < 128) {
        OSi_Printf("FLCPlayer: an animation needs its 128-byte header (%zu bytes given)\n", size);
        return false;
    }
    const std::uint16_t magic = get16(bytes + 4);
    if (magic != MAGIC_FLI && magic != MAGIC_FLC) {
        OSi_Printf("FLCPlayer: unknown magic 0x%04X\n", magic);
        return false;
    }
    // Taken as signed 16-bit values, sides of 32768 and more come out negative and are refused
    // below.
    const auto width = static_cast<std::int16_t>(get16(bytes + 8));
    const auto height = static_cast<std::int16_t>(get16(bytes + 10));
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        OSi_Printf("FLCPlayer: picture size %d x %d refused\n", width, height);
        return false;
    }
    // When streaming, `bytes` is the chunk buffer itself, so all fields must be taken before
    // readFrameHeaderFromFile overwrites it.
    m_fileSize = get32(bytes);
    m_magic = magic;
    m_frameCount = static_cast<std::int16_t>(get16(bytes + 6));
    m_width = width;
    m_height = height;
    m_depth = get16(bytes + 12);
    // FLI counts its speed in steps of 1/70 second, about 14 ms each, so 5 becomes 70; FLC stores
    // milliseconds.
    m_speed = magic == MAGIC_FLC ? get32(bytes + 16) : get16(bytes + 16) * 14u;
    // An FLI header gives no frame offsets; its first frame directly follows the 128 bytes.
    m_firstFrameOffset = magic == MAGIC_FLC ? get32(bytes + 80) : 128;
    m_secondFrameOffset = magic == MAGIC_FLC ? get32(bytes + 84) : 0;

    m_broken = false;
    if (m_file) {
        if (!readFrameHeaderFromFile(m_firstFrameOffset)) {
            // The animation has no readable frame: it opens, and stops at once.
            m_broken = true;
        }
    } else {
        m_base = bytes;
        m_limit = size;
        m_position = m_firstFrameOffset;
    }
    if (!makePictureBuffer()) return false;
    m_currentFrame = 0;
    m_lastShowTime = now();
    // With no delay to wait for, the update that decodes the first frame also shows it.
    m_currentDelay = 0;
    m_framePending = 0;
    // Stays -1 until decodeFrame meets the loop frame; update does not restart before that.
    m_restartOffset = -1;
    m_loopFrame = loopFrame;
    // NO_LOOP_FRAME leaves m_looping as it was, but decodeFrame then records no restart point.
    if (loopFrame != NO_LOOP_FRAME) m_looping = 1;
    return true;
}

bool FLCPlayer::makePictureBuffer()
{
    // A buffer of the same size is reused with its old picture still in it; a new one starts
    // zeroed.
    if (m_buffer && m_bufferWidth == m_width && m_bufferHeight == m_height) return true;
    delete[] m_buffer;
    m_textureWidth = textureSide(m_width);
    m_textureHeight = textureSide(m_height);
    // Rounded up to an even size so that the 16-bit texels behind the picture are aligned: 255 x
    // 191 is 48705 bytes, so the texels start at 48706.
    const std::size_t pictureBytes = (static_cast<std::size_t>(m_width) * m_height + 1) & ~std::size_t(1);
    const std::size_t total = pictureBytes + static_cast<std::size_t>(m_textureWidth) * m_textureHeight * 2;
    m_buffer = new std::uint8_t[total]();
    m_picture = m_buffer;
    m_texels = reinterpret_cast<std::uint16_t*>(m_buffer + pictureBytes);
    m_bufferWidth = m_width;
    m_bufferHeight = m_height;
    return true;
}

// NO_LOOP_FRAME keeps the loop frame chosen before. Name a new one before it is decoded, because
// its restart offset is recorded only when decodeFrame passes it.
void FLCPlayer::setLooping(bool on, unsigned char frame)
{
    m_looping = on ? 1 : 0;
    if (frame != NO_LOOP_FRAME) m_loopFrame = frame;
}

bool FLCPlayer::isAnimPlaying() const
{
    // A broken animation still counts as playing while its last good frame waits to be shown.
    if (m_broken && !m_framePending) return false;
    if (m_currentFrame < m_frameCount || m_framePending) return true;
    // All frames are shown by now, but the last one still has its own delay to stand on screen.
    return now() - m_lastShowTime <= m_currentDelay;
}

void FLCPlayer::update()
{
    if (!m_buffer) return;
    // This can run while the last frame is still pending. That does no harm to it, as it is
    // already decoded into m_picture; only the read position moves back. The picture is not
    // cleared, so the loop frame's chunks apply on top of the last frame.
    if (!m_broken && m_currentFrame >= m_frameCount && m_looping && m_restartOffset >= 0) {
        if (m_file) {
            if (!readFrameHeaderFromFile(static_cast<std::uint32_t>(m_restartOffset)))
                fail("the loop frame cannot be read");
        } else {
            m_position = static_cast<std::size_t>(m_restartOffset);
        }
        m_currentFrame = m_loopFrame;
    }
    if (!m_broken && !m_framePending && m_currentFrame < m_frameCount && !decodeFrame()) {
        // fail() has reported it; nothing more is decoded.
    }
    // The pending frame waits out the delay of the frame on screen, then brings its own. If frame
    // 0 has 100 ms and frame 1 has 50, frame 1 appears 100 ms after frame 0 and frame 2 50 ms
    // later. Time counts from the actual showing, so a late update delays what follows and skips
    // no frame.
    if (m_framePending) {
        const std::uint64_t t = now();
        if (t - m_lastShowTime >= m_currentDelay) {
            m_lastShowTime = t;
            m_currentDelay = m_nextDelay;
            m_framePending = 0;
            setupDMA();
        }
    }
}

bool FLCPlayer::decodeFrame()
{
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (m_position > m_limit || m_limit - m_position < 16) {
        fail("frame header past the end");
        return false;
    }
    // Points into the chunk buffer when streaming, so the header is copied out before the body is
    // read over it.
    const std::uint8_t* h = m_base + m_position;
    m_frameHeader.size = get32(h);
    m_frameHeader.type = get16(h + 4);
    m_frameHeader.chunks = static_cast<std::int16_t>(get16(h + 6));
    m_frameHeader.delay = get16(h + 8);
    m_nextDelay = OS_MilliSecondsToTicks(m_frameHeader.delay);
    // The size includes the 16 header bytes; a smaller one would wrap `body` below.
    if (m_frameHeader.size < 16) {
        fail("frame size below its header");
        return false;
    }
    const std::uint32_t body = m_frameHeader.size - 16;
    const bool streaming = static_cast<bool>(m_file);
    // Recorded before m_position moves on, so that a restart reads the frame's header again.
    if (m_currentFrame == m_loopFrame && m_loopFrame != NO_LOOP_FRAME)
        m_restartOffset = static_cast<std::int32_t>(streaming ? m_frameFilePosition : m_position);
    if (streaming) {
        if (!readFromFile(m_frameFilePosition + 16, body)) {
            fail("frame past the end of the file");
            return false;
        }
    } else {
        m_position += 16;
        if (m_limit - m_position < body) {
            fail("frame past the end of the data");
            return false;
        }
    }
    const std::size_t frameEnd = m_position + body;
    // A count of zero or less decodes nothing: the frame repeats the picture for its own delay.
    for (int i = 0; i < m_frameHeader.chunks; ++i) {
        if (frameEnd - m_position < 6) {
            fail("sub-chunk header past the frame");
            return false;
        }
        const std::uint8_t* c = m_base + m_position;
        m_chunkHeader.size = get32(c);
        m_chunkHeader.type = get16(c + 4);
        // The size includes the 6 header bytes, so 6 means a chunk without data. Keeping it within
        // the frame also keeps frameEnd - m_position from wrapping on the next round.
        if (m_chunkHeader.size < 6 || m_chunkHeader.size > frameEnd - m_position) {
            fail("sub-chunk size outside the frame");
            return false;
        }
        Reader r{c + 6, m_chunkHeader.size - 6u};
        if (!decodeChunk(r, m_chunkHeader.type)) return false;
        // Advances by the declared size, not by what the decoder used, so padding and skipped
        // types do not upset the next chunk.
        m_position += m_chunkHeader.size;
    }
    // Passes over any bytes left between the last sub-chunk and the frame's end.
    m_position = frameEnd;
    m_framePending = 1;
    ++m_currentFrame;
    // The next header is fetched ahead of time. A failure here sets m_broken directly, as fail()
    // would also drop the frame that was just decoded.
    if (streaming && m_currentFrame < m_frameCount &&
        !readFrameHeaderFromFile(m_frameFilePosition + m_frameHeader.size)) {
        // The frame just decoded is still shown; the next one is missing.
        OSi_Printf("FLCPlayer: frame %d of layer %u is missing; the animation stops\n",
                   static_cast<int>(m_currentFrame), m_layer);
        m_broken = true;
    }
    return true;
}

bool FLCPlayer::decodeChunk(Reader& r, std::uint16_t type)
{
    switch (type) {
    case 4:
    case 11: return decodePalette(r);
    case 7: return decodeWordDelta(r);
    case 12: return decodeByteDelta(r);
    // Fills with index 0, so the colour seen is whatever palette entry 0 holds.
    case 13: std::memset(m_picture, 0, static_cast<std::size_t>(m_width) * m_height); return true;
    case 15: return decodeByteRun(r);
    case 16: return decodeLiteral(r);
    default: return true; // skipped by its size
    }
}

// Each packet skips some entries and then sets a run. From the start, skip 2 and count 3 set
// entries 2 to 4; a following skip of 5 goes on at entry 10.
bool FLCPlayer::decodePalette(Reader& r)
{
    if (!r.has(2)) {
        fail("palette without its packet count");
        return false;
    }
    const auto packets = static_cast<std::int16_t>(r.u16());
    unsigned index = 0;
    for (int i = 0; i < packets; ++i) {
        if (!r.has(2)) {
            fail("palette packet past its chunk");
            return false;
        }
        index += r.u8();
        unsigned count = r.u8();
        // A byte cannot hold 256, so a count of 0 stands for the whole palette, starting again at
        // entry 0.
        if (count == 0) {
            count = 256;
            index = 0;
        }
        if (index + count > 256) {
            fail("palette entries beyond 256");
            return false;
        }
        if (!r.has(3 * count)) {
            fail("palette colours past their chunk");
            return false;
        }
        const std::uint8_t* rgb = r.take(3 * count);
        std::memcpy(m_palette + 3 * index, rgb, 3 * count);
        for (unsigned k = 0; k < count; ++k, ++index) {
            const std::uint8_t* c = m_palette + 3 * index;
            // Keeps a 15-bit copy with red in the low bits: (255, 128, 0) gives 16 << 5 | 31,
            // which is 543.
            m_palette15[index] = static_cast<std::uint16_t>((c[2] >> 3) << 10 | (c[1] >> 3) << 5 | (c[0] >> 3));
        }
        m_paletteChanged = 1;
    }
    return true;
}

bool FLCPlayer::decodeWordDelta(Reader& r)
{
    if (!r.has(2)) {
        fail("line delta without its line count");
        return false;
    }
    const int width = m_width, height = m_height;
    // Counts only lines that carry packets; the skip and last-byte words below use none of it up.
    unsigned lines = r.u16();
    int row = 0;
    while (lines > 0) {
        if (!r.has(2)) {
            fail("line delta past its chunk");
            return false;
        }
        const std::uint16_t word = r.u16();
        const unsigned top = word >> 14;
        if (top == 3) {
            // As a signed number the word is minus the lines to skip: 0xFFFE is -2 and moves two
            // rows down.
            row += -static_cast<std::int16_t>(word);
            continue;
        }
        if (row >= height) {
            fail("line delta below the picture");
            return false;
        }
        std::uint8_t* line = m_picture + static_cast<std::size_t>(row) * width;
        if (top != 0) {
            // Packets write pairs, so they cannot reach the last pixel of an odd width; this word
            // carries it in its low byte. The packet count for the same row is still to come.
            line[width - 1] = static_cast<std::uint8_t>(word);
            continue;
        }
        int column = 0;
        for (unsigned p = 0; p < word; ++p) {
            if (!r.has(2)) {
                fail("line delta packet past its chunk");
                return false;
            }
            column += r.u8();
            const int count = static_cast<std::int8_t>(r.u8());
            // The count is in pairs of bytes, and its sign picks the form: 3 copies six bytes from
            // the data, while -3 at column 4 fills columns 4 to 9 with one pair repeated.
            const int bytes = 2 * (count < 0 ? -count : count);
            if (column + bytes > width) {
                fail("line delta beyond the row");
                return false;
            }
            if (count > 0) {
                if (!r.has(bytes)) {
                    fail("line delta data past its chunk");
                    return false;
                }
                std::memcpy(line + column, r.take(bytes), bytes);
            } else if (count < 0) {
                if (!r.has(2)) {
                    fail("line delta data past its chunk");
                    return false;
                }
                const std::uint8_t* pair = r.take(2);
                for (int k = 0; k < bytes; k += 2) {
                    line[column + k] = pair[0];
                    line[column + k + 1] = pair[1];
                }
            }
            column += bytes;
        }
        ++row;
        --lines;
    }
    return true;
}

bool FLCPlayer::decodeByteDelta(Reader& r)
{
    if (!r.has(4)) {
        fail("byte delta without its rows");
        return false;
    }
    const int width = m_width, height = m_height;
    const int first = static_cast<std::int16_t>(r.u16());
    const int rows = static_cast<std::int16_t>(r.u16());
    // No rows means nothing changes, whatever the first row says.
    if (rows <= 0) return true;
    if (first < 0 || first + rows > height) {
        fail("byte delta rows outside the picture");
        return false;
    }
    for (int row = first; row < first + rows; ++row) {
        if (!r.has(1)) {
            fail("byte delta past its chunk");
            return false;
        }
        std::uint8_t* line = m_picture + static_cast<std::size_t>(row) * width;
        const unsigned packets = r.u8();
        int column = 0;
        for (unsigned p = 0; p < packets; ++p) {
            // Skip, size and at least one data byte, so the single-byte reads below are covered by
            // this check.
            if (!r.has(3)) {
                fail("byte delta packet past its chunk");
                return false;
            }
            column += r.u8();
            const int size = static_cast<std::int8_t>(r.u8());
            // An empty packet still takes its data byte, and its skip still counts.
            if (size == 0) {
                r.u8();
                continue;
            }
            // A positive size copies that many bytes and a negative one repeats a single byte;
            // decodeByteRun uses the opposite signs.
            const int n = size < 0 ? -size : size;
            if (column + n > width) {
                fail("byte delta beyond the row");
                return false;
            }
            if (size > 0) {
                if (!r.has(static_cast<std::size_t>(n))) {
                    fail("byte delta data past its chunk");
                    return false;
                }
                std::memcpy(line + column, r.take(n), n);
            } else {
                std::memset(line + column, r.u8(), n);
            }
            column += n;
        }
    }
    return true;
}

bool FLCPlayer::decodeByteRun(Reader& r)
{
    const std::size_t width = static_cast<std::size_t>(m_width);
    const std::size_t total = width * static_cast<std::size_t>(m_height);
    // Runs on through the whole picture without being reset per row, so writes are checked against
    // the total.
    std::size_t at = 0;
    for (int row = 0; row < m_height; ++row) {
        if (!r.has(1)) {
            fail("byte run past its chunk");
            return false;
        }
        r.u8(); // the packet count is not used
        std::size_t x = 0;
        while (x < width) {
            if (!r.has(1)) {
                fail("byte run past its chunk");
                return false;
            }
            const int count = static_cast<std::int8_t>(r.u8());
            const std::size_t n = static_cast<std::size_t>(count < 0 ? -count : count);
            // A zero count writes nothing but has used up a byte, so the loop still ends when the
            // chunk does.
            if (n == 0) continue;
            if (at + n > total) {
                fail("byte run beyond the picture");
                return false;
            }
            // A positive count needs one byte to repeat, a negative one as many bytes as it
            // writes.
            if (!r.has(count > 0 ? 1 : n)) {
                fail("byte run data past its chunk");
                return false;
            }
            if (count > 0)
                std::memset(m_picture + at, r.u8(), n);
            else
                std::memcpy(m_picture + at, r.take(n), n);
            at += n;
            x += n;
        }
    }
    return true;
}

bool FLCPlayer::decodeLiteral(Reader& r)
{
    const std::size_t n = static_cast<std::size_t>(m_width) * m_height;
    if (!r.has(n)) {
        fail("literal picture past its chunk");
        return false;
    }
    std::memcpy(m_picture, r.take(n), n);
    return true;
}

// Every pixel is converted again each time, so a frame that changes only the palette recolours the
// whole picture.
void FLCPlayer::setupDMA()
{
    if (!m_buffer) return;
    const int width = m_width, height = m_height;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = m_picture + static_cast<std::size_t>(row) * width;
        // Turns the picture upside down: of 192 rows, row 0 goes to texture row 191. Texels beyond
        // the picture's width and height keep the zeros of the allocation and so stay transparent.
        std::uint16_t* dst = m_texels + static_cast<std::size_t>(height - 1 - row) * m_textureWidth;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = m_palette + 3 * src[x];
            // Packs RGBA as 5-5-5-1 with the alpha bit set, so every pixel is opaque: (255, 128,
            // 0) becomes 0xFC01.
            dst[x] = static_cast<std::uint16_t>((c[0] >> 3) << 11 | (c[1] >> 3) << 6 | (c[2] >> 3) << 1 | 1);
        }
    }
    BGManager* bg = theDSLib ? theDSLib->bgManager : nullptr;
    BGLayer* layer = bg ? bg->getLayer(m_layer) : nullptr;
    if (!layer) return;
    if (const unsigned texture = layer->getTextureID()) {
        // Binding through the state cache keeps its record in step with GL.
        statecache_glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_textureWidth),
                     static_cast<GLsizei>(m_textureHeight), 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, m_texels);
        // The upload bypassed the manager, so it has to be told that the texels changed.
        TextureVramManager::texelsReplaced(texture);
        return;
    }
    // theDSLib cannot be null here, since the layer was reached through it.
    TextureVramManager* tm = theDSLib->textureVramManager;
    if (!tm) return;
    const std::uint32_t size = m_textureWidth * m_textureHeight * 2;
    // Without a texture on the layer, one is made under a key of the layer's own and handed to it.
    // The texture's sides and the picture's are passed separately, as the picture may fill only
    // part of it.
    const unsigned texture = tm->addGLES(BGLayer::TEXTURE_KEY_BASE + m_layer, m_texels, size, "BGLayerTex",
                                         GL_UNSIGNED_SHORT_5_5_5_1, m_textureWidth, m_textureHeight);
    bg->setLayerTextureID(m_layer, texture, m_textureWidth, m_textureHeight, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
}

// The size is fixed and not taken from an opened animation; 16 bits is also the size of the texels
// setupDMA uploads.
BGSpec FLCPlayer::getFLCSpec(ScreenChoice screen)
{
    BGSpec spec(screen, BGSpec::PRESET_BITMAP);
    spec.screenSize(256, 192);
    spec.bpp(16);
    return spec;
}

} // namespace dslib
