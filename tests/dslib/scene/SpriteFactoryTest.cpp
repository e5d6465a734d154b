/*
 * Checks a pool that makes sprite objects under numbers and finds, replaces and removes them by
 * number. Who deletes an object depends on its parent: without one the pool does so at once, with
 * one it only marks the object and the parent's next tree update deletes it. The loader's load
 * count shows when an object is really gone.
 */
#include "SceneTestBase.h"

#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/SpriteFactory.h"

namespace sprite_factory_test {

using dslib::NewSpriteObject;
using dslib::SpriteFactory;
using namespace scenetest;

namespace {

class SpriteFactoryTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        testsupport::SpriteFrameSpec a, b;
        a.duration = b.duration = 2;
        // The center point of 4, 4 is what the first test finds again as the sprite's pivot.
        sprite = library.add("fx/star", {a, b}, {writer::rdtParamPoint("center", 4, 4, -1, -1)});
    }
    dslib::ResourceRef<dslib::ResourceData, 0> sprite;
};

} // namespace

TEST_F(SpriteFactoryTest, CreatesReplacesAndRemovesByNumber)
{
    SpriteFactory pool;
    NewSpriteObject* first = pool.createSprite(3, "fx/star", px(5, 6), 9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFrame(), 0u);
    EXPECT_FALSE(first->isAnimPlaying());
    EXPECT_EQ(first->getCameraIndex(), 0);
    EXPECT_EQ(first->getPosition(), px(5, 6));
    EXPECT_EQ(first->getPriority(), 9);
    EXPECT_EQ(first->getSprite()->m_pivot, px(4, 4)) << "parameters are read";
    EXPECT_EQ(first->getParent(), nullptr) << "the pool places nothing in the tree";

    // The same number again: the unparented first object is deleted at once.
    NewSpriteObject* second =
        pool.createSprite(3, dslib::ResourceRef<dslib::BinaryResourceData, 0>(sprite), px(0, 0), 1);
    EXPECT_EQ(pool.getFactorySprite(3), second);
    // The fixture's own reference is not counted as a load, so 1 stands for the second object
    // alone, and 0 after its removal.
    EXPECT_EQ(sprite.getLoader()->getLoadCount(), 1) << "the first object's load went with it";
    EXPECT_TRUE(pool.spriteExists(3));
    pool.removeSprite(77);
    EXPECT_TRUE(pool.spriteExists(3));
    pool.removeSprite(3);
    EXPECT_FALSE(pool.spriteExists(3));
    EXPECT_EQ(pool.getFactorySprite(3), nullptr);
    EXPECT_EQ(sprite.getLoader()->getLoadCount(), 0);
}

TEST_F(SpriteFactoryTest, ObjectsInTheTreeAreLeftToTheirParents)
{
    dslib::Object parent;
    {
        // The inner block ends the pool's life while both objects still hang on the parent.
        SpriteFactory pool;
        parent.add(pool.createSprite(1, "fx/star", px(0, 0), 0));
        // A name the library does not know still gives an object, which uses the library's broken
        // sprite.
        parent.add(pool.createSprite(2, "fx/missing", px(0, 0), 0));
        EXPECT_EQ(pool.getFactorySprite(2)->getResourceLoader(), library.broken().getLoader());
    }
    // Both are still listed after the pool has gone; deleting them there would leave the parent
    // with dead pointers.
    ASSERT_EQ(parent.getChildren().size(), 2u);
    for (dslib::Object* child : parent.getChildren())
        EXPECT_TRUE(child->hasFlag(dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED));
    parent.updateTree();
    EXPECT_TRUE(parent.getChildren().empty());
    EXPECT_EQ(sprite.getLoader()->getLoadCount(), 0);
}

} // namespace sprite_factory_test
