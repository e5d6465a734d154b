#pragma once
// Builds FLI/FLC animations in memory for tests: a 128-byte header, then
// frames made of palette, black, byte-run, byte-delta, word-delta, literal
// or raw chunks. Pictures are width x height index bytes, first row first.

#include <cstdint>
#include <vector>

namespace testsupport {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

class FlcWriter {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Picture = std::vector<std::uint8_t>;

    struct PalettePacket {
        std::uint8_t skip = 0;
        std::vector<Rgb> colours; // 256 colours are written with a count of 0
    };

    // fli: magic 0xAF11 and the first frame at 128 rather than the FLC header's offsets.
    FlcWriter(std::uint16_t width, std::uint16_t height, bool fli = false);

    // Starts a new frame; the chunk calls below add to the latest frame.
    FlcWriter& frame(std::uint16_t delayMs);

    FlcWriter& palette(const std::vector<PalettePacket>& packets, std::uint16_t type = 4);
    // One packet of colours from entry `first` on.
    FlcWriter& palette(std::uint8_t first, const std::vector<Rgb>& colours, std::uint16_t type = 4);
    FlcWriter& black();
    FlcWriter& byteRun(const Picture& picture);
    FlcWriter& literal(const Picture& picture);
    // Line deltas turning `previous` into `next`.
    FlcWriter& byteDelta(const Picture& previous, const Picture& next);
    FlcWriter& wordDelta(const Picture& previous, const Picture& next);
    // Any chunk, data as given (its size field counts the 6-byte header).
    FlcWriter& raw(std::uint16_t type, const Bytes& data);
    // The number of chunks the latest frame's header announces (by default
    // the number added).
    FlcWriter& chunkCount(std::int16_t count);

    // The header's frame count; by default the number of frames.
    FlcWriter& frameCount(std::uint16_t count);

    Bytes build() const;

    std::uint16_t width() const { return m_width; }
    std::uint16_t height() const { return m_height; }

private:
    struct Frame {
        std::uint16_t delay = 0;
        std::int16_t chunks = -1; // -1: as many as added
        std::vector<Bytes> data;  // whole chunks, headers included
    };

    FlcWriter& add(std::uint16_t type, const Bytes& data);

    std::uint16_t m_width, m_height;
    bool m_fli;
    int m_frameCount = -1;
    std::vector<Frame> m_frames;
};

} // namespace testsupport
