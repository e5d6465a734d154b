// The resource archive's two index forms, the prefix walk, the block cache and
// sprite parameter records, built with the resource-archive writer.

#include "DataFixtures.h"

#include "dslib/data/ParamsResource.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "lib/RdtWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace rdt_test {

using namespace dslib;
using writer::Bytes;
using writer::RdtIndexForm;

namespace {

// Stands in for the sprite loader: remembers the block it was made for.
struct BlockLoader : RdtResourceLoader {
    using RdtResourceLoader::RdtResourceLoader;
    // No data is needed: a handle counts as set when it has a loader, and the tests look at the
    // loader's offset.
    ResourceData* loadData() const override { return nullptr; }
};

ResourceLoader* makeBlockLoader(RdtResourceFactory* f, const File* file, std::uint32_t offset)
{
    return new BlockLoader(f, file, offset);
}

writer::RdtSprite sprite(const std::string& name, std::vector<writer::RdtParam> params = {})
{
    writer::RdtSprite s;
    s.name = name;
    s.format = writer::kRgba8888;
    writer::RdtFrame f;
    f.width = 2;
    f.height = 1;
    // 2 by 1 pixels at four bytes each make 8 bytes.
    f.pixels = Bytes(8, 0x7F);
    s.frames.push_back(f);
    s.params = std::move(params);
    return s;
}

// File offset of a sprite block's parameter record.
std::uint32_t paramRecordOffset(const Bytes& archive, std::uint32_t block)
{
    // The word 12 bytes into a sprite block holds the record's place counted from the start of the
    // archive, so it serves as a file offset without adding the block's own.
    return writer::getU32(archive, block + 12);
}

} // namespace

class RdtTest : public datatest::DataServicesTest {
protected:
    void SetUp() override
    {
        DataServicesTest::SetUp();
        // The hook is static and shared by all factories, so TearDown clears it; otherwise it
        // would still be set for later tests.
        RdtResourceFactory::ms_makeSpriteLoader = makeBlockLoader;
    }
    void TearDown() override
    {
        RdtResourceFactory::ms_makeSpriteLoader = nullptr;
        DataServicesTest::TearDown();
    }
    Bytes build(RdtIndexForm form, std::initializer_list<const char*> names)
    {
        // A fresh writer keeps the blocks of an earlier build() out. It stays in the fixture
        // because tests ask it for block offsets afterwards. Each archive also gets one block that
        // is no sprite, so n names make n + 1 index entries.
        w = writer::RdtWriter();
        for (const char* n : names)
            w.addSprite(sprite(n));
        w.addBlock("other/type", 7, Bytes(8, 1));
        Bytes b = w.build(form);
        dir.write("game.rdt", b);
        return b;
    }
    writer::RdtWriter w;
};

TEST_F(RdtTest, BothIndexFormsFindBlocksByName)
{
    for (RdtIndexForm form : {RdtIndexForm::HashTable, RdtIndexForm::NameTree}) {
        SCOPED_TRACE(form == RdtIndexForm::HashTable ? "hash table" : "name tree");
        build(form, {"sprites/a", "sprites/ab1", "sprites/b", "fx/spark"});
        RdtResourceFactory f("/Game.rdt");
        ASSERT_TRUE(f.hasIndex());
        for (const char* name : {"sprites/a", "sprites/ab1", "sprites/b", "fx/spark"}) {
            const std::string withSlash = std::string("/") + name;
            EXPECT_EQ(f.findResource(withSlash.c_str(), static_cast<std::uint32_t>(withSlash.size())),
                      w.blockOffset(name))
                << name;
            ResourceRef<ResourceData, 0> r = f.create(withSlash);
            ASSERT_TRUE(r) << name;
            EXPECT_EQ(static_cast<BlockLoader*>(r.getLoader())->getOffset(), w.blockOffset(name));
        }
        // An unfinished name must not match, though "/sprites/ab" leads on to "sprites/ab1" and
        // "/sprites/" to three names. The result 0 means not found.
        EXPECT_EQ(f.findResource("/sprites/ab", 11), 0u);
        EXPECT_EQ(f.findResource("/sprites/", 9), 0u);
        EXPECT_FALSE(f.create("/other/type")) << "only sprite blocks are served";
        if (form == RdtIndexForm::NameTree)
            EXPECT_EQ(f.findResource("sprites/a", 9), w.blockOffset("sprites/a")) << "one leading '/' is skipped";
        else
            EXPECT_EQ(f.findResource("sprites/a", 9), 0u) << "hashed with its leading '/'";
    }
}

