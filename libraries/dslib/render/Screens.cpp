/*
 * Owns the three scene roots and the camera list and drives them through a frame. init assigns the
 * bank tasks, starts or stops the services that depend on them and adds three cameras. Per frame,
 * setupFrame applies a pending swap, updateTree advances the roots, and renderScreens lets visible
 * roots fill camera queues that renderCameras draws. clear leaves fresh roots but no cameras, so
 * the roots render nothing until init has run again. In the one-screen layout all three root
 * pointers hold the same object, which is why they are compared before a delete or a second visit.
 */
#include "dslib/render/Screens.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/OamManager.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/SpriteVramManager.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/Wiper.h"
#include "port/Display.h"

#include <GLES/gl.h>

namespace dslib {

const char* const ScreensVramTaskNames[13] = {
    "NONE",      "LCDC",           "BACKGROUND_2DA", "BACKGROUND_2DA_EXTPAL", "BACKGROUND_2DB", "BACKGROUND_2DB_EXTPAL",
    "OAM_2DA",   "OAM_2DA_EXTPAL", "OAM_2DB",        "OAM_2DB_EXTPAL",        "TEXTURE",        "TEXTURE_EXTPAL",
    "(invalid)",
};

std::uint8_t Screens::ms_overflow = 0;

void vblankOverflow()
{
    Screens::ms_overflow = 1;
}

namespace {

// Tasks of banks 0 to 8, as ScreensVramTask values. Template 0 gives bank 0 to textures, bank 1 to
// background 2DA, bank 4 to texture palettes, and banks 5 and 6 to the extended palettes of 2DA.
// Neither template has a sprite bank, so both take the deinit branch for sprites in init.
const std::uint32_t kTemplates[2][9] = {
    {10, 2, 0, 0, 11, 3, 3, 0, 0},
    {10, 10, 0, 0, 2, 11, 3, 0, 0},
};

// Object flags taken off the top and extra roots when the screens are separate; the bottom root
// gets FLAG_TOUCHABLE instead.
constexpr std::uint32_t kTouchFlags = 0x790;

// The banks (bit per bank A..I) whose task is the given one.
std::uint32_t banksFor(const std::uint32_t* tasks, std::uint32_t task)
{
    std::uint32_t set = 0;
    // Template 1 has textures in banks 0 and 1, which gives 1 | 2 = 3. A task without a bank gives
    // 0.
    for (int i = 0; i < 9; ++i)
        if (tasks[i] == task) set |= 1u << i;
    return set;
}

} // namespace

// --- Screen -----------------------------------------------------------------

Screen::Screen() = default;

void Screen::init()
{}

void Screen::setupFrame()
{}

void Screen::wipeIn(int effect, const void* data)
{
    if (Wiper* wiper = theDSLib->wiper) wiper->wipeIn(effect, m_mainScreen != 0, data, 1, 0);
}

void Screen::wipeOut(int effect, const void* data)
{
    if (Wiper* wiper = theDSLib->wiper) wiper->wipeOut(effect, m_mainScreen != 0, data, 1, 0);
}

// Without a wiper there is no wipe to wait for, so the answer is true and a caller that polls is
// not held up for ever.
bool Screen::isWipeReady()
{
    Wiper* wiper = theDSLib->wiper;
    return !wiper || wiper->isReady(m_mainScreen != 0);
}

// --- Screens ----------------------------------------------------------------

Screens::Screens() : m_top(new Screen()), m_bottom(new Screen()), m_extra(new Screen())
{
    m_cameras.reserve(5);
    // The first instance registers itself as the render targets; the destructor takes the entry
    // back only if it is still this one.
    if (!Object::ms_pRenderTargets) Object::ms_pRenderTargets = this;
}

Screens::~Screens()
{
    m_cameras.clear();
    deleteRoots();
    if (Object::ms_pRenderTargets == this) Object::ms_pRenderTargets = nullptr;
    // Both are raw pointers and may point at cameras dropped above, so neither may outlive the
    // list.
    if (Camera3D::ms_pCurrentCamera || Camera3D::ms_pTouchCamera) {
        Camera3D::ms_pCurrentCamera = nullptr;
        Camera3D::ms_pTouchCamera = nullptr;
    }
}

// Deletes each distinct root once: with one shared root, slots 1 and 2 match slot 0 and are
// skipped. The pointers are null afterwards, so clear has to build new roots before anything uses
// them.
void Screens::deleteRoots()
{
    Screen* roots[3] = {m_top, m_bottom, m_extra};
    for (int i = 0; i < 3; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j)
            seen = seen || roots[j] == roots[i];
        if (!seen) delete roots[i];
    }
    m_top = m_bottom = m_extra = nullptr;
}

