#pragma once
// Plays an FLI/FLC animation onto a bitmap background layer: one frame is
// decoded per update into an 8-bit indexed picture, shown once the previous
// frame's delay has passed, converted through the animation's palette into a
// 5-5-5-1 texture and handed to the layer. The animation is read from memory
// (caller-owned bytes or a binary resource) or streamed from a file.

#include "dslib/core/Ref.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/File.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/render/BGSpec.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dslib {

class Screen;

class FLCPlayer {
public:
    static constexpr std::uint16_t MAGIC_FLI = 0xAF11;
    static constexpr std::uint16_t MAGIC_FLC = 0xAF12;
    static constexpr unsigned char NO_LOOP_FRAME = 255;
    // Larger pictures than any layer texture can hold are refused.
    static constexpr int MAX_SIDE = 2048;

    struct FrameHeader {
        std::uint32_t size = 0;
        std::uint16_t type = 0;
        std::int16_t chunks = 0;
        std::uint16_t delay = 0; // milliseconds
    };
    struct ChunkHeader {
        std::uint32_t size = 0;
        std::uint16_t type = 0;
    };

    FLCPlayer(unsigned layer, Screen* screen);
    virtual ~FLCPlayer();
    FLCPlayer(const FLCPlayer&) = delete;
    FLCPlayer& operator=(const FLCPlayer&) = delete;

    // Plays from bytes the caller keeps alive; the header's file size bounds
    // every read.
    bool openFLC(const unsigned char* bytes, unsigned char loopFrame);
    // The same with the size of the caller's block as the bound.
    bool openFLC(const unsigned char* bytes, std::size_t size, unsigned char loopFrame);
    bool openFLC(const ResourceRef<BinaryResourceData, 0>& resource, unsigned char loopFrame);
    // Streams the file chunk by chunk (a compressed member is loaded whole).
    bool openFLC(const std::string& path, unsigned char loopFrame);

    void setLooping(bool on, unsigned char frame);
    void update();
    bool isAnimPlaying() const;
    // Converts the picture and hands it to the layer.
    void setupDMA();

    static BGSpec getFLCSpec(ScreenChoice screen);
    int readFLISegment() { return 0; }

    unsigned getLayer() const { return m_layer; }
    int getCurrentFrame() const { return m_currentFrame; }
    int getFrameCount() const { return m_frameCount; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    std::uint32_t getSpeed() const { return m_speed; }
    unsigned getTextureWidth() const { return m_textureWidth; }
    unsigned getTextureHeight() const { return m_textureHeight; }
    bool isFramePending() const { return m_framePending != 0; }
    bool isLooping() const { return m_looping != 0; }
    unsigned char getLoopFrame() const { return m_loopFrame; }
    std::int32_t getRestartOffset() const { return m_restartOffset; }
    // Set when the animation's data was found malformed; it stops until the next open.
    bool isBroken() const { return m_broken; }
    bool isStreaming() const { return static_cast<bool>(m_file); }
    // Index bytes, width x height, first row first; null before the first open.
    const std::uint8_t* getPicture() const { return m_picture; }
    // The texture image, texture width x texture height texels, bottom row first.
    const std::uint16_t* getTextureImage() const { return m_texels; }
    const std::uint8_t* getPalette() const { return m_palette; }
    const std::uint16_t* getPalette15() const { return m_palette15; }

protected:
    // The tick clock; tests drive it.
    virtual std::uint64_t now() const;

private:
    struct Reader;

    bool openFLCInternal(const unsigned char* bytes, std::size_t size, unsigned char loopFrame);
    void dropStreaming();
    bool readFromFile(std::uint32_t position, std::uint32_t count);
    bool readFrameHeaderFromFile(std::uint32_t position);
    bool decodeFrame();
    bool decodeChunk(Reader& r, std::uint16_t type);
    bool decodePalette(Reader& r);
    bool decodeWordDelta(Reader& r);
    bool decodeByteDelta(Reader& r);
    bool decodeByteRun(Reader& r);
    bool decodeLiteral(Reader& r);
    void fail(const char* what);
    bool makePictureBuffer();

    unsigned m_layer;
    std::int32_t m_currentFrame = 0;
    std::uint32_t m_fileSize = 0;
    std::uint16_t m_magic = 0;
    std::int16_t m_frameCount = 0;
    std::int16_t m_width = 0;
    std::int16_t m_height = 0;
    std::uint16_t m_depth = 0;
    std::uint32_t m_speed = 0;
    std::uint32_t m_firstFrameOffset = 0;
    std::uint32_t m_secondFrameOffset = 0;
    FrameHeader m_frameHeader;
    ChunkHeader m_chunkHeader;
    std::uint8_t m_palette[256 * 3] = {};
    std::uint16_t m_palette15[256] = {};
    std::uint8_t* m_buffer = nullptr; // picture, then the texture image
    std::uint8_t* m_picture = nullptr;
    std::uint16_t* m_texels = nullptr;
    unsigned m_textureHeight = 0;
    unsigned m_textureWidth = 0;
    int m_bufferHeight = 0;
    int m_bufferWidth = 0;
    std::uint64_t m_lastShowTime = 0;
    std::uint64_t m_currentDelay = 0;
    std::uint64_t m_nextDelay = 0; // each player keeps its own
    [[maybe_unused]] Screen* m_screen;
    Ref<File> m_file;
    std::uint8_t m_framePending = 0;
    std::uint32_t m_chunkBufferCapacity = 0;
    std::uint8_t* m_chunkBuffer = nullptr;
    // Offsets into the animation bytes (from the base) or into the chunk
    // buffer while streaming; m_limit is where the readable bytes end.
    const std::uint8_t* m_base = nullptr;
    std::size_t m_position = 0;
    std::size_t m_limit = 0;
    std::uint32_t m_frameFilePosition = 0; // streaming: where the frame header in the buffer lies
    std::int32_t m_restartOffset = -1;
    std::uint8_t m_looping = 0;
    std::uint8_t m_loopFrame = NO_LOOP_FRAME;
    std::uint8_t m_paletteChanged = 0;
    bool m_broken = false;
    ResourceRef<BinaryResourceData, 0> m_resource;
};

} // namespace dslib
