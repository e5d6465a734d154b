/*
 * Builds and runs one side-scrolling level: it loads the level file, fills the background,
 * collision and activation systems from it, owns the spawned actors and steers the view. The
 * constructor loads the level before placing the camera, because the placement needs the level's
 * size. A scrolling step takes a target from the player's box, adds eased offsets, applies edges
 * and shake, and then passes the result to the 2D camera, the screen camera and the layers. Other
 * systems may point into the level file, so dropLevelData cuts those ties before the file is
 * replaced or freed.
 */
#include "game/foundation/GameLevelStandard.h"

#include <algorithm>
#include <string>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Math.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"
#include "dslib/render/TilesetManager.h"
#include "dslib/render/Wiper.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"
#include "dslib/world/WorldMath.h"
#include "game/foundation/GameActor.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Hud.h"
#include "game/foundation/ObjectFactory.h"
#include "game/foundation/Player.h"
#include "port/Display.h"
#include "port/Print.h"

namespace game {

namespace {

dslib::basic_uVector<int> uvec(std::int32_t x, std::int32_t y, std::int32_t z = 0)
{
    return dslib::basic_uVector<int>::fromRaw(x, y, z);
}

// The exact integer square root, bit by bit.
std::uint32_t isqrt64(std::uint64_t v)
{
    std::uint64_t result = 0;
    // The largest power of four in 64 bits. The loop below lowers it to the largest one not above
    // v; for v = 0 it runs down to 0 and the result is 0.
    std::uint64_t bit = std::uint64_t(1) << 62;
    while (bit > v)
        bit >>= 2;
    while (bit) {
        // Each pass settles one binary digit of the root. For v = 10: bit 4 fits, leaving v = 6
        // and result 4; bit 1 fits as 6 >= 5, leaving result 2 + 1 = 3, the root rounded down.
        if (v >= result + bit) {
            v -= result + bit;
            result = (result >> 1) + bit;
        } else {
            result >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<std::uint32_t>(result);
}

} // namespace

// A failed setLevel leaves m_levelData null; startCamera then only prints a message, and update
// skips scrolling.
GameLevelStandard::GameLevelStandard(const char* levelName)
{
    m_hud = new Hud();
    if (theDSLib->screens) m_objectRoot = theDSLib->screens->getTopRoot();
    m_objectFactory = new ObjectFactory(1, 2, m_sharedCameraIndex);
    setLevel(levelName);
    m_hud->showHud(Hud::LETTER_METER);
    startCamera();
}

// The actors go before the level data, so the actor loop in dropLevelData finds an empty list
// here. The parsed file is freed before the blob it was read from.
GameLevelStandard::~GameLevelStandard()
{
    if (theDSLib->vectorCollision) theDSLib->vectorCollision->unloadLevel();
    if (theDSLib->spacePartition) theDSLib->spacePartition->unloadLevel();
    if (theDSLib->objectCollision) theDSLib->objectCollision->clearEntries();
    cleanUpSpawnData();
    delete m_hud;
    m_hud = nullptr;
    if (m_levelData) dropLevelData();
    m_levelData = nullptr;
    m_levelFile.reset();
    m_levelBlob = dslib::ResourceRef<dslib::BinaryResourceData, 1>();
    // The world's view goes with the world. The screens after the level have
    // none, and their characters take touches through the 2D camera's corner:
    // left where the hub's view last stood, it moved every touch on them (the
    // reveal's companion took taps meant for the machine's switch).
    if (theDSLib && theDSLib->camera2D) *theDSLib->camera2D = dslib::Camera2D();
}

// Loads a level by name and replaces the current one. All the checks come first, so a missing or
// unreadable file returns with the old level still in place.
void GameLevelStandard::setLevel(const char* name)
{
    const std::string path = std::string("/levels/") + (name ? name : "") + "LevelData.blob";
    if (!theDSLib->resourceManager) return;
    dslib::ResourceRef<dslib::ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(path);
    if (!found) return;
    dslib::ResourceRef<dslib::BinaryResourceData, 1> blob(found);
    const dslib::ResourceData* loaded = found.get();
    auto file = std::make_unique<LevelFile>();
    // The order of these tests matters: the cast to BinaryResourceData is valid only once the type
    // has been checked.
    if (!loaded || loaded->getType() != dslib::ResourceData::kBinary ||
        !file->read(*static_cast<const dslib::BinaryResourceData*>(loaded))) {
        OSi_Printf("GameLevelStandard: level file %s is unreadable; the level stays as it was\n", path.c_str());
        return;
    }
    // The new file is good: it replaces the one held before, once nothing
    // built from the old one points into it any more.
    if (m_levelData) dropLevelData();
    m_levelBlob = blob;
    m_levelFile = std::move(file);
    m_levelData = m_levelFile->data();
    const dslib::LevelData& level = *m_levelData;

    if (theDSLib->tilesetManager) theDSLib->tilesetManager->clear(true);
    const unsigned layers = std::min<unsigned>(level.layerCount, LevelFile::MAX_LAYERS);
    for (unsigned i = 0; i < layers; ++i) {
        const dslib::BGLayerData& record = level.layers[i];
        dslib::BGSpec spec(dslib::SCREEN_CHOICE_1, dslib::BGSpec::PRESET_TILED);
        spec.load(&record);
        // The main layer is known by its priority, not by its index. If several layers share that
        // priority, the last one decides whether the level wraps.
        const bool main = record.priority == level.mainLayerPriority;
        spec.screenTileLimit(static_cast<unsigned short>(main ? MAIN_LAYER_TILES : OTHER_LAYER_TILES));
        // A layer that uses the same tileset as an earlier one shares it instead of loading it
        // again. If layers 0 and 2 name one tileset, layer 2 is given layer 0's handle; the handle
        // is passed, not the layer index.
        if (i > 0 && record.tileset) {
            for (unsigned j = 0; j < i; ++j)
                if (level.layers[j].tileset == record.tileset && m_layerHandles[j] >= 0) {
                    spec.shareTileset(static_cast<unsigned>(m_layerHandles[j]));
                    break;
                }
        }
        // Without a background manager the handle is -1, which later code takes as "no layer".
        m_layerHandles[i] = theDSLib->bgManager ? theDSLib->bgManager->addSpec(spec) : -1;
        if (main) m_wrapsHorizontally = record.wrap;
    }
    // The table is configured and loaded once, after every spec has been added.
    if (theDSLib->bgManager && layers) {
        theDSLib->bgManager->configure();
        theDSLib->bgManager->load();
    }

    // The default start holds unless the first spawn group has an object of type 0. With several
    // such objects the last one wins, and negative coordinates are raised to 0.
    m_startPosition = dslib::worldfx::vec(fx::fromPixels(DEFAULT_START_X), fx::fromPixels(DEFAULT_START_Y));
    if (level.spawnGroupCount > 0) {
        const dslib::SpawnGroup& first = level.spawnGroups[0];
        for (std::uint32_t i = 0; i < first.count; ++i)
            if (first.objects[i].type == 0)
                m_startPosition = dslib::worldfx::vec(fx::fromPixels(std::max(first.objects[i].x, 0)),
                                                      fx::fromPixels(std::max(first.objects[i].y, 0)));
    }

    if (dslib::Camera2D* camera = theDSLib->camera2D) {
        camera->m_worldSize =
            dslib::worldfx::vec(fx::fromPixels(std::int32_t(level.width)), fx::fromPixels(std::int32_t(level.height)));
        // A wrapping level has no left or right end, so the camera must not be clamped there.
        camera->m_clampX = !m_wrapsHorizontally;
        camera->m_clampY = false;
        camera->m_position = m_startPosition;
        // m_topLeft is read just below, so it has to be worked out from the new position first.
        camera->updateLocation();
        const std::int32_t x = dslib::worldfx::rx(camera->m_topLeft);
        const std::int32_t y = dslib::worldfx::ry(camera->m_topLeft);
        // The layers are set straight to their places for the first view, each scaled by its own
        // parallax, rather than scrolled there.
        for (unsigned i = 0; i < layers; ++i)
            if (theDSLib->bgManager && m_layerHandles[i] >= 0)
                theDSLib->bgManager->setPosition(
                    static_cast<unsigned>(m_layerHandles[i]),
                    uvec(fx::mulRounded(x, level.layers[i].parallaxX), fx::mulRounded(y, level.layers[i].parallaxY)));
    }

    if (theDSLib->vectorCollision) theDSLib->vectorCollision->loadLevel(m_levelData, m_wrapsHorizontally != 0);
    if (theDSLib->spacePartition) theDSLib->spacePartition->loadLevel(level.width, level.height);
    if (theDSLib->objectCollision) {
        theDSLib->objectCollision->m_usePartition = 1;
        theDSLib->objectCollision->m_copyCells = 1;
    }
    // The activation box can be placed only after loadLevel has set up the partition above.
    updateSpacePartition();

    if (layers >= 1) G2_SetBG1Priority(level.layers[0].priority);
    if (layers >= 2) G2_SetBG2Priority(level.layers[1].priority);
    if (layers >= 3) G2_SetBG3Priority(level.layers[2].priority);
    // Level layers 0 to 2 sit on BG1 to BG3. On the DS the lower-numbered background wins at equal
    // priority, so BG0, given the main layer's priority, shows just in front of that layer.
    G2_SetBG0Priority(level.mainLayerPriority);
}

void GameLevelStandard::startCamera()
{
    if (!m_levelData) {
        OSi_Printf("GameLevelStandard: no level data; the camera is not placed\n");
        return;
    }
    // The start view is a fixed spot, not m_startPosition. On a 256 by 192 screen it is x = 32 -
    // 128 + 140 = 44 and y = 240 - 96 = 144, before the limits below.
    std::int32_t x = 32 - dslib::LCD_WIDTH_HALF + 140;
    std::int32_t y = 240 - dslib::LCD_HEIGHT_HALF;
    // The view stays 8 pixels short of the far edges. A level 300 pixels wide gives maxX = 300 -
    // 256 - 8 = 36, so the start x drops from 44 to 36.
    const std::int32_t maxX = std::int32_t(m_levelData->width) - dslib::LCD_WIDTH - 8;
    const std::int32_t maxY = std::int32_t(m_levelData->height) - dslib::LCD_HEIGHT - 8;
    if (x < 0)
        x = 0;
    else if (x > maxX)
        x = maxX;
    if (y < 0)
        y = 0;
    else if (y > maxY)
        y = maxY;
    m_cameraX = fx::fromPixels(x);
    m_cameraY = fx::fromPixels(y);
    m_lookAhead = START_LOOK_AHEAD;
    if (theDSLib->camera2D) theDSLib->camera2D->setTopLeftPosition(dslib::worldfx::vec(m_cameraX, m_cameraY));
    updateSpacePartition();
}

void GameLevelStandard::update()
{
    if (m_hud) m_hud->update();
    if (m_levelData) updateScrolling(true);
    m_vfxManager.update();
}

void GameLevelStandard::setLevelMusic()
{
    if (!theDSLib->brontSound) return;
    theDSLib->brontSound->stopMusic();
    playMusic(theDSLib->brontSound, LEVEL_MUSIC, LEVEL_MUSIC_VOLUME, true);
}

// The spawn list owns the actor and the object root is only told of it. Returns null when the
// factory makes nothing, and then neither list changes.
GameActor* GameLevelStandard::spawn(const dslib::SpawnObject* record)
{
    GameActor* actor = m_objectFactory ? m_objectFactory->spawnFromType(record) : nullptr;
    if (!actor) return nullptr;
    m_spawnList.push_back(actor);
    if (m_objectRoot) m_objectRoot->add(actor);
    return actor;
}

// Deletes the actors marked for removal. The factory is told first, because its call reads the
// type and id from the actor, and erase hands back the next position so the walk can go on.
void GameLevelStandard::checkSpawnList()
{
    for (auto it = m_spawnList.begin(); it != m_spawnList.end();) {
        GameActor* actor = *it;
        if (!(actor->getFlags() & dslib::Object::FLAG_REMOVE_PENDING)) {
            ++it;
            continue;
        }
        if (m_objectFactory) m_objectFactory->removeActorByID(actor->getSpawnRecord().type, actor->getUniqueId());
        delete actor;
        it = m_spawnList.erase(it);
    }
}

void GameLevelStandard::clearSpawnList()
{
    for (GameActor* actor : m_spawnList) {
        // An actor may also wait on the delete list. It is taken off here, or cleanUpSpawnData
        // would delete it a second time.
        removeFromDeleteList(actor);
        if (m_objectFactory) m_objectFactory->removeActorByID(actor->getSpawnRecord().type, actor->getUniqueId());
        delete actor;
    }
    m_spawnList.clear();
}

// The factory goes last, since clearSpawnList still reports each actor to it.
void GameLevelStandard::cleanUpSpawnData()
{
    clearSpawnList();
    for (dslib::Object* object : m_deleteList)
        delete object;
    m_deleteList.clear();
    delete m_objectFactory;
    m_objectFactory = nullptr;
}

void GameLevelStandard::addToDeleteList(dslib::Object* object)
{
    m_deleteList.push_back(object);
}

void GameLevelStandard::removeFromDeleteList(dslib::Object* object)
{
    m_deleteList.remove(object);
}

dslib::basic_sBox<int> GameLevelStandard::getBoundingBoxForCamera() const
{
    return the.player ? the.player->getPlayerAbsBoundingBox() : dslib::basic_sBox<int>();
}

// Every call moves the look-ahead, the vertical offset and a running shake on by one step, so
// their speed depends on how often this is called. Both update and renderTree call it.
void GameLevelStandard::updateScrolling(bool smooth)
{
    using dslib::worldfx::rx;
    using dslib::worldfx::ry;
    const dslib::basic_sBox<int> box = getBoundingBoxForCamera();
    const std::int32_t px = (rx(box.min) + rx(box.max)) >> 1;
    const std::int32_t py = (ry(box.min) + ry(box.max)) >> 1;

    // The target is the left edge of a screen centred on the player, not the centre itself.
    m_cameraTargetX = px - fx::fromPixels(dslib::LCD_WIDTH_HALF);

    const bool facingLeft = the.player && the.player->getFlipX();
    // The look-ahead keeps 96% of itself and gains 0.6 pixel towards the facing side, so it
    // settles where loss equals gain: 2458 / (164 / 4096) is about 61390, or 15 pixels. A turn
    // therefore slides the view across instead of jumping.
    m_lookAhead = fx::mulRounded(m_lookAhead, 3932) + (facingLeft ? -2458 : 2458);
    // A bias adds half a pixel per step, which moves the resting point from 15 to about 27 pixels
    // when it agrees with the facing and to 2.5 when it opposes it. Left wins if both bits are
    // set.
    if (m_cameraBias & BIAS_LEFT)
        m_lookAhead -= fx::HALF;
    else if (m_cameraBias & BIAS_RIGHT)
        m_lookAhead += fx::HALF;

    stepVertical(py, !m_activationSwitch);
    m_cameraX = m_cameraTargetX + m_lookAhead;
    m_cameraY = m_cameraTargetY + m_verticalOffset;
    if (!safeToTrackPlayer()) limitVertical();

    // The edges are applied before the shake so that it starts from a valid view, and again after
    // it so that it cannot push the view out of the level.
    checkScrollEdges();
    if (m_shakeFrame >= 0) {
        dslib::basic_uVector<int> p = uvec(m_cameraX, m_cameraY);
        cameraShake(p);
        m_cameraX = p.x.raw();
        m_cameraY = p.y.raw();
        checkScrollEdges();
    }
    if (theDSLib->camera2D) theDSLib->camera2D->setTopLeftPosition(dslib::worldfx::vec(m_cameraX, m_cameraY));
    placeScreenCamera(g_isKvadra ? 0 : fx::fromPixels(16));
    // With the switch off the active area is the whole level and need not move; with it on, it
    // follows the camera and must be placed after the camera is.
    if (m_activationSwitch) updateSpacePartition();
    scrollLayers(smooth, false);
}

// Works out the target for the top of the screen. The old target is held within 15 pixels of
// avatarY and then raised by half a screen plus 10. With the avatar at 300 and an old target of
// 179, it is held at 285 and becomes 285 - 106 = 179, or 154 with the further lead of 25 pixels.
void GameLevelStandard::stepVertical(std::int32_t avatarY, bool furtherLead)
{
    if (m_cameraTargetY < avatarY - 61440)
        m_cameraTargetY = avatarY - 61440;
    else if (m_cameraTargetY > avatarY + 61440)
        m_cameraTargetY = avatarY + 61440;
    m_cameraTargetY -= fx::fromPixels(dslib::LCD_HEIGHT_HALF + 10);
    if (furtherLead) m_cameraTargetY -= 102400;

    // Eases like the look-ahead, keeping 89% per step. A held bias adds 3.2 pixels a step and
    // settles near 29 pixels; once released, the offset fades back to 0.
    m_verticalOffset = fx::mulRounded(m_verticalOffset, 3645);
    if (m_cameraBias & BIAS_DOWN)
        m_verticalOffset += 13107;
    else if (m_cameraBias & BIAS_UP)
        m_verticalOffset -= 13107;
}

// Damps vertical movement against the camera's present top edge, so it must run before the camera
// is given the new position.
void GameLevelStandard::limitVertical()
{
    if (!theDSLib->camera2D) return;
    const std::int32_t c = dslib::worldfx::ry(theDSLib->camera2D->m_topLeft);
    const std::int32_t d = m_cameraY - c;
    // Moves under 12.5 pixels are dropped, and the offset is rewritten so that target plus offset
    // still equals the held position. Larger moves lose 12.5 pixels: a jump of 20 becomes 7.5.
    if (d > -51200 && d < 51200) {
        m_cameraY = c;
        m_verticalOffset = c - m_cameraTargetY;
    } else {
        m_cameraY += d >= 0 ? -51200 : 51200;
    }
}

// Places the screen camera at the 2D camera's left edge, cut to whole pixels, looking straight
// along z. The 2D camera must have been moved first.
void GameLevelStandard::placeScreenCamera(std::int32_t y)
{
    dslib::Camera3D* screenCamera = theDSLib->screens ? theDSLib->screens->getCamera(1) : nullptr;
    if (!screenCamera) return;
    const std::int32_t x =
        theDSLib->camera2D ? fx::fromPixels(fx::toPixels(dslib::worldfx::rx(theDSLib->camera2D->m_topLeft))) : 0;
    screenCamera->positionCamera(uvec(x, y, fx::ONE), uvec(x, y, 0), screenCamera->getUp());
}

void GameLevelStandard::scrollLayers(bool smooth, bool horizontalAutoScrollOnly)
{
    if (!m_levelData || !theDSLib->bgManager) return;
    const unsigned layers = std::min<unsigned>(m_levelData->layerCount, LevelFile::MAX_LAYERS);
    for (unsigned i = 0; i < layers; ++i) {
        // A set bit in the mask leaves that layer where it is, as does a handle of -1.
        if ((m_layerScrollMask >> i) & 1 || m_layerHandles[i] < 0) continue;
        const dslib::BGLayerData& layer = m_levelData->layers[i];
        const unsigned handle = static_cast<unsigned>(m_layerHandles[i]);
        // Parallax is a fixed-point factor: with 2048, one half, a camera at 100 pixels puts the
        // layer at 50.
        std::int32_t x = fx::mulRounded(m_cameraX, layer.parallaxX);
        std::int32_t y = fx::mulRounded(m_cameraY, layer.parallaxY);
        if (layer.autoScrollX || layer.autoScrollY) {
            const dslib::basic_uVector<int> now = theDSLib->bgManager->getPosition(handle);
            if (horizontalAutoScrollOnly) {
                // Forced scrolling carries such a layer on by its horizontal
                // speed alone, also when that speed is 0.
                x = now.x.raw() + layer.autoScrollX * dslib::RootObject::ms_frameTime;
            } else {
                // An axis with its own speed goes on from the layer's present position and ignores
                // the camera; the other axis keeps its parallax value.
                if (layer.autoScrollX) x = now.x.raw() + layer.autoScrollX * dslib::RootObject::ms_frameTime;
                if (layer.autoScrollY) y = now.y.raw() + layer.autoScrollY * dslib::RootObject::ms_frameTime;
            }
        }
        if (smooth)
            theDSLib->bgManager->scrollToPosition(handle, uvec(x, y));
        else
            theDSLib->bgManager->setPosition(handle, uvec(x, y));
    }
}

// Scrolls by a moving object instead of the player. The look-ahead is added but not eased here, so
// it keeps its last value, and checkScrollEdges is not applied.
void GameLevelStandard::updateForcedScrolling()
{
    using dslib::worldfx::rx;
    using dslib::worldfx::ry;
    dslib::GameObject* follow = m_forcedScrollFollow;
    if (!follow) return;
    // The object only sets the pace, so gravity, walls and other objects must not slow or divert
    // it.
    follow->setWorldFlag(
        dslib::GameObject::WF_GRAVITY | dslib::GameObject::WF_VECTOR_COLLISION | dslib::GameObject::WF_ONE_WAY, false);
    follow->setCheckObjectCollision(false, false, false);
    const dslib::basic_sVector<int>& v = follow->getVelocity();
    follow->setVelocity(dslib::worldfx::vec(fx::toPixels(m_forcedScrollSpeed), ry(v), dslib::worldfx::rz(v)));
    // The object is stepped before its box is read, so the view and the walls below use its new
    // position.
    follow->update();
    const dslib::basic_sBox<int> followBox = follow->getAbsBoundingBox();
    m_cameraTargetX = rx(followBox.min);

    const dslib::basic_sBox<int> avatar = getBoundingBoxForCamera();
    stepVertical((ry(avatar.min) + ry(avatar.max)) >> 1, true);
    m_cameraX = m_cameraTargetX + m_lookAhead;
    m_cameraY = m_cameraTargetY + m_verticalOffset;
    // Without a player on the ground the vertical damping applies, as it also does when there is
    // no player.
    if (!(the.player && the.player->onGround())) limitVertical();

    if (theDSLib->camera2D) theDSLib->camera2D->setTopLeftPosition(dslib::worldfx::vec(m_cameraX, m_cameraY));
    const std::int32_t top = theDSLib->camera2D ? fx::toPixels(ry(theDSLib->camera2D->m_topLeft)) : 0;
    placeScreenCamera(fx::fromPixels(top - dslib::LCD_HEIGHT));

    if (dslib::VectorCollision* collision = theDSLib->vectorCollision) {
        dslib::CollisionVector wall;
        wall.owner = follow;
        // Two upright walls that face each other enclose the play area, one 15 pixels in from the
        // object's left side and one 320 pixels past its right side. Their directions are
        // opposite, matching the sides they face.
        wall.halfLength = FORCED_SCROLL_WALL_HALF_LENGTH;
        wall.centreX = rx(followBox.min) + fx::fromPixels(15);
        wall.centreY = ry(followBox.min);
        wall.directionX = 0;
        wall.directionY = fx::ONE;
        wall.type = dslib::CollisionVector::TYPE_WALL_FACING_RIGHT;
        collision->addDynamicVector(wall);
        wall.centreX = rx(followBox.max) + fx::fromPixels(320);
        wall.directionY = -fx::ONE;
        wall.type = dslib::CollisionVector::TYPE_WALL_FACING_LEFT;
        collision->addDynamicVector(wall);
    }
    updateSpacePartition();
    scrollLayers(true, true);
}

void GameLevelStandard::startResetFade()
{
    OSi_Printf("SET TICK FADE \n");
    if (dslib::Wiper* wiper = theDSLib->wiper) {
        wiper->wipeOut(dslib::Wiper::FADE_WHITE, false, nullptr, 1, 0);
        wiper->wipeOut(dslib::Wiper::FADE_WHITE, true, nullptr, 1, 0);
    }
}

void GameLevelStandard::renderTree(unsigned, std::vector<dslib::Object*>&)
{
    if (theDSLib->baseGame && theDSLib->baseGame->isPaused()) return;
    updateScrolling(true);
}

void GameLevelStandard::setCameraPosition(const dslib::basic_sVector<int>& eye, const dslib::basic_sVector<int>& lookAt,
                                          const dslib::basic_sVector<int>& up)
{
    dslib::Camera3D* camera = theDSLib->screens ? theDSLib->screens->getCamera(1) : nullptr;
    if (!camera) return;
    const auto raw = [](const dslib::basic_sVector<int>& v) {
        return uvec(dslib::worldfx::rx(v), dslib::worldfx::ry(v), dslib::worldfx::rz(v));
    };
    camera->positionCamera(raw(eye), raw(lookAt), raw(up));
}

// Needs a loaded level, because m_levelFile is used without a test; callers check m_levelData
// first.
void GameLevelStandard::dropLevelData()
{
    // Everything that points into the level file lets go of it before it
    // goes. The background table is configured as a whole, and while it holds
    // this level's layers it holds nothing else: it is emptied, and the map
    // layers and the tilesets its loaders filled from the file's records
    // with it. A table that a change of game state already emptied holds
    // nothing of the file.
    const bool tableHoldsLayers =
        theDSLib->bgManager && m_layerHandles[0] >= 0 &&
        m_levelFile->holdsLayer(theDSLib->bgManager->getBGLayerData(static_cast<unsigned>(m_layerHandles[0])));
    // Whether the table held this level's layers was found out above, before it is emptied and the
    // handles are reset, since both steps destroy what the test looks at.
    if (tableHoldsLayers) theDSLib->bgManager->clear();
    if (dslib::Background* background = theDSLib->background) {
        for (unsigned i = 0; i < dslib::Background::LAYER_COUNT; ++i) {
            dslib::Layer& map = background->getLayer(i);
            // A map layer is cleared if its record lies in the file. While the table held this
            // level, having a tileset is enough, because those tilesets came from the file too.
            if (m_levelFile->holdsLayer(map.getRecord()) || (tableHoldsLayers && map.getTileset())) map.clear();
        }
    }
    if (tableHoldsLayers && theDSLib->tilesetManager) theDSLib->tilesetManager->clear(true);
    // All handles are reset because the next level may have fewer layers and would leave the old
    // numbers in the rest.
    for (int& handle : m_layerHandles)
        handle = -1;
    if (theDSLib->vectorCollision) theDSLib->vectorCollision->unloadLevel();
    // Actors spawned from the file's records keep a copy of the record.
    for (GameActor* actor : m_spawnList)
        if (m_levelFile->holdsParams(actor->getSpawnRecord().params)) actor->forgetSpawnParams();
    m_wrapsHorizontally = 0;
}

// Keeps the view inside the level. The level's own ends are hard and come before the soft edges; a
// wrapping level has no hard ends on x.
void GameLevelStandard::checkScrollEdges()
{
    if (!m_levelData) return;
    const bool wrap = m_wrapsHorizontally != 0;
    const std::int32_t maxX = fx::fromPixels(std::int32_t(m_levelData->width) - dslib::LCD_WIDTH);
    if (m_cameraX < 0 && !wrap) {
        m_cameraX = 0;
    } else if (m_softScrollEdges && m_cameraX < m_leftScrollEdge) {
        // Outside a soft edge the gap halves on each call and closes once it is half a pixel or
        // less: 8 pixels out becomes 4, then snaps in the end. The look-ahead is rewritten to
        // match, so the next step starts from the corrected place.
        const std::int32_t d = m_leftScrollEdge - m_cameraX;
        m_cameraX = d <= fx::HALF ? m_leftScrollEdge : m_leftScrollEdge - (d >> 1);
        m_lookAhead = m_cameraX - m_cameraTargetX;
    } else if (m_cameraX > maxX && !wrap) {
        m_cameraX = maxX;
    } else if (m_softScrollEdges && m_cameraX > m_rightScrollEdge - fx::fromPixels(dslib::LCD_WIDTH)) {
        // m_cameraX is the left side of the view, so the right limit is one screen width less: an
        // edge at 1000 stops it at 1000 - 256 = 744.
        const std::int32_t r = m_rightScrollEdge - fx::fromPixels(dslib::LCD_WIDTH);
        const std::int32_t d = m_cameraX - r;
        m_cameraX = d <= fx::HALF ? r : r + (d >> 1);
        m_lookAhead = m_cameraX - m_cameraTargetX;
    }

    const std::int32_t maxY = fx::fromPixels(std::int32_t(m_levelData->height) - dslib::LCD_HEIGHT);
    if (m_cameraY < 0) {
        m_cameraY = 0;
    } else if (m_cameraY > maxY) {
        // Height is limited even in a wrapping level, which wraps on x alone.
        m_cameraY = maxY;
    } else if (m_softScrollEdges && m_topScrollEdge != 0 && m_cameraY < m_topScrollEdge) {
        // The soft top edge stops the view at once, without easing, and a value of 0 means there
        // is none.
        m_cameraY = m_topScrollEdge;
        m_verticalOffset = m_topScrollEdge - m_cameraTargetY;
    }
}

// Sets the area in which objects are active: the screen plus a margin with the switch on,
// otherwise the whole level. Without level data the far corner is 0, 0.
void GameLevelStandard::updateSpacePartition()
{
    if (!theDSLib->spacePartition) return;
    dslib::basic_sBox<int> box;
    if (m_activationSwitch && theDSLib->camera2D) {
        const dslib::basic_sBox<int> screen = theDSLib->camera2D->getScreenBox();
        box.min =
            dslib::worldfx::vec(dslib::worldfx::rx(screen.min) - ACTIVATION_EXPAND_X,
                                dslib::worldfx::ry(screen.min) - ACTIVATION_EXPAND_Y, dslib::worldfx::rz(screen.min));
        box.max =
            dslib::worldfx::vec(dslib::worldfx::rx(screen.max) + ACTIVATION_EXPAND_X,
                                dslib::worldfx::ry(screen.max) + ACTIVATION_EXPAND_Y, dslib::worldfx::rz(screen.max));
    } else {
        const std::int32_t w = m_levelData ? fx::fromPixels(std::int32_t(m_levelData->width)) : 0;
        const std::int32_t h = m_levelData ? fx::fromPixels(std::int32_t(m_levelData->height)) : 0;
        box.max = dslib::worldfx::vec(w, h);
    }
    theDSLib->spacePartition->moveActivation(box);
}

// Starts a shake and replaces one still running. The first and last frames count from this call,
// and the offsets restart at 0.
void GameLevelStandard::setCameraShake(unsigned first, unsigned last, const dslib::basic_uVector<int>& ampStart,
                                       const dslib::basic_uVector<int>& ampEnd, int stepLimit)
{
    m_shakeFrame = 0;
    m_shakeFirst = first;
    m_shakeLast = last;
    m_shakeAmpStart[0] = ampStart.x.raw(), m_shakeAmpStart[1] = ampStart.y.raw(), m_shakeAmpStart[2] = ampStart.z.raw();
    m_shakeAmpEnd[0] = ampEnd.x.raw(), m_shakeAmpEnd[1] = ampEnd.y.raw(), m_shakeAmpEnd[2] = ampEnd.z.raw();
    m_shakeStepLimit = stepLimit;
    for (int i = 0; i < 3; ++i)
        m_shakeOffset[i] = m_shakeTarget[i] = 0;
}

void GameLevelStandard::cameraShake(dslib::basic_uVector<int>& position)
{
    const std::uint32_t c = static_cast<std::uint32_t>(m_shakeFrame);
    // Frames before the first are only counted, which delays the shake. A frame count of -1 means
    // no shake is running.
    if (c < m_shakeFirst) {
        m_shakeFrame = c <= m_shakeLast ? m_shakeFrame + 1 : -1;
        return;
    }
    if (c > m_shakeLast) {
        m_shakeFrame = -1;
        return;
    }
    std::int64_t d[3];
    std::uint64_t sum = 0;
    for (int i = 0; i < 3; ++i) {
        // The offset walks in a straight line from its present place to the target, so the
        // distance left is the length of this difference.
        d[i] = std::int64_t(m_shakeTarget[i]) - m_shakeOffset[i];
        sum += static_cast<std::uint64_t>(d[i] * d[i]);
    }
    const std::uint32_t len = isqrt64(sum);
    std::int32_t p[3] = {position.x.raw(), position.y.raw(), position.z.raw()};
    if (len > 0) {
        const std::uint32_t step =
            std::min<std::uint32_t>(len, static_cast<std::uint32_t>(std::max(m_shakeStepLimit, 0)));
        // The share of the distance covered now, in 4096ths. With 10 left and a limit of 4 it is
        // 1638, or 40% on each axis; with the limit at or above the distance it is 4096 and the
        // target is reached.
        const std::int64_t ratio = ((std::int64_t(step) << 32) / len) >> 20;
        for (int i = 0; i < 3; ++i) {
            const std::int32_t move = fx::mulRounded(d[i], ratio);
            p[i] += move;
            m_shakeOffset[i] += move;
        }
    } else if (m_shakeOffset[0] || m_shakeOffset[1] || m_shakeOffset[2]) {
        // The target was reached away from the centre, so the next one is the centre. A new random
        // target is drawn only from there, which makes the shake swing out and back.
        m_shakeTarget[0] = m_shakeTarget[1] = m_shakeTarget[2] = 0;
    } else {
        // A shake whose last frame is its first has nothing to interpolate:
        // it uses the start amplitude.
        const std::uint32_t span = m_shakeLast - m_shakeFirst;
        const std::int64_t t = span ? fx::div64(c - m_shakeFirst, span) : 0;
        for (int i = 0; i < 3; ++i) {
            // The amplitude runs from start to end over the shake: for frames 10 to 30, frame 20
            // is halfway between them.
            const std::int32_t a =
                m_shakeAmpStart[i] + fx::mulRounded(std::int64_t(m_shakeAmpEnd[i]) - m_shakeAmpStart[i], t);
            m_shakeTarget[i] = 0;
            // Taking off half the amplitude centres the draw on 0, so the amplitude is the full
            // width of the swing. An axis with none keeps its target at 0.
            if (a > 0)
                m_shakeTarget[i] = static_cast<std::int32_t>(dslib::Math::rand(static_cast<unsigned>(a))) - (a >> 1);
        }
    }
    position = uvec(p[0], p[1], p[2]);
    ++m_shakeFrame;
}

// Gives a layer's parallax position without its own scrolling. The outputs are left untouched
// without level data or for a layer out of range, and either pointer may be null.
void GameLevelStandard::getLayerScrollParams(unsigned layer, int* x, int* y) const
{
    if (!m_levelData || layer >= m_levelData->layerCount) return;
    if (x) *x = fx::mulRounded(m_cameraX, m_levelData->layers[layer].parallaxX);
    if (y) *y = fx::mulRounded(m_cameraY, m_levelData->layers[layer].parallaxY);
}

} // namespace game
