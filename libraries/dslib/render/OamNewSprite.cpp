/*
 * Holds a sprite resource together with a raw pointer to its palette's colours: setResource takes
 * both over and clear drops both, so the pointer never outlives the reference behind it.
 */
#include "dslib/render/OamNewSprite.h"

#include "dslib/data/SpriteResourceData.h"

namespace dslib {

OamNewSprite::~OamNewSprite()
{
    clear();
}

void OamNewSprite::setResource(const ResourceRef<SpriteResourceData, 0>& resource)
{
    if (resource.getLoader() == m_resource.getLoader()) return;
    if (!resource) {
        clear();
        return;
    }
    // Data that is absent or not of the sprite kind counts as having no palette, which is accepted
    // and leaves the colours null.
    const ResourceData* data = resource.getLoader()->getData();
    const PltResourceData* palette = data && data->getType() == ResourceData::kSprite
                                         ? static_cast<const SpriteResourceData*>(data)->getPalette()
                                         : nullptr;
    if (palette && palette->getFormat() != PALETTE_16 && palette->getFormat() != PALETTE_256) {
        clear();
        return;
    }
    m_paletteData = palette ? palette->getColours() : nullptr;
    m_resource = resource;
    createOamFrames();
    setFrame(0);
}

void OamNewSprite::render(const basic_sVector<int>&, int)
{}

void OamNewSprite::clear()
{
    m_resource.reset();
    m_frames.clear();
    // The colours belong to the resource just released.
    m_paletteData = nullptr;
    m_currentFrame = -1;
}

} // namespace dslib
