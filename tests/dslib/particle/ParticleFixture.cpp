/*
 * Builds the four-colour sheet the particle tests draw with and brings up their scene. SetUp has
 * writeArchive store the sheet in game.rdt, open it through a new ResourceManager and publish that
 * manager in theDSLib. Drawing then happens between startFrame, which SetUp already calls once,
 * and endFrame, which returns the picture.
 */
#include "ParticleFixture.h"

namespace particletest {

namespace {

const std::uint8_t kCellColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

writer::Bytes sheetPixels()
{
    const int w = 64, h = 16;
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            // Columns 0 to 15 take entry 0, 16 to 31 entry 1, and so on; a width above 64 would
            // read past the table.
            const std::uint8_t* c = kCellColours[x / 16];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return writer::rdtConvertRgba(rgba.data(), w, h, writer::kRgba8888);
}

} // namespace

writer::RdtSprite sparkleSheet(const std::string& name, unsigned frames, unsigned duration)
{
    writer::RdtSprite s;
    s.name = name;
    s.format = writer::kRgba8888;
    for (unsigned i = 0; i < frames; ++i) {
        writer::RdtFrame f;
        f.width = 64;
        f.height = 16;
        // The default duration of 2 is stored as 32; a duration above 4095 would wrap in the
        // 16-bit field.
        f.duration = std::uint16_t(duration * 16);
        f.pixels = sheetPixels();
        s.frames.push_back(f);
    }
    s.params.push_back(writer::rdtParamPoint("center", 8, 8, -1, -1));
    s.params.push_back(writer::rdtParamBox("bounds", 0, 0, 16, 16, -1, -1));
    return s;
}

void ParticleSceneTest::SetUp()
{
    DataServicesTest::SetUp();
    // On failure this leaves SetUp with no manager made; TearDown still runs, and resetting the
    // empty pointer does nothing.
    ASSERT_TRUE(gl.ok()) << gl.error();
    dslib::RdtiPhoneSpriteResourceLoader::install();
    writeArchive({sparkleSheet()});
    startFrame();
}

void ParticleSceneTest::TearDown()
{
    theDSLib->resourceManager = nullptr;
    manager.reset();
    DataServicesTest::TearDown();
}

void ParticleSceneTest::writeArchive(std::vector<writer::RdtSprite> sprites)
{
    // The global goes first so that it does not point at a manager being destroyed.
    theDSLib->resourceManager = nullptr;
    manager.reset();
    writer::RdtWriter w;
    for (writer::RdtSprite& s : sprites)
        w.addSprite(std::move(s));
    dir.write("game.rdt", w.build(writer::RdtIndexForm::NameTree));
    manager = std::make_unique<dslib::ResourceManager>();
    manager->addRdtLoader("/game.rdt");
    theDSLib->resourceManager = manager.get();
}

void ParticleSceneTest::startFrame()
{
    scene.begin();
    cb->setGlobalModelviewTranslate(0, 0, 0);
}

testsupport::Image ParticleSceneTest::endFrame()
{
    return scene.end();
}

} // namespace particletest
