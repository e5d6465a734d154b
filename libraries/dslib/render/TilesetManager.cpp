/*
 * Reads tileset files into memory and lays out texture coordinates for their 8 x 8 tiles.
 * TilesetManager's list owns each TileVramManager through a raw pointer, and the file is read in
 * the constructor, so a tileset is ready when loadTileset returns it. Callers only borrow the
 * pointers, which last until clear(true) or the destructor deletes them.
 */
#include "dslib/render/TilesetManager.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/File.h"
#include "dslib/data/FileMan.h"

#include <cstring>

namespace dslib {

TileVramManager::TileVramManager(const Config& config) : m_config(config)
{
    if (config.data) m_fileName = config.data;
    FileMan* fileMan = theDSLib->fileMan;
    Ref<File> file = fileMan && config.data ? fileMan->get(config.data) : Ref<File>();
    if (file && file->open("")) {
        m_fileData.resize(file->getLength());
        // Trims the buffer to the bytes actually read; length below is 0 when the file could not
        // be opened.
        m_fileData.resize(file->readRaw(m_fileData.data(), std::uint32_t(m_fileData.size())));
        file->close();
    }
    const std::size_t length = m_fileData.size();
    // One counter per 64 bytes after the first 512: 131072 bytes give 130560 / 64 = 2040. The test
    // keeps a shorter file from wrapping the unsigned subtraction.
    m_tileCounters.resize(length > (2u << 8) ? (length - (2u << 8)) / 64 : 0);
    m_slots.resize(config.bytes / 64);

    struct Atlas {
        std::size_t fileBytes;
        int width, height;
    };
    static const Atlas kAtlases[] = {
        {128 * 1024, 256, 256},   {256 * 1024, 512, 256},    {512 * 1024, 512, 512},
        {1024 * 1024, 1024, 512}, {2048 * 1024, 1024, 1024},
    };
    for (const Atlas& a : kAtlases) {
        // Only an exact file length selects an atlas: 131072 bytes mean 256 x 256, so 32 x 32 =
        // 1024 entries.
        if (a.fileBytes != length) continue;
        m_texCoords.reserve(std::size_t(a.width / 8) * (a.height / 8));
        for (int y = 0; y < a.height; y += 8)
            for (int x = 0; x < a.width; x += 8)
                m_texCoords.push_back({float(x), float(y), float(x) + 7.99f, float(y) + 7.99f});
    }
}

std::size_t TileVramManager::getUsedSlotCount() const
{
    std::size_t used = 0;
    for (std::uint64_t slot : m_slots)
        used += slot != 0;
    return used;
}

TilesetManager::~TilesetManager()
{
    clear(true);
}

TileVramManager* TilesetManager::loadTilesetShared(const char* data, std::uint32_t, std::uint32_t bytes, std::uint32_t)
{
    for (TileVramManager* t : m_tilesets) {
        const TileVramManager::Config& c = t->getConfig();
        // The config keeps the caller's pointer, so the name must outlive the tileset.
        const bool same = c.data == data || (data && c.data && std::strcmp(c.data, data) == 0);
        if (same && c.second == 0 && c.bytes >= bytes) return t;
    }
    return loadTileset({data, 0, bytes, 0, 8});
}

TileVramManager* TilesetManager::loadTileset(const TileVramManager::Config& config)
{
    m_tilesets.push_back(new TileVramManager(config));
    return m_tilesets.back();
}

TileVramManager* TilesetManager::getManagerForTilesetData(const char* data) const
{
    for (TileVramManager* t : m_tilesets)
        if (t->getConfig().data == data) return t;
    return nullptr;
}

void TilesetManager::preFrame()
{
    for (TileVramManager* t : m_tilesets)
        t->preFrame();
}

void TilesetManager::postFrame()
{
    for (TileVramManager* t : m_tilesets)
        t->postFrame();
}

void TilesetManager::clear(bool destroy)
{
    for (TileVramManager* t : m_tilesets) {
        if (destroy)
            delete t;
        else
            t->clear();
    }
    if (destroy) m_tilesets.clear();
}

} // namespace dslib
