/*
 * Builds, looks up and tears down the engine's shared services; the switches expand the header's
 * service list into one case per service. Creation walks two step lists through the virtual
 * create, and preGame expects postInitCommon to have run, since its opening step calls the
 * localisation made there. deinit walks a third list, empties each slot and passes the object to
 * destroy, where the release overloads decide what becomes of it. The two resource factories are
 * only parked at their own steps and settled when the resource manager goes.
 */
#include "dslib/core/GlobalTable.h"

#include <iterator>

#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sound.h"
#include "dslib/core/Timers.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/DmaList.h"
#include "dslib/render/OamManager.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/Screens.h"
#include "dslib/render/SpriteVramManager.h"
#include "dslib/render/TextureVramManager.h"
#include "dslib/render/TilesetManager.h"
#include "dslib/render/Wiper.h"
#include "dslib/threed/camera/CameraManager.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LayerScroller.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"

namespace {

dslib::GlobalTable s_engineTable;

using Step = dslib::GlobalTable::Step;
using G = dslib::GlobalTable;

// The first batch, in creation order.
constexpr Step kCommonSteps[] = {
    G::StepInput,
    G::StepInputUpdate,
    G::StepTimers,
    G::StepFileMan,
    G::StepFileResourceFactory,
    G::StepBrontSound,
    G::StepSystemResourceFactory,
    G::StepCommandBuffer,
    G::StepResourceManager,
    G::StepLocalization,
    G::StepStrings,
    G::StepDmaList,
};

// The second batch, in creation order.
constexpr Step kGameSteps[] = {
    G::StepCacheStrings,
    G::StepSound,
    G::StepCamera2D,
    G::StepTilesetManager,
    G::StepBackground,
    G::StepBGManager,
    G::StepOamManager,
    G::StepOamPaletteManager,
    G::StepSpriteVramManager,
    G::StepTextureVramManager,
    G::StepTexturePlttVramManager,
    G::StepSpacePartition,
    G::StepVectorCollision,
    G::StepObjectCollision,
    G::StepWiper,
    G::StepScreens,
    G::StepLayerScroller,
    G::StepCameraManager,
    G::StepJsonObjectFactory,
};

// Shut-down order. The two resource factories are emptied with the command
// buffer and the resource manager respectively.
constexpr Step kDeinitSteps[] = {
    G::StepJsonObjectFactory,
    G::StepCameraManager,
    G::StepLayerScroller,
    G::StepScreens,
    G::StepWiper,
    G::StepObjectCollision,
    G::StepVectorCollision,
    G::StepSpacePartition,
    G::StepTexturePlttVramManager,
    G::StepTextureVramManager,
    G::StepSpriteVramManager,
    G::StepOamPaletteManager,
    G::StepOamManager,
    G::StepBGManager,
    G::StepBackground,
    G::StepTilesetManager,
    G::StepCamera2D,
    G::StepSound,
    G::StepDmaList,
    G::StepStrings,
    G::StepLocalization,
    G::StepCommandBuffer,
    G::StepFileResourceFactory,
    G::StepBrontSound,
    G::StepSystemResourceFactory,
    G::StepResourceManager,
    G::StepFileMan,
    G::StepTimers,
    G::StepInput,
};

} // namespace

// The address is a constant, so the pointer is set before static constructors in other files run.
dslib::GlobalTable* theDSLib = &s_engineTable;

namespace dslib {

const char* GlobalTable::stepName(Step step)
{
    // The entries must follow the enum: services in list order, then the two calls. The text is
    // the class and not the step, so StepSystemResourceFactory gives
    // "CorvaneSystemResourceFactory".
    static const char* const names[StepCount] = {
#define DSLIB_SERVICE_NAME(step, type, slot, maker, args) #type,
        DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_NAME)
#undef DSLIB_SERVICE_NAME
            "Input::update",
        "Localization::cacheStrings",
    };
    return step >= 0 && step < StepCount ? names[step] : "?";
}

bool GlobalTable::hasSlot(Step step)
{
    // The enum places the services first, so StepInputUpdate, the first call step, marks where the
    // slots end. A new call step has to go after it.
    return step >= 0 && step < StepInputUpdate;
}

void* GlobalTable::serviceAt(Step step) const
{
    switch (step) {
#define DSLIB_SERVICE_GET(step, type, slot, maker, args)                                                               \
    case Step##step: return slot;
        DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_GET)
#undef DSLIB_SERVICE_GET
    default: return nullptr;
    }
}

// The pointer must have become a void* from exactly the slot's class. The cast back makes no
// adjustment, so a pointer to one of its bases could end up wrong.
bool GlobalTable::setServiceAt(Step step, void* service)
{
    switch (step) {
#define DSLIB_SERVICE_SET(step, type, slot, maker, args)                                                               \
    case Step##step: slot = static_cast<type*>(service); return true;
        DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_SET)
#undef DSLIB_SERVICE_SET
    default: return false;
    }
}