void Screens::init(std::uint32_t config, int bankTemplate)
{
    if (bankTemplate < 0 || bankTemplate > 1) return;
    const std::uint32_t* t = kTemplates[bankTemplate];
    init(config, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]);
}

void Screens::init(std::uint32_t config, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t h, std::uint32_t i)
{
    // The constructor makes three separate roots; the one-screen layout folds them into the top
    // one. The extra root is compared with the bottom one too, so that an object shared by those
    // two is not deleted twice.
    if (config == SCREENS_ONE_FULL && (m_bottom != m_top || m_extra != m_top)) {
        if (m_bottom != m_top) delete m_bottom;
        if (m_extra != m_top && m_extra != m_bottom) delete m_extra;
        m_bottom = m_extra = m_top;
    }
    const std::uint32_t tasks[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; ++k)
        m_tasks[k] = tasks[k];
    m_config = config;

    if (OamManager* oam = theDSLib->oamManager) {
        // A sprite bank for either engine starts both sides; with none at all, both are stopped.
        if (banksFor(m_tasks, VRAM_OAM_2DA) || banksFor(m_tasks, VRAM_OAM_2DB)) {
            oam->initMain();
            oam->initSub();
        } else {
            oam->deinitMain();
            oam->deinitSub();
        }
    }
    if (Background* background = theDSLib->background) background->setActive(true);
    if (SpriteVramManager* sprites = theDSLib->spriteVramManager)
        sprites->init(banksFor(m_tasks, VRAM_OAM_2DA), banksFor(m_tasks, VRAM_OAM_2DB));
    if (OamPaletteManager* palettes = theDSLib->oamPaletteManager) palettes->init(nullptr, nullptr);
    if (TextureVramManager* textures = theDSLib->textureVramManager) textures->init(banksFor(m_tasks, VRAM_TEXTURE));
    if (TexturePlttVramManager* palettes = theDSLib->texturePlttVramManager)
        palettes->init(banksFor(m_tasks, VRAM_TEXTURE_EXTPAL));

    const int far = fx::fromPixels(fx::toPixels(Camera3D::ms_defaultFarPlane));
    const basic_sBox<int> box2d = config == SCREENS_ONE_FULL
                                      ? basic_sBox<int>(basic_sVector<int>::fromRaw(0, 0, fx::ONE),
                                                        basic_sVector<int>::fromRaw(320 * fx::ONE, 480 * fx::ONE, far))
                                      : basic_sBox<int>(basic_sVector<int>::fromRaw(0, 0, fx::ONE),
                                                        basic_sVector<int>::fromRaw(256 * fx::ONE, 192 * fx::ONE, far));
    // The order of the three addCamera calls matters: from an empty list they get indices 0, 1 and
    // 2. Index 0 is what getCamera falls back to, and renderScreens uses 1 and 2 for a top or
    // bottom root that names no camera.
    const int cam2d = addCamera(Camera3D::ORTHOGRAPHIC, box2d, true, "camera2d");
    Camera3D* c2d = getCamera(cam2d);
    c2d->positionCamera(basic_uVector<int>::fromRaw(0, 0, fx::ONE), basic_uVector<int>::fromRaw(0, 0, 0),
                        basic_uVector<int>::fromRaw(0, fx::ONE, 0));
    c2d->setWScale(1024 * fx::ONE);
    c2d->setDirty(Camera3D::DIRTY_VIEW);
    c2d->registerWithPropertyManager("2D");

    const basic_sBox<int> box3d(basic_sVector<int>::fromRaw(-165 * fx::ONE, 124 * fx::ONE, fx::ONE),
                                basic_sVector<int>::fromRaw(165 * fx::ONE, -124 * fx::ONE, far));
    Camera3D* top = getCamera(addCamera(Camera3D::PERSPECTIVE, box3d, true, "camera3dtop"));
    top->positionCamera(DEFAULT_CAM_EYE, DEFAULT_CAM_LOOKAT, DEFAULT_CAM_UP);
    top->registerWithPropertyManager("3D_Top");
    Camera3D::ms_pCurrentCamera = top;
    Camera3D::ms_pTouchCamera = top;
    Camera3D* bottom = getCamera(addCamera(Camera3D::PERSPECTIVE, box3d, true, "camera3dbottom"));
    bottom->positionCamera(DEFAULT_CAM_EYE, DEFAULT_CAM_LOOKAT, DEFAULT_CAM_UP);
    bottom->registerWithPropertyManager("3D_Bot");

    m_bottom->setFlag(Object::FLAG_TOUCHABLE, true);
    m_top->setVisiblePlane(0, true);
    m_bottom->setVisiblePlane(0, true);

    if (config == SCREENS_ONE_FULL) {
        m_top->setFlag(Object::FLAG_TOUCHABLE, true);
        m_top->setFlag(Object::FLAG_DROPPABLE, false);
        m_top->setBoundingBox(
            basic_sBox<int>(basic_sVector<int>::fromRaw(0, 0, 0),
                            basic_sVector<int>::fromRaw((LCD_WIDTH - 1) * fx::ONE, (LCD_HEIGHT - 1) * fx::ONE, 0)));
    } else {
        m_top->setFlag(kTouchFlags, false);
        m_extra->setFlag(kTouchFlags, false);
        m_bottom->setFlag(Object::FLAG_TOUCHABLE, true);
        const basic_sBox<int> box(basic_sVector<int>::fromRaw(0, 0, 0),
                                  basic_sVector<int>::fromRaw(255 * fx::ONE, 192 * fx::ONE, 0));
        for (Screen* root : {m_top, m_bottom, m_extra}) {
            root->setFlag(Object::FLAG_DROPPABLE, false);
            root->setBoundingBox(box);
        }
    }
    setInitialized(true);
}

