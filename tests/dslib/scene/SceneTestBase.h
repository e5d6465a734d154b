#pragma once
// Shared set-up of the scene tests: a sprite library in a real resource
// manager, frame time 1, and helpers for 20.12 vectors and effect stepping.

#include "dslib/core/Object.h"
#include "dslib/core/RootObject.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace scenetest {

using Vec = dslib::basic_sVector<int>;
using UVec = dslib::basic_uVector<int>;

inline Vec px(int x, int y, int z = 0)
{
    return Vec::fromRaw(x * 4096, y * 4096, z * 4096);
}
inline Vec raw(int x, int y, int z = 0)
{
    return Vec::fromRaw(x, y, z);
}
inline UVec uraw(int x, int y, int z = 0)
{
    return UVec::fromRaw(x, y, z);
}

// A plain object whose scale and rotation are recorded (the base ignores them).
class Probe : public dslib::Object {
public:
    void setScale(const Vec& s) override { scale = s; }
    Vec getScale() const override { return scale; }
    void setRotation(const Vec& r) override { rotation = r; }
    Vec getRotation() const override { return rotation; }
    Vec scale = dslib::VECTOR_ONES;
    Vec rotation;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { dslib::RootObject::ms_frameTime = 1; }
    void TearDown() override { dslib::RootObject::ms_frameTime = 1; }
    // One pass of the object's effect lists, as the tree update runs it.
    static void pass(dslib::Object& o, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            o.runEffects();
    }
    testsupport::SpriteLibrary library;
};

} // namespace scenetest