TEST_F(RdtTest, HashTableEntryCountComesFromTheIndexLength)
{
    Bytes b = build(RdtIndexForm::HashTable, {"a", "b", "c", "d"});
    // Four sprites and the extra block make five entries of 8 bytes on top of 6 other bytes, 46 in
    // all. The length word sits at byte 11 of the archive.
    ASSERT_EQ(writer::getU32(b, 11), 6u + 5 * 8);
    writer::setU32(b, 11, 30); // (30 - 6) / 8 = 3 entries
    dir.write("game.rdt", b);
    RdtResourceFactory f("/game.rdt");
    int found = 0;
    for (const char* n : {"/a", "/b", "/c", "/d", "/other/type"})
        found += f.findResource(n, 2) != 0 || f.findResource(n, 11) != 0;
    // Whichever three of the five names are found will do: the test does not rely on the order of
    // the entries.
    EXPECT_EQ(found, 3);
}

TEST_F(RdtTest, PrefixWalkPassesMatchingNamesInOrder)
{
    build(RdtIndexForm::NameTree, {"sprites/b1", "sprites/a2", "sprites/a1", "sprites/a", "zz"});
    RdtResourceFactory f("/game.rdt");
    std::vector<std::string> seen;
    // Case is ignored, a name equal to the prefix counts, and the names come sorted and without a
    // leading '/', though they were added in another order.
    EXPECT_EQ(f.visitNamesMatchingPrefix("Sprites/A", [&](const std::string& n) { seen.push_back(n); }), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"sprites/a", "sprites/a1", "sprites/a2"}));
    std::vector<std::string> all;
    f.getResourceList(all);
    EXPECT_EQ(all,
              (std::vector<std::string>{"other/type", "sprites/a", "sprites/a1", "sprites/a2", "sprites/b1", "zz"}));

    build(RdtIndexForm::HashTable, {"sprites/a1"});
    RdtResourceFactory hashed("/game.rdt");
    // The empty prefix would match any name, so 0 means that the hash form offers none to walk.
    EXPECT_EQ(hashed.visitNamesMatchingPrefix("", [](const std::string&) {}), 0u);
}

TEST_F(RdtTest, ArchivesTakeSuccessiveTextureKeyBasesAndShareCachedBlocks)
{
    build(RdtIndexForm::NameTree, {"a"});
    RdtResourceFactory first("/game.rdt");
    RdtResourceFactory second("/game.rdt");
    EXPECT_EQ(second.getTexKeyBase() - first.getTexKeyBase(), 0x10000000u);
    // Adding counts one use and getFromCache() a second, so the block goes at the second removal,
    // and a third finds nothing to do. The cache takes over the array, which the test does not
    // delete.
    first.addToCache(5, new std::uint8_t[4]);
    EXPECT_NE(first.getFromCache(5), nullptr);
    first.removeFromCache(5);
    EXPECT_TRUE(first.isCached(5)) << "use count was 2";
    first.removeFromCache(5);
    EXPECT_FALSE(first.isCached(5));
    first.removeFromCache(5);
}

TEST_F(RdtTest, TextureKeyRangesNeverCollideHoweverManyArchivesARunMakes)
{
    build(RdtIndexForm::NameTree, {"a"});
    // A run that makes and destroys archives one after the other, forty times
    // over: each new archive's range is free of every live archive's keys.
    std::unique_ptr<RdtResourceFactory> kept(new RdtResourceFactory("/game.rdt"));
    // Ranges are 0x10000000 apart, so sixteen steps already pass the end of 32 bits. Forty rounds
    // work only if a destroyed archive gives its range back.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        RdtResourceFactory passing("/game.rdt");
        EXPECT_GE(passing.getTexKeyBase(), RdtResourceFactory::KEY_RANGE);
        EXPECT_NE(passing.getTexKeyBase(), kept->getTexKeyBase());
        EXPECT_TRUE(passing.hasIndex());
    }
    // Live at once until the ranges run out: all distinct; the one that finds
    // none serves nothing.
    std::vector<std::unique_ptr<RdtResourceFactory>> live;
    std::set<std::uint32_t> bases{kept->getTexKeyBase()};
    for (;;) {
        auto f = std::make_unique<RdtResourceFactory>("/game.rdt");
        if (f->getTexKeyBase() == 0) {
            EXPECT_FALSE(f->hasIndex());
            EXPECT_FALSE(f->create("/a"));
            break;
        }
        ASSERT_TRUE(bases.insert(f->getTexKeyBase()).second);
        // Key base 0 marks an archive without a range, which leaves at most 15 of the 16 multiples
        // of 0x10000000. The limit also ends the loop should the ranges not run out.
        ASSERT_LT(live.size(), 15u);
        live.push_back(std::move(f));
    }
    ASSERT_FALSE(live.empty());
    // A range given back is taken again.
    const std::uint32_t freed = live[0]->getTexKeyBase();
    live[0].reset();
    EXPECT_EQ(RdtResourceFactory("/game.rdt").getTexKeyBase(), freed);
}

