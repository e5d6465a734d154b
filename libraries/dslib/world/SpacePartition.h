#pragma once
// Files every world object of the level in a pyramid of grid cells: each
// object sits in the cell of the finest level that holds its whole box. Each
// cell has an active flag; an object filed in a cell is switched on or off to
// match it, and moving the active region switches whole cells (and the
// objects in them) on or off. A collision walk visits only the cells of a box
// at each level.
//
// Coordinates are 20.12 pixels; cell indices are computed in 64 bits and
// clamped into the grid, so objects far outside the level are filed in the
// border cells. A level has at most 255 cells per side.
//
// While a collision walk runs the partition is frozen: moves and
// registrations change no cell, and an object destroyed during the walk is
// dropped from the walk's copies so the walk never reaches it.
//
// Every filed object also keeps the finest-level cell range of the box it
// last reported (frozen or not). An object that straddles a cell border is
// filed in a coarser cell, so the coarse cells gather every object lying
// across their middle lines: many, in a large level. Each coarse cell
// therefore also orders its objects by the top-left corner of that range,
// and a collision walk reads only those whose range meets the walked box's,
// which keeps a walk's cost independent of the level's size.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "dslib/core/Box.h"

namespace dslib {

class Object;
struct LevelData;

class SpacePartition {
public:
    struct PositionKey {
        std::uint8_t column = 0;
        std::uint8_t row = 0;
        std::uint8_t level = 0; // 0 = finest
        std::uint8_t valid = 0; // 1 when the object is filed
        friend bool operator==(const PositionKey&, const PositionKey&) = default;
    };
    static_assert(sizeof(PositionKey) == 4);

    // Cells, inclusive on both ends; the default region holds no cell.
    struct Region {
        std::int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
        friend bool operator==(const Region&, const Region&) = default;
        Region halved() const { return {x1 >> 1, y1 >> 1, x2 >> 1, y2 >> 1}; }
    };

    // A cell's objects in address order, each with the finest-level cell
    // range of the box it last reported.
    using Cell = std::map<Object*, Region, std::less<Object*>>;

    // A coarse cell's objects ordered by the top-left corner of their range
    // (row, then column, then address), with the widest and tallest range
    // (in cells, less one) any of them has and how many have it, and the
    // leftmost and rightmost columns their ranges reach and how many reach
    // them (a search left or right of those finds nothing).
    struct Place {
        std::int32_t y1, x1;
        Object* object;
        std::int32_t y2, x2;
    };
    struct PlaceOrder {
        bool operator()(const Place& a, const Place& b) const
        {
            if (a.y1 != b.y1) return a.y1 < b.y1;
            if (a.x1 != b.x1) return a.x1 < b.x1;
            return std::less<Object*>()(a.object, b.object);
        }
    };
    struct Places {
        std::set<Place, PlaceOrder> byCorner;
        std::int32_t spanX = 0, spanY = 0;
        std::int32_t widestX = 0, widestY = 0;
        std::int32_t leftX = INT32_MAX, rightX = INT32_MIN;
        std::int32_t leftmost = 0, rightmost = 0;
    };

    // One level of the pyramid; levels hold their cells alone. The finest
    // level has no places: a finest cell's objects all lie inside it.
    struct ObjTreeRow {
        std::int32_t m_columns = 0;
        std::int32_t m_rows = 0;
        std::int32_t m_cellCount = 0;
        std::unique_ptr<std::uint8_t[]> m_pActive;
        std::unique_ptr<Cell[]> m_pCells;
        std::unique_ptr<Places[]> m_pPlaces;
    };

    // Sizes are rounded down to powers of two.
    SpacePartition(int cellWidth, int cellHeight);
    SpacePartition(const SpacePartition&) = delete;
    SpacePartition& operator=(const SpacePartition&) = delete;

    // Builds the pyramid for a level of that size (whole pixels), every cell
    // inactive and empty; a size of 0 builds nothing.
    void loadLevel(int width, int height);
    void loadLevel(const LevelData* data);
    void unloadLevel();

    PositionKey registerObject(Object* object, const basic_sBox<int>& box);
    // Files or re-files an object; `key` is where it was filed before.
    PositionKey moveObject(Object* object, PositionKey key, const basic_sBox<int>& box, bool matchVisibility);
    PositionKey moveObject(Object* object, const basic_sBox<int>& oldBox, const basic_sBox<int>& newBox);
    // Removes the object from every cell of every level.
    void unregisterObject(Object* object);
    // As above, looking in the cell `hint` names first.
    void unregisterObject(Object* object, PositionKey hint);

