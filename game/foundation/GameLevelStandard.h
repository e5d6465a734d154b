#pragma once
// The base of the title's side-view levels. It loads one level data file
// ("/levels/<name>LevelData.blob", read and checked by LevelFile), builds the
// background layers, the collision segments and the space partition from it,
// owns the level's heads-up display, visual-effects manager, object factory
// and the actors spawned into it, and every frame moves the camera after the
// player's avatar: a look-ahead in the facing direction, a vertical lead
// driven by camera-bias messages, kept inside the level (not horizontally
// when the level wraps), with the layers scrolled by their parallax.
//
// A level file that is missing or refused leaves the level without data: one
// log line says so, the camera stays where it is and nothing is built from
// it. Values are 20.12 unless named otherwise.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "dslib/core/Box.h"
#include "dslib/core/BroadcastMember.h"
#include "dslib/core/Vector.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/LevelFile.h"
#include "game/foundation/VFXManager.h"
#include <vo/Lines.h>

namespace dslib {
class GameObject;
class GameState;
class Object;
} // namespace dslib

namespace game {

class GameActor;
class Hud;
class ObjectFactory;

// One byte of camera-bias flags: bit 0 up, bit 1 down, bit 2 left, bit 3
// right; the level applies it every frame until the next message.
struct CameraBiasMsg {
    std::uint8_t flags = 0;
};

class GameLevelStandard : public dslib::BroadcastMember<CameraBiasMsg> {
public:
    enum CameraBias : std::uint8_t { BIAS_UP = 0x1, BIAS_DOWN = 0x2, BIAS_LEFT = 0x4, BIAS_RIGHT = 0x8 };

    static constexpr const char* LEVEL_NAME = "Crumbs";
    static constexpr vo::Tune LEVEL_MUSIC = vo::music::Global_Mus_Factory;
    static constexpr std::uint8_t LEVEL_MUSIC_VOLUME = 51;
    static constexpr std::int32_t DEFAULT_START_X = 32;  // whole pixels
    static constexpr std::int32_t DEFAULT_START_Y = 240; // whole pixels
    static constexpr std::int32_t START_LOOK_AHEAD = 0x24000;
    static constexpr unsigned MAIN_LAYER_TILES = 1024;
    static constexpr unsigned OTHER_LAYER_TILES = 768;
    // How far around the screen objects stay switched on: a quarter of the
    // console screen's width and its whole height.
    static constexpr std::int32_t ACTIVATION_EXPAND_X = fx::fromPixels(64);
    static constexpr std::int32_t ACTIVATION_EXPAND_Y = fx::fromPixels(192);
    // Each wall forced scrolling puts beside its follow object: 500 px either
    // side of its centre.
    static constexpr std::int32_t FORCED_SCROLL_WALL_HALF_LENGTH = fx::fromPixels(500);

    // Builds the level from the named level data file.
    explicit GameLevelStandard(const char* levelName = LEVEL_NAME);
    ~GameLevelStandard() override;
    GameLevelStandard(const GameLevelStandard&) = delete;
    GameLevelStandard& operator=(const GameLevelStandard&) = delete;

    void receive(const CameraBiasMsg& message) override { m_cameraBias = message.flags; }
    // The heads-up display, the camera step, the visual effects.
    virtual void update();
    virtual void spawnLevelObjects() {}

    // Loads the level data file and everything built from it; a missing or
    // refused file changes nothing. Loading again, or another level, first
    // makes everything that points into the file held before let go of it
    // (see dropLevelData); so does destroying the level.
    void setLevel(const char* name);
    // Starts the hub music again from its beginning.
    void setLevelMusic();
    // The actor the factory makes for the record, appended to the spawn list
    // and added to the object root; null when the factory makes nothing.
    GameActor* spawn(const dslib::SpawnObject* record);
    // The level of the hub's state (the current state, with the hub's id),
    // which a level object's collectible is spawned into. The hub's state is
    // on a higher floor: it points this at its own level when it is made, so
    // that before any hub there is none (null).
    static inline GameLevelStandard* (*ms_levelOfHubState)(dslib::GameState* hub) = nullptr;
    // Deletes the spawned actors flagged remove-pending, keeping the others'
    // order.
    void checkSpawnList();
    void clearSpawnList();
    void cleanUpSpawnData();

    void updateScrolling(bool smooth);
    void checkScrollEdges();
    void updateSpacePartition();
    dslib::basic_sBox<int> getBoundingBoxForCamera() const;
    virtual bool safeToTrackPlayer() const { return true; }

    virtual void performEventsBaseOnPauseStatus(bool) {}
    // The level may always be paused and does nothing while paused.
    virtual bool isPauseExitValidating() const { return false; }
    virtual void pauseUpdate() {}
    virtual void resetLevel() {}
    virtual void resetLevelToCheckpoint() {}

