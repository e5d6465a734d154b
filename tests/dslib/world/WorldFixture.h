#pragma once
// A service table holding only the side-view world's services, installed as
// the program's table for the life of a test, plus small builders for
// segments, level data and world objects.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/world/Accelerator.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/LayerScroller.h"
#include "dslib/world/LevelData.h"
#include "dslib/world/MapController.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"
#include "port/Display.h"
#include "support/ServiceScope.h"

namespace worldtest {

constexpr std::int32_t PX = 4096;

// One coordinate in pixels as a raw 20.12 value. A pixel value the type cannot
// hold fails the test (converting it to int is undefined, and differs between
// builds) instead of yielding some other position.
inline int rawPixels(double v)
{
    const double r = v * PX;
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) {
        ADD_FAILURE() << v << " px does not fit a 20.12 coordinate";
        return 0;
    }
    return static_cast<int>(r);
}

inline dslib::basic_sVector<int> px(double x, double y, double z = 0)
{
    return dslib::basic_sVector<int>::fromRaw(rawPixels(x), rawPixels(y), rawPixels(z));
}

inline dslib::basic_sBox<int> pxBox(double x1, double y1, double x2, double y2)
{
    return dslib::basic_sBox<int>(px(x1, y1), px(x2, y2));
}

// A segment from (x1, y1) to (x2, y2) in pixels along an axis.
inline dslib::CollisionVector segment(double x1, double y1, double x2, double y2, std::uint8_t type,
                                      std::uint8_t flags = 0)
{
    dslib::CollisionVector v;
    v.centreX = static_cast<int>((x1 + x2) / 2 * PX);
    v.centreY = static_cast<int>((y1 + y2) / 2 * PX);
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = dx != 0 ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    if (dx != 0 && dy != 0) {
        const double l = __builtin_sqrt(dx * dx + dy * dy);
        v.directionX = static_cast<int>(dx / l * PX);
        v.directionY = static_cast<int>(dy / l * PX);
        v.halfLength = static_cast<int>(l / 2 * PX);
    } else {
        v.directionX = len ? static_cast<int>(dx / len * PX) : 0;
        v.directionY = len ? static_cast<int>(dy / len * PX) : 0;
        v.halfLength = static_cast<int>(len / 2 * PX);
    }
    v.type = type;
    v.flags = flags;
    return v;
}

// A level of the given size whose collision table is `vectors`.
struct Level {
    std::vector<dslib::CollisionVector> vectors;
    dslib::CollisionTable table;
    dslib::LevelData data;
    Level(int width, int height, std::vector<dslib::CollisionVector> v) : vectors(std::move(v))
    {
        table.count = static_cast<std::uint16_t>(vectors.size());
        table.vectors = vectors.data();
        data.width = static_cast<std::uint16_t>(width);
        data.height = static_cast<std::uint16_t>(height);
        data.collision = &table;
    }
};

// A world object with a box of the given size whose top-left is its position.
class Body : public dslib::GameObject {
public:
    Body(double w, double h)
    {
        setBoundingBox(dslib::basic_sBox<int>(px(0, 0), px(w, h)));
        setFlag(FLAG_OWNED, false);
    }
    void collidedWith(dslib::GameObject* other) override { hits.push_back(other); }
    void collidedWithVector(unsigned types) override { vectorTypes |= types; }
    std::vector<dslib::GameObject*> hits;
    unsigned vectorTypes = 0;
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.emplace(table);
        services->makeWorld2D();
        services->make(&dslib::GlobalTable::layerScroller);
        savedGravity = dslib::Accelerator::ms_gravity;
        savedFrameTime = dslib::RootObject::ms_frameTime;
        dslib::RootObject::ms_frameTime = 1;
    }
    void TearDown() override
    {
        services.reset();
        dslib::Accelerator::ms_gravity = savedGravity;
        dslib::RootObject::ms_frameTime = savedFrameTime;
    }

    dslib::VectorCollision& vc() { return *table.vectorCollision; }
    dslib::SpacePartition& sp() { return *table.spacePartition; }
    dslib::ObjectCollision& oc() { return *table.objectCollision; }
    dslib::Camera2D& camera() { return *table.camera2D; }

    dslib::GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
    dslib::basic_sVector<int> savedGravity;
    std::uint8_t savedFrameTime = 1;
};

// A map layer that keeps its position in full 20.12 precision.
class PreciseLayers : public dslib::MapLayerAccess {
public:
    dslib::basic_uVector<int> getPosition(unsigned) const override { return position; }
    void setPosition(unsigned, const dslib::basic_uVector<int>& p) override { position = p; }
    void scrollToPosition(unsigned, const dslib::basic_uVector<int>& p) override { position = p; }
    dslib::basic_uVector<int> position;
};

// Sets the screen-size globals for a test and restores them.
class ScreenSize {
public:
    ScreenSize(int w, int h)
        : m_w(dslib::LCD_WIDTH), m_h(dslib::LCD_HEIGHT), m_hw(dslib::LCD_WIDTH_HALF), m_hh(dslib::LCD_HEIGHT_HALF)
    {
        dslib::LCD_WIDTH = w;
        dslib::LCD_HEIGHT = h;
        dslib::LCD_WIDTH_HALF = w / 2;
        dslib::LCD_HEIGHT_HALF = h / 2;
    }
    ~ScreenSize()
    {
        dslib::LCD_WIDTH = m_w;
        dslib::LCD_HEIGHT = m_h;
        dslib::LCD_WIDTH_HALF = m_hw;
        dslib::LCD_HEIGHT_HALF = m_hh;
    }

private:
    int m_w, m_h, m_hw, m_hh;
};

} // namespace worldtest
