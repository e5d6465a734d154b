#include "dslib/core/GlobalTable.h"

#include <iterator>

#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sound.h"
#include "dslib/core/Timers.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/DataServices.h"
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

namespace {

dslib::GlobalTable s_engineTable;

using Step = dslib::GlobalTable::Step;
using G = dslib::GlobalTable;

// The first batch, in creation order.
constexpr Step kCommonSteps[] = {
    G::StepInput, G::StepInputUpdate, G::StepTimers, G::StepFileMan, G::StepFileResourceFactory,
    G::StepBrontSound, G::StepSystemResourceFactory, G::StepCommandBuffer, G::StepResourceManager,
    G::StepLocalization, G::StepStrings, G::StepDmaList,
};

// The second batch, in creation order.
constexpr Step kGameSteps[] = {
    G::StepCacheStrings, G::StepSound, G::StepCamera2D, G::StepTilesetManager, G::StepBackground,
    G::StepBGManager, G::StepOamManager, G::StepOamPaletteManager, G::StepSpriteVramManager,
    G::StepTextureVramManager, G::StepTexturePlttVramManager, G::StepSpacePartition,
    G::StepVectorCollision, G::StepObjectCollision, G::StepWiper, G::StepScreens,
    G::StepLayerScroller, G::StepCameraManager, G::StepJsonObjectFactory,
};

// Shut-down order. The two resource factories are emptied with the command
// buffer and the resource manager respectively.
constexpr Step kDeinitSteps[] = {
    G::StepJsonObjectFactory, G::StepCameraManager, G::StepLayerScroller, G::StepScreens,
    G::StepWiper, G::StepObjectCollision, G::StepVectorCollision, G::StepSpacePartition,
    G::StepTexturePlttVramManager, G::StepTextureVramManager, G::StepSpriteVramManager,
    G::StepOamPaletteManager, G::StepOamManager, G::StepBGManager, G::StepBackground,
    G::StepTilesetManager, G::StepCamera2D, G::StepSound, G::StepDmaList, G::StepStrings,
    G::StepLocalization, G::StepCommandBuffer, G::StepFileResourceFactory, G::StepBrontSound,
    G::StepSystemResourceFactory, G::StepResourceManager, G::StepFileMan, G::StepTimers,
    G::StepInput,
};

template <class T>
void deleteAs(void* p)
{
    delete static_cast<T*>(p);
}

} // namespace

dslib::GlobalTable* theDSLib = &s_engineTable;

