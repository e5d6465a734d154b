#pragma once
// Sprite resources and a drawing scene for the tests of scene objects and
// widgets: animated sprites of solid-colour frames with origins, durations and
// parameter entries in the stored form the data tools write, registered by
// name in a real resource manager, and a GL context with the command buffer
// and texture manager installed in the service table.

#include "dslib/data/JsonReader.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/TextureVramManager.h"
#include "lib/RdtWriter.h"
#include "support/GlContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct SpriteFrameSpec {
    int width = 16;
    int height = 16;
    int originX = 0;
    int originY = 0;
    std::uint16_t duration = 1;      // 60 Hz ticks
    std::uint32_t rgba = 0xFFFFFFFF; // 0xRRGGBBAA
};

// A sprite resource of solid frames with the given parameter entries (made
// with writer::rdtParamPoint and the like); not yet loaded.
dslib::ResourceRef<dslib::ResourceData, 0> makeSprite(const std::vector<SpriteFrameSpec>& frames,
                                                      const std::vector<writer::RdtParam>& params = {});

// A resource manager installed in the service table (and the data services),
// holding "tools/broken" (one 8 x 8 magenta frame) and whatever the test adds.
class SpriteLibrary {
public:
    SpriteLibrary();
    ~SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    dslib::ResourceRef<dslib::ResourceData, 0> add(const std::string& name, const std::vector<SpriteFrameSpec>& frames,
                                                   const std::vector<writer::RdtParam>& params = {});
    // A font resource under a name (the test font of TextFixtures by default).
    void addFont(const std::string& name, const std::vector<std::uint8_t>& fontBytes);
    // A whole-file resource (keymaps and other plain data) under a name.
    void addFile(const std::string& name, const std::vector<std::uint8_t>& bytes) { addFont(name, bytes); }
    dslib::ResourceManager& manager() { return *m_manager; }
    dslib::ResourceRef<dslib::ResourceData, 0> broken() { return m_manager->getNonSafe("tools/broken"); }

private:
    std::unique_ptr<dslib::ResourceManager> m_manager;
    dslib::ResourceManager* m_previous = nullptr;
};

// A pbuffer with the command buffer and texture manager in the service
// table; begin() starts a frame on a cleared surface, end() draws it.
class DrawingScene {
public:
    explicit DrawingScene(int width = 128, int height = 96);
    ~DrawingScene();
    bool ok() const { return gl.ok(); }
    void begin(std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0);
    Image end();

    GlContext gl;
    std::unique_ptr<dslib::CommandBufferGLES> commandBuffer;
    std::unique_ptr<dslib::TextureVramManager> textures;
};

// A layout item from JSON text that must parse.
inline dslib::Json::JsonValue parseJson(const std::string& text)
{
    dslib::Json::JsonReader reader;
    dslib::Json::JsonValue root;
    EXPECT_TRUE(reader.parse(text, root)) << text;
    return root;
}

} // namespace testsupport
