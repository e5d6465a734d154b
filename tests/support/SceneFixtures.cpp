/*
 * Builds sprites from short frame descriptions and sets up what is needed to draw them. Each
 * description is painted, encoded as a stored frame and kept by a loader, which produces the
 * sprite data when loadData is called and then adds durations and parameters. SpriteLibrary and
 * DrawingScene put their services into the table theDSLib points to, so a table must be installed
 * before either is made and must outlive both. A drawing test calls begin, draws, then calls end
 * for the picture.
 */
#include "support/SceneFixtures.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/GLStateCache.h"
#include "support/SpriteFixtures.h"
#include "support/TextFixtures.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// Each sprite's frames get texture keys of their own.
std::uint32_t s_nextKey = 0x7A0000;

// Builds a parameter block from entries held in memory, so that a sprite can carry parameters
// without an archive.
class MemoryParamsLoader : public dslib::ResourceLoader {
public:
    explicit MemoryParamsLoader(std::vector<writer::RdtParam> params) : m_params(std::move(params)) {}
    ~MemoryParamsLoader() override
    {
        // The loaded block is deleted here only while a load is still counted; a loader that was
        // never loaded has nothing to free.
        if (getLoadCount() > 0) {
            delete m_data;
            dropData();
        }
    }
    dslib::ResourceData* loadData() const override
    {
        auto* data = new dslib::ParamsResourceData();
        for (const writer::RdtParam& p : m_params) {
            // Types 1 and 6 are stored with a closing zero that counts in the size: "abc" takes 4
            // bytes. An empty value of another type keeps size 0 but still gets a one-byte block.
            const bool text = p.type == 1 || p.type == 6;
            const std::uint32_t size = std::uint32_t(p.value.size()) + (text ? 1 : 0);
            auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
            std::copy(p.value.begin(), p.value.end(), bytes.get());
            if (text) bytes[size - 1] = 0;
            data->add(p.name, p.primary, p.secondary, new dslib::Param(p.type, std::move(bytes), size));
        }
        data->sort();
        return data;
    }

private:
    std::vector<writer::RdtParam> m_params;
};

std::vector<std::vector<std::uint8_t>> storedFrames(const std::vector<SpriteFrameSpec>& frames)
{
    std::vector<std::vector<std::uint8_t>> stored;
    for (const SpriteFrameSpec& spec : frames) {
        std::vector<std::uint8_t> rgba(std::size_t(spec.width) * spec.height * 4);
        // Takes the colour apart from the top byte down, so 0xFF00FFFF gives the bytes FF, 00, FF,
        // FF in R, G, B, A order.
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                rgba[i + std::size_t(c)] = std::uint8_t(spec.rgba >> (24 - 8 * c));
        writer::RdtFrame f;
        f.width = std::uint16_t(spec.width);
        f.height = std::uint16_t(spec.height);
        f.originX = std::int16_t(spec.originX);
        f.originY = std::int16_t(spec.originY);
        f.pixels = writer::rdtConvertRgba(rgba.data(), std::uint32_t(spec.width), std::uint32_t(spec.height),
                                          writer::kRgba8888);
        stored.push_back(writer::rdtEncodeFrame(f, writer::kRgba8888));
    }
    return stored;
}

