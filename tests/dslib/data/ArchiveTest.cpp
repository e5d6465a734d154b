// Packed archives, member windows and compressed members, built with the
// writer library the archive tool uses.

#include "DataFixtures.h"

#include "dslib/data/Archive.h"
#include "dslib/data/ArchiveFile.h"
#include "dslib/data/NcrFile.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RomFile.h"
#include "lib/ArchiveWriter.h"

#include <gtest/gtest.h>

namespace archive_test {

using namespace dslib;
using datatest::bytesOf;
using writer::Bytes;

namespace {

// Builds repeatable data: the same n and seed give the same bytes, so a test can rebuild the
// expected contents instead of keeping them. Values run from 0 to 6 and come from the upper half
// of x, since the low bits of such a generator repeat quickly.
Bytes pattern(std::size_t n, unsigned seed = 1)
{
    Bytes b(n);
    std::uint32_t x = seed * 2654435761u;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>((x >> 16) % 7); // compressible
    }
    return b;
}

// Members are found by the hash of the normalized path, so the path must go through normalizePath
// first: "/docs/readme.txt" finds what was added as "Docs/Readme.TXT". The result is empty when
// the index has no such hash.
Ref<File> member(const Archive& a, const std::string& path)
{
    const std::string norm = normalizePath(path);
    return a.get(norm, Archive::getFileHash(norm));
}

// Members are built in the order declared: file points into bytes, and archive points to file.
// Keep that order, and do not copy a whole object, whose pointers would still lead to the first
// one.
struct ArchiveOverRam {
    explicit ArchiveOverRam(Bytes b)
        : bytes(std::move(b)), file(bytes.data(), static_cast<std::uint32_t>(bytes.size())), archive(&file)
    {}
    Bytes bytes;
    RamFile file;
    Archive archive;
};

} // namespace

TEST(ArchiveTest, StoredAndCompressedMembersReadBackWithTheirTypeFlags)
{
    writer::ArchiveWriter w;
    const Bytes text = bytesOf("stored bytes of a member");
    const Bytes big = pattern(5000);
    w.add("Docs/Readme.TXT", text, false);
    w.add("big.bin", big, true);
    w.add("empty", {}, true);
    datatest::TempDir dir;
    dir.write("fs.arc", w.build());
    DSLIBI_InitFS((dir.path().string() + "/").c_str());
    RomFile disk("/fs.arc");
    Archive a(&disk);
    // From here on the members and checkCRC start from a closed file and must open it themselves.
    disk.close();
    ASSERT_EQ(a.getCount(), 3u);

    Ref<File> stored = member(a, "/docs/readme.txt");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getTypeFlags(), 5u);
    EXPECT_EQ(stored->getLength(), text.size());
    ASSERT_TRUE(stored->open(""));
    EXPECT_EQ(datatest::readAll(*stored), text);
    EXPECT_EQ(stored->getLength(), text.size());

    Ref<File> packed = member(a, "big.bin");
    ASSERT_TRUE(packed);
    // 13 is the 5 of a stored member plus the bit 8.
    EXPECT_EQ(packed->getTypeFlags(), 13u);
    EXPECT_EQ(packed->getLength(), big.size()) << "unpacked size from the index before open";
    ASSERT_TRUE(packed->open(""));
    EXPECT_EQ(datatest::readAll(*packed), big);
    packed->close();
    // Closing drops the length along with the unpacked data; the size from the index, seen before
    // the open, does not come back.
    EXPECT_EQ(packed->getLength(), 0u);

    Ref<File> empty = member(a, "empty");
    ASSERT_TRUE(empty && empty->open(""));
    EXPECT_EQ(empty->getLength(), 0u);
    EXPECT_FALSE(member(a, "missing"));
    EXPECT_TRUE(a.checkCRC());
}

