/*
 * Parses version blocks into Version objects and compares the getters with hand-written values,
 * then checks the field readers and a sample of platform codes. A block is a tag followed by
 * fields made of a key letter, a value and a bar. The key, not the position, selects the getter,
 * and a value that cannot be used leaves its getter empty or zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dslib/core/PlatformConstants.h"
#include "dslib/core/Version.h"

namespace version_test {

using dslib::Version;

TEST(Version, BlockAsBuiltIsEmpty)
{
    // 70 is the length of a full block: tag 14, version 17, time 12, machine 17, build 9 and the
    // closing bracket, as in the first row of the next test.
    EXPECT_EQ(std::strlen(dslib::sVersionBlock), 70u);
    const Version& v = Version::Instance();
    EXPECT_EQ(&v, &Version::Instance());
    EXPECT_STREQ(v.GetVersion(), "");
    EXPECT_STREQ(v.GetBuildMachine(), "");
    EXPECT_STREQ(v.GetTimestampString(), "");
    EXPECT_EQ(v.GetTimestamp(), 0u);
    EXPECT_EQ(v.GetBuildNumber(), 0u);
    EXPECT_STREQ(v.GetType(), "SHIPPING Rom");
}

TEST(Version, ParsesStampedBlocks)
{
    const struct {
        const char* block;
        const char* version;
        const char* machine;
        uint32_t timestamp, build;
    } cases[] = {
        {"[VERSIONBLOCK|V1.2.3          |T1700000000|Mbuilder-01     |B   1234|]", "1.2.3", "builder-01", 1700000000u,
         1234},
        {"[VERSIONBLOCK|V  spaced out   |T 42       |M               |B1234   |]", "spaced out", "", 42, 1234},
        {"[VERSIONBLOCK|B7|Xjunk|Mhost|V9.9|T5|]", "9.9", "host", 5, 7},        // any order, unknown key
        {"[VERSIONBLOCK|V12345678901234567890|]", "123456789012345", "", 0, 0}, // 15 characters kept
        {"[VERSIONBLOCK|Tsoon|Babc|]", "", "", 0, 0},                           // not numbers
        {"[VERSIONBLOCK|V1.0|Mhost", "1.0", "", 0, 0},                          // unterminated value
        {"[VERSIONBLOCK|]", "", "", 0, 0},                                      // 15 characters
        {"[VERSIONBLOCX|V1.0           |]", "", "", 0, 0},
        {"", "", "", 0, 0},
    };
    for (const auto& c : cases) {
        const Version v(c.block);
        EXPECT_STREQ(v.GetVersion(), c.version) << c.block;
        EXPECT_STREQ(v.GetBuildMachine(), c.machine) << c.block;
        EXPECT_EQ(v.GetTimestamp(), c.timestamp) << c.block;
        EXPECT_EQ(v.GetBuildNumber(), c.build) << c.block;
    }
    // At 139 characters the whole text is refused, so even the complete V field is lost, while the
    // short unterminated row above keeps its 1.0.
    const std::string tooLong = "[VERSIONBLOCK|V1.0|" + std::string(120, 'x');
    EXPECT_STREQ(Version(tooLong.c_str()).GetVersion(), "");
}

TEST(Version, ReadBytesTrimsAndPads)
{
    char out[8];
    std::memset(out, 'z', sizeof out);
    const char* src = "  ab c  |rest";
    // The result points at the bar itself, index 8, so a caller must step over it to reach the
    // next field.
    EXPECT_EQ(Version::ReadBytes(out, src, 8), src + 8);
    EXPECT_EQ(std::string(out, 8), std::string("ab c\0\0\0\0", 8));
    EXPECT_EQ(Version::ReadBytes(out, "no bar", 8), nullptr);
    EXPECT_EQ(out[0], 0);
    uint32_t n = 99;
    const char* number = " 12x |";
    EXPECT_EQ(Version::ReadU32(n, number), number + 5);
    EXPECT_EQ(n, 12u); // leading digits count
    // Without a bar the number is refused although 7 is a digit, and n is cleared rather than left
    // at 12.
    EXPECT_EQ(Version::ReadU32(n, "7"), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(PlatformConstants, CodesFollowTheGroupRule)
{
    using namespace Corvane::Halvex;
    // Groups start at multiples of 0x400 and the low ten bits number the codes within one, so the
    // value for all events of a group is its start plus 0x3FF: 0x10000400 gives 0x100007FF.
    const struct {
        uint32_t value, expected;
    } cases[] = {
        {kAudioCompletedEvent, 0x10000401},  {kAudioMidiUnavailable, 0x1000040B},
        {kAllAudioEvents, 0x100007FF},       {kButtonStateChanged, 0x10000C01},
        {kUnspecifiedErr, 0x10001001},       {kMemoryAllocationErr, 0x10001007},
        {kDisplayScreenInitErr, 0x10001406}, {kEventListenerCycleErr, 0x10001804},
        {kMemoryAllocErr, 0x10002001},       {kIOErr, 0x10002005},
        {kWrongMediumTypeErr, 0x1000207A},   {kVideoCompletedEvent, 0x10003401},
        {kPowerStateChanged, 0x10003801},    {kUSBDeviceFailure, 0x10004003},
        {kTouchStateChanged, 0x10004801},    {kAllTouchEvents, 0x10004BFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << std::hex << c.expected;
    EXPECT_EQ(kAudioCompletedEvent, kAudioCreateTaskErr); // events and errors share numbers
}

} // namespace version_test
