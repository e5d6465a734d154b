// Micromods: availability from the current player's packages, activation
// against the save record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/Globals.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/Save.h"
#include "platform/PlatformFixture.h"

namespace micromod_test {

namespace {

using game::Micromod;

// Each test lays out package folders and a profile on disk, has the platform read them through
// configure, and then lets initAvailableMicromods turn the listed packages' types into bits of one
// static mask. Because that mask and the global save pointer outlive a test, both are reset around
// each one. Activation is a second mask, kept in the save slot, and a micromod counts as activated
// only when both masks have its bit.
class MicromodTest : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        Micromod::m_sMicroModsAvailable = 0;
    }
    void TearDown() override
    {
        // A test's save record is a local that is already destroyed by now, so the global pointer
        // must be dropped before anything else can follow it.
        game::the.save = nullptr;
        Micromod::m_sMicroModsAvailable = 0;
        PlatformTest::TearDown();
    }

    // A package folder under the data folder with an optional meta.inf of
    // the given type.
    std::string package(const std::string& name, const std::string& metaText)
    {
        const std::string folder = m_dir / ("data/" + name);
        std::filesystem::create_directories(folder);
        if (!metaText.empty()) platformtest::writeFile(folder + "/meta.inf", metaText);
        return name;
    }
    static std::string meta(int type) { return "product_id = 7\nmdl_type = " + std::to_string(type) + "\n"; }

    // Lists the packages in the profile of player 1 and reconfigures.
    void install(const std::vector<std::string>& packages, int player = 1)
    {
        std::string profile = "player = " + std::to_string(player) + "\n";
        for (const std::string& p : packages)
            profile += "download = " + p + "\n";
        std::filesystem::create_directories(m_dir / "data");
        platformtest::writeFile(m_dir / "data/profile.txt", profile);
        configure();
    }
};

TEST_F(MicromodTest, AvailabilityByPackageType)
{
    struct Case {
        int type;
        std::uint32_t mask;
    };
    // Types count from 1 and bits from 0, so type 5 sets bit 4. Type 32 would still fit a 32-bit
    // mask as bit 31, yet it is out of range and sets nothing, as do 0, 10 and -1.
    const Case cases[] = {{1, 1u << 0}, {5, 1u << 4}, {9, 1u << 8}, {0, 0}, {10, 0}, {-1, 0}, {32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Initialisation only adds bits, so without this reset the mask of the previous case would
        // show up in the next.
        Micromod::m_sMicroModsAvailable = 0;
        install({package("pkg" + std::to_string(c.type + 100), meta(c.type))});
        Micromod::initAvailableMicromods();
        EXPECT_EQ(Micromod::m_sMicroModsAvailable, c.mask);
    }
}

TEST_F(MicromodTest, PackagesWithoutMetaFileOrOfAnotherPlayerAddNothing)
{
    // Three packages are listed, but only the one with a meta.inf adds a bit: type 2 gives bit 1.
    // The folder without the file and the name without a folder are passed over without stopping
    // the rest.
    install({package("bare", ""), package("shell;touch x", meta(2)), "missing-folder"});
    Micromod::initAvailableMicromods();
    // The oddly named folder is read as a folder like any other.
    EXPECT_EQ(Micromod::m_sMicroModsAvailable, 1u << 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data/x"));

    Micromod::m_sMicroModsAvailable = 0;
    std::string profile = "player = 2\ndownload = " + package("other", meta(3)) + "\n";
    platformtest::writeFile(m_dir / "data/profile.txt", profile);
    configure();
    Micromod::initAvailableMicromods();
    EXPECT_EQ(Micromod::m_sMicroModsAvailable, 1u << 2) << "the current player's own packages count";
}

TEST_F(MicromodTest, RepeatedInitialisationOnlyAddsAndSameTypesSetOneBit)
{
    install({package("a", meta(4)), package("b", meta(4))});
    Micromod::initAvailableMicromods();
    EXPECT_EQ(Micromod::m_sMicroModsAvailable, 1u << 3);

    install({package("c", meta(7))});
    Micromod::initAvailableMicromods();
    EXPECT_EQ(Micromod::m_sMicroModsAvailable, (1u << 3) | (1u << 6)) << "bits are never taken away";
    Micromod::initAvailableMicromods();
    EXPECT_EQ(Micromod::m_sMicroModsAvailable, (1u << 3) | (1u << 6));
}

// Ids here are bit numbers counted from 0, so the package of type 1 is id 0. Ids of 32 and above
// must be turned away before any shift, since shifting a 32-bit value that far is undefined in
// C++.
TEST_F(MicromodTest, ActivationFollowsTheSaveRecord)
{
    install({package("a", meta(1))});
    Micromod::initAvailableMicromods();
    ASSERT_TRUE(Micromod::isAvailable(0));
    EXPECT_FALSE(Micromod::isAvailable(1));
    EXPECT_FALSE(Micromod::isAvailable(32));
    EXPECT_FALSE(Micromod::isAvailable(0xFFFFFFFFu));

    // Without a save record nothing is activated and nothing changes.
    Micromod::setActivated(0, true);
    EXPECT_FALSE(Micromod::isActivated(0));

    auto record = std::make_unique<save::Save>();
    game::the.save = record.get();
    // A reference into the record itself, so the checks below see the stored bits directly, apart
    // from what isActivated makes of them.
    save::Slot& slot = *record->getCurrentSlot();
    EXPECT_FALSE(Micromod::isActivated(0));
    Micromod::setActivated(0, true);
    EXPECT_TRUE(Micromod::isActivated(0));
    EXPECT_EQ(slot.micromodsActivated, 1u);

    // Switched on without its package: the bit is kept, but not activated.
    Micromod::setActivated(5, true);
    EXPECT_EQ(slot.micromodsActivated, 1u | (1u << 5));
    EXPECT_FALSE(Micromod::isActivated(5));

    // Clears only its own bit: 33 becomes 32, and the bit of the missing package 5 stays in the
    // save.
    Micromod::setActivated(0, false);
    EXPECT_FALSE(Micromod::isActivated(0));
    EXPECT_EQ(slot.micromodsActivated, 1u << 5);
    Micromod::setActivated(40, true);
    EXPECT_EQ(slot.micromodsActivated, 1u << 5) << "ids past the mask change nothing";
}

} // namespace

} // namespace micromod_test
