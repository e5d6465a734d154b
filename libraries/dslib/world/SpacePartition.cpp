/*
 * Files objects by box in a pyramid of grids, so that nearby objects can be collected and whole
 * areas switched on or off by cell. Each object sits in one cell, at the finest level where its
 * box fits a single cell, together with its reach, the range of finest cells it covers. Coarser
 * cells also index their members by corner to narrow a search. A level must be loaded before
 * objects are registered, and loading drops whatever was filed. While frozen, moves update only
 * the reach and leave objects in their cells.
 */
#include "dslib/world/SpacePartition.h"

#include <algorithm>

#include "dslib/core/Object.h"
#include "dslib/world/LevelData.h"
#include "dslib/world/WorldMath.h"

namespace dslib {

namespace {

// The position of the highest set bit; sizes below 1 count as 1.
std::uint32_t shiftOf(int size)
{
    std::uint32_t shift = 0;
    for (unsigned v = size > 1 ? unsigned(size) : 1u; v > 1; v >>= 1)
        ++shift;
    return shift;
}

} // namespace

// Cell sizes round down to a power of two so that shifts can replace divisions: 100 gives shift 6,
// width 64 and mask 63. Each width reads its shift and each mask its width, so the members must be
// declared in that order.
SpacePartition::SpacePartition(int cellWidth, int cellHeight)
    : m_shiftX(shiftOf(cellWidth)), m_cellWidth(1u << m_shiftX), m_maskX(m_cellWidth - 1),
      m_shiftY(shiftOf(cellHeight)), m_cellHeight(1u << m_shiftY), m_maskY(m_cellHeight - 1)
{
    m_scratch.reserve(32);
}

void SpacePartition::loadLevel(const LevelData* data)
{
    if (data)
        loadLevel(data->width, data->height);
    else
        unloadLevel();
}

void SpacePartition::loadLevel(int width, int height)
{
    // Drops the old grids with all their filings, so objects have to be registered again and keys
    // handed out earlier no longer count.
    unloadLevel();
    // Adding the mask rounds up, so a partly filled last cell still exists: 100 pixels in cells of
    // 64 give (100 + 63) >> 6 = 2 columns. The sum is 64-bit so that a large width cannot
    // overflow.
    const std::int64_t columns = (std::int64_t(width) + m_maskX) >> m_shiftX;
    const std::int64_t rows = (std::int64_t(height) + m_maskY) >> m_shiftY;
    if (columns <= 0 || rows <= 0) return;
    // A key stores its column and row in 8 bits, hence the cap. Positions past the last cell are
    // clamped into it by cellOfPixel.
    std::int32_t c = static_cast<std::int32_t>(std::min<std::int64_t>(columns, 255));
    std::int32_t r = static_cast<std::int32_t>(std::min<std::int64_t>(rows, 255));
    for (;;) {
        ObjTreeRow level;
        level.m_columns = c;
        level.m_rows = r;
        level.m_cellCount = c * r;
        level.m_pActive = std::make_unique<std::uint8_t[]>(std::size_t(level.m_cellCount));
        level.m_pCells = std::make_unique<Cell[]>(std::size_t(level.m_cellCount));
        // The finest level goes without an index, since an object filed there normally covers just
        // that one cell and there is nothing to narrow down.
        if (!m_levels.empty()) level.m_pPlaces = std::make_unique<Places[]>(std::size_t(level.m_cellCount));
        m_levels.push_back(std::move(level));
        if (c == 1 && r == 1) break;
        // Rounding up keeps a parent for the odd last cell. A 5 by 2 grid is followed by 3 by 1, 2
        // by 1 and 1 by 1.
        c = (c + 1) >> 1;
        r = (r + 1) >> 1;
    }
}

void SpacePartition::unloadLevel()
{
    // The region holds cell indices of the grids being dropped, so it must go with them.
    m_activeRegion = Region();
    m_levels.clear();
}

namespace {

// The cell of a whole-pixel coordinate, clamped into a grid of `count` cells.
std::int32_t cellOfPixel(std::int64_t pixels, std::uint32_t shift, std::int32_t count)
{
    // Coordinates left of or above the level land in cell 0, so objects outside the level are
    // still filed at its edge.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(pixels >> shift, 0, count - 1));
}

} // namespace

SpacePartition::Region SpacePartition::cellRange(const basic_sBox<int>& box) const
{
    Region r;
    if (m_levels.empty()) return r;
    const ObjTreeRow& finest = m_levels.front();
    // Right and bottom edges round up to whole pixels and count as covered.
    r.x1 = cellOfPixel(fx::toPixels64(worldfx::rx(box.min)), m_shiftX, finest.m_columns);
    // With cells 64 pixels wide, a right edge at 63.0 stays in cell 0, while 63.5 rounds up to 64
    // and reaches cell 1.
    r.x2 = cellOfPixel((std::int64_t(worldfx::rx(box.max)) + fx::ONE - 1) >> fx::SHIFT, m_shiftX, finest.m_columns);
    r.y1 = cellOfPixel(fx::toPixels64(worldfx::ry(box.min)), m_shiftY, finest.m_rows);
    r.y2 = cellOfPixel((std::int64_t(worldfx::ry(box.max)) + fx::ONE - 1) >> fx::SHIFT, m_shiftY, finest.m_rows);
    return r;
}

// Orders the corners before converting, so that the lower edge is the one rounded down and the
// upper the one rounded up. The result is in finest cells whatever level the object is filed on; z
// plays no part.
SpacePartition::Region SpacePartition::reachOf(const basic_sBox<int>& box) const
{
    const std::int32_t ax = worldfx::rx(box.min), bx = worldfx::rx(box.max);
    const std::int32_t ay = worldfx::ry(box.min), by = worldfx::ry(box.max);
    return cellRange(basic_sBox<int>(basic_sVector<int>::fromRaw(std::min(ax, bx), std::min(ay, by), 0),
                                     basic_sVector<int>::fromRaw(std::max(ax, bx), std::max(ay, by), 0)));
}

// Climbs until the range is a single cell. Columns 3 to 4 become 1 to 2, then 0 to 1, then 0,
// which is level 3. Even a small object can thus sit high up when it straddles a boundary. Callers
// check first that levels exist.
SpacePartition::PositionKey SpacePartition::targetKey(const basic_sBox<int>& box) const
{
    Region r = cellRange(box);
    std::uint8_t level = 0;
    // A box whose corners were given the wrong way round still ends in one cell.
    if (r.x2 < r.x1) std::swap(r.x1, r.x2);
    if (r.y2 < r.y1) std::swap(r.y1, r.y2);
    while ((r.x1 != r.x2 || r.y1 != r.y2) && std::size_t(level) + 1 < m_levels.size()) {
        r = r.halved();
        ++level;
    }
    return PositionKey{std::uint8_t(r.x1), std::uint8_t(r.y1), level, 1};
}

// Gives a slot without a level for an empty key or one outside the present grids. A key from an
// earlier pyramid may still be in range, so a valid slot does not prove that the object is filed
// there.
SpacePartition::Slot SpacePartition::slotOf(PositionKey key)
{
    if (!key.valid || key.level >= m_levels.size()) return Slot{nullptr, 0};
    ObjTreeRow& level = m_levels[key.level];
    if (key.column >= level.m_columns || key.row >= level.m_rows) return Slot{nullptr, 0};
    return Slot{&level, std::size_t(key.row) * level.m_columns + key.column};
}

const SpacePartition::Cell* SpacePartition::getCell(PositionKey key) const
{
    const Slot slot = const_cast<SpacePartition*>(this)->slotOf(key);
    return slot.level ? &slot.cell() : nullptr;
}

namespace {

using Place = SpacePartition::Place;
using Places = SpacePartition::Places;

// The widest span on one axis and how many members have it.
void widen(std::int32_t& span, std::int32_t& count, std::int32_t s)
{
    if (s > span) {
        span = s;
        count = 1;
    } else if (s == span) {
        ++count;
    }
}

// The lowest value on one axis and how many members have it.
void lower(std::int32_t& limit, std::int32_t& count, std::int32_t v)
{
    if (v < limit) {
        limit = v;
        count = 1;
    } else if (v == limit) {
        ++count;
    }
}

// Keeps the extremes of a cell's members along with how many share each, so that most removals
// need no rescan. The right limit goes through widen because it is a maximum too.
void measurePlace(Places& places, const SpacePartition::Region& r)
{
    widen(places.spanX, places.widestX, r.x2 - r.x1);
    widen(places.spanY, places.widestY, r.y2 - r.y1);
    lower(places.leftX, places.leftmost, r.x1);
    widen(places.rightX, places.rightmost, r.x2);
}

void addPlace(Places& places, Object* object, const SpacePartition::Region& r)
{
    places.byCorner.insert(Place{r.y1, r.x1, object, r.y2, r.x2});
    measurePlace(places, r);
}

// The region must be the one the object was filed with, because both the index entry and the
// counts were made from it.
void removePlace(Places& places, Object* object, const SpacePartition::Region& r)
{
    places.byCorner.erase(Place{r.y1, r.x1, object, r.y2, r.x2});
    // Only losing the last of the members at a limit moves the limit.
    const bool lastWidest = r.x2 - r.x1 == places.spanX && --places.widestX == 0;
    // Each limit has its own statement so that all four counts are brought up to date; joining
    // them with || would skip some decrements. With x spans 3, 3 and 1, removing one 3 only lowers
    // the count, and removing the other forces a rescan that finds 1.
    const bool lastTallest = r.y2 - r.y1 == places.spanY && --places.widestY == 0;
    const bool lastLeftmost = r.x1 == places.leftX && --places.leftmost == 0;
    const bool lastRightmost = r.x2 == places.rightX && --places.rightmost == 0;
    if (!lastWidest && !lastTallest && !lastLeftmost && !lastRightmost) return;
    // These starting values let the first member measured set each limit. They also stand when no
    // member is left.
    places.spanX = places.spanY = places.widestX = places.widestY = places.leftmost = places.rightmost = 0;
    places.leftX = INT32_MAX;
    places.rightX = INT32_MIN;
    for (const Place& p : places.byCorner)
        measurePlace(places, SpacePartition::Region{p.x1, p.y1, p.x2, p.y2});
}

} // namespace

// Adds the object to the cell or refreshes its reach there, keeping the corner index in step. With
// onlyIfFiled an object the cell does not hold is left out. The slot must have a level.
void SpacePartition::file(Slot slot, Object* object, const Region& reach, bool onlyIfFiled)
{
    Cell& cell = slot.cell();
    auto it = cell.find(object);
    if (it == cell.end()) {
        if (onlyIfFiled) return;
        it = cell.emplace(object, reach).first;
    } else if (it->second == reach) {
        return;
    } else if (slot.level->m_pPlaces) {
        // Has to happen before the stored reach is overwritten, since the old one is needed to
        // find the index entry.
        removePlace(slot.level->m_pPlaces[slot.index], object, it->second);
    }
    it->second = reach;
    if (slot.level->m_pPlaces) addPlace(slot.level->m_pPlaces[slot.index], object, reach);
}

// The result tells a caller with a possibly stale key whether the object was really here. The
// index entry goes first because it is found through the reach kept in the cell.
bool SpacePartition::unfile(Slot slot, Object* object)
{
    Cell& cell = slot.cell();
    const auto it = cell.find(object);
    if (it == cell.end()) return false;
    if (slot.level->m_pPlaces) removePlace(slot.level->m_pPlaces[slot.index], object, it->second);
    cell.erase(it);
    return true;
}

// Appends the members of one cell that may meet the given reach. Finest cells give all their
// members, while coarser ones search the corner index, ordered by y1 and then x1.
void SpacePartition::collect(const ObjTreeRow& level, std::size_t index, const Region& reach,
                             std::vector<Object*>& out) const
{
    const Cell& cell = level.m_pCells[index];
    if (cell.empty()) return;
    if (!level.m_pPlaces) {
        for (const auto& filed : cell)
            out.push_back(filed.first);
        return;
    }
    // Ranges meet when each starts before the other ends: candidates start
    // at most one span before `reach` on each axis and no later than its end.
    const Places& places = level.m_pPlaces[index];
    if (places.rightX < reach.x1 || places.leftX > reach.x2) return;
    const std::int32_t fromX = reach.x1 - places.spanX;
    const auto end = places.byCorner.end();
    const std::size_t base = out.size();
    // For a reach of x 10 to 12 and y 5 to 6, with spans 3 and 2, the search starts at y1 = 3, x1
    // = 7. A member at x1 = 2 causes a jump to x1 = 7 in the same row, one at x1 = 13 a jump to
    // the next row, and a y1 above 6 ends it.
    auto it = places.byCorner.lower_bound(Place{reach.y1 - places.spanY, fromX, nullptr, 0, 0});
    while (it != end && it->y1 <= reach.y2) {
        if (it->x1 < fromX) {
            it = places.byCorner.lower_bound(Place{it->y1, fromX, nullptr, 0, 0});
        } else if (it->x1 > reach.x2) {
            it = places.byCorner.lower_bound(Place{it->y1 + 1, fromX, nullptr, 0, 0});
        } else {
            // Starting near enough is not sufficient, as a member may be shorter than the widest.
            // In the example above, one covering only x 9 ends before 10 and is dropped.
            if (it->x2 >= reach.x1 && it->y2 >= reach.y1) out.push_back(it->object);
            ++it;
        }
    }
    // Puts this call's additions into pointer order, so the result does not depend on corners.
    // Entries already in the list stay where they are.
    std::sort(out.begin() + std::ptrdiff_t(base), out.end(), std::less<Object*>());
}

// Calls the setters only on a real change, so an object moving between cells of equal state is not
// notified again.
void SpacePartition::matchActive(Object* object, std::uint8_t cellActive, bool matchVisibility) const
{
    const bool on = cellActive != 0;
    if (object->isActive() != on) object->setActive(on);
    if (matchVisibility && object->isVisible() != on) object->setVisible(on);
}

SpacePartition::PositionKey SpacePartition::registerObject(Object* object, const basic_sBox<int>& box)
{
    // Nothing is filed while frozen, and the empty key tells the caller so. Otherwise only the
    // target cell is looked at, so an object already filed in another cell must be moved instead.
    if (m_levels.empty() || isFrozen() || !object) return PositionKey();
    const PositionKey key = targetKey(box);
    const Slot slot = slotOf(key);
    file(slot, object, reachOf(box), false);
    matchActive(object, slot.level->m_pActive[slot.index], false);
    return key;
}

SpacePartition::PositionKey SpacePartition::moveObject(Object* object, PositionKey key, const basic_sBox<int>& box,
                                                       bool matchVisibility)
{
    if (m_levels.empty() || !object) return PositionKey();
    const Region reach = reachOf(box);
    const Slot old = slotOf(key);
    if (isFrozen()) {
        // The cell stays, but a walk must see where the object now is.
        if (old.level) file(old, object, reach, true);
        // The object is still in its old cell, so the caller's key stays right and a later move
        // can refile it from there.
        return key;
    }
    const PositionKey target = targetKey(box);
    const Slot slot = slotOf(target);
    if (old.level) {
        // Unchanged only when the key names the target cell and the object is
        // really filed there: a key left over from an earlier pyramid may name
        // a cell that does not hold it.
        if (old.level == slot.level && old.index == slot.index && old.cell().count(object)) {
            // Same cell, so its active state already applies and only the reach may need
            // refreshing.
            file(old, object, reach, true);
            key.valid = 1;
            return key;
        }
        // Without this the object would be filed in two cells. A stale key simply finds nothing to
        // remove.
        unfile(old, object);
    }
    file(slot, object, reach, false);
    matchActive(object, slot.level->m_pActive[slot.index], matchVisibility);
    return target;
}

// For callers that keep no key: the old cell is worked out from the old box. That box must
// therefore lead to the cell the object is filed in, or the object stays behind there.
SpacePartition::PositionKey SpacePartition::moveObject(Object* object, const basic_sBox<int>& oldBox,
                                                       const basic_sBox<int>& newBox)
{
    if (m_levels.empty() || !object) return PositionKey();
    const PositionKey from = targetKey(oldBox);
    const Region reach = reachOf(newBox);
    if (isFrozen()) {
        file(slotOf(from), object, reach, true);
        return from;
    }
    const PositionKey to = targetKey(newBox);
    const Slot slot = slotOf(to);
    if (from != to) {
        unfile(slotOf(from), object);
        file(slot, object, reach, false);
        matchActive(object, slot.level->m_pActive[slot.index], false);
    } else {
        // An object that was never registered is not added by a move within one cell.
        file(slot, object, reach, true);
    }
    return to;
}

void SpacePartition::unregisterObject(Object* object)
{
    // No key is given, so every cell of every level is searched.
    for (ObjTreeRow& level : m_levels)
        for (std::int32_t i = 0; i < level.m_cellCount; ++i)
            unfile(Slot{&level, std::size_t(i)}, object);
    // A walk in progress must not reach it through its copies.
    std::replace(m_scratch.begin(), m_scratch.end(), object, static_cast<Object*>(nullptr));
}

void SpacePartition::unregisterObject(Object* object, PositionKey hint)
{
    // The quick way out when the hint is right. A hint that does not hold the object falls through
    // to the full search.
    if (const Slot slot = slotOf(hint); slot.level && unfile(slot, object)) {
        std::replace(m_scratch.begin(), m_scratch.end(), object, static_cast<Object*>(nullptr));
        return;
    }
    unregisterObject(object);
}

// Switches the cells of a region on every level, leaving out those that the excepted region also
// covers. Cells already in the wanted state are skipped, so their objects hear nothing.
template <bool Activate>
void SpacePartition::walk(Region a, const Region* except)
{
    Region b = except ? *except : Region();
    for (ObjTreeRow& level : m_levels) {
        for (std::int32_t y = std::max(a.y1, 0); y <= a.y2 && y < level.m_rows; ++y) {
            for (std::int32_t x = std::max(a.x1, 0); x <= a.x2 && x < level.m_columns; ++x) {
                if (except && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) continue;
                const std::size_t i = std::size_t(y) * level.m_columns + x;
                if ((level.m_pActive[i] != 0) == Activate) continue;
                // Set before the objects are told, so that one which moves during the call is
                // matched against the new state.
                level.m_pActive[i] = Activate ? 1 : 0;
                // A copy: switching an object on may move it to another cell.
                std::vector<Object*> objects;
                objects.reserve(level.m_pCells[i].size());
                for (const auto& filed : level.m_pCells[i])
                    objects.push_back(filed.first);
                for (Object* o : objects) {
                    if (Activate)
                        o->setActive(true);
                    else
                        o->setActive(false);
                }
            }
        }
        // Both regions follow the pyramid upwards. Leaving columns 0 to 3 for 2 to 5 switches off
        // 0 and 1 on the finest level, then 0 on the next, and nothing above, where both regions
        // share cell 0.
        a = a.halved();
        b = b.halved();
    }
}

void SpacePartition::internalActivate(Region region)
{
    walk<true>(region, nullptr);
}

void SpacePartition::internalDeactivate(Region region)
{
    walk<false>(region, nullptr);
}

void SpacePartition::internalActivateExcept(Region a, Region b)
{
    walk<true>(a, &b);
}

void SpacePartition::internalDeactivateExcept(Region a, Region b)
{
    walk<false>(a, &b);
}

void SpacePartition::activate(const basic_sBox<int>& box)
{
    if (m_levels.empty()) return;
    // Replaces the remembered region without switching off the cells of the previous one.
    m_activeRegion = cellRange(box);
    internalActivate(m_activeRegion);
}

void SpacePartition::deactivate(const basic_sBox<int>& box)
{
    if (m_levels.empty()) return;
    // Coarse cells above the box are switched off too, up to the single top cell, so large objects
    // reaching well beyond the box are affected.
    internalDeactivate(cellRange(box));
}

void SpacePartition::moveActivation(const basic_sBox<int>& box)
{
    // Kept even when no level is loaded.
    m_activationBox = box;
    if (m_levels.empty()) return;
    const Region next = cellRange(box);
    if (next == m_activeRegion) return;
    // Cells shared by both regions are spared here and skipped as already on in the next call, so
    // their objects are not switched off and on again.
    internalDeactivateExcept(m_activeRegion, next);
    internalActivate(next);
    m_activeRegion = next;
}

} // namespace dslib
