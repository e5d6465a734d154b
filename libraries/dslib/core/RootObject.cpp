/*
 * Drives one frame of the engine from the root of the object tree and routes touch input into that
 * tree. run calls the stages in a fixed order: pending vblank work, preFrame for timing, input and
 * sound, the update of the tree and screens, rendering and collision, then postFrame and inVBlank.
 * The services are reached through theDSLib, and the small helpers skip those that do not exist.
 * Frame timing and the dragged object are static, so they are shared by all roots, and
 * onTransition resets what must not outlive a change of state.
 */
#include "dslib/core/RootObject.h"

#include <sstream>

#include "app/PlatformHost.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/core/Sound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/DmaList.h"
#include "dslib/render/OamManager.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/Screens.h"
#include "dslib/render/SpriteVramManager.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/TilesetManager.h"
#include "dslib/render/Wiper.h"
#include "dslib/ui/NewCheckbox.h"
#include "dslib/world/LayerScroller.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/VectorCollision.h"

namespace dslib {

// When set, a gap of more than 8 periods counts as a single one, so a long stall does not become
// one huge step.
bool gUseSingleFrame = true;

uint32_t RootObject::ms_frameCount = 0;
uint8_t RootObject::ms_frameTime = 1;
// The value of periodsNow at the last preFrame, in sixtieths of a second; the next frame time is
// measured from it.
int32_t RootObject::ms_vBlankCount = 0;
bool RootObject::m_running = false;
Object* RootObject::ms_pDraggedObject = nullptr;
uint32_t RootObject::ms_maxReservedPolygonId = 0;
uint32_t RootObject::ms_polygonId = 0;
// Inclusive corners: 0 to 255 and 0 to 191 cover the same 256 by 192 area as the box set in init.
int32_t RootObject::ms_defaultViewport[4] = {0, 0, 255, 191};
uint16_t RootObject::ms_lockId = 0;
Delegate<void()> RootObject::ms_additionalDrawDebugInfoFunc;
// Read through a pointer so that another time source can be put in. The constructor takes a new
// base from it, as readings of two clocks cannot be subtracted.
RootObject::Clock RootObject::ms_clock = &RootObject::monotonicClock;

namespace {

RootObject::ClockReading s_baseNow = RootObject::monotonicClock();

// The per-frame work of services that live outside the runtime core. Each is
// a call on its service in the table when that service exists.
void runVBlankSlots()
{
    Interrupts::vblankHandler();
}

bool screensOverflowed()
{
    return Screens::ms_overflow != 0;
}

void clearScreensOverflow()
{
    Screens::ms_overflow = 0;
}

// Callers here get null for screens that exist but are not initialised, so one test covers both
// cases.
Screens* readyScreens()
{
    Screens* s = theDSLib->screens;
    return s && s->isInitialized() ? s : nullptr;
}

void beginCommandBuffer()
{
    if (theDSLib->commandBuffer) theDSLib->commandBuffer->beginCommandBuffer();
}

// The one draw of everything queued during the frame.
void endCommandBuffer()
{
    if (theDSLib->commandBuffer) theDSLib->commandBuffer->endCommandBuffer();
}

void clearDmaList()
{
    if (theDSLib->dmaList) theDSLib->dmaList->clear();
}

void dmaListInVBlank()
{
    if (theDSLib->dmaList) theDSLib->dmaList->inVBlank();
}

// Blocks the layers read last frame are freed once their texels are uploaded.
void backgroundManagersPreFrame()
{
    if (theDSLib->bgManager) theDSLib->bgManager->preFrame();
    if (theDSLib->tilesetManager) theDSLib->tilesetManager->preFrame();
}

void spriteManagersPreFrame()
{
    if (SpriteVramManager* v = theDSLib->spriteVramManager; v && v->isInitialized()) v->clear();
    if (OamPaletteManager* p = theDSLib->oamPaletteManager; p && p->isInitialized()) p->clear();
}

void screensUpdateTreeIfOn()
{
    if (Screens* s = readyScreens(); s && s->m_treeUpdates) s->updateTree();
}

void backgroundUpdate()
{
    if (Background* b = theDSLib->background; b && b->isInitialized()) b->update();
}

void renderScreens()
{
    if (Screens* s = readyScreens()) s->renderScreens(0);
}

void objectCollisionUpdate()
{
    if (theDSLib->objectCollision) theDSLib->objectCollision->update();
}

// The solid edges published during the frame and the last collision result
// live until here.
void segmentCollisionEndFrame()
{
    if (theDSLib->vectorCollision) theDSLib->vectorCollision->endFrame();
}
void tilesetPostFrame()
{
    if (theDSLib->tilesetManager) theDSLib->tilesetManager->postFrame();
}

// Texture video memory ages its entries, then the palette memory.
void textureVramPostFrame()
{
    if (TextureVramManager* t = theDSLib->textureVramManager; t && t->isInitialized()) t->postFrame();
    if (TexturePlttVramManager* p = theDSLib->texturePlttVramManager; p && p->isInitialized()) p->postFrame();
}

void textureVramScheduleUploads()
{
    if (TextureVramManager* t = theDSLib->textureVramManager; t && t->isInitialized()) t->scheduleUploads();
    if (TexturePlttVramManager* p = theDSLib->texturePlttVramManager; p && p->isInitialized()) p->scheduleUploads();
}

void oamPostFrame()
{
    if (OamManager* o = theDSLib->oamManager; o && o->isInitialized()) o->postFrame();
}

void screensSetupFrame()
{
    if (theDSLib->screens) theDSLib->screens->setupFrame();
}

// Layer scroller, tilesets, background layers, screens, string tables and
// the resource cache, in that order.
void clearPerStateCaches()
{
    if (theDSLib->layerScroller) theDSLib->layerScroller->clear();
    if (theDSLib->tilesetManager) theDSLib->tilesetManager->clear(true);
    if (theDSLib->bgManager) theDSLib->bgManager->clear();
    if (theDSLib->screens) theDSLib->screens->deinit();
    if (theDSLib->strings) theDSLib->strings->clear();
    if (theDSLib->resourceManager) theDSLib->resourceManager->clear();
}

// The checked member of every radio group belongs to the old state's menus.
void clearActiveRadioButtons()
{
    NewRadioButton::clearActiveRadioButtons();
}

void registerVBlankHandler(RootObject* root)
{
    Interrupts::addVBlankHandler(&RootObject::vblankHandler, root);
}

Sound* numberedSound()
{
    Sound* s = theDSLib->sound;
    return s && s->isInitialized() ? s : nullptr;
}

} // namespace

RootObject::ClockReading RootObject::monotonicClock()
{
    const int64_t ns = platform::NowNs();
    return {ns / 1000000000, ns % 1000000000};
}

// Whole seconds and nanoseconds are handled apart, and the nanosecond difference may be negative.
// From 10 s 900,000,000 ns to 11 s 100,000,000 ns, seconds is 1 and q is -3,125,000 * 60 /
// 3,906,250 = -48, giving 60 - 48 = 12 periods, or 0.2 s.
int32_t RootObject::periodsNow()
{
    const ClockReading now = ms_clock();
    const int64_t seconds = now.seconds - s_baseNow.seconds;
    // 3,906,250 is 10^9 / 256: the nanoseconds are scaled down first so the
    // product stays small.
    const int64_t q = ((now.nanoseconds - s_baseNow.nanoseconds) >> 8) * 60 / 3906250;
    return static_cast<int32_t>(seconds * 60 + q);
}

RootObject::RootObject()
{
    // The base must be set before periodsNow is called below, otherwise the first count would be
    // measured from the old base.
    s_baseNow = ms_clock();
    ms_frameCount = 0;
    ms_vBlankCount = periodsNow();
    m_touched.reserve(4);
    m_renderQueue.reserve(128);
    ms_lockId = 0;
    m_input = theDSLib->input;
    if (m_input && !m_input->isSubscribed(this)) m_input->subscribe(this);
}

// Leaving the listener part unlinks it from the input hub. The slot runner
// must not call a root object that is gone, so its slot is emptied too.
RootObject::~RootObject()
{
    Interrupts::removeVBlankHandler(&RootObject::vblankHandler, this);
    // The pointer is static and would dangle; another root's drag is left alone.
    if (ms_pDraggedObject == this) ms_pDraggedObject = nullptr;
}

void RootObject::init()
{
    setBoundingBox(basic_sBox<int>(basic_sVector<int>(0, 0, 0), basic_sVector<int>(256, 192, 0)));
    setFlags(getFlags() | Object::FLAG_TOUCHABLE | Object::FLAG_DROPPABLE);
    registerVBlankHandler(this);
}

void RootObject::run()
{
    m_running = true;
    // Runs before preFrame sets m_inFrame, so vblankHandler can still set up the screens for a
    // frame that is ready.
    runVBlankSlots();
    preFrame();
    updateTree();
    screensUpdateTreeIfOn();
    backgroundUpdate();
    renderScreens();
    drawDebugInfo();
    objectCollisionUpdate();
    segmentCollisionEndFrame();
    postFrame();
    inVBlank();
    ++ms_frameCount;
}

void RootObject::preFrame()
{
    // Holds vblankHandler off the screens until postFrame clears it as its last step.
    m_inFrame = true;
    beginCommandBuffer();

    const int32_t n = periodsNow();
    if (screensOverflowed()) {
        // The count is still moved on below, so the periods that passed during an overflow are
        // dropped and not made up later.
        ms_frameTime = 0;
    } else {
        // Going from 100 to 102 gives a frame time of 2; from 100 to 120 gives 20, which becomes 1
        // when gUseSingleFrame is set.
        ms_frameTime = static_cast<uint8_t>(n - ms_vBlankCount);
        if (gUseSingleFrame && ms_frameTime > 8) ms_frameTime = 1;
    }
    // Ids are handed out afresh each frame, starting from the reserved maximum.
    ms_polygonId = ms_maxReservedPolygonId;
    ms_vBlankCount = n;

    // inVBlank works on this same list at the end of the frame, so entries have to be added after
    // this point.
    clearDmaList();
    backgroundManagersPreFrame();
    spriteManagersPreFrame();
    if (Sound* s = numberedSound()) s->preFrame();

    // Comes before updateTree in run, so objects update with this frame's input.
    if (theDSLib->input) theDSLib->input->update();
    if (theDSLib->sound) theDSLib->sound->updateMixer();
}

void RootObject::postFrame()
{
    tilesetPostFrame();
    textureVramPostFrame();
    if (Sound* s = numberedSound()) s->postFrame();
    // Follows the ageing in textureVramPostFrame, and both come before the command buffer is
    // ended.
    textureVramScheduleUploads();
    oamPostFrame();
    endCommandBuffer();
    handleFold(this);
    m_inFrame = false;
}

void RootObject::inVBlank()
{
    clearScreensOverflow();
    dmaListInVBlank();
}

bool RootObject::preSleep()
{
    if (theDSLib->sound) theDSLib->sound->sleep();
    return true;
}

void RootObject::postSleep()
{
    if (theDSLib->sound) theDSLib->sound->wake();
}

void RootObject::failedSleep()
{}

// Has a plain function signature for the interrupt slots, with the root passed as the untyped
// argument. Removal has to name the same function and root. The ready flag is cleared after the
// setup, so each ready frame is set up once.
bool RootObject::vblankHandler(void* root)
{
    auto* self = static_cast<RootObject*>(root);
    if (self->m_frameReady && !self->m_inFrame) {
        screensSetupFrame();
        self->m_frameReady = false;
    }
    return true;
}

void RootObject::receive(const Event<InputEvent>& event)
{
    const InputEvent& e = event.getData();
    // A drag captures the touch: while the pen stays down, only the dragged object hears of it and
    // no new walk is made. On release the code falls through, so the objects of the earlier walk
    // still get their turn.
    if (ms_pDraggedObject && e.touching) {
        ms_pDraggedObject->drag(e);
        return;
    }
    ms_pDraggedObject = nullptr;
    // A release still reaches the objects of the previous walk.
    if (m_touched.empty() && !e.touching && e.keys == 0) return;

    m_touched.clear();
    touchTree(e, m_touched, true);
    for (Object* o : m_touched) {
        // The walk can collect objects whose touch state has not changed, so the flags decide who
        // is told.
        if (o->getFlags() & (Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING)) o->touch(e);
        if (o->getFlags() & (Object::FLAG_DRAG_CANDIDATE | Object::FLAG_DRAGGING)) {
            // If several objects qualify, each gets this first drag call and the last one in the
            // list keeps the capture.
            ms_pDraggedObject = o;
            o->drag(e);
        }
    }
}

void RootObject::onTransition()
{
    if (theDSLib->sound) theDSLib->sound->updateMixer();
    clearPerStateCaches();
    // These are bare pointers into the old state's tree; kept, they would be used by the next
    // receive.
    m_touched.clear();
    ms_pDraggedObject = nullptr;
    // The switch itself does not count as frame time.
    ms_vBlankCount = periodsNow();
    runVBlankSlots();
    clearActiveRadioButtons();
    if (theDSLib->sound) {
        theDSLib->sound->stopAllSfx();
        theDSLib->sound->onTransition();
    }
}

std::string RootObject::toString() const
{
    return Object::toString() + "::<RootObject>";
}

void RootObject::renderQueue()
{
    if (m_renderQueue.empty()) return;
    if (Screens* screens = theDSLib->screens; screens && screens->getCameraCount() > 0) {
        // The copy sets the draw offsets of camera 0; it must not stay the
        // current camera once it is gone.
        Camera3D* const current = Camera3D::ms_pCurrentCamera;
        Camera3D copy = *screens->getCamera(0);
        copy.render();
        Camera3D::ms_pCurrentCamera = current;
    }
    // The last object queued is rendered first: with three entries the order is 2, 1, 0. The depth
    // moves by one step after each, so every object gets its own depth.
    for (std::size_t i = m_renderQueue.size(); i-- > 0;) {
        m_renderQueue[i]->render();
        Camera3D::ms_renderDepth += Camera3D::ms_renderDepthStep;
    }
    // The queue holds for one pass only, and clearing keeps its capacity for the next.
    m_renderQueue.clear();
}

void RootObject::basicReInit(bool (*vblank)(void*), Allocator, Deallocator)
{
    init();
    if (theDSLib->sound) theDSLib->sound->init("sound/sfx.bin", "sound/music.bin");
    Interrupts::init();
    // Runs before the caller's handler is added, so that handler is not called during this pass.
    runVBlankSlots();
    if (Wiper* wiper = theDSLib->wiper) {
        wiper->wipeIn(1, true, nullptr, 1, 0);
        wiper->wipeIn(1, false, nullptr, 1, 0);
    }
    // The handler receives this root as its argument.
    Interrupts::addVBlankHandler(vblank, this);
}

void RootObject::drawDebugInfo()
{
    if (ms_additionalDrawDebugInfoFunc) ms_additionalDrawDebugInfoFunc();
}

} // namespace dslib
