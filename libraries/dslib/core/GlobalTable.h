#pragma once

// Every service of the table, one line each, in slot order:
//   X(step, class, slot, maker, constructor arguments)
// maker Engine: the batches construct `new class arguments` when the slot is
//   empty, and deinit deletes what the slot holds.
// maker Elsewhere: code outside the table fills the slot (the title, or a
//   service whose class has not joined the engine yet); the table never
//   constructs or deletes it.
// The enum, the names, the slots, creation and destruction all come from this
// list; the batch and shut-down orders live in GlobalTable.cpp.
#define DSLIB_GLOBAL_SERVICES(X)                                                                                       \
    X(Background, Background, background, Engine, ())                                                                  \
    X(BaseGame, BaseGame, baseGame, Elsewhere, ())                                                                     \
    X(BGManager, BGManager, bgManager, Engine, ())                                                                     \
    X(Camera2D, Camera2D, camera2D, Engine, ())                                                                        \
    X(CameraManager, CameraManager, cameraManager, Engine, ())                                                         \
    X(DmaList, DmaList, dmaList, Engine, ())                                                                           \
    X(FileMan, FileMan, fileMan, Engine, ())                                                                           \
    X(FileResourceFactory, FileResourceFactory, fileResourceFactory, Engine, ())                                       \
    X(BrontSound, BrontSound, brontSound, Engine, ())                                                                  \
    X(SystemResourceFactory, CorvaneSystemResourceFactory, systemResourceFactory, Engine, ())                          \
    X(CommandBuffer, CommandBufferGLES, commandBuffer, Engine, ())                                                     \
    X(Input, Input, input, Engine, ())                                                                                 \
    X(LayerScroller, LayerScroller, layerScroller, Engine, ())                                                         \
    X(Localization, Localization, localization, Engine, ())                                                            \
    X(MCS, MCS, mcs, Elsewhere, ())                                                                                    \
    X(JsonObjectFactory, JsonObjectFactory, jsonObjectFactory, Engine, ())                                             \
    X(OamManager, OamManager, oamManager, Engine, ())                                                                  \
    X(OamPaletteManager, OamPaletteManager, oamPaletteManager, Engine, ())                                             \
    X(ObjectCollision, ObjectCollision, objectCollision, Engine, ())                                                   \
    X(Persistence, Persistence, persistence, Elsewhere, ())                                                            \
    X(ResourceManager, ResourceManager, resourceManager, Engine, ())                                                   \
    X(Screens, Screens, screens, Engine, ())                                                                           \
    X(SpacePartition, SpacePartition, spacePartition, Engine, (128, 128))                                              \
    X(SpriteVramManager, SpriteVramManager, spriteVramManager, Engine, ())                                             \
    X(Strings, Strings, strings, Engine, (5))                                                                          \
    X(TexturePlttVramManager, TexturePlttVramManager, texturePlttVramManager, Engine, ())                              \
    X(TextureVramManager, TextureVramManager, textureVramManager, Engine, ())                                          \
    X(TilesetManager, TilesetManager, tilesetManager, Engine, ())                                                      \
    X(Timers, Timers, timers, Engine, ())                                                                              \
    X(VectorCollision, VectorCollision, vectorCollision, Engine, ())                                                   \
    X(Wiper, Wiper, wiper, Engine, ())                                                                                 \
    X(Sound, Sound, sound, Engine, ())

namespace dslib {

#define DSLIB_DECLARE_SERVICE_CLASS(step, type, slot, maker, args) class type;
DSLIB_GLOBAL_SERVICES(DSLIB_DECLARE_SERVICE_CLASS)
#undef DSLIB_DECLARE_SERVICE_CLASS

// The program-wide service table. It owns every service it holds from the
// moment a batch creates it until deinit destroys it; every slot is public so
// any engine code reaches its service through `theDSLib`.
class GlobalTable {
public:
    // Every step the two creation batches and the shut-down run, one per
    // service (plus the two steps that are calls on services that already
    // exist). The batches and deinit walk fixed lists of these.
    enum Step {
#define DSLIB_SERVICE_STEP(step, type, slot, maker, args) Step##step,
        DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_STEP)
#undef DSLIB_SERVICE_STEP
        // calls rather than services
        StepInputUpdate,  // the hub's first update, right after it exists
        StepCacheStrings, // localisation caches its texts for the language
        StepCount
    };

    GlobalTable() = default;
    GlobalTable(const GlobalTable&) = delete;
    GlobalTable& operator=(const GlobalTable&) = delete;
    virtual ~GlobalTable() = default;

    // Around the engine's start-up; nothing to do on this device.
    void preStartup()
    {}
    void postStartup()
    {}

    // First batch: the services the start-up needs before any data is read.
    void postInitCommon();
    // Second batch: the services of drawing, collision and menus.
    void preGame();
    // Destroys the services in the fixed shut-down order; every slot it
    // walks is null afterwards. The base-game and persistence slots are
    // emptied without deleting: their owner has destroyed them already.
    void deinit();

    // Sets every slot of this table to null (start-up, before anything exists).
    void clearSlots();

    // Whether a step has a slot (every step but the two calls).
    static bool hasSlot(Step step);
    // What a step's slot holds; null for an empty slot and for the two call
    // steps.
    void* serviceAt(Step step) const;
    // Puts a service of the step's class (given as void*) in its slot;
    // false, changing nothing, for the two call steps.
    bool setServiceAt(Step step, void* service);

    // The name of a step, for diagnostics.
    static const char* stepName(Step step);

#define DSLIB_SERVICE_SLOT(step, type, slot, maker, args) type* slot = nullptr;
    DSLIB_GLOBAL_SERVICES(DSLIB_SERVICE_SLOT)
#undef DSLIB_SERVICE_SLOT

protected:
    // Runs one creation step: constructs the service when its slot is empty
    // (or makes the call of a call step). Virtual so that a table for another
    // configuration can make its services its own way.
    virtual void create(Step step);
    // Destroys one service whose slot deinit has already emptied.
    virtual void destroy(Step step, void* service);

private:
    // How deinit disposes of an engine-made service: delete it, except where
    // an overload says otherwise.
    template <class T>
    void release(T* service);
    void release(FileResourceFactory* factory);
    void release(CorvaneSystemResourceFactory* factory);
    void release(ResourceManager* manager);

    // The resource factories belong to the resource manager once start-up
    // has appended them to it; deinit deletes the ones it never received.
    FileResourceFactory* m_releasedFileFactory = nullptr;
    CorvaneSystemResourceFactory* m_releasedSystemFactory = nullptr;
};

} // namespace dslib

// The one service table of the program. It points at the engine's own table
// until the title installs its extended table in its place.
extern dslib::GlobalTable* theDSLib;
