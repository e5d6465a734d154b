// Every reader of outside data survives truncated, bit-flipped, word-patched
// and random variants of a valid file: a failed load, never a crash, hang or
// sanitizer report. Each loop first loads the unchanged file and checks its
// known contents, and states what a refused variant gives.

#include "DataFixtures.h"

#include "dslib/data/Archive.h"
#include "dslib/data/NcrFile.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RdtResourceFactory.h"
#include "lib/ArchiveWriter.h"
#include "lib/RdtWriter.h"
#include "lib/RelocWriter.h"
#include "lib/St2Writer.h"
#include "support/DataReads.h"
#include "support/Mutations.h"

#include <gtest/gtest.h>

#include <functional>

namespace robustness_test {

using namespace dslib;
using writer::Bytes;

namespace {

using testsupport::checkVariants;
using testsupport::drain;

// The cast narrows to the 32-bit lengths passed on below; the files built here are a few kilobytes
// at most, so nothing is lost.
std::uint32_t size32(const Bytes& b)
{
    return static_cast<std::uint32_t>(b.size());
}

// The bytes repeat every 13 positions (0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6), which gives a
// compressor plenty to work on. The result depends on n alone, so a test can call this again to
// get the expected contents instead of keeping a copy.
Bytes compressible(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7) % 13);
    return b;
}

} // namespace

TEST(RobustnessTest, PackedArchive)
{
    writer::ArchiveWriter w;
    w.add("a", compressible(300), false);
    w.add("b", compressible(900), true);
    w.add("c/d", Bytes(5, 9), true);
    const Bytes valid = w.build();
    // Hashes are taken of the name with a leading slash, although the writer was given the name
    // without one.
    const std::uint32_t hashes[] = {Archive::getFileHash("/a"), Archive::getFileHash("/b"),
                                    Archive::getFileHash("/c/d")};
    const Bytes contents[] = {compressible(300), compressible(900), Bytes(5, 9)};
    checkVariants(valid, [&](Bytes& b, bool control) {
        // data() of an empty vector may or may not be null, so an empty variant is always passed
        // as a null pointer with length 0.
        RamFile file(b.empty() ? nullptr : b.data(), size32(b));
        Archive archive(&file);
        // Accepted: every member opens and reads back whole.
        bool whole = true;
        for (std::size_t i = 0; i < 3; ++i) {
            Ref<File> m = archive.get("", hashes[i]);
            if (!m || !m->open("")) {
                whole = false;
                continue;
            }
            // One byte more than expected, so that a member yielding too much is noticed: the
            // 300-byte member is read into 301 bytes, and a result of 301 fails the size
            // comparison instead of looking whole.
            Bytes read(contents[i].size() + 1);
            read.resize(m->readRaw(read.data(), size32(read)));
            if (control) {
                EXPECT_EQ(read, contents[i]) << i;
            }
            whole = whole && read.size() == contents[i].size();
            drain(*m);
        }
        // Computed outside the return expression so that it also runs on variants whose members
        // already failed; behind the && it would be skipped for them.
        const bool crc = archive.checkCRC();
        if (control) {
            EXPECT_TRUE(crc);
        }
        // A damaged index holds no members at all rather than wrong ones.
        if (archive.getCount() == 0) {
            EXPECT_FALSE(archive.get("", hashes[0]));
        }
        // A variant counts as accepted only when all three members came back at full length and
        // the checksum holds. Contents are compared for the unchanged file alone.
        return whole && crc;
    });
    // The flag is static and outlives each archive, so an open that failed halfway without giving
    // the buffer back would show here, after the last variant.
    EXPECT_FALSE(NcrFile::isStaticBufferInUse());
}

TEST(RobustnessTest, CompressedMember)
{
    const Bytes valid = writer::packMember(compressible(2000), true);
    checkVariants(valid, [&](Bytes& b, bool control) {
        Bytes read;
        // The expected length is passed separately from the packed bytes, so it stays 2000 however
        // the variant was damaged.
        const bool opened = testsupport::readCompressedMember(b, 2000, &read);
        if (control) {
            EXPECT_EQ(read, compressible(2000));
        }
        return opened;
    });
    EXPECT_FALSE(NcrFile::isStaticBufferInUse());
}

