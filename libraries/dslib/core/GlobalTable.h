#pragma once

namespace dslib {

class Background;
class BaseGame;
class BGManager;
class Camera2D;
class CameraManager;
class DmaList;
class FileMan;
class FileResourceFactory;
class BrontSound;
class CorvaneSystemResourceFactory;
class CommandBufferGLES;
class Input;
class LayerScroller;
class Localization;
class MCS;
class JsonObjectFactory;
class OamManager;
class OamPaletteManager;
class ObjectCollision;
class Persistence;
class ResourceManager;
class Screens;
class SpacePartition;
class SpriteVramManager;
class Strings;
class TexturePlttVramManager;
class TextureVramManager;
class TilesetManager;
class Timers;
class VectorCollision;
class Wiper;
class Sound;

// The program-wide service table. It owns every service it holds from the
// moment a batch creates it until deinit destroys it; every slot is public so
// any engine code reaches its service through `theDSLib`.
class GlobalTable {
public:
    // Every step the two creation batches and the shut-down run, one per
    // service (plus the two steps that are calls on services that already
    // exist). The batches and deinit walk fixed lists of these.
    enum Step {
        StepBackground,
        StepBaseGame,
        StepBGManager,
        StepCamera2D,
        StepCameraManager,
        StepDmaList,
        StepFileMan,
        StepFileResourceFactory,
        StepBrontSound,
        StepSystemResourceFactory,
        StepCommandBuffer,
        StepInput,
        StepLayerScroller,
        StepLocalization,
        StepMCS,
        StepJsonObjectFactory,
        StepOamManager,
        StepOamPaletteManager,
        StepObjectCollision,
        StepPersistence,
        StepResourceManager,
        StepScreens,
        StepSpacePartition,
        StepSpriteVramManager,
        StepStrings,
        StepTexturePlttVramManager,
        StepTextureVramManager,
        StepTilesetManager,
        StepTimers,
        StepVectorCollision,
        StepWiper,
        StepSound,
        // calls rather than services
        StepInputUpdate,        // the hub's first update, right after it exists
        StepCacheStrings,       // localisation caches its texts for the language
        StepCount
    };

    GlobalTable() = default;
    GlobalTable(const GlobalTable&) = delete;
    GlobalTable& operator=(const GlobalTable&) = delete;
    virtual ~GlobalTable() = default;

    // Around the engine's start-up; nothing to do on this device.
    void preStartup() {}
    void postStartup() {}

    // First batch: the services the start-up needs before any data is read.
    void postInitCommon();
    // Second batch: the services of drawing, collision and menus.
    void preGame();
    // Destroys the services in the fixed shut-down order; every slot it
    // walks is null afterwards.
    void deinit();

    // Sets every slot of this table to null (start-up, before anything exists).
    void clearSlots();

    // The address of a service slot, or null for the two call steps.
    void** slotOf(Step step);

    // The name of a step, for diagnostics.
    static const char* stepName(Step step);

    Background* background = nullptr;
    BaseGame* baseGame = nullptr;
    BGManager* bgManager = nullptr;
    Camera2D* camera2D = nullptr;
    CameraManager* cameraManager = nullptr;
    DmaList* dmaList = nullptr;
    FileMan* fileMan = nullptr;
    FileResourceFactory* fileResourceFactory = nullptr;
    BrontSound* brontSound = nullptr;
    CorvaneSystemResourceFactory* systemResourceFactory = nullptr;
    CommandBufferGLES* commandBuffer = nullptr;
    Input* input = nullptr;
    LayerScroller* layerScroller = nullptr;
    Localization* localization = nullptr;
    MCS* mcs = nullptr;
    JsonObjectFactory* jsonObjectFactory = nullptr;
    OamManager* oamManager = nullptr;
    OamPaletteManager* oamPaletteManager = nullptr;
    ObjectCollision* objectCollision = nullptr;
    Persistence* persistence = nullptr;
    ResourceManager* resourceManager = nullptr;
    Screens* screens = nullptr;
    SpacePartition* spacePartition = nullptr;
    SpriteVramManager* spriteVramManager = nullptr;
    Strings* strings = nullptr;
    TexturePlttVramManager* texturePlttVramManager = nullptr;
    TextureVramManager* textureVramManager = nullptr;
    TilesetManager* tilesetManager = nullptr;
    Timers* timers = nullptr;
    VectorCollision* vectorCollision = nullptr;
    Wiper* wiper = nullptr;
    Sound* sound = nullptr;

protected:
    // Runs one creation step: constructs the service when its slot is empty
    // (or makes the call of a call step). Virtual so that a table for another
    // configuration can make its services its own way.
    virtual void create(Step step);
    // Destroys one service whose slot deinit has already emptied.
    virtual void destroy(Step step, void* service);

private:
    // The resource factories belong to the resource manager once start-up
    // has appended them to it; deinit deletes the ones it never received.
    void* m_releasedFileFactory = nullptr;
    void* m_releasedSystemFactory = nullptr;
};

} // namespace dslib

// The one service table of the program. It points at the engine's own table
// until the title installs its extended table in its place.
extern dslib::GlobalTable* theDSLib;
