/*
 * Builds FLI and FLC animations in memory. Calls are chained: frame starts a frame, and each chunk
 * call encodes its data at once and appends it to the newest frame, so a chunk without a frame
 * throws. The writer keeps no pictures, so the delta coders compare two that the caller passes in,
 * each expected to hold width times height bytes. Nothing is laid out as a file until build, which
 * adds the headers and fills in sizes and offsets.
 */
#include "support/FlcWriter.h"

#include <stdexcept>

namespace testsupport {

namespace {

// Low byte first, as the format wants: 0xAF12 becomes 12 AF.
void put16(FlcWriter::Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(FlcWriter::Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites bytes that are already there, for counts and sizes known only after the data behind
// them is written.
void poke16(FlcWriter::Bytes& out, std::size_t at, unsigned v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void poke32(FlcWriter::Bytes& out, std::size_t at, std::uint32_t v)
{
    poke16(out, at, v & 0xFFFF);
    poke16(out, at + 2, v >> 16);
}

// Length of the run of equal bytes at `at`, at most `limit`.
std::size_t runAt(const std::uint8_t* p, std::size_t at, std::size_t end, std::size_t limit)
{
    // The byte at the start counts itself, so it must lie before the end. For 5 5 5 7 the result
    // is 3.
    std::size_t n = 1;
    while (at + n < end && n < limit && p[at + n] == p[at])
        ++n;
    return n;
}

} // namespace

FlcWriter::FlcWriter(std::uint16_t width, std::uint16_t height, bool fli) : m_width(width), m_height(height), m_fli(fli)
{}

FlcWriter& FlcWriter::frame(std::uint16_t delayMs)
{
    // A chunk count of -1 means that build counts the chunks itself.
    m_frames.push_back(Frame{delayMs, -1, {}});
    return *this;
}

FlcWriter& FlcWriter::add(std::uint16_t type, const Bytes& data)
{
    if (m_frames.empty()) throw std::logic_error("FlcWriter: a chunk needs a frame");
    Bytes chunk;
    // The stored size includes the chunk's own header, 4 bytes of size and 2 of type, so a chunk
    // without data says 6.
    put32(chunk, static_cast<std::uint32_t>(6 + data.size()));
    put16(chunk, type);
    chunk.insert(chunk.end(), data.begin(), data.end());
    m_frames.back().data.push_back(std::move(chunk));
    return *this;
}

FlcWriter& FlcWriter::palette(const std::vector<PalettePacket>& packets, std::uint16_t type)
{
    Bytes d;
    put16(d, static_cast<unsigned>(packets.size()));
    std::size_t colours = 0;
    for (const PalettePacket& p : packets) {
        d.push_back(p.skip);
        // The count is a single byte, so 0 stands for a full palette of 256 colours.
        d.push_back(static_cast<std::uint8_t>(p.colours.size() >= 256 ? 0 : p.colours.size()));
        for (const Rgb& c : p.colours) {
            d.push_back(c.r);
            d.push_back(c.g);
            d.push_back(c.b);
        }
        colours += p.colours.size();
    }
    // Pads the chunk to an even length. The 8 is the chunk header and the packet count; one packet
    // with one colour gives 8 + 2 + 3 = 13, so a zero byte follows.
    if ((8 + 2 * packets.size() + 3 * colours) & 1) d.push_back(0);
    return add(type, d);
}

FlcWriter& FlcWriter::palette(std::uint8_t first, const std::vector<Rgb>& colours, std::uint16_t type)
{
    // With a single packet the skip counts from colour 0, so it equals the first colour's index.
    return palette({PalettePacket{first, colours}}, type);
}

FlcWriter& FlcWriter::black()
{
    return add(13, {});
}

FlcWriter& FlcWriter::literal(const Picture& picture)
{
    return add(16, picture);
}

// Encodes each row on its own; no run crosses into the next. A positive count repeats one byte and
// a negative count announces literal bytes, the reverse of the signs in the delta chunks. The row
// 1 2 7 7 7 becomes 00 FE 01 02 03 07.
FlcWriter& FlcWriter::byteRun(const Picture& picture)
{
    Bytes d;
    const std::uint8_t* p = picture.data();
    for (std::size_t row = 0; row < m_height; ++row) {
        const std::size_t begin = row * m_width, end = begin + m_width;
        d.push_back(0); // packet count: not read
        std::size_t x = begin;
        while (x < end) {
            // Counts are signed bytes, hence the limit of 127.
            std::size_t run = runAt(p, x, end, 127);
            if (run >= 3) {
                d.push_back(static_cast<std::uint8_t>(run));
                d.push_back(p[x]);
                x += run;
                continue;
            }
            std::size_t n = 0;
            // Literals stop where a run of three begins. A run of two stays among them, since
            // splitting it off would save nothing.
            while (x + n < end && n < 127 && runAt(p, x + n, end, 3) < 3)
                ++n;
            if (n == 0) n = 1;
            d.push_back(static_cast<std::uint8_t>(-static_cast<int>(n)));
            d.insert(d.end(), p + x, p + x + n);
            x += n;
        }
    }
    return add(15, d);
}

FlcWriter& FlcWriter::byteDelta(const Picture& previous, const Picture& next)
{
    const std::size_t w = m_width;
    auto changed = [&](std::size_t row) {
        for (std::size_t x = 0; x < w; ++x)
            if (previous[row * w + x] != next[row * w + x]) return true;
        return false;
    };
    // Rows from the first to the last changed one are written, and unchanged rows between them get
    // a packet count of 0. With changes in rows 3 and 5 the header says first row 3, three rows.
    // Equal pictures leave both at -1, which writes 0 and 0 and skips the loop.
    int first = -1, last = -1;
    for (std::size_t row = 0; row < m_height; ++row)
        if (changed(row)) {
            if (first < 0) first = static_cast<int>(row);
            last = static_cast<int>(row);
        }
    Bytes d;
    put16(d, first < 0 ? 0 : static_cast<unsigned>(first));
    put16(d, first < 0 ? 0 : static_cast<unsigned>(last - first + 1));
    for (int row = first; first >= 0 && row <= last; ++row) {
        const std::uint8_t* a = &previous[row * w];
        const std::uint8_t* b = &next[row * w];
        const std::size_t countAt = d.size();
        // Placeholder for the packet count, filled in once the row is done.
        d.push_back(0);
        unsigned packets = 0;
        std::size_t col = 0;
        while (true) {
            std::size_t x = col;
            while (x < w && a[x] == b[x])
                ++x;
            if (x >= w) break;
            while (x - col > 255) { // a skip longer than a byte: an empty packet
                d.insert(d.end(), {255, 0, 0});
                col += 255;
                ++packets;
            }
            std::size_t n = 0;
            while (x + n < w && n < 127 && a[x + n] != b[x + n])
                ++n;
            d.push_back(static_cast<std::uint8_t>(x - col));
            // The changed stretch is sent as one repeated byte only if all of it is equal and at
            // least 3 long. Columns 10 to 12 all turning to 9 become 0A FD 09.
            const std::size_t run = runAt(b, x, x + n, n);
            if (run == n && n >= 3) {
                d.push_back(static_cast<std::uint8_t>(-static_cast<int>(n)));
                d.push_back(b[x]);
            } else {
                d.push_back(static_cast<std::uint8_t>(n));
                d.insert(d.end(), b + x, b + x + n);
            }
            col = x + n;
            ++packets;
        }
        // The count has one byte. A row 512 pixels wide with every second pixel changed would need
        // 256 packets.
        if (packets > 255) throw std::logic_error("FlcWriter: too many packets in a row");
        d[countAt] = static_cast<std::uint8_t>(packets);
    }
    return add(12, d);
}

FlcWriter& FlcWriter::wordDelta(const Picture& previous, const Picture& next)
{
    // Packets here carry pixel pairs, so an odd width leaves its last pixel to a word of its own.
    const std::size_t w = m_width, even = w & ~std::size_t(1);
    Bytes d;
    put16(d, 0); // line count, filled in below
    unsigned lines = 0, skip = 0;
    for (std::size_t row = 0; row < m_height; ++row) {
        const std::uint8_t* a = &previous[row * w];
        const std::uint8_t* b = &next[row * w];
        bool rowChanged = false;
        for (std::size_t x = 0; x < w; ++x)
            rowChanged |= a[x] != b[x];
        if (!rowChanged) {
            ++skip;
            continue;
        }
        // Unchanged rows become one negative word before the next changed row: three of them give
        // 0xFFFD. Those after the last changed row are not written, and skipped rows do not add to
        // the line count.
        if (skip) put16(d, static_cast<std::uint16_t>(-static_cast<int>(skip)));
        skip = 0;
        // The high bit marks a last-pixel word and the low byte holds the pixel: 9 gives 0x8009.
        // If nothing else changed, the row still follows with a packet count of 0.
        if ((w & 1) && a[w - 1] != b[w - 1]) put16(d, 0x8000u | b[w - 1]);
        const std::size_t countAt = d.size();
        put16(d, 0);
        unsigned packets = 0;
        std::size_t col = 0;
        while (true) {
            std::size_t x = col;
            while (x < even && a[x] == b[x] && a[x + 1] == b[x + 1])
                x += 2;
            if (x >= even) break;
            // Skips move in whole pairs, so 254 is the largest that fits a byte. A skip of 300
            // becomes an empty packet of 254 and then 46.
            while (x - col > 255) { // an empty packet carries a long skip
                d.insert(d.end(), {254, 0});
                col += 254;
                ++packets;
            }
            std::size_t pairs = 0;
            while (x + 2 * pairs < even && pairs < 127 &&
                   (a[x + 2 * pairs] != b[x + 2 * pairs] || a[x + 2 * pairs + 1] != b[x + 2 * pairs + 1]))
                ++pairs;
            // From two equal pairs on, the pair is written once under a negative count: three
            // times 1 2 becomes FD 01 02.
            bool same = pairs >= 2;
            for (std::size_t i = 1; same && i < pairs; ++i)
                same = b[x + 2 * i] == b[x] && b[x + 2 * i + 1] == b[x + 1];
            d.push_back(static_cast<std::uint8_t>(x - col));
            if (same) {
                d.push_back(static_cast<std::uint8_t>(-static_cast<int>(pairs)));
                d.push_back(b[x]);
                d.push_back(b[x + 1]);
            } else {
                d.push_back(static_cast<std::uint8_t>(pairs));
                d.insert(d.end(), b + x, b + x + 2 * pairs);
            }
            col = x + 2 * pairs;
            ++packets;
        }
        poke16(d, countAt, packets);
        ++lines;
    }
    poke16(d, 0, lines);
    return add(7, d);
}

FlcWriter& FlcWriter::raw(std::uint16_t type, const Bytes& data)
{
    return add(type, data);
}

FlcWriter& FlcWriter::chunkCount(std::int16_t count)
{
    // Overrides the count that the newest frame's header states, while its chunks stay as they
    // are. A negative value goes back to the real count.
    if (m_frames.empty()) throw std::logic_error("FlcWriter: no frame");
    m_frames.back().chunks = count;
    return *this;
}

FlcWriter& FlcWriter::frameCount(std::uint16_t count)
{
    m_frameCount = count;
    return *this;
}

// Leaves the writer unchanged, so it can be called again after more frames are added. The file
// header takes 128 bytes, and fields not set here stay zero.
FlcWriter::Bytes FlcWriter::build() const
{
    Bytes out(128, 0);
    poke16(out, 4, m_fli ? 0xAF11 : 0xAF12);
    poke16(out, 6, m_frameCount >= 0 ? static_cast<unsigned>(m_frameCount) : static_cast<unsigned>(m_frames.size()));
    poke16(out, 8, m_width);
    poke16(out, 10, m_height);
    poke16(out, 12, 8);
    // The two formats state their speed differently: FLI in 16 bits as 5/70 s, about 71 ms, and
    // FLC in 32 bits as 70 ms.
    if (m_fli)
        poke16(out, 16, 5); // in 1/70 s
    else
        poke32(out, 16, 70);
    // Offset of the second frame, which is where the first one ends. With no frames it stays right
    // behind the file header.
    std::uint32_t second = 128;
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        const Frame& f = m_frames[i];
        const std::size_t start = out.size();
        // Placeholder for the frame's size, which includes this 16-byte header: 4 bytes of size,
        // three words and 6 zero bytes. A frame without chunks is thus 16 bytes long.
        put32(out, 0);
        put16(out, 0xF1FA);
        put16(out, static_cast<std::uint16_t>(f.chunks >= 0 ? f.chunks : static_cast<int>(f.data.size())));
        put16(out, f.delay);
        out.insert(out.end(), 6, 0);
        for (const Bytes& c : f.data)
            out.insert(out.end(), c.begin(), c.end());
        poke32(out, start, static_cast<std::uint32_t>(out.size() - start));
        if (i == 0) second = static_cast<std::uint32_t>(out.size());
    }
    if (!m_fli) {
        poke32(out, 80, 128);
        poke32(out, 84, second);
    }
    // Written last because the total length is known only after the frames.
    poke32(out, 0, static_cast<std::uint32_t>(out.size()));
    return out;
}

} // namespace testsupport