namespace {

// Yields no sprite data, which keeps sprite decoding out of a test concerned with the index and
// the parameter records. The inherited constructors supply the three-argument form used by the
// maker below.
struct NullLoader : RdtResourceLoader {
    using RdtResourceLoader::RdtResourceLoader;
    ResourceData* loadData() const override { return nullptr; }
};

} // namespace

class RobustnessServicesTest : public datatest::DataServicesTest {};

TEST_F(RobustnessServicesTest, ResourceArchiveAndParameterRecords)
{
    // The maker is static and so shared by every test in the process; it is set back to null at
    // the end.
    RdtResourceFactory::ms_makeSpriteLoader = [](RdtResourceFactory* f, const File* file,
                                                 std::uint32_t offset) -> ResourceLoader* {
        return new NullLoader(f, file, offset);
    };
    for (writer::RdtIndexForm form : {writer::RdtIndexForm::NameTree, writer::RdtIndexForm::HashTable}) {
        writer::RdtWriter w;
        // One name is a prefix of another and one lies outside "sprites/", so a prefix visit must
        // give three names while the full list has four.
        for (const char* name : {"sprites/a", "sprites/ab", "sprites/b", "fx"}) {
            writer::RdtSprite s;
            s.name = name;
            writer::RdtFrame f;
            f.width = 2;
            f.height = 2;
            f.pixels = Bytes(16, 3);
            s.frames.push_back(f);
            s.params = {writer::rdtParamText("label", "hello"), writer::rdtParamBox("bounds", 1, 2, 3, 4)};
            w.addSprite(s);
        }
        const Bytes valid = w.build(form);
        SCOPED_TRACE(form == writer::RdtIndexForm::NameTree ? "name tree" : "hash table");
        checkVariants(
            valid,
            [&](Bytes& b, bool control) {
                // Each variant reuses the same name, so the entry for the previous variant's bytes
                // has to go before the new ones are registered.
                fileMan->unregisterRamFile("/fuzz.rdt");
                fileMan->registerRamFile("/fuzz.rdt", b.empty() ? nullptr : b.data(), size32(b));
                RdtResourceFactory factory("/fuzz.rdt");
                const bool indexed = factory.hasIndex();
                for (const std::string name : {"/sprites/a", "/sprites/ab", "/fx", "/sprites/zz"}) {
                    const std::uint32_t offset =
                        factory.findResource(name.c_str(), size32(Bytes(name.begin(), name.end())));
                    ResourceRef<ResourceData, 0> r = factory.create(name);
                    // Without an index nothing is found.
                    if (!indexed) {
                        EXPECT_EQ(offset, 0u) << name;
                    }
                    if (control) {
                        EXPECT_EQ(offset, name == "/sprites/zz" ? 0u : w.blockOffset(name.substr(1))) << name;
                    }
                    // The read below takes four bytes at offset + 12, so the file must reach
                    // offset + 16. Widening to size_t first matters for damaged offsets: in 32
                    // bits, 0xFFFFFFF8 + 16 would wrap to 8 and pass the test.
                    if (!offset || b.size() < std::size_t(offset) + 16) continue;
                    // The sprite block's first parameter record offset.
                    ResourceRef<ParamsResourceData, 1> params(
                        new RdtParamsResourceLoader(nullptr, factory.getFile().get(), writer::getU32(b, offset + 12)));
                    const Param* label = params.get() ? params->find("label", 0, 0) : nullptr;
                    if (control) {
                        EXPECT_STREQ(label ? label->getText() : nullptr, "hello") << name;
                    }
                }
                const unsigned visited = factory.visitNamesMatchingPrefix("sprites/", [](const std::string&) {});
                std::vector<std::string> all;
                factory.getResourceList(all);
                if (!indexed) {
                    EXPECT_EQ(visited, 0u);
                    EXPECT_TRUE(all.empty());
                }
                // The exact count and the sorted list are asked of the name tree only; for the
                // hash table no result is fixed here.
                if (control && form == writer::RdtIndexForm::NameTree) {
                    EXPECT_EQ(visited, 3u);
                    EXPECT_EQ(all, (std::vector<std::string>{"fx", "sprites/a", "sprites/ab", "sprites/b"}));
                }
                return indexed;
            },
            250);
    }
    fileMan->unregisterRamFile("/fuzz.rdt");
    RdtResourceFactory::ms_makeSpriteLoader = nullptr;
}

