#pragma once
// Moves background layers with the 2D camera, each by its record's parallax
// factors plus an optional automatic drift per frame. Entries name the
// background manager's layers by index; the records belong to the level
// data and must outlive the entries (the scroller is emptied at every
// game-state change).

#include <cstdint>
#include <vector>

#include "dslib/core/Vector.h"

namespace dslib {

struct BGLayerData;
struct LevelData;

class LayerScroller {
public:
    struct Entry {
        std::uint32_t layerId = 0;
        const BGLayerData* record = nullptr;
        std::int32_t driftX = 0;
        std::int32_t driftY = 0;
        std::int32_t z = 0;
    };

    void clear();
    // The camera's world size becomes one pixel less than the level on each
    // axis, both clamps on; with `place` the camera's centre becomes start.
    void initWorldSize(int width, int height, const basic_sVector<int>& start, bool place);
    void initFromLevelData(const LevelData* data, const basic_sVector<int>& start, bool place, bool screen,
                           unsigned tileLimit);
    void initFromBGManager(int width, int height, const basic_sVector<int>& start, bool place);
    // With `place`, every layer is put at its parallax position at once.
    void initPos(bool place);
    void update();

    // Where the camera puts an entry's layer, drift not included.
    basic_uVector<int> parallaxPosition(const Entry& e) const;
    const std::vector<Entry>& getEntries() const { return m_entries; }
    void addEntry(std::uint32_t layerId, const BGLayerData* record)
    {
        m_entries.push_back(Entry{layerId, record, 0, 0, 0});
    }

private:
    std::vector<Entry> m_entries;
};

} // namespace dslib