    void activate(const basic_sBox<int>& box);
    void deactivate(const basic_sBox<int>& box);
    void moveActivation(const basic_sBox<int>& box);

    void internalActivate(Region region);
    void internalDeactivate(Region region);
    void internalActivateExcept(Region a, Region b);
    void internalDeactivateExcept(Region a, Region b);

    // Calls functor(object) for the objects filed in the box's cells at
    // every level, finest first, over copies of the cells, each cell's in
    // address order. Objects whose last reported box cannot touch the box
    // (their cell ranges do not meet) are left out. The functor is handed a
    // slot that turns null when its object is destroyed during the walk; it
    // must re-read the slot after anything that may destroy.
    template <class Functor>
    void applySafe(const basic_sBox<int>& box, Functor functor);

    // The finest-level cell range of a box, clamped into the grid.
    Region cellRange(const basic_sBox<int>& box) const;
    // The same for a box whose corners may be given either way round: every
    // cell a pixel of the box lies in.
    Region reachOf(const basic_sBox<int>& box) const;

    std::size_t getLevelCount() const { return m_levels.size(); }
    const ObjTreeRow& getLevel(std::size_t i) const { return m_levels[i]; }
    const Region& getActiveRegion() const { return m_activeRegion; }
    const basic_sBox<int>& getActivationBox() const { return m_activationBox; }
    bool isFrozen() const { return m_walkDepth > 0; }
    std::uint32_t getCellWidth() const { return m_cellWidth; }
    std::uint32_t getCellHeight() const { return m_cellHeight; }
    // The objects filed in a cell, or null when no such cell exists.
    const Cell* getCell(PositionKey key) const;

private:
    struct Slot {
        ObjTreeRow* level;
        std::size_t index;
        Cell& cell() const { return level->m_pCells[index]; }
    };
    // The cell a key names, or a null level when no such cell exists.
    Slot slotOf(PositionKey key);
    // Files the object in the slot with its range, or only updates its range
    // when `onlyIfFiled` and the slot holds it.
    void file(Slot slot, Object* object, const Region& reach, bool onlyIfFiled);
    // Takes the object out of the slot; false when it was not there.
    bool unfile(Slot slot, Object* object);
    // Appends the objects of the slot's cell whose range meets `reach`.
    void collect(const ObjTreeRow& level, std::size_t index, const Region& reach, std::vector<Object*>& out) const;
    PositionKey targetKey(const basic_sBox<int>& box) const;
    void matchActive(Object* object, std::uint8_t cellActive, bool matchVisibility) const;
    template <bool Activate>
    void walk(Region a, const Region* except);

    std::uint32_t m_shiftX = 0, m_cellWidth = 1, m_maskX = 0;
    std::uint32_t m_shiftY = 0, m_cellHeight = 1, m_maskY = 0;
    Region m_activeRegion;
    std::vector<ObjTreeRow> m_levels;
    // Copies of the cells being walked; nested walks stack their copies.
    std::vector<Object*> m_scratch;
    basic_sBox<int> m_activationBox;
    int m_walkDepth = 0;
};

template <class Functor>
void SpacePartition::applySafe(const basic_sBox<int>& box, Functor functor)
{
    if (m_levels.empty()) return;
    ++m_walkDepth;
    Region r = cellRange(box);
    const Region reach = reachOf(box);
    for (ObjTreeRow& level : m_levels) {
        for (std::int32_t y = r.y1; y <= r.y2 && y < level.m_rows; ++y) {
            for (std::int32_t x = r.x1; x <= r.x2 && x < level.m_columns; ++x) {
                // Most cells a small box meets on the coarse levels are
                // empty: passed over here, without a call.
                const std::size_t index = std::size_t(y) * level.m_columns + x;
                if (level.m_pCells[index].empty()) continue;
                const std::size_t base = m_scratch.size();
                collect(level, index, reach, m_scratch);
                const std::size_t end = m_scratch.size();
                for (std::size_t i = base; i < end; ++i) {
                    if (m_scratch[i]) functor(m_scratch, i);
                }
                m_scratch.resize(base);
            }
        }
        r = r.halved();
    }
    --m_walkDepth;
}

} // namespace dslib
