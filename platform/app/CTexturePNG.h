#pragma once
// A decoded PNG picture holding the samples as stored, for every colour type,
// bit depth and interlacing: palette pictures are expanded to RGB (RGBA when
// they carry transparency), grey below 8 bits is scaled to 8 bits, a tRNS
// colour becomes an alpha channel, 16-bit samples keep their high byte; gamma
// and colour-space chunks are not applied. Grey pictures stay grey. Rows are
// tightly packed, top row first. A file that is missing, not a whole, valid
// PNG, or wider or higher than kMaxSide gives an empty picture (IsValid false,
// no pixels); the size is refused from the header, before any allocation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glibmm/ustring.h>

class CTexturePNG {
public:
    // Pixel layouts.
    enum {
        kFormatNone = 0,
        kFormatGrey = 1,      // 1 byte per pixel
        kFormatGreyAlpha = 2, // 2 bytes per pixel
        kFormatRGBA = 3,      // 4 bytes per pixel
        kFormatRGB = 4,       // 3 bytes per pixel
    };

    // The largest side the device draws.
    static constexpr int kMaxSide = 2048;
    // What ReadSize reads: the signature, the header chunk's length and name,
    // its width and its height.
    static constexpr std::size_t kHeaderSize = 24;

    // flipRows puts the bottom row first. The last two flags are accepted
    // for the device's signature; pixels are always kept and expanded.
    CTexturePNG(const Glib::ustring& path, bool flipRows, bool keepPixels, bool expand);
    // Decodes a PNG held in memory.
    CTexturePNG(const std::uint8_t* data, std::size_t size, bool flipRows = false);
    // Reads only the signature and the header chunk of a PNG file: answers
    // false (width and height untouched) when the file cannot be read, is not
    // a PNG or has a side outside 1..kMaxSide. The pixel data is not looked
    // at, so a file damaged further on still answers true.
    static bool ReadSize(const Glib::ustring& path, std::uint32_t& width, std::uint32_t& height);
    // The same on the first bytes of a PNG held in memory.
    static bool ReadSize(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
    ~CTexturePNG() = default;

    bool IsValid() const { return !m_pixels.empty(); }
    int GetFormat() const { return m_format; }
    int GetBytesPerPixel() const;
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    // Null when the picture is empty.
    const std::uint8_t* GetData() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    std::size_t GetDataSize() const { return m_pixels.size(); }
    // Why the picture is empty (empty text when it decoded).
    const std::string& GetError() const { return m_error; }

private:
    void decode(const std::uint8_t* data, std::size_t size, bool flipRows);

    int m_format = kFormatNone;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    std::string m_error;
};