TEST(RobustnessTest, RelocatableDataFile)
{
    datatest::ensureMemory();
    // Four words of the payload hold offsets into it: those at 0, 8, 16 and 36 get 4, 12, 20 and
    // 0. The remainder wraps the last one, (36 + 4) % 40, so every target lies inside the 40
    // bytes.
    Bytes payload(40, 0);
    for (std::uint32_t at : {0u, 8u, 16u, 36u})
        writer::setU32(payload, at, (at + 4) % 40);
    const Bytes valid = writer::buildRelocatable(payload, {0, 8, 16, 36});
    checkVariants(valid, [&](Bytes& b, bool control) {
        // Both ways of reading must agree for every variant, damaged ones included, not just for
        // the valid file.
        const testsupport::RelocatableRead inPlace = testsupport::readRelocatable(b, true);
        const testsupport::RelocatableRead copied = testsupport::readRelocatable(b, false);
        EXPECT_EQ(inPlace.payloadSize, copied.payloadSize) << "the copy is read like the original";
        EXPECT_EQ(inPlace.relocations, copied.relocations);
        if (control) {
            EXPECT_EQ(inPlace.payloadSize, 40u);
            EXPECT_EQ(inPlace.relocations, 4u);
        }
        // A file that is not relocatable is served whole, with nothing to relocate.
        EXPECT_LE(inPlace.payloadSize, b.size());
        // A payload as long as the file means that no header was recognised, which is how a
        // refused variant looks here.
        if (inPlace.payloadSize == b.size()) {
            EXPECT_EQ(inPlace.relocations, 0u);
            return false;
        }
        return true;
    });
}

TEST_F(RobustnessServicesTest, StringTable)
{
    // String i has i % 7 characters: S0 is empty, S5 has five and S6 six. Both languages get the
    // same list, so the same expectations serve language 0 and 1.
    std::vector<writer::St2String> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(writer::St2String{"S" + std::to_string(i), std::u16string(i % 7, u'x')});
    const Bytes valid =
        writer::buildSt2(writer::St2Table{{writer::St2Language{"english", many}, writer::St2Language{"french", many}}});
    checkVariants(
        valid,
        [&](Bytes& b, bool control) {
            // Tables from the previous variant are dropped first, so that the lookups below are
            // answered from the bytes registered now.
            strings->clear();
            fileMan->unregisterRamFile("/strings/fuzz.st2");
            fileMan->registerRamFile("/strings/fuzz.st2", b.empty() ? nullptr : b.data(), size32(b));
            bool loaded = true;
            for (int language : {0, 1}) {
                SCOPED_TRACE(language);
                for (const char* name : {"S0", "S5", "S39", "none"})
                    strings->get(name, "fuzz", language);
                // Fetched before the index is walked and compared afterwards, so the pointer has
                // to stay valid across the later get calls.
                const wchar_t* s6 = strings->getStatic("S6", "fuzz", language);
                const ST2IndexRecord* r = strings->begin("fuzz", language);
                if (!r) {
                    // A refused table answers every request with the missing text.
                    loaded = false;
                    EXPECT_EQ(strings->get("S5", "fuzz", language), L"Missing:S5");
                    EXPECT_STREQ(s6, L"Missing:StaticString");
                    EXPECT_EQ(strings->end("fuzz", language), nullptr);
                    continue;
                }
                const ST2IndexRecord* e = strings->end("fuzz", language);
                if (control) {
                    EXPECT_EQ(e - r, 40);
                    EXPECT_EQ(strings->get("S5", "fuzz", language), L"xxxxx");
                    EXPECT_EQ(strings->get("S0", "fuzz", language), L"");
                    EXPECT_STREQ(s6, L"xxxxxx");
                    EXPECT_EQ(strings->get("none", "fuzz", language), L"Missing:none");
                }
                // Looks up every record of a table that was accepted, so that damaged records
                // inside a table that still loads are followed too.
                for (; r != e; ++r)
                    strings->get(Strings::deref(r), "fuzz", language);
            }
            return loaded;
        },
        250);
    fileMan->unregisterRamFile("/strings/fuzz.st2");
}

} // namespace robustness_test
