// The skeleton animation cache over real files: user counts, loading on
// demand, and the flush rules.

#include "dslib/threed/AnimCache3D.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"

#include "dslib/data/DataFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace anim_cache3_d_test {

using namespace dslib;

namespace {

class AnimCache3DTest : public datatest::DataServicesTest {
protected:
    void SetUp() override
    {
        datatest::DataServicesTest::SetUp();
        manager.appendLoader(new FileResourceFactory());
        m_saved = theDSLib->resourceManager;
        theDSLib->resourceManager = &manager;
        for (const char* name : {"walk", "run", "jump"})
            dir.write(std::string("skel/") + name + ".nsbca", datatest::bytesOf(name));
    }
    void TearDown() override
    {
        cache.deinit();
        theDSLib->resourceManager = m_saved;
        manager.clear();
        datatest::DataServicesTest::TearDown();
    }
    static int loaded(const SkeletonAnimCache* record)
    {
        int n = 0;
        for (const auto& handle : record->animations)
            n += handle ? 1 : 0;
        return n;
    }
    static std::string text(const std::uint32_t* bytes, std::size_t n)
    {
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), n) : std::string("(null)");
    }

    // Id 2 appears twice; "skel/missing" has no file.
    const SkeletonAnimationEntry entries[5] = {
        {1, "skel/walk"}, {2, "skel/run"}, {2, "skel/jump"}, {3, "skel/missing"}, {4, "skel/jump"}};
    const SkeletonAnimationList list{5, entries};
    ResourceManager manager;
    AnimCache3D cache;

private:
    ResourceManager* m_saved = nullptr;
};

} // namespace

TEST_F(AnimCache3DTest, AddingAListTwiceCountsUsersAndPreloadsOnlyOnce)
{
    SkeletonAnimCache* record = cache.addSkeletonToCache(&list, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->users, 1);
    EXPECT_EQ(loaded(record), 4); // the missing file leaves its handle empty
    EXPECT_EQ(cache.addSkeletonToCache(&list, true), record);
    EXPECT_EQ(record->users, 2);
    EXPECT_EQ(cache.getRecords().size(), 1u);

    EXPECT_FALSE(cache.dereferenceSkeleton(&list));
    EXPECT_TRUE(cache.dereferenceSkeleton(&list));
    EXPECT_EQ(loaded(record), 0);
    EXPECT_FALSE(cache.dereferenceSkeleton(&list)); // no users left: nothing to drop

    // The record stays: adding again counts one user and loads nothing.
    EXPECT_EQ(cache.addSkeletonToCache(&list, true), record);
    EXPECT_EQ(record->users, 1);
    EXPECT_EQ(loaded(record), 0);
    EXPECT_EQ(text(cache.getAnimFromID(&list, 1), 4), "walk"); // loaded on demand
    EXPECT_EQ(loaded(record), 1);
}

TEST_F(AnimCache3DTest, LookupsUseTheFirstEntryOfAnIdAndFailSoftly)
{
    cache.addSkeletonToCache(&list, false);
    EXPECT_EQ(text(cache.getAnimFromID(&list, 2), 3), "run");
    EXPECT_EQ(cache.getAnimFromID(&list, 3), nullptr); // file missing
    EXPECT_EQ(cache.getAnimFromID(&list, 9), nullptr); // id unknown
    const SkeletonAnimationList other{0, nullptr};
    EXPECT_EQ(cache.getAnimFromID(&other, 1), nullptr); // list unknown
}

TEST_F(AnimCache3DTest, FlushingHonoursTheKeepListAndSharedRecords)
{
    SkeletonAnimCache* record = cache.addSkeletonToCache(&list, true);
    std::uint32_t* walk = cache.getAnimFromID(&list, 1);
    const std::uint32_t keepWalk[] = {1, AnimCache3D::KEEP_END};
    const std::uint32_t keepNone[] = {AnimCache3D::KEEP_END};

    EXPECT_EQ(cache.flushAnim(walk, keepWalk), -1);
    EXPECT_EQ(loaded(record), 4);

    cache.addSkeletonToCache(&list, false); // two users: nothing is flushed
    EXPECT_EQ(cache.flushAnim(walk, nullptr), -1);
    EXPECT_EQ(loaded(record), 4);
    cache.dereferenceSkeleton(&list);

    EXPECT_EQ(cache.flushAnim(walk, keepNone), 1);
    EXPECT_EQ(loaded(record), 3);
    EXPECT_EQ(cache.flushAnim(walk, nullptr), -1); // already gone

    // By list and id: every entry with the id goes ("jump" is listed under 2 and 4).
    cache.flushAnim(&list, 2);
    EXPECT_FALSE(record->animations[1]);
    EXPECT_FALSE(record->animations[2]);
    EXPECT_TRUE(record->animations[4]);
}

} // namespace anim_cache3_d_test