    // Camera shake (the engine's; the title never shakes): frames first to
    // last, amplitudes growing from ampStart to ampEnd, at most stepLimit a
    // frame.
    void setCameraShake(unsigned first, unsigned last, const dslib::basic_uVector<int>& ampStart,
                        const dslib::basic_uVector<int>& ampEnd, int stepLimit);
    void cameraShake(dslib::basic_uVector<int>& position);

    // The camera step while a follow object leads the way instead of the
    // avatar (the engine's; the title never forces scrolling): the object
    // moves right at the forced-scroll speed, free of gravity and
    // collisions, the camera keeps its left edge in view, and two walls move
    // with it that keep the avatar inside the view.
    void updateForcedScrolling();
    dslib::GameObject* getForcedScrollFollowObject() const { return m_forcedScrollFollow; }
    // Fades both screens out to white.
    void startResetFade();
    // The camera step, unless the game is paused.
    void renderTree(unsigned, std::vector<dslib::Object*>&);
    // Places screen camera 1.
    void setCameraPosition(const dslib::basic_sVector<int>& eye, const dslib::basic_sVector<int>& lookAt,
                           const dslib::basic_sVector<int>& up);

    void addToDeleteList(dslib::Object* object);
    // Drops every entry for the object.
    void removeFromDeleteList(dslib::Object* object);
    void getLayerScrollParams(unsigned layer, int* x, int* y) const;

    // Whether a level file was loaded.
    bool hasLevel() const { return m_levelData != nullptr; }
    const dslib::LevelData* getLevelData() const { return m_levelData; }
    bool wraps() const { return m_wrapsHorizontally != 0; }
    Hud* getHud() const { return m_hud; }
    ObjectFactory* getObjectFactory() const { return m_objectFactory; }
    VFXManager& getVFXManager() { return m_vfxManager; }
    const std::list<GameActor*>& getSpawnList() const { return m_spawnList; }
    const std::list<dslib::Object*>& getDeleteList() const { return m_deleteList; }
    int getLayerHandle(unsigned i) const { return i < 8 ? m_layerHandles[i] : -1; }
    dslib::basic_sVector<int> getStartPosition() const { return m_startPosition; }

    // Camera state, open to the hub level and to tests.
    std::int32_t m_cameraX = 0, m_cameraY = 0;
    std::int32_t m_cameraTargetX = 0, m_cameraTargetY = 0;
    std::int32_t m_lookAhead = START_LOOK_AHEAD;
    std::int32_t m_verticalOffset = 0;
    std::int32_t m_rightScrollEdge = 0, m_leftScrollEdge = 0, m_topScrollEdge = 0;
    std::uint8_t m_softScrollEdges = 0;
    std::uint8_t m_cameraBias = 0;
    std::uint8_t m_layerScrollMask = 0;
    std::uint8_t m_activationSwitch = 1;

protected:
    void startCamera();
    // Steps of the camera step that forced scrolling shares: the vertical
    // target and offset from the avatar's centre y, the limiter that eases
    // the camera's y towards the 2D camera's, screen camera 1 at the 2D
    // camera's whole-pixel x, and the layers' parallax and auto-scroll.
    void stepVertical(std::int32_t avatarY, bool furtherLead);
    void limitVertical();
    void placeScreenCamera(std::int32_t y);
    void scrollLayers(bool smooth, bool horizontalAutoScrollOnly);
    // Before the level file goes: the background table (while it holds this
    // level's layers), the map layers filled from the file's records and the
    // tilesets they name, the segments, and the spawned actors' parameter
    // blocks let go of it.
    void dropLevelData();

    std::uint32_t m_sharedCameraIndex = 0;
    dslib::GameObject* m_forcedScrollFollow = nullptr;
    std::int32_t m_forcedScrollSpeed = 0x400000;
    int m_layerHandles[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::list<GameActor*> m_spawnList;
    std::list<dslib::Object*> m_deleteList;
    Hud* m_hud = nullptr;
    ObjectFactory* m_objectFactory = nullptr;
    VFXManager m_vfxManager;
    dslib::Object* m_objectRoot = nullptr;

    std::int32_t m_shakeOffset[3] = {};
    std::int32_t m_shakeTarget[3] = {};
    std::int32_t m_shakeAmpStart[3] = {};
    std::int32_t m_shakeAmpEnd[3] = {};
    std::int32_t m_shakeStepLimit = 0;
    std::int32_t m_shakeFrame = -1;
    std::uint32_t m_shakeFirst = 0, m_shakeLast = 0;

    dslib::ResourceRef<dslib::BinaryResourceData, 1> m_levelBlob;
    std::unique_ptr<LevelFile> m_levelFile;
    const dslib::LevelData* m_levelData = nullptr;
    dslib::basic_sVector<int> m_startPosition;
    std::uint8_t m_wrapsHorizontally = 0;
};

} // namespace game
