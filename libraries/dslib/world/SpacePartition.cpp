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
    unloadLevel();
    const std::int64_t columns = (std::int64_t(width) + m_maskX) >> m_shiftX;
    const std::int64_t rows = (std::int64_t(height) + m_maskY) >> m_shiftY;
    if (columns <= 0 || rows <= 0)
        return;
    std::int32_t c = static_cast<std::int32_t>(std::min<std::int64_t>(columns, 255));
    std::int32_t r = static_cast<std::int32_t>(std::min<std::int64_t>(rows, 255));
    for (;;) {
        ObjTreeRow level;
        level.m_columns = c;
        level.m_rows = r;
        level.m_cellCount = c * r;
        level.m_pActive = std::make_unique<std::uint8_t[]>(std::size_t(level.m_cellCount));
        level.m_pCells = std::make_unique<std::set<Object*>[]>(std::size_t(level.m_cellCount));
        m_levels.push_back(std::move(level));
        if (c == 1 && r == 1)
            break;
        c = (c + 1) >> 1;
        r = (r + 1) >> 1;
    }
}

void SpacePartition::unloadLevel()
{
    m_activeRegion = Region();
    m_levels.clear();
}

SpacePartition::Region SpacePartition::cellRange(const basic_sBox<int>& box) const
{
    Region r;
    if (m_levels.empty())
        return r;
    const ObjTreeRow& finest = m_levels.front();
    // Right and bottom edges round up to whole pixels and count as covered.
    auto cell = [](std::int64_t pixels, std::uint32_t shift, std::int32_t count) {
        const std::int64_t c = pixels >> shift;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(c, 0, count - 1));
    };
    r.x1 = cell(std::int64_t(worldfx::rx(box.min)) >> 12, m_shiftX, finest.m_columns);
    r.x2 = cell((std::int64_t(worldfx::rx(box.max)) + 4095) >> 12, m_shiftX, finest.m_columns);
    r.y1 = cell(std::int64_t(worldfx::ry(box.min)) >> 12, m_shiftY, finest.m_rows);
    r.y2 = cell((std::int64_t(worldfx::ry(box.max)) + 4095) >> 12, m_shiftY, finest.m_rows);
    return r;
}

SpacePartition::PositionKey SpacePartition::targetKey(const basic_sBox<int>& box) const
{
    Region r = cellRange(box);
    std::uint8_t level = 0;
    // A box whose corners were given the wrong way round still ends in one cell.
    if (r.x2 < r.x1)
        std::swap(r.x1, r.x2);
    if (r.y2 < r.y1)
        std::swap(r.y1, r.y2);
    while ((r.x1 != r.x2 || r.y1 != r.y2) && std::size_t(level) + 1 < m_levels.size()) {
        r = r.halved();
        ++level;
    }
    return PositionKey{std::uint8_t(r.x1), std::uint8_t(r.y1), level, 1};
}

std::set<Object*>* SpacePartition::cellOf(PositionKey key)
{
    if (!key.valid || key.level >= m_levels.size())
        return nullptr;
    ObjTreeRow& level = m_levels[key.level];
    if (key.column >= level.m_columns || key.row >= level.m_rows)
        return nullptr;
    return &level.m_pCells[std::size_t(key.row) * level.m_columns + key.column];
}

const std::set<Object*>* SpacePartition::getCell(PositionKey key) const
{
    return const_cast<SpacePartition*>(this)->cellOf(key);
}

void SpacePartition::matchActive(Object* object, std::uint8_t cellActive, bool matchVisibility) const
{
    const bool on = cellActive != 0;
    if (object->isActive() != on)
        object->setActive(on);
    if (matchVisibility && object->isVisible() != on)
        object->setVisible(on);
}

SpacePartition::PositionKey SpacePartition::registerObject(Object* object, const basic_sBox<int>& box)
{
    if (m_levels.empty() || isFrozen() || !object)
        return PositionKey();
    const PositionKey key = targetKey(box);
    std::set<Object*>* cell = cellOf(key);
    cell->insert(object);
    const ObjTreeRow& level = m_levels[key.level];
    matchActive(object, level.m_pActive[std::size_t(key.row) * level.m_columns + key.column], false);
    return key;
}