void Screens::deinit()
{
    clear();
    setInitialized(false);
}

void Screens::clear()
{
    // Reset before the camera list is emptied, so that neither is left pointing at a camera that
    // is gone.
    Camera3D::ms_pCurrentCamera = nullptr;
    Camera3D::ms_pTouchCamera = nullptr;
    if (BGManager* layers = theDSLib->bgManager) layers->clear();
    deleteRoots();
    // m_config outlives the reset, so the new roots already have the shape of the last layout,
    // shared or separate.
    if (m_config == SCREENS_ONE_FULL) {
        m_top = m_bottom = m_extra = new Screen();
    } else {
        m_top = new Screen();
        m_bottom = new Screen();
        m_extra = new Screen();
    }
    m_cameras.clear();
    m_swapped = 0;
    for (std::uint32_t& task : m_tasks)
        task = VRAM_NONE;
    if (OamManager* oam = theDSLib->oamManager) {
        oam->deinitMain();
        oam->deinitSub();
    }
    if (Background* background = theDSLib->background) background->deinit();
    if (SpriteVramManager* sprites = theDSLib->spriteVramManager) sprites->deinit();
    if (OamPaletteManager* palettes = theDSLib->oamPaletteManager) palettes->deinit();
    if (TextureVramManager* textures = theDSLib->textureVramManager) textures->deinit();
    if (TexturePlttVramManager* palettes = theDSLib->texturePlttVramManager) palettes->deinit();
}

void Screens::setupFrame()
{
    // One shared root has nothing to swap with, so a swap request is not looked at here and stays
    // set.
    if (m_config == SCREENS_ONE_FULL) {
        m_top->setupFrame();
        return;
    }
    // The root pointers trade places, so the former bottom root is now drawn in the top view, and
    // flipping m_swapped turns the answer of isMainScreenShown over. The touch flags travel with
    // the objects and must be set again for the new places.
    if (m_swapRequest) {
        std::swap(m_top, m_bottom);
        m_swapRequest = 0;
        m_top->m_swapped = m_bottom->m_swapped = 1;
        m_top->m_mainScreen ^= 1;
        m_bottom->m_mainScreen ^= 1;
        m_top->setFlag(kTouchFlags, false);
        m_bottom->setFlag(Object::FLAG_TOUCHABLE, true);
        m_swapped ^= 1;
    }
    m_top->setupFrame();
    if (m_bottom != m_top) m_bottom->setupFrame();
    if (m_extra != m_top && m_extra != m_bottom) m_extra->setupFrame();
}

void Screens::updateTree()
{
    Wiper* wiper = theDSLib->wiper;
    if (wiper && !(wiper->isWipeOutReady(true) && wiper->isWipeOutReady(false)))
        return; // the scene stands still while a screen fades out
    if (m_top->isActive()) m_top->updateTree();
    if (m_config != SCREENS_ONE_FULL) {
        if (m_bottom != m_top && m_bottom->isActive()) m_bottom->updateTree();
        if (m_extra != m_top && m_extra != m_bottom && m_extra->isActive()) m_extra->updateTree();
    }
}

// A wrong index still yields the queue of camera 0; null means that there are no cameras.
std::vector<Object*>* Screens::getCameraQueue(int index)
{
    Camera3D* camera = getCamera(index);
    return camera ? &camera->getRenderQueue() : nullptr;
}