void GlobalTable::clearSlots()
{
    // Nothing is deleted here, so a service still held would be lost. The loop also passes the two
    // call steps, which setServiceAt refuses without effect.
    for (int s = 0; s < StepCount; ++s)
        setServiceAt(static_cast<Step>(s), nullptr);
}

void GlobalTable::postInitCommon()
{
    for (Step s : kCommonSteps)
        create(s);
}

void GlobalTable::preGame()
{
    for (Step s : kGameSteps)
        create(s);
}

void GlobalTable::deinit()
{
    // The title deletes the objects behind these two slots just before; the
    // slots must not outlive them.
    baseGame = nullptr;
    // Both are emptied ahead of the loop, so destructors reached from it already find them null.
    persistence = nullptr;
    for (Step s : kDeinitSteps) {
        void* service = serviceAt(s);
        // The slot is emptied before the object dies, so a destructor that looks itself up in the
        // table finds null. Services later in the list are still in their slots at that point and
        // can be used.
        setServiceAt(s, nullptr);
        if (service) destroy(s, service);
    }
    // No resource manager took the factories over.
    delete m_releasedFileFactory;
    // After a resource manager has been released both pointers are already null and these deletes
    // do nothing. Clearing them keeps a second deinit from deleting the same factory again.
    m_releasedFileFactory = nullptr;
    delete m_releasedSystemFactory;
    m_releasedSystemFactory = nullptr;
}

// An Engine service is constructed when its slot is empty; an Elsewhere
// slot keeps whatever start-up code installed in it.
#define DSLIB_CREATE_Engine(type, slot, args)                                                                          \
    if (!slot) slot = new type args;
#define DSLIB_CREATE_Elsewhere(type, slot, args)

void GlobalTable::create(Step step)
{
    switch (step) {
    case StepInputUpdate:
        // Relies on StepInput coming earlier in the same batch; with an empty slot the call is
        // skipped.
        if (input) input->update();
        break;
    case StepCacheStrings:
        if (localization) localization->cacheStrings();
        break;
// For StepStrings this expands to: if (!strings) strings = new Strings (5); break. The break lies
// outside the if, so a filled slot is kept and control still leaves the switch.
#define DSLIB_SERVICE_CREATE(step, type, slot, maker, args)                                                            \
    case Step##step: DSLIB_CREATE_##maker(type, slot, args) break;
        DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_CREATE)
#undef DSLIB_SERVICE_CREATE
    default: break;
    }
}

#define DSLIB_DESTROY_Engine(type, service) release(static_cast<type*>(service));
#define DSLIB_DESTROY_Elsewhere(type, service)

void GlobalTable::destroy(Step step, void* service)
{
    switch (step) {
// The cast restores the concrete class, and that static type picks the release overload. The plain
// overloads win over the template for the two factories and the resource manager; other engine
// services reach the deleting template.
#define DSLIB_SERVICE_DESTROY(step, type, slot, maker, args)                                                           \
    case Step##step: DSLIB_DESTROY_##maker(type, service) break;
        DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_DESTROY)
#undef DSLIB_SERVICE_DESTROY
    default: break;
    }
}

template <class T>
void GlobalTable::release(T* service)
{
    delete service;
}

// Released with the resource manager, which may own it by then.
void GlobalTable::release(FileResourceFactory* factory)
{
    // Only parked, since the manager's list must be consulted before anyone may delete it. Both
    // factory steps therefore have to precede StepResourceManager in the shut-down list; otherwise
    // a factory the manager had already deleted would be deleted again at the end of deinit.
    m_releasedFileFactory = factory;
}

// Released with the resource manager, which may own it by then.
void GlobalTable::release(CorvaneSystemResourceFactory* factory)
{
    m_releasedSystemFactory = factory;
}

void GlobalTable::release(ResourceManager* manager)
{
    // A factory on the manager's list is deleted with the manager.
    auto releaseUnowned = [manager](ResourceFactory* factory) {
        if (!factory) return;
        bool owned = false;
        // Ownership is decided by address. If the list holds the file factory but not the system
        // factory, the first is left to the manager and the second is deleted here.
        for (ResourceFactory* f : manager->getLoaders())
            owned = owned || f == factory;
        if (!owned) delete factory;
    };
    releaseUnowned(m_releasedFileFactory);
    m_releasedFileFactory = nullptr;
    releaseUnowned(m_releasedSystemFactory);
    m_releasedSystemFactory = nullptr;
    // Must come last, because the checks above read the loader list of the living manager.
    delete manager;
}

} // namespace dslib
