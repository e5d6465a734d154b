/*
 * Builds a list of background layers, from level data or from what the background manager already
 * holds, and turns the camera's corner into a position for each on every update. Set-up sizes and
 * places the camera first, since the layer positions are computed from it. Automatic drift is kept
 * per entry and added on top.
 */
#include "dslib/world/LayerScroller.h"

#include <cstring>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/BGSpec.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LevelData.h"
#include "dslib/world/WorldMath.h"

namespace dslib {

void LayerScroller::clear()
{
    // Swapping with an empty vector also gives up the old storage, which clear() alone would keep.
    std::vector<Entry>().swap(m_entries);
}

void LayerScroller::initWorldSize(int width, int height, const basic_sVector<int>& start, bool place)
{
    Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    if (!camera) return;
    camera->m_worldSize = worldfx::vec(fx::fromPixels(width - 1), fx::fromPixels(height - 1), 0);
    camera->m_clampX = true;
    camera->m_clampY = true;
    if (place) {
        camera->m_position = start;
        camera->updateLocation();
    }
}

void LayerScroller::initFromLevelData(const LevelData* data, const basic_sVector<int>& start, bool place, bool screen,
                                      unsigned tileLimit)
{
    // Emptied before the null check, so a call without data leaves no entries pointing at an old
    // level's records.
    clear();
    BGManager* manager = theDSLib ? theDSLib->bgManager : nullptr;
    if (!data || !manager) return;
    initWorldSize(data->width, data->height, start, place);
    for (unsigned i = 0; data->layers && i < data->layerCount; ++i) {
        const BGLayerData& record = data->layers[i];
        BGSpec spec(screen ? SCREEN_CHOICE_1 : SCREEN_CHOICE_0, BGSpec::PRESET_TILED);
        spec.load(&record);
        if (tileLimit != 0) spec.screenTileLimit(static_cast<unsigned short>(tileLimit));
        // The first earlier layer with the same tileset lends it.
        for (const Entry& earlier : m_entries) {
            // Entries hold just the layers the manager accepted, so a refused layer never lends
            // its tileset.
            if (earlier.record && earlier.record->tileset == record.tileset) {
                spec.shareTileset(earlier.layerId);
                break;
            }
        }
        const int id = manager->addSpec(spec);
        if (id < 0) continue;
        addEntry(static_cast<std::uint32_t>(id), &record);
    }
    // Runs once all specs are in, and before positions are set.
    manager->configure();
    manager->load();
    initPos(place);
}

void LayerScroller::initFromBGManager(int width, int height, const basic_sVector<int>& start, bool place)
{
    clear();
    initWorldSize(width, height, start, place);
    if (BGManager* manager = theDSLib ? theDSLib->bgManager : nullptr) {
        // The manager's index doubles as the layer id; layers without a record are not scrolled.
        for (unsigned i = 0; i < manager->getEntryCount(); ++i)
            if (const BGLayerData* record = manager->getBGLayerData(i)) addEntry(i, record);
    }
    initPos(place);
}

basic_uVector<int> LayerScroller::parallaxPosition(const Entry& e) const
{
    const Camera2D* camera = theDSLib ? theDSLib->camera2D : nullptr;
    // Without a camera the corner counts as the origin. With a factor of 2048, one half in 20.12,
    // a corner at 100 pixels puts the layer at 50.
    const basic_sVector<int> topLeft = camera ? camera->m_topLeft : VECTOR_ZERO;
    // Rounded products: the camera's corner times the parallax factors.
    return basic_uVector<int>::fromRaw(fx::mulRounded(worldfx::rx(topLeft), e.record->parallaxX),
                                       fx::mulRounded(worldfx::ry(topLeft), e.record->parallaxY), 0);
}

void LayerScroller::initPos(bool place)
{
    BGManager* manager = theDSLib ? theDSLib->bgManager : nullptr;
    if (!place || !manager) return;
    for (const Entry& e : m_entries)
        if (e.record) manager->setPosition(e.layerId, parallaxPosition(e));
}

void LayerScroller::update()
{
    BGManager* manager = theDSLib ? theDSLib->bgManager : nullptr;
    for (Entry& e : m_entries) {
        if (!e.record) continue;
        basic_uVector<int> position = parallaxPosition(e);
        if (e.record->autoScrollX != 0 || e.record->autoScrollY != 0) {
            // Drift adds up apart from the parallax part, which is worked out anew from the
            // camera, so a camera jump loses no drift. A speed of 256 with a frame time of 2 adds
            // 512, an eighth of a pixel.
            const std::int32_t frames = RootObject::ms_frameTime;
            e.driftX = worldfx::add(e.driftX, static_cast<std::int32_t>(e.record->autoScrollX) * frames);
            e.driftY = worldfx::add(e.driftY, static_cast<std::int32_t>(e.record->autoScrollY) * frames);
            position += basic_uVector<int>::fromRaw(e.driftX, e.driftY, 0);
        }
        position.z = X<int, 12u>::fromRaw(e.z);
        if (manager) manager->scrollToPosition(e.layerId, position);
    }
}

} // namespace dslib