SpacePartition::PositionKey SpacePartition::moveObject(Object* object, PositionKey key, const basic_sBox<int>& box,
                                                       bool matchVisibility)
{
    if (m_levels.empty() || !object)
        return PositionKey();
    if (isFrozen())
        return key;
    const PositionKey target = targetKey(box);
    std::set<Object*>* targetCell = cellOf(target);
    if (std::set<Object*>* old = cellOf(key)) {
        // Unchanged only when the key names the target cell and the object is
        // really filed there: a key left over from an earlier pyramid may name
        // a cell that does not hold it.
        if (old == targetCell && old->count(object)) {
            key.valid = 1;
            return key;
        }
        old->erase(object);
    }
    targetCell->insert(object);
    const ObjTreeRow& level = m_levels[target.level];
    matchActive(object, level.m_pActive[std::size_t(target.row) * level.m_columns + target.column], matchVisibility);
    return target;
}

SpacePartition::PositionKey SpacePartition::moveObject(Object* object, const basic_sBox<int>& oldBox,
                                                       const basic_sBox<int>& newBox)
{
    if (m_levels.empty() || !object)
        return PositionKey();
    const PositionKey from = targetKey(oldBox);
    if (isFrozen())
        return from;
    const PositionKey to = targetKey(newBox);
    if (from != to) {
        cellOf(from)->erase(object);
        cellOf(to)->insert(object);
        const ObjTreeRow& level = m_levels[to.level];
        matchActive(object, level.m_pActive[std::size_t(to.row) * level.m_columns + to.column], false);
    }
    return to;
}

void SpacePartition::unregisterObject(Object* object)
{
    for (ObjTreeRow& level : m_levels)
        for (std::int32_t i = 0; i < level.m_cellCount; ++i)
            level.m_pCells[i].erase(object);
    // A walk in progress must not reach it through its copies.
    std::replace(m_scratch.begin(), m_scratch.end(), object, static_cast<Object*>(nullptr));
}

void SpacePartition::unregisterObject(Object* object, PositionKey hint)
{
    if (std::set<Object*>* cell = cellOf(hint); cell && cell->erase(object)) {
        std::replace(m_scratch.begin(), m_scratch.end(), object, static_cast<Object*>(nullptr));
        return;
    }
    unregisterObject(object);
}

template <bool Activate>
void SpacePartition::walk(Region a, const Region* except)
{
    Region b = except ? *except : Region();
    for (ObjTreeRow& level : m_levels) {
        for (std::int32_t y = std::max(a.y1, 0); y <= a.y2 && y < level.m_rows; ++y) {
            for (std::int32_t x = std::max(a.x1, 0); x <= a.x2 && x < level.m_columns; ++x) {
                if (except && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2)
                    continue;
                const std::size_t i = std::size_t(y) * level.m_columns + x;
                if ((level.m_pActive[i] != 0) == Activate)
                    continue;
                level.m_pActive[i] = Activate ? 1 : 0;
                // A copy: switching an object on may move it to another cell.
                const std::vector<Object*> objects(level.m_pCells[i].begin(), level.m_pCells[i].end());
                for (Object* o : objects) {
                    if (Activate)
                        o->setActive(true);
                    else
                        o->setActive(false);
                }
            }
        }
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
    if (m_levels.empty())
        return;
    m_activeRegion = cellRange(box);
    internalActivate(m_activeRegion);
}

void SpacePartition::deactivate(const basic_sBox<int>& box)
{
    if (m_levels.empty())
        return;
    internalDeactivate(cellRange(box));
}

void SpacePartition::moveActivation(const basic_sBox<int>& box)
{
    m_activationBox = box;
    if (m_levels.empty())
        return;
    const Region next = cellRange(box);
    if (next == m_activeRegion)
        return;
    internalDeactivateExcept(m_activeRegion, next);
    internalActivate(next);
    m_activeRegion = next;
}

} // namespace dslib
