#pragma once
// Placeholder until the background manager lands: only what the animation
// player uses.

#include "dslib/core/Manager.h"
#include "dslib/render/BGSpec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dslib {

class BGLayer {
public:
    static constexpr std::uint32_t TEXTURE_KEY_BASE = 0x44455500;
    explicit BGLayer(unsigned index) : m_index(index) {}
    unsigned getIndex() const { return m_index; }
    unsigned getTextureID() const { return m_texture; }
    unsigned getTextureWidth() const { return m_textureWidth; }
    unsigned getTextureHeight() const { return m_textureHeight; }
    unsigned getImageWidth() const { return m_imageWidth; }
    unsigned getImageHeight() const { return m_imageHeight; }
    void setTextureID(unsigned texture, unsigned tw, unsigned th, unsigned iw, unsigned ih)
    {
        m_texture = texture, m_textureWidth = tw, m_textureHeight = th, m_imageWidth = iw, m_imageHeight = ih;
    }

private:
    unsigned m_index;
    unsigned m_texture = 0, m_textureWidth = 0, m_textureHeight = 0, m_imageWidth = 0, m_imageHeight = 0;
};

struct LayerEntry {
    BGSpec spec;
    std::unique_ptr<BGLayer> layer;
};

class BGManager : public Manager {
public:
    BGManager() { setInitialized(true); }
    int addSpec(const BGSpec& spec)
    {
        m_entries.push_back(LayerEntry{spec, std::make_unique<BGLayer>(static_cast<unsigned>(m_entries.size()))});
        return static_cast<int>(m_entries.size()) - 1;
    }
    template <typename... Specs>
    bool init(const Specs&... specs)
    {
        (addSpec(specs), ...);
        return true;
    }
    void setBg(unsigned, const std::string&, bool) {}
    void setLayerTextureID(unsigned index, unsigned texture, unsigned tw, unsigned th, unsigned iw, unsigned ih)
    {
        if (BGLayer* l = getLayer(index))
            l->setTextureID(texture, tw, th, iw, ih);
    }
    unsigned getEntryCount() const { return static_cast<unsigned>(m_entries.size()); }
    BGLayer* getLayer(unsigned index) { return index < m_entries.size() ? m_entries[index].layer.get() : nullptr; }
    const BGSpec* getSpec(unsigned index) const { return index < m_entries.size() ? &m_entries[index].spec : nullptr; }

private:
    std::vector<LayerEntry> m_entries;
};

} // namespace dslib