TEST(ArchiveTest, ReadsAndSeeksStayInsideTheMember)
{
    writer::ArchiveWriter w;
    w.add("a", bytesOf("AAAA0123"), false);
    w.add("b", bytesOf("BBBBBBBB"), false);
    w.add("c", bytesOf("CCCC4567"), true);
    ArchiveOverRam r(w.build());
    for (const char* name : {"a", "c"}) {
        SCOPED_TRACE(name);
        Ref<File> f = member(r.archive, name);
        ASSERT_TRUE(f && f->open(""));
        char tail[4] = {};
        f->setPosition(-4, File::kOriginEnd);
        EXPECT_EQ(f->readRaw(tail, 4), 4u);
        EXPECT_EQ(std::string(tail, 4), name[0] == 'a' ? "0123" : "4567");
        char more[8] = {};
        EXPECT_EQ(f->readRaw(more, 8), 0u) << "nothing past the end";
        f->setPosition(6, File::kOriginStart);
        EXPECT_EQ(f->readRaw(more, 8), 2u) << "only what is there";
        // Positions are clamped at the start: the last read ended at 8, and 8 - 100 becomes 0,
        // from which the next step of 2 counts.
        f->setPosition(-100, File::kOriginCurrent);
        EXPECT_EQ(f->getPosition(), 0u);
        f->setPosition(2, File::kOriginCurrent);
        EXPECT_EQ(f->getPosition(), 2u);
    }
}

TEST(ArchiveTest, CloneOfAnOpenFileIsUnopenedAndReadsFromItsOwnStart)
{
    writer::ArchiveWriter w;
    w.add("x", bytesOf("first"), false);
    w.add("y", bytesOf("second member"), false);
    ArchiveOverRam r(w.build());
    Ref<File> f = member(r.archive, "y");
    ASSERT_TRUE(f->open(""));
    // A clone that took over this position would read "ond member" instead of the whole text.
    f->setPosition(3, File::kOriginStart);
    std::unique_ptr<File> copy(f->clone());
    EXPECT_FALSE(copy->isOpen());
    ASSERT_TRUE(copy->open(""));
    EXPECT_EQ(datatest::readAll(*copy), bytesOf("second member"));
}

TEST(ArchiveTest, TwoCompressedMembersOpenAtOnceAndTheStaticBufferIsFreedAgain)
{
    writer::ArchiveWriter w;
    w.add("one", pattern(1000, 1), true);
    w.add("two", pattern(2000, 2), true);
    w.add("edge", pattern(NcrFile::kStaticBufferSize, 3), true);
    w.add("below", pattern(NcrFile::kStaticBufferSize - 1, 4), true);
    ArchiveOverRam r(w.build());
    {
        // The first open takes the one static buffer, so the second member has to get other
        // storage. When both Refs go out of scope the buffer must be free again, without a call of
        // close().
        Ref<File> one = member(r.archive, "one");
        Ref<File> two = member(r.archive, "two");
        ASSERT_TRUE(one->open("") && two->open(""));
        auto* a = static_cast<NcrFile*>(one.get());
        auto* b = static_cast<NcrFile*>(two.get());
        EXPECT_TRUE(a->usesStaticBuffer());
        EXPECT_FALSE(b->usesStaticBuffer());
        EXPECT_EQ(datatest::readAll(*one), pattern(1000, 1));
        EXPECT_EQ(datatest::readAll(*two), pattern(2000, 2));
    }
    EXPECT_FALSE(NcrFile::isStaticBufferInUse());
    // The unpacked size must be below kStaticBufferSize: a member of exactly that size gets other
    // storage, and one byte less still uses the static buffer.
    for (auto [name, usesStatic] : {std::pair{"edge", false}, std::pair{"below", true}}) {
        Ref<File> f = member(r.archive, name);
        ASSERT_TRUE(f->open(""));
        EXPECT_EQ(static_cast<NcrFile*>(f.get())->usesStaticBuffer(), usesStatic) << name;
    }
    EXPECT_FALSE(NcrFile::isStaticBufferInUse());
}

