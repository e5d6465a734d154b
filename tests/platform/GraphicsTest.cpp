#include <GLES/gl.h>

#include <cstddef>

#include "support/Sanitizers.h"

#if defined(GLYPHMILL_TEST_ASAN)
// From the address sanitizer's run-time (its header does not come with gcc).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/CBillboard.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "app/CTexturePNG.h"

namespace graphics_test {

namespace {

class Graphics : public platformtest::PlatformTest {};

const tVect2 kSize{320 << 16, 240 << 16};
const tColor kWhite{255, 255, 255, 255};

std::vector<std::uint8_t> pixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y)
{
    auto p = rgba.begin() + (std::ptrdiff_t(y) * width + x) * 4;
    return {p, p + 4};
}

void drawQuad(float x0, float y0, float x1, float y1, float r, float g, float b)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y runs down the screen, as the title lays out its frame.
    glOrthof(0, 320, 240, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat v[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    glColor4f(r, g, b, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(Graphics, InitGivesAnOpenGLES11ContextOfTheAskedSize)
{
    CGraphics2D* g = CGraphics2D::Instance();
    ASSERT_TRUE(g->init(kSize, kWhite, 2, 14));
    EXPECT_EQ(g->GetWidth(), 320);
    EXPECT_EQ(g->GetHeight(), 240);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES-CM 1."), std::string::npos) << version;
    // No depth buffer: nothing uses one, and its mere presence makes every
    // pixel of every frame dearer to draw.
    GLint depthBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 0);
    g->cleanup();
    EXPECT_FALSE(g->IsReady());
}

TEST_F(Graphics, ClearUsesTheInitColourAndDrawingShowsInTheReadBack)
{
    CGraphics2D* g = CGraphics2D::Instance();
    ASSERT_TRUE(g->init(kSize, tColor{0, 0, 255, 255}, 2, 14));
    g->clearBuffer();
    drawQuad(10, 20, 30, 40, 1, 0, 0);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(g->ReadPixels(rgba));
    ASSERT_EQ(rgba.size(), 320u * 240u * 4u);
    // Rows come top first: the quad sits near the top-left corner.
    EXPECT_EQ(pixelAt(rgba, 320, 20, 30), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(rgba, 320, 20, 200), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    g->cleanup();
}

// A picture reads only its header when loaded and decodes at its first draw:
// a file that is no PNG is refused at once, one damaged past its header loads
// but draws nothing and then reports itself unloaded.
TEST_F(Graphics, APictureDecodesAtItsFirstDrawAndADamagedOneDrawsNothing)
{
    platformtest::TempDir dir;
    std::vector<std::uint8_t> red(8 * 4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    ASSERT_TRUE(WritePNG(dir / "red.png", 8, 4, red.data()));
    std::string damaged = platformtest::readFile(dir / "red.png");
    damaged[damaged.size() - 20] ^= 0x55; // inside the image data
    platformtest::writeFile(dir / "damaged.png", damaged);
    platformtest::writeFile(dir / "text.png", "not a picture at all");

    CGraphics2D* g = CGraphics2D::Instance();
    ASSERT_TRUE(g->init(kSize, tColor{0, 0, 255, 255}, 2, 14));
    CBillboard text;
    EXPECT_FALSE(text.loadTexture(dir / "text.png", nullptr));
    EXPECT_FALSE(text.isLoaded());

    struct Case {
        const char* name;
        bool drawn;
    } cases[] = {{"red.png", true}, {"damaged.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBillboard picture;
        ASSERT_TRUE(picture.loadTexture(dir / c.name, nullptr));
        EXPECT_TRUE(picture.isLoaded());
        EXPECT_EQ(picture.getWidth(), 8);
        EXPECT_EQ(picture.getHeight(), 4);
        picture.setPosition(tVect3{10 << 16, 10 << 16, 0});
        g->clearBuffer();
        CDrawManager::SetScreenProjection();
        picture.draw();
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(g->ReadPixels(rgba));
        // y counts up from the bottom edge; read-back rows come top first.
        const std::vector<std::uint8_t> expected =
            c.drawn ? std::vector<std::uint8_t>{255, 0, 0, 255} : std::vector<std::uint8_t>{0, 0, 255, 255};
        EXPECT_EQ(pixelAt(rgba, 320, 12, 240 - 12), expected);
        EXPECT_EQ(picture.isLoaded(), c.drawn);
    }
    g->cleanup();
}

TEST_F(Graphics, ARequestedCaptureWritesTheSwappedFrameAsPNGOnce)
{
    CGraphics2D* g = CGraphics2D::Instance();
    ASSERT_TRUE(g->init(kSize, kWhite, 2, 14));
    g->clearBuffer();
    drawQuad(0, 0, 160, 120, 0, 1, 0);
    std::string shot = m_dir / "shot.png";
    g->RequestCapture(shot);
    g->swapBuffer();
    EXPECT_FALSE(g->IsCapturePending());
    EXPECT_EQ(g->GetSwapCount(), 1u);
    CTexturePNG png(shot, false, true, true);
    ASSERT_TRUE(png.IsValid()) << png.GetError();
    ASSERT_EQ(png.GetFormat(), CTexturePNG::kFormatRGBA);
    ASSERT_EQ(png.GetWidth(), 320u);
    ASSERT_EQ(png.GetHeight(), 240u);
    const std::uint8_t* p = png.GetData();
    auto at = [&](int x, int y) { return std::vector<std::uint8_t>(p + (y * 320 + x) * 4, p + (y * 320 + x) * 4 + 4); };
    EXPECT_EQ(at(10, 10), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(at(300, 200), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    g->cleanup();
}

// The bytes the program's heap holds (the driver's included).
std::size_t heapInUse()
{
#if defined(GLYPHMILL_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST_F(Graphics, ALongHeadlessRunKeepsAFlatHeap)
{
    CGraphics2D* g = CGraphics2D::Instance();
    // A small frame keeps the run quick; the queue grows with the commands.
    ASSERT_TRUE(g->init(tVect2{64 << 16, 48 << 16}, kWhite, 2, 14));
    auto frame = [&](int i) {
        g->clearBuffer();
        for (int q = 0; q < 4; ++q)
            drawQuad(float(q * 30 + i % 10), float(q * 20), float(q * 30 + 40), float(q * 20 + 40), 1, float(q) / 4, 0);
        g->swapBuffer();
    };
    for (int i = 0; i < 200; ++i)
        frame(i);
    const std::size_t before = heapInUse();
    for (int i = 0; i < 1800; ++i)
        frame(i);
    const std::size_t after = heapInUse();
    // Queued, undrawn frames cost tens of kilobytes each.
    EXPECT_LT(after, before + (1u << 20)) << "heap grew from " << before << " to " << after << " bytes";
    // The last frame is drawn by its swap.
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(g->ReadPixels(rgba));
    EXPECT_EQ(pixelAt(rgba, 64, 4, 2), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    g->cleanup();
}

// The tablet's title asks for the handheld's 320x240 and then draws its whole
// 480x272 screen: the frame must hold all of it.
TEST_F(Graphics, OnADeviceScreenTheFrameIsTheWholeScreen)
{
    CGraphics2D* g = CGraphics2D::Instance();
    g->SetScreen(480, 272);
    const bool ok = g->init(kSize, tColor{0, 0, 255, 255}, 2, 14);
    g->SetScreen(0, 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(g->GetWidth(), 480);
    EXPECT_EQ(g->GetHeight(), 272);
    g->clearBuffer();
    glViewport(0, 0, 480, 272);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 480, 272, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat v[] = {400, 250, 480, 250, 400, 272, 480, 272};
    glColor4f(1, 0, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(g->ReadPixels(rgba));
    ASSERT_EQ(rgba.size(), 480u * 272u * 4u);
    // The bottom-right corner, outside the asked 320x240, is drawn.
    EXPECT_EQ(pixelAt(rgba, 480, 470, 265), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(rgba, 480, 10, 10), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    g->cleanup();
}

TEST_F(Graphics, RefusesAnEmptyFrameSize)
{
    EXPECT_FALSE(CGraphics2D::Instance()->init(tVect2{0, 240 << 16}, kWhite, 2, 14));
    EXPECT_FALSE(CGraphics2D::Instance()->IsReady());
    // Calls without a context do nothing.
    CGraphics2D::Instance()->clearBuffer();
    CGraphics2D::Instance()->swapBuffer();
}

} // namespace

} // namespace graphics_test
