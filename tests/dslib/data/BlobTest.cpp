/*
 * Exercises a growable byte buffer, and the writer and reader that work on such bytes, against
 * lengths, positions and contents worked out by hand. One test drives the buffer directly through
 * growth, alignment, filling, copying and clearing. Another hands one record description first to
 * a writer, then to readers over the bytes it produced. The last pushes readers past the end of
 * short sources, where the position has to stop at the source's length.
 */
#include "dslib/data/Blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace blob_test {

namespace {

// A full blob has no tail, so the loop body does not run and the check passes.
bool tailIsUnused(const blob::Blob& b)
{
    for (std::uint32_t i = b.length(); i < b.capacity(); ++i)
        if (b.data()[i] != blob::Blob::UNUSED_BYTE) return false;
    return true;
}

TEST(Blob, GrowsByWholeStepsAndKeepsTheTailMarked)
{
    blob::Blob b(8, 16);
    EXPECT_TRUE(tailIsUnused(b));
    const std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten bytes do not fit the initial 8, so one step of 16 brings the capacity to 24.
    b.add(ten, 10);
    EXPECT_EQ(24u, b.capacity());
    EXPECT_EQ(10u, b.length());
    EXPECT_EQ(0, std::memcmp(ten, b.data(), 10));
    EXPECT_TRUE(tailIsUnused(b));

    b.align(4, 0);
    EXPECT_EQ(12u, b.length());
    EXPECT_EQ(0, b.data()[10]);
    // Length 12 is already a multiple of 4, and an alignment of 0 leaves the length alone too.
    b.align(4, 0);
    b.align(0, 0);
    EXPECT_EQ(12u, b.length());
    // 12 + 40 = 52 bytes, so the capacity goes from 24 past 40 to 56, two whole steps.
    b.fill(40, 0xAA);
    EXPECT_EQ(56u, b.capacity());

    blob::Blob copy(b);
    EXPECT_EQ(b.capacity(), copy.capacity());
    EXPECT_EQ(0, std::memcmp(b.data(), copy.data(), b.length()));

    b.clear();
    EXPECT_EQ(56u, b.capacity());
    EXPECT_EQ(0u, b.length());
    EXPECT_TRUE(tailIsUnused(b));
    EXPECT_EQ(52u, copy.length());

    std::ostringstream out;
    copy.writeTo(out);
    EXPECT_EQ(52u, out.str().size());

    // A blob without a growth step still grows instead of looping forever.
    blob::Blob fixed(2, 0);
    fixed.add(ten, 5);
    EXPECT_EQ(5u, fixed.length());
    EXPECT_EQ(5u, fixed.capacity());
}

TEST(Blob, OneDescriptionWritesAndReadsTheSameRecord)
{
    struct Record {
        std::uint8_t head[3];
        std::uint32_t value;
        std::uint16_t tail;
    };
    // Byte layout: head at 0-2, one 0xFF pad at 3, value at 4-7, two 0xEE bytes at 8-9, tail at
    // 10-11, 12 in total.
    auto describe = [](blob::IOBlobWrapper& io, Record& r) {
        io.rw(r.head, 3);
        io.rw(blob::Align{4, 0xFF});
        io.rw(&r.value, 4);
        io.rw(blob::Fill{2, 0xEE});
        io.rw(&r.tail, 2);
    };
    Record out{{1, 2, 3}, 0x11223344, 0x5566};
    blob::WriteBlob writer(4, 4);
    describe(writer, out);
    ASSERT_EQ(12u, writer.getBlob().length());
    EXPECT_EQ(0xFF, writer.getBlob().data()[3]);
    EXPECT_EQ(0xEE, writer.getBlob().data()[8]);

    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy);
        blob::ReadBlob reader(writer.getBlob().data(), writer.getBlob().length(), 4, 4, copy);
        blob::ReadBlob twin(reader); // a copy reads on its own
        Record in{};
        describe(reader, in);
        EXPECT_EQ(0, std::memcmp(out.head, in.head, 3));
        EXPECT_EQ(out.value, in.value);
        EXPECT_EQ(out.tail, in.tail);
        EXPECT_EQ(12u, reader.getPosition());
        EXPECT_FALSE(reader.hasOverrun());
        EXPECT_EQ(copy, twin.ownsCopy());
        Record again{};
        describe(twin, again);
        EXPECT_EQ(out.value, again.value);
    }
}

TEST(Blob, ReadsNeverPassTheEndOfTheSource)
{
    const std::uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    blob::ReadBlob reader(source, 6, 0, 16, false);
    std::uint8_t buffer[8];
    // The 0x77 pattern shows that the zeros expected below were written by the short read.
    std::memset(buffer, 0x77, sizeof buffer);
    reader.rw(buffer, 4);
    reader.rw(buffer, 4); // only two bytes left
    EXPECT_EQ(5, buffer[0]);
    EXPECT_EQ(6, buffer[1]);
    EXPECT_EQ(0, buffer[2]);
    EXPECT_EQ(0, buffer[3]);
    EXPECT_EQ(6u, reader.getPosition());
    EXPECT_TRUE(reader.hasOverrun());

    blob::ReadBlob skipper(source, 6, 0, 16, true);
    skipper.rw(blob::Fill{0xFFFFFFF0u, 0});
    EXPECT_EQ(6u, skipper.getPosition());
    blob::ReadBlob aligner(source, 5, 0, 16, true);
    std::uint8_t one;
    aligner.rw(&one, 1);
    // From position 1 the next multiple lies far beyond the 5 bytes, so the position stops at 5.
    aligner.rw(blob::Align{0x80000000u, 0});
    EXPECT_EQ(5u, aligner.getPosition());
    EXPECT_TRUE(aligner.hasOverrun());

    // Random descriptions over short sources stay inside them.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        // The size may be 0, so empty sources are covered as well.
        std::vector<std::uint8_t> bytes(rng() % 16);
        blob::ReadBlob r(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, 8, round % 2 == 0);
        for (int step = 0; step < 6; ++step) {
            std::uint8_t sink[32];
            switch (rng() % 3) {
            case 0: r.rw(sink, rng() % 32); break;
            case 1: r.rw(blob::Fill{static_cast<std::uint32_t>(rng()), 0}); break;
            default: r.rw(blob::Align{static_cast<std::uint32_t>(rng() % 64), 0}); break;
            }
            ASSERT_LE(r.getPosition(), bytes.size());
        }
    }
}

} // namespace

} // namespace blob_test