TEST_F(RdtTest, ManagerAsksTheArchiveAfterEarlierFactories)
{
    build(RdtIndexForm::NameTree, {"sprites/hero"});
    ResourceManager manager;
    manager.addRdtLoader("/game.rdt");
    ResourceRef<ResourceData, 0> r = manager.get("Sprites/Hero");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.getLoader()->getName(), "/sprites/hero");
    manager.removeRdtLoader("/game.rdt");
    EXPECT_TRUE(manager.getLoaders().empty());
}

TEST_F(RdtTest, MissingOrDamagedArchivesServeNothing)
{
    RdtResourceFactory none("/absent.rdt");
    EXPECT_FALSE(none.hasIndex());
    EXPECT_FALSE(none.create("/a"));
    Bytes b = build(RdtIndexForm::HashTable, {"a"});
    writer::setU32(b, 11, 5); // index length below 6
    dir.write("game.rdt", b);
    EXPECT_FALSE(RdtResourceFactory("/game.rdt").hasIndex());
    // Now too long instead of too short: an index that would run past the end of the file is
    // refused as well.
    writer::setU32(b, 11, 0x7FFFFFF0);
    dir.write("game.rdt", b);
    EXPECT_FALSE(RdtResourceFactory("/game.rdt").hasIndex());
    Bytes tree = build(RdtIndexForm::NameTree, {"a"});
    writer::setU32(tree, 11, 0x01000000);
    dir.write("game.rdt", tree);
    EXPECT_FALSE(RdtResourceFactory("/game.rdt").hasIndex());
}

TEST_F(RdtTest, ParameterRecordsReadIntoOrderedTypedValues)
{
    w = writer::RdtWriter();
    writer::RdtParam odd;
    odd.name = "odd";
    odd.type = 9;
    odd.value = {1, 2, 3, 4};
    w.addSprite(sprite("s", {writer::rdtParamInt("Order", 10, 1, 0), writer::rdtParamInt("order", 11, -1, -1),
                             writer::rdtParamInt("ORDER", 12, 0, 5), writer::rdtParamText("label", "abc"),
                             writer::rdtParamPoint("center", 4096, -8192),
                             writer::rdtParamBox("bounds", 0, 0, 8, 9, 0, 1), writer::rdtParamByte("loop", 1), odd}));
    Bytes b = w.build(RdtIndexForm::NameTree);
    // The file is built over b's bytes and the loader is given the file's address, so both must
    // outlive the handle.
    RamFile file(b.data(), static_cast<std::uint32_t>(b.size()));
    ResourceRef<ParamsResourceData, 1> params(
        new RdtParamsResourceLoader(nullptr, &file, paramRecordOffset(b, w.blockOffset("s"))));
    ASSERT_TRUE(params.get());
    const auto* order = params->find("ORDER");
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->size(), 3u);
    // The two numbers after each value are its sort keys, the first before the second: (-1, -1)
    // puts 11 first, (0, 5) puts 12 next and (1, 0) puts 10 last. The three spellings fall under
    // one name.
    EXPECT_EQ((*order)[0].param->getInt(), 11);
    EXPECT_EQ((*order)[1].param->getInt(), 12);
    EXPECT_EQ((*order)[2].param->getInt(), 10);
    const Param* label = params->find("label", 0, 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getSize(), 4u);
    EXPECT_STREQ(label->getText(), "abc");
    EXPECT_EQ(params->find("Center", 0, 0)->getInt(1), -8192);
    EXPECT_EQ(params->find("bounds", 0, 1)->getInt(3), 9);
    EXPECT_EQ(params->find("loop", 0, 0)->getSize(), 1u);
    EXPECT_EQ(params->find("odd", 0, 0)->getSize(), 4u);
    // Folding makes letters of either case equal, while "-" and "_" still give different names.
    EXPECT_EQ(ParamsResourceData::hashName("CENTER_X", 8), ParamsResourceData::hashName("center_x", 8));
    EXPECT_NE(ParamsResourceData::hashName("center-x", 8), ParamsResourceData::hashName("center_x", 8));
}

TEST(ParamsTest, MadeUpParametersOfAPicture)
{
    ResourceRef<ParamsResourceData, 1> params(new CorvaneFakeParamsResourceLoader(40, 30));
    const Param* bounds = params->find("bounds", 0, 1);
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->getType(), 5u);
    // Sizes are scaled by 4096: 40 * 4096 = 163840 and 30 * 4096 = 122880.
    EXPECT_EQ(bounds->getInt(2), 163840);
    EXPECT_EQ(bounds->getInt(3), 122880);
    EXPECT_EQ(params->find("center", 0, 0)->getType(), 4u);
}

} // namespace rdt_test
