#pragma once
// Console tile memory. Tile layers load their tilesets here; on this device
// nothing is uploaded or drawn, but the tileset files are read and the atlas
// texture coordinates of their 8 x 8 tiles are laid out.

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

class TileVramManager {
public:
    struct Config {
        const char* data; // the tileset: its file name
        std::uint32_t second;
        std::uint32_t bytes; // byte budget in tile memory
        std::uint32_t fourth;
        std::uint32_t fifth;
    };
    struct TexCoord {
        float x0, y0, x1, y1;
    };

    explicit TileVramManager(const Config& config);

    void preFrame() {}
    void postFrame() {}
    void clear() {}
    void deferredUpload() {}
    void processPendingUploads() {}

    const std::vector<TexCoord>& getTextureCoordinates() const { return m_texCoords; }
    std::uint32_t getTile(std::uint32_t tile) const { return tile; }
    int incRefCount(std::uint32_t) { return 0; }
    void decRefCount(std::uint32_t) {}
    void discardTile(std::uint32_t) {}

    const Config& getConfig() const { return m_config; }
    const std::string& getFileName() const { return m_fileName; }
    const std::vector<std::uint8_t>& getFileData() const { return m_fileData; }
    std::size_t getTileCounterCount() const { return m_tileCounters.size(); }
    // Tile-memory slots: as many as the byte budget holds 64-byte tiles, and
    // those holding a tile (none is placed on this device).
    std::size_t getSlotCount() const { return m_slots.size(); }
    std::size_t getUsedSlotCount() const;

private:
    Config m_config;
    std::string m_fileName;
    std::vector<std::uint8_t> m_fileData;
    std::vector<std::uint16_t> m_tileCounters;
    std::vector<std::uint64_t> m_slots;
    std::vector<TexCoord> m_texCoords;
};

class TilesetManager {
public:
    TilesetManager() = default;
    ~TilesetManager();
    TilesetManager(const TilesetManager&) = delete;
    TilesetManager& operator=(const TilesetManager&) = delete;

    // An already loaded tileset of the same data or file name that fits the
    // budget, or a new one.
    TileVramManager* loadTilesetShared(const char* data, std::uint32_t a, std::uint32_t bytes, std::uint32_t b);
    TileVramManager* loadTileset(const TileVramManager::Config& config);
    TileVramManager* getManagerForTilesetData(const char* data) const;
    void preFrame();
    void postFrame();
    // Clears every tileset, or with destroy deletes them all.
    void clear(bool destroy);
    std::size_t getTilesetCount() const { return m_tilesets.size(); }

private:
    std::vector<TileVramManager*> m_tilesets;
};

} // namespace dslib