// Lets the root's tree fill the camera's queue first, since the cameras draw what was queued. With
// withCameras the camera pass runs at once, while the view set up for this root is still in force.
void Screens::renderRoot(Screen* root, int cameraIndex, unsigned renderType, bool withCameras)
{
    if (!root->isVisible()) return;
    std::vector<Object*>* queue = getCameraQueue(cameraIndex);
    if (!queue) return;
    root->renderTree(renderType, *queue);
    if (withCameras) renderCameras();
}

void Screens::renderScreens(unsigned renderType)
{
    const int topCamera = m_top->getCameraIndex() >= 0 ? m_top->getCameraIndex() : 1;
    const int bottomCamera = m_bottom->getCameraIndex() >= 0 ? m_bottom->getCameraIndex() : 2;
    if (m_config == SCREENS_ONE_FULL) {
        DSLIBI_SetupGraphicsView();
        // Bitmap layers go down first: every queued quad of the frame covers them.
        if (BGManager* layers = theDSLib->bgManager) layers->vblank();
        if (Background* background = theDSLib->background; background && background->isInitialized())
            background->updateHW();
        renderRoot(m_top, topCamera, renderType, true);
        return;
    }
    // The projection is turned by a quarter, so the 256 units of a screen's width run along the
    // 272 pixels of viewport height, and the 191 units of its height along the 240 pixels of
    // width. glOrthof comes after glRotatef because the matrix multiplied last is applied to the
    // vertices first.
    auto consoleView = [](int x) {
        glViewport(x, 0, 240, 272);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        glOrthof(0.0f, 256.0f, 191.0f, 0.0f, -50.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    };
    if (m_top->isVisible()) {
        consoleView(240);
        renderRoot(m_top, topCamera, renderType, true);
    }
    if (m_bottom->isVisible()) {
        consoleView(0);
        renderRoot(m_bottom, bottomCamera, renderType, true);
    }
    if (m_extra->isVisible()) {
        int index = m_extra->getCameraIndex();
        // Without a camera of its own the extra root shares the top or the bottom one, as
        // m_mainScreen of the current top root says.
        if (index < 0) index = m_top->m_mainScreen ? topCamera : bottomCamera;
        renderRoot(m_extra, index, renderType, false);
    }
}

// Draws the queues from the last camera to the first, so 2, 1, 0 with the three from init. Each
// starts at the depth found in ms_renderDepth after the one before, and the final depth is written
// back after the render() of camera 0, whatever that call left there. Testing i-- > 0 lets the
// unsigned index reach 0 and stop, also for an empty list.
void Screens::renderCameras()
{
    int depth = Camera3D::ms_initialRenderDepth;
    for (std::size_t i = m_cameras.size(); i-- > 0;) {
        m_cameras[i].camera->renderQueue(depth);
        depth = Camera3D::ms_renderDepth;
    }
    if (!m_cameras.empty()) m_cameras[0].camera->render();
    Camera3D::ms_renderDepth = depth;
}

// The Ref in the list keeps the camera, so a pointer from getCamera should not be kept past clear.
// Names are not checked for duplicates; a lookup by name finds the first.
int Screens::addCamera(Camera3D::CameraMode mode, const basic_sBox<int>& box, bool enabled, const std::string& name)
{
    Camera3D* camera = new Camera3D(mode, box, enabled);
    camera->setName(name);
    m_cameras.push_back({Ref<Camera3D>(camera), name});
    return int(m_cameras.size()) - 1;
}

// An unknown name yields camera 0 rather than null, so a caller that must know whether the name
// exists asks hasCamera.
Camera3D* Screens::getCamera(const std::string& name) const
{
    for (const CameraEntry& e : m_cameras)
        if (e.name == name) return e.camera.get();
    return m_cameras.empty() ? nullptr : m_cameras[0].camera.get();
}

bool Screens::hasCamera(int index) const
{
    return index >= 0 && std::size_t(index) < m_cameras.size();
}

bool Screens::hasCamera(const std::string& name) const
{
    for (const CameraEntry& e : m_cameras)
        if (e.name == name) return true;
    return false;
}

BGManager* Screens::bgManager() const
{
    return theDSLib->bgManager;
}

// The banks come in rising order: with template 0, VRAM_BACKGROUND_2DA_EXTPAL gives 5 and 6. A
// task that no bank has gives an empty list.
std::vector<int> Screens::getBanksConfiguredFor(std::uint32_t task) const
{
    std::vector<int> banks;
    for (int i = 0; i < 9; ++i)
        if (m_tasks[i] == task) banks.push_back(i);
    return banks;
}

} // namespace dslib