TEST(ArchiveTest, DuplicateHashesGiveTheFirstEntryAndCountZeroFindsNothing)
{
    Bytes b;
    writer::putU32(b, 2);
    const std::uint32_t h = Archive::getFileHash("/dup");
    // The index is 4 bytes of count plus two entries of 16, so the data starts at 36 and the
    // second member at 40. Both entries carry the same hash.
    for (std::uint32_t off : {36u, 40u}) {
        writer::putU32(b, h);
        writer::putU32(b, off);
        writer::putU32(b, 4);
        writer::putU32(b, 4);
    }
    writer::putString(b, "1st!2nd!");
    writer::putU32(b, 0);
    ArchiveOverRam r(b);
    Ref<File> f = member(r.archive, "dup");
    ASSERT_TRUE(f && f->open(""));
    EXPECT_EQ(datatest::readAll(*f), bytesOf("1st!"));

    ArchiveOverRam none(writer::ArchiveWriter().build());
    EXPECT_EQ(none.archive.getCount(), 0u);
    EXPECT_FALSE(member(none.archive, "dup"));
    EXPECT_TRUE(none.archive.checkCRC());
}

TEST(ArchiveTest, CrcCheckCoversTheTailAndRestoresTheFileState)
{
    writer::ArchiveWriter w;
    w.add("m", pattern(1300), false); // the file length is no multiple of 512
    Bytes good = w.build();
    Bytes bad = good;
    // A check that stopped after the last full 512 bytes would miss this change.
    bad[bad.size() - 7] ^= 1; // a byte of the tail piece
    EXPECT_TRUE(ArchiveOverRam(good).archive.checkCRC());
    EXPECT_FALSE(ArchiveOverRam(bad).archive.checkCRC());

    datatest::TempDir dir;
    dir.write("fs.arc", good);
    DSLIBI_InitFS((dir.path().string() + "/").c_str());
    RomFile disk("/fs.arc");
    Archive a(&disk);
    disk.close();
    EXPECT_TRUE(a.checkCRC());
    EXPECT_TRUE(a.checkCRC()) << "a file that was closed is closed again";
}

TEST(ArchiveTest, DamagedIndexesAndMembersFailWithoutReadingOutside)
{
    writer::ArchiveWriter w;
    w.add("m", pattern(3000), true);
    const Bytes good = w.build();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        // True when the index is accepted and the damage shows at open; otherwise the whole index
        // is dropped and the count is 0.
        bool indexKept;
    };
    // The first value wraps: 0x10000001 times 16 is 16 in 32 bits, which would pass for an index
    // of one entry. 0x80000000 has no positive counterpart in 32 bits, so negating it gives the
    // same value again.
    const Case cases[] = {
        {"count overflows when multiplied by 16", 0, 0x10000001u, false},
        {"count beyond the file", 0, 1000, false},
        {"offset beyond the file", 8, 0x7FFFFFF0u, false},
        {"stored size beyond the file", 12, static_cast<std::uint32_t>(-100000), false},
        {"size of the most negative value", 12, 0x80000000u, false},
        {"index size differs from the header", 16, 2999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        writer::setU32(b, c.at, c.value);
        ArchiveOverRam r(b);
        EXPECT_EQ(r.archive.getCount(), c.indexKept ? 1u : 0u);
        Ref<File> f = member(r.archive, "m");
        EXPECT_FALSE(f && f->open(""));
    }
    // A damaged stream or unknown method fails the open.
    for (std::size_t at : {std::size_t(20) + 4 + 10, std::size_t(20)}) {
        Bytes b = good;
        // Byte 20 is the first of the member's data, behind the count and one entry; byte 34 lies
        // ten bytes past the four-byte header there. The index stays intact, so the member is
        // found, and its failed open must leave the static buffer free.
        b[at] ^= 0x35;
        ArchiveOverRam r(b);
        Ref<File> f = member(r.archive, "m");
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->open(""));
        EXPECT_FALSE(NcrFile::isStaticBufferInUse());
    }
}

} // namespace archive_test