// The memory sprite with frame durations and a parameter block.
class AnimatedSpriteLoader : public MemorySpriteLoader {
public:
    AnimatedSpriteLoader(const std::vector<SpriteFrameSpec>& frames, const std::vector<writer::RdtParam>& params)
        : MemorySpriteLoader(storedFrames(frames), writer::kRgba8888, s_nextKey), m_specs(frames), m_params(params)
    {
        // The base class has already taken the old value as its key base. Frame keys are 0x20
        // apart, so a step of 0x1000 leaves room for 128 frames before two sprites' keys would
        // meet.
        s_nextKey += 0x1000;
    }
    dslib::ResourceData* loadData() const override
    {
        // The cast holds because the base loader creates a SpriteResourceData. Its frames stand in
        // the order of m_specs, since storedFrames makes one for each spec, so one index serves
        // both.
        auto* s = static_cast<dslib::SpriteResourceData*>(MemorySpriteLoader::loadData());
        for (std::size_t i = 0; i < m_specs.size(); ++i)
            s->getFrame(unsigned(i))->duration = m_specs[i].duration;
        // With no entries the sprite is left without a parameter block, rather than given an empty
        // one.
        if (!m_params.empty())
            s->setParams(dslib::ResourceRef<dslib::ParamsResourceData, 0>(new MemoryParamsLoader(m_params)));
        return s;
    }

private:
    std::vector<SpriteFrameSpec> m_specs;
    std::vector<writer::RdtParam> m_params;
};

// The name as the manager looks it up without a language folder.
std::string plainName(const std::string& name)
{
    return dslib::getNormalizedPaths(name.c_str(), std::uint32_t(name.size())).back();
}

} // namespace

dslib::ResourceRef<dslib::ResourceData, 0> makeSprite(const std::vector<SpriteFrameSpec>& frames,
                                                      const std::vector<writer::RdtParam>& params)
{
    return dslib::ResourceRef<dslib::ResourceData, 0>(new AnimatedSpriteLoader(frames, params));
}

SpriteLibrary::SpriteLibrary() : m_manager(std::make_unique<dslib::ResourceManager>())
{
    // The slot's earlier manager is kept for the destructor to put back, so nested libraries must
    // be destroyed in reverse order.
    m_previous = theDSLib->resourceManager;
    theDSLib->resourceManager = m_manager.get();
    SpriteFrameSpec magenta;
    magenta.width = magenta.height = 8;
    magenta.rgba = 0xFF00FFFF;
    add("tools/broken", {magenta});
}

SpriteLibrary::~SpriteLibrary()
{
    // Runs before m_manager is freed, so the slot does not point to a dead manager.
    theDSLib->resourceManager = m_previous;
}

dslib::ResourceRef<dslib::ResourceData, 0> SpriteLibrary::add(const std::string& name,
                                                              const std::vector<SpriteFrameSpec>& frames,
                                                              const std::vector<writer::RdtParam>& params)
{
    // Stored under the plain name but fetched by the name as given, so the caller's reference
    // comes through the manager's own lookup.
    m_manager->add(plainName(name), makeSprite(frames, params));
    return m_manager->getNonSafe(name);
}

void SpriteLibrary::addFont(const std::string& name, const std::vector<std::uint8_t>& fontBytes)
{
    m_manager->add(plainName(name), dslib::ResourceRef<dslib::ResourceData, 0>(binaryResource(fontBytes)));
}

// The GL context is the first member, so it exists before the command buffer and texture manager
// are made and outlives them on destruction.
DrawingScene::DrawingScene(int width, int height)
    : gl(width, height), commandBuffer(std::make_unique<dslib::CommandBufferGLES>()),
      textures(std::make_unique<dslib::TextureVramManager>())
{
    theDSLib->commandBuffer = commandBuffer.get();
    theDSLib->textureVramManager = textures.get();
}

DrawingScene::~DrawingScene()
{
    // The slots are emptied, not restored: anything installed there before the scene is not put
    // back.
    theDSLib->commandBuffer = nullptr;
    theDSLib->textureVramManager = nullptr;
}

void DrawingScene::begin(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The projection and clear go straight to GL, before the state cache is initialised and
    // recording begins.
    gl.setPixelProjection();
    gl.clear(r, g, b);
    statecache_InitGLESCache();
    commandBuffer->beginCommandBuffer();
}

Image DrawingScene::end()
{
    // The command buffer has to be ended before the pixels are read, or the picture could lack
    // what was recorded.
    commandBuffer->endCommandBuffer();
    return gl.readPixels();
}

} // namespace testsupport