namespace dslib {

const char* GlobalTable::stepName(Step step)
{
    static const char* const names[StepCount] = {
        "Background", "BaseGame", "BGManager", "Camera2D", "CameraManager", "DmaList", "FileMan",
        "FileResourceFactory", "BrontSound", "CorvaneSystemResourceFactory", "CommandBufferGLES",
        "Input", "LayerScroller", "Localization", "MCS", "JsonObjectFactory", "OamManager",
        "OamPaletteManager", "ObjectCollision", "Persistence", "ResourceManager", "Screens",
        "SpacePartition", "SpriteVramManager", "Strings", "TexturePlttVramManager",
        "TextureVramManager", "TilesetManager", "Timers", "VectorCollision", "Wiper", "Sound",
        "Input::update", "Localization::cacheStrings",
    };
    return step >= 0 && step < StepCount ? names[step] : "?";
}

void** GlobalTable::slotOf(Step step)
{
    switch (step) {
    case StepBackground: return reinterpret_cast<void**>(&background);
    case StepBaseGame: return reinterpret_cast<void**>(&baseGame);
    case StepBGManager: return reinterpret_cast<void**>(&bgManager);
    case StepCamera2D: return reinterpret_cast<void**>(&camera2D);
    case StepCameraManager: return reinterpret_cast<void**>(&cameraManager);
    case StepDmaList: return reinterpret_cast<void**>(&dmaList);
    case StepFileMan: return reinterpret_cast<void**>(&fileMan);
    case StepFileResourceFactory: return reinterpret_cast<void**>(&fileResourceFactory);
    case StepBrontSound: return reinterpret_cast<void**>(&brontSound);
    case StepSystemResourceFactory: return reinterpret_cast<void**>(&systemResourceFactory);
    case StepCommandBuffer: return reinterpret_cast<void**>(&commandBuffer);
    case StepInput: return reinterpret_cast<void**>(&input);
    case StepLayerScroller: return reinterpret_cast<void**>(&layerScroller);
    case StepLocalization: return reinterpret_cast<void**>(&localization);
    case StepMCS: return reinterpret_cast<void**>(&mcs);
    case StepJsonObjectFactory: return reinterpret_cast<void**>(&jsonObjectFactory);
    case StepOamManager: return reinterpret_cast<void**>(&oamManager);
    case StepOamPaletteManager: return reinterpret_cast<void**>(&oamPaletteManager);
    case StepObjectCollision: return reinterpret_cast<void**>(&objectCollision);
    case StepPersistence: return reinterpret_cast<void**>(&persistence);
    case StepResourceManager: return reinterpret_cast<void**>(&resourceManager);
    case StepScreens: return reinterpret_cast<void**>(&screens);
    case StepSpacePartition: return reinterpret_cast<void**>(&spacePartition);
    case StepSpriteVramManager: return reinterpret_cast<void**>(&spriteVramManager);
    case StepStrings: return reinterpret_cast<void**>(&strings);
    case StepTexturePlttVramManager: return reinterpret_cast<void**>(&texturePlttVramManager);
    case StepTextureVramManager: return reinterpret_cast<void**>(&textureVramManager);
    case StepTilesetManager: return reinterpret_cast<void**>(&tilesetManager);
    case StepTimers: return reinterpret_cast<void**>(&timers);
    case StepVectorCollision: return reinterpret_cast<void**>(&vectorCollision);
    case StepWiper: return reinterpret_cast<void**>(&wiper);
    case StepSound: return reinterpret_cast<void**>(&sound);
    default: return nullptr;
    }
}

void GlobalTable::clearSlots()
{
    for (int s = 0; s < StepCount; ++s) {
        if (void** slot = slotOf(static_cast<Step>(s))) *slot = nullptr;
    }
}

void GlobalTable::postInitCommon()
{
    for (Step s : kCommonSteps) create(s);
}

void GlobalTable::preGame()
{
    for (Step s : kGameSteps) create(s);
}

void GlobalTable::deinit()
{
    for (Step s : kDeinitSteps) {
        void** slot = slotOf(s);
        void* service = *slot;
        *slot = nullptr;
        if (service) destroy(s, service);
    }
    // No resource manager took the factories over.
    delete static_cast<FileResourceFactory*>(m_releasedFileFactory);
    m_releasedFileFactory = nullptr;
    delete static_cast<CorvaneSystemResourceFactory*>(m_releasedSystemFactory);
    m_releasedSystemFactory = nullptr;
}

// Services whose classes belong to other parts of the engine are created
// here as those classes join the library; until then their slots stay null
// (or hold what start-up code installs in them).
void GlobalTable::create(Step step)
{
    if (step == StepInputUpdate) {
        if (input) input->update();
        return;
    }
    if (step == StepCacheStrings) {
        if (localization) localization->cacheStrings();
        return;
    }
    void** slot = slotOf(step);
    if (!slot || *slot) return;
    switch (step) {
    case StepInput: input = new Input(); break;
    case StepTimers: timers = new Timers(); break;
    case StepBrontSound: brontSound = new BrontSound(); break;
    case StepSound: sound = new Sound(); break;
    case StepFileMan:
        fileMan = new FileMan();
        dataServices::setFileMan(fileMan);
        break;
    case StepLocalization:
        localization = new Localization();
        dataServices::setLocalization(localization);
        break;
    case StepStrings:
        strings = new Strings(5);
        dataServices::setStrings(strings);
        break;
    case StepCommandBuffer: commandBuffer = new CommandBufferGLES(); break;
    case StepTextureVramManager: textureVramManager = new TextureVramManager(); break;
    case StepSpriteVramManager: spriteVramManager = new SpriteVramManager(); break;
    case StepTilesetManager: tilesetManager = new TilesetManager(); break;
    case StepBackground: background = new Background(); break;
    case StepBGManager: bgManager = new BGManager(); break;
    case StepWiper: wiper = new Wiper(); break;
    case StepScreens: screens = new Screens(); break;
    // Its constructor moves the class's key base on by one range.
    case StepSystemResourceFactory: systemResourceFactory = new CorvaneSystemResourceFactory(); break;
    case StepTexturePlttVramManager: texturePlttVramManager = new TexturePlttVramManager(); break;
    case StepDmaList: dmaList = new DmaList(); break;
    case StepOamManager: oamManager = new OamManager(); break;
    case StepOamPaletteManager: oamPaletteManager = new OamPaletteManager(); break;
    case StepFileResourceFactory: fileResourceFactory = new FileResourceFactory(); break;
    case StepResourceManager:
        resourceManager = new ResourceManager();
        dataServices::setResourceManager(resourceManager);
        break;
    // Camera2D, SpacePartition(128, 128), VectorCollision, ObjectCollision,
    // LayerScroller, CameraManager and JsonObjectFactory join the second
    // batch with their classes.
    default: break;
    }
}

void GlobalTable::destroy(Step step, void* service)
{
    switch (step) {
    case StepInput: deleteAs<Input>(service); break;
    case StepTimers: deleteAs<Timers>(service); break;
    case StepBrontSound: deleteAs<BrontSound>(service); break;
    case StepSound: deleteAs<Sound>(service); break;
    case StepCommandBuffer: deleteAs<CommandBufferGLES>(service); break;
    case StepTextureVramManager: deleteAs<TextureVramManager>(service); break;
    case StepSpriteVramManager: deleteAs<SpriteVramManager>(service); break;
    case StepTilesetManager: deleteAs<TilesetManager>(service); break;
    case StepBackground: deleteAs<Background>(service); break;
    case StepBGManager: deleteAs<BGManager>(service); break;
    case StepWiper: deleteAs<Wiper>(service); break;
    case StepScreens: deleteAs<Screens>(service); break;
    case StepSystemResourceFactory:
        // Released with the resource manager, which may own it by then.
        m_releasedSystemFactory = service;
        break;
    case StepTexturePlttVramManager: deleteAs<TexturePlttVramManager>(service); break;
    case StepDmaList: deleteAs<DmaList>(service); break;
    case StepOamManager: deleteAs<OamManager>(service); break;
    case StepOamPaletteManager: deleteAs<OamPaletteManager>(service); break;
    case StepFileResourceFactory:
        // Released with the resource manager, which may own it by then.
        m_releasedFileFactory = service;
        break;
    case StepResourceManager: {
        auto* manager = static_cast<ResourceManager*>(service);
        if (dataServices::resourceManager() == manager) dataServices::setResourceManager(nullptr);
        // A factory on the manager's list is deleted with the manager.
        auto releaseUnowned = [manager](ResourceFactory* factory) {
            if (!factory) return;
            bool owned = false;
            for (ResourceFactory* f : manager->getLoaders()) owned = owned || f == factory;
            if (!owned) delete factory;
        };
        releaseUnowned(static_cast<FileResourceFactory*>(m_releasedFileFactory));
        m_releasedFileFactory = nullptr;
        releaseUnowned(static_cast<CorvaneSystemResourceFactory*>(m_releasedSystemFactory));
        m_releasedSystemFactory = nullptr;
        delete manager;
        break;
    }
    case StepFileMan:
        if (dataServices::fileMan() == service) dataServices::setFileMan(nullptr);
        deleteAs<FileMan>(service);
        break;
    case StepLocalization:
        if (dataServices::localization() == service) dataServices::setLocalization(nullptr);
        deleteAs<Localization>(service);
        break;
    case StepStrings:
        if (dataServices::strings() == service) dataServices::setStrings(nullptr);
        deleteAs<Strings>(service);
        break;
    default: break;
    }
}

} // namespace dslib
