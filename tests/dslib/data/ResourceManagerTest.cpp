// The resource cache, its factories, the placeholder for missing names, and
// binary data files with relocation entries.

#include "DataFixtures.h"

#include "dslib/core/StringUtils.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/FileSystem.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/RomFile.h"
#include "lib/ArchiveWriter.h"
#include "lib/RelocWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace resource_manager_test {

using namespace dslib;
using datatest::bytesOf;
using writer::Bytes;

namespace {

int sLiveData = 0;

struct CountedData : ResourceData {
    CountedData() : ResourceData(kBinary) { ++sLiveData; }
    ~CountedData() override { --sLiveData; }
};

struct TestLoader : ResourceLoader {
    ~TestLoader() override
    {
        delete m_data;
        dropData();
    }
    ResourceData* loadData() const override { return new CountedData(); }
};

// Supplies every name it is given a count for, counting how often it made a loader.
struct TestFactory : ResourceFactory {
    TestFactory() : ResourceFactory("test") {}
    // The map's key decides, not its count: a name with any entry is supplied. An empty handle
    // says that this factory has nothing for the name, and made is raised just for names really
    // served.
    ResourceRef<ResourceData, 0> create(const std::string& name) override
    {
        if (!supplies.count(name)) return {};
        ++made[name];
        return ResourceRef<ResourceData, 0>(new TestLoader());
    }
    std::map<std::string, int> supplies;
    std::map<std::string, int> made;
};

// Names whose 9-bit cache hash equals the given one.
std::vector<std::string> namesWithHash(int hash, std::size_t n)
{
    // Tries "/r0", "/r1" and so on, which are already in normal form, until n names fit. A hash
    // outside the 9-bit range 0 to 511 would keep it looping.
    std::vector<std::string> out;
    for (int i = 0; out.size() < n; ++i) {
        std::string name = "/r" + std::to_string(i);
        if (ResourceManager::generateHash(name) == hash) out.push_back(name);
    }
    return out;
}

} // namespace

class ResourceManagerTest : public datatest::DataServicesTest {
protected:
    void SetUp() override
    {
        DataServicesTest::SetUp();
        factory = new TestFactory();
        // The raw pointer stays so that tests can change supplies and read made after the factory
        // has gone to the manager; the fixture does not delete it.
        manager.appendLoader(factory);
    }
    ResourceManager manager;
    TestFactory* factory = nullptr;
};

TEST_F(ResourceManagerTest, CachesLoadersAndLoadsThemOnlyForLoadingHandles)
{
    factory->supplies["/a"] = 1;
    {
        // Asking for "A" puts the name in normal form, with a leading '/' and in small letters, so
        // it meets "/a" in the cache.
        ResourceRef<ResourceData, 0> a = manager.getNonSafe("A");
        ASSERT_TRUE(a);
        EXPECT_EQ(a.getLoader()->getName(), "/a");
        EXPECT_EQ(a.get(), nullptr) << "not loaded yet";
        EXPECT_EQ(a.getLoader(), manager.getNonSafe("/a").getLoader());
        EXPECT_EQ(factory->made["/a"], 1);
        {
            // The second template argument makes the difference: a handle with 1 loads the data
            // and counts as a load, while one with 0 holds just the loader.
            ResourceRef<CountedData, 1> loaded(a);
            EXPECT_NE(loaded.get(), nullptr);
            ResourceRef<CountedData, 1> second = loaded;
            auto& same = second;
            second = same; // self-assignment keeps loader, counts and data
            EXPECT_EQ(a.getLoader()->getLoadCount(), 2);
            EXPECT_EQ(sLiveData, 1);
        }
        EXPECT_EQ(sLiveData, 0) << "data freed with the last loading handle";
        EXPECT_EQ(a.getLoader()->getRefCount(), 2) << "the caller and the cache slot";
    }
    EXPECT_EQ(manager.getEntryCount(), 1);
}

TEST_F(ResourceManagerTest, MissingNamesGetTheBrokenPlaceholder)
{
    // get() falls back to "/tools/broken", which no factory supplies yet, so it too ends empty.
    // getNonSafe() has no such fallback.
    EXPECT_FALSE(manager.get("missing")) << "no placeholder either";
    factory->supplies["/tools/broken"] = 1;
    ResourceRef<ResourceData, 0> r = manager.get("missing");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.getLoader()->getName(), "/tools/broken");
    EXPECT_FALSE(manager.getNonSafe("missing"));
    EXPECT_EQ(manager.findUsed("/missing", -1), -1) << "nothing cached for the missing name";
    EXPECT_EQ(manager.getEntryCount(), 1);
}

TEST_F(ResourceManagerTest, LocalisedCandidateWinsWithoutAskingForThePlainName)
{
    cacheEnglish();
    factory->supplies["/ui/english/logo"] = 1;
    // Supplied as well, so that the zero count in made shows the plain name was not asked for,
    // rather than not available.
    factory->supplies["/ui/logo"] = 1;
    ResourceRef<ResourceData, 0> r = manager.get("UI/Logo");
    EXPECT_EQ(r.getLoader()->getName(), "/ui/english/logo");
    EXPECT_EQ(factory->made.count("/ui/logo"), 0u);
}

TEST_F(ResourceManagerTest, EvictsOnlyEntriesHeldByTheCacheAbove64)
{
    std::vector<ResourceRef<ResourceData, 0>> held;
    for (int i = 0; i < 65; ++i) {
        const std::string name = "/n" + std::to_string(i);
        factory->supplies[name] = 1;
        ResourceRef<ResourceData, 0> r = manager.getNonSafe(name);
        // The 33 even numbers are held, and the 32 odd ones belong to the cache alone. The 65th
        // name goes over the limit, and eight of those 32 are dropped: 65 - 8 = 57.
        if (i % 2 == 0) held.push_back(r); // every other one stays with its caller
    }
    EXPECT_EQ(manager.getEntryCount(), 65 - 8);
    for (auto& r : held)
        EXPECT_GE(manager.findUsed(r.getLoader()->getName(), -1), 0) << r.getLoader()->getName();
}

TEST_F(ResourceManagerTest, HeldResourcesSurviveClearAndStayReachable)
{
    // Three names on one slot: the first and last are dropped by their callers.
    const auto names = namesWithHash(7, 3);
    for (const auto& n : names)
        factory->supplies[n] = 1;
    ResourceRef<ResourceData, 0> first = manager.getNonSafeNormalized(names[0]);
    ResourceRef<ResourceData, 0> held = manager.getNonSafeNormalized(names[1]);
    // The handle returned here is dropped at once, so after first.reset() the middle entry is the
    // one still held. clear() must leave it findable although the entry before it on the probe
    // path is gone.
    manager.getNonSafeNormalized(names[2]);
    first.reset();
    manager.clear();
    EXPECT_EQ(manager.getEntryCount(), 1);
    EXPECT_EQ(manager.getCleanCursor(), 0);
    EXPECT_EQ(manager.getNonSafeNormalized(names[1]).getLoader(), held.getLoader())
        << "no second loader for a live entry";
    EXPECT_EQ(factory->made[names[1]], 1);
}

TEST_F(ResourceManagerTest, RemovingKeepsEveryOtherNameReachable)
{
    // Slot 189's probe path runs 189, 100, 11, ...
    const auto home100 = namesWithHash(100, 3);
    const auto home189 = namesWithHash(189, 2);
    for (const auto& n : home100)
        factory->supplies[n] = 1;
    for (const auto& n : home189)
        factory->supplies[n] = 1;
    std::vector<ResourceRef<ResourceData, 0>> keep;
    keep.push_back(manager.getNonSafeNormalized(home100[0])); // 100
    keep.push_back(manager.getNonSafeNormalized(home189[0])); // 189
    keep.push_back(manager.getNonSafeNormalized(home189[1])); // passes 189 and 100: 11
    keep.push_back(manager.getNonSafeNormalized(home100[1])); // passes 100 and 11: 434
    // Each step on the path goes down 89 and wraps at 512: 189, 100, 11, then 11 - 89 + 512 = 434,
    // then 345. This name passes the taken slots 100, 11 and 434 and lands in 345.
    keep.push_back(manager.getNonSafeNormalized(home100[2]));
    EXPECT_EQ(manager.findUsed(home189[1], -1), 11);

    // home189[1] sits at 11 because 189 and 100 were taken. Emptying 100 without repair would
    // break its path, and a lookup that stops at an empty slot would miss it.
    EXPECT_EQ(manager.remove(home100[0], -1), 100);
    EXPECT_GE(manager.findUsed(home100[1], -1), 0);
    EXPECT_GE(manager.findUsed(home189[1], -1), 0) << "an entry of another hash that passed the freed slot";
    manager.remove(home189[0], -1);
    for (const auto& n : {home100[1], home100[2], home189[1]})
        EXPECT_EQ(manager.getNonSafeNormalized(n).getLoader()->getName(), n);
    EXPECT_LT(manager.remove("/never", -1), 0);
    EXPECT_EQ(manager.getEntryCount(), 3);
    // Along a chain of one hash, removing the entry in the home slot moves the
    // next one of that hash into it.
    const int home = manager.findUsed(home100[1], -1) == 100 ? 100 : -1;
    ASSERT_EQ(home, 100);
    manager.remove(home100[1], -1);
    EXPECT_EQ(manager.findUsed(home100[2], -1), 100);
    for (const auto& n : {home100[2], home189[1]})
        EXPECT_EQ(factory->made[n], 1) << n;
}

TEST_F(ResourceManagerTest, FileFactoryServesFilesAsBinaryResources)
{
    manager.appendLoader(new FileResourceFactory());
    dir.write("data/table.bin", bytesOf("plain data"));
    ResourceRef<BinaryResourceData, 1> r(manager.get("Data/Table.bin"));
    ASSERT_TRUE(r && r.get());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->getPayload()), r->getPayloadSize()), "plain data");
    EXPECT_TRUE(r->ownsBuffer());
    EXPECT_FALSE(manager.getNonSafe("data/none.bin"));
}

TEST_F(ResourceManagerTest, FileFactoryFindsWhatTheFileManagerGainsAfterAMiss)
{
    manager.appendLoader(new FileResourceFactory());
    static const char kBytes[] = "late data";
    EXPECT_FALSE(manager.getNonSafe("ram/late.bin"));
    EXPECT_FALSE(manager.getNonSafe("ram/late.bin")) << "still missing when asked again";
    ASSERT_TRUE(fileMan->registerRamFile("/ram/late.bin", kBytes, sizeof kBytes - 1));
    ResourceRef<BinaryResourceData, 1> r(manager.getNonSafe("ram/late.bin"));
    ASSERT_TRUE(r && r.get());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->getPayload()), r->getPayloadSize()), "late data");
}

TEST_F(ResourceManagerTest, AFactoryMayAskTheManagerWhileItMakesAResource)
{
    // A factory that needs another resource to make its own.
    struct AskingFactory : ResourceFactory {
        explicit AskingFactory(ResourceManager& m) : ResourceFactory("asking"), manager(m) {}
        ResourceRef<ResourceData, 0> create(const std::string& name) override
        {
            // Without this check, a request for the inner name that reached this factory would ask
            // for it again without end.
            if (name != "/outer/thing") return {};
            // Enters getNonSafe() again while the outer call is still running, so the manager must
            // not rely on lookup state that the inner call may change, such as a slot it found
            // earlier.
            inner = manager.getNonSafe("Inner/Part");
            return ResourceRef<ResourceData, 0>(new TestLoader());
        }
        ResourceManager& manager;
        ResourceRef<ResourceData, 0> inner;
    };
    auto* asking = new AskingFactory(manager);
    manager.appendLoader(asking);
    factory->supplies["/inner/part"] = 1;
    ResourceRef<ResourceData, 0> outer = manager.getNonSafe("Outer/Thing");
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer.getLoader()->getName(), "/outer/thing");
    ASSERT_TRUE(asking->inner);
    EXPECT_EQ(asking->inner.getLoader()->getName(), "/inner/part");
    // Frees the handle kept inside the factory while the manager is still whole, so that this
    // loader is not released in the middle of the manager's own destruction.
    asking->inner.reset();
}

TEST_F(ResourceManagerTest, RememberedAnswersFollowEveryChangeTheyDependOn)
{
    // Only factories with steady contents: the manager answers repeated names
    // from memory, and must forget whenever an answer could change.
    ResourceManager steady;
    steady.appendLoader(new FileResourceFactory());
    static const char kPlain[] = "plain", kEnglish[] = "english", kLate[] = "late", kOther[] = "other";
    ASSERT_TRUE(fileMan->registerRamFile("/res/a.bin", kPlain, 5));
    ASSERT_TRUE(fileMan->registerRamFile("/res/english/a.bin", kEnglish, 7));
    ASSERT_TRUE(fileMan->registerRamFile("/res/c.bin", kOther, 5));
    const auto text = [](const ResourceRef<ResourceData, 0>& r) {
        ResourceRef<BinaryResourceData, 1> loaded(r);
        return loaded.get() ? std::string(reinterpret_cast<const char*>(loaded->getPayload()), loaded->getPayloadSize())
                            : std::string("(none)");
    };

    // The same name gives the same cached loader.
    ResourceRef<ResourceData, 0> first = steady.getNonSafe("Res/A.bin");
    EXPECT_EQ(text(first), "plain") << "no language folder yet";
    EXPECT_EQ(steady.getNonSafe("Res/A.bin").getLoader(), first.getLoader());

    // A new language folder brings the localised file forward.
    cacheEnglish();
    // The same request now tries "/res/english/a.bin" first; an answer remembered for "Res/A.bin"
    // would still give "plain".
    EXPECT_EQ(text(steady.getNonSafe("Res/A.bin")), "english");

    // What the file manager gains after a miss is found.
    EXPECT_FALSE(steady.getNonSafe("res/b.bin"));
    ASSERT_TRUE(fileMan->registerRamFile("/res/b.bin", kLate, 4));
    EXPECT_EQ(text(steady.getNonSafe("res/b.bin")), "late");

    // A loader taken out of the cache is never handed out again from memory.
    {
        ResourceRef<ResourceData, 0> c = steady.getNonSafe("res/c.bin");
        ASSERT_TRUE(c);
    }
    // The handle above is gone, so the cache held the last reference, and a remembered pointer
    // would lead to a loader that no longer exists.
    EXPECT_GE(steady.remove("/res/c.bin", -1), 0);
    ResourceRef<ResourceData, 0> again = steady.getNonSafe("res/c.bin");
    ASSERT_TRUE(again);
    EXPECT_EQ(steady.getSlot(steady.findUsed("/res/c.bin", -1)).getLoader(), again.getLoader());
    // clear() keeps entries that callers hold, so the handle is released to let this one go.
    again.reset();
    steady.clear();
    EXPECT_EQ(text(steady.getNonSafe("res/c.bin")), "other");

    // A factory whose contents may change any time turns remembering off.
    auto* changing = new TestFactory();
    steady.appendLoader(changing);
    EXPECT_FALSE(steady.getNonSafe("res/d"));
    changing->supplies["/res/d"] = 1;
    EXPECT_TRUE(steady.getNonSafe("res/d"));
}

TEST_F(ResourceManagerTest, AnswersStampMovesWheneverAKeptLoaderCouldBeWrong)
{
    // Callers keep the loaders of names they ask for again and again while the
    // stamp stands, so it must move with every change an answer depends on.
    ResourceManager steady;
    steady.appendLoader(new FileResourceFactory());
    static const char kPlain[] = "plain", kEnglish[] = "english";
    ASSERT_TRUE(fileMan->registerRamFile("/res/a.bin", kPlain, 5));
    ASSERT_TRUE(fileMan->registerRamFile("/res/english/a.bin", kEnglish, 7));
    ASSERT_TRUE(fileMan->registerRamFile("/res/c.bin", kPlain, 5));

    // Twice: a loader made for one name makes the manager forget the others.
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"res/a.bin", "res/c.bin", "res/missing.bin"})
            steady.getNonSafe(name);
    // Taken after both rounds, when the three names have settled answers. The value 0 is reserved
    // for "nothing may be kept", so a usable stamp must differ from it.
    const std::uint64_t stamp = steady.getAnswersStamp();
    EXPECT_NE(stamp, 0u);
    // Answers from memory, found or not, leave it.
    steady.getNonSafe("res/a.bin");
    steady.getNonSafe("res/missing.bin");
    EXPECT_EQ(steady.getAnswersStamp(), stamp);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The order counts: the changes build up on one manager, and remove() needs "/res/c.bin" in
    // the cache, so clearing comes last.
    const Case cases[] = {
        {"a name asked for the first time", [&] { steady.getNonSafe("res/new.bin"); }},
        {"a new language folder", [&] { cacheEnglish(); }},
        {"a file the file manager gains", [&] { ASSERT_TRUE(fileMan->registerRamFile("/res/d.bin", kPlain, 5)); }},
        {"a loader taken out of the cache", [&] { EXPECT_GE(steady.remove("/res/c.bin", -1), 0); }},
        {"the cache cleared", [&] { steady.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked twice before each reading: the first request may make a loader or forget answers,
        // as after the language folder appears, and the second comes from memory. A later move of
        // the stamp is then due to the change alone.
        steady.getNonSafe("res/a.bin");
        steady.getNonSafe("res/a.bin");
        const std::uint64_t before = steady.getAnswersStamp();
        c.change();
        EXPECT_NE(steady.getAnswersStamp(), before);
    }

    // No two managers share a stamp, so a manager made where another was
    // destroyed cannot pass for it.
    {
        ResourceManager other;
        other.appendLoader(new FileResourceFactory());
        other.getNonSafe("res/a.bin");
        other.getNonSafe("res/a.bin");
        EXPECT_NE(other.getAnswersStamp(), steady.getAnswersStamp());
    }

    // A factory whose contents may change any time: nothing may be kept.
    steady.appendLoader(new TestFactory());
    EXPECT_EQ(steady.getAnswersStamp(), 0u);
}

TEST_F(ResourceManagerTest, AddPermaResourceKeepsItLoaded)
{
    factory->supplies["/p"] = 1;
    manager.addPermaResource("p");
    // The manager itself keeps a loading handle to the resource, so the entry is not one that
    // clear() may drop.
    EXPECT_EQ(sLiveData, 1);
    manager.clear();
    EXPECT_EQ(sLiveData, 1);
}

// --- relocatable binary files ---------------------------------------------

namespace {

struct Loaded {
    ResourceRef<BinaryResourceData, 1> ref;
    BinaryResourceData* operator->() const { return ref.get(); }
};

// In place, the file works on the caller's own bytes: they must outlive the result and may be
// changed by the load, hence the reference that is not const.
Loaded loadBytes(Bytes& bytes, bool inPlace)
{
    datatest::ensureMemory();
    File* f =
        inPlace ? static_cast<File*>(new RamFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) : nullptr;
    if (!inPlace) {
        // Static, so the folder is still there after the return. One file name serves all calls,
        // each overwriting the last.
        static datatest::TempDir dir;
        dir.write("reloc.bin", bytes);
        DSLIBI_InitFS((dir.path().string() + "/").c_str());
        f = new RomFile("/reloc.bin");
    }
    return Loaded{ResourceRef<BinaryResourceData, 1>(new BinaryResourceLoader(Ref<File>(f), 4, -1))};
}

} // namespace

TEST(BinaryResourceTest, RelocationEntriesResolveInsideThePayload)
{
    Bytes payload(24, 0);
    writer::setU32(payload, 0, 12);
    writer::setU32(payload, 8, 20);
    Bytes file = writer::buildRelocatable(payload, {0, 8});
    // The two header words take 8 bytes and the two entries 4 each, so the payload starts at 16
    // and the file is 40 bytes long.
    ASSERT_EQ(writer::getU32(file, 4), 16u);
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        // A new copy for each round, since loading in place marks the bytes.
        Bytes bytes = file;
        Loaded r = loadBytes(bytes, inPlace);
        EXPECT_EQ(r->getPayloadSize(), bytes.size() - 16);
        EXPECT_EQ(r->resolve(0), r->getPayload() + 12);
        EXPECT_EQ(r->resolve(8), r->getPayload() + 20);
        EXPECT_EQ(r->resolve(4), nullptr) << "not a relocation entry";
        EXPECT_EQ(r->ownsBuffer(), !inPlace);
        // Offsets are resolved when asked for; addresses stored in the words would break the
        // second load over the same bytes below.
        EXPECT_EQ(writer::getU32(Bytes(r->getPayload(), r->getPayload() + 12), 0), 12u) << "words stay offsets";
        if (inPlace) {
            // The mark is the top bit: 0x0001B10B becomes 0x8001B10B, and the file must still be
            // accepted with it.
            EXPECT_EQ(writer::getU32(bytes, 0), 0x8001B10Bu) << "marked as checked";
            Loaded again = loadBytes(bytes, true);
            EXPECT_EQ(again->resolve(8), again->getPayload() + 20);
        }
        std::unique_ptr<ResourceData> copy(r->clone());
        auto* c = static_cast<BinaryResourceData*>(copy.get());
        EXPECT_EQ(c->resolve(8), c->getPayload() + 20);
    }
}

TEST(BinaryResourceTest, FilesThatAreNotRelocatableAreTheirOwnPayload)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint32_t payloadStart;
    };
    // Lays out the magic word, the payload offset and a filling of 0xAA up to total, which must be
    // at least 8, or resize() would cut the header.
    auto header = [](std::uint32_t magic, std::uint32_t p, std::size_t total) {
        Bytes b;
        writer::putU32(b, magic);
        writer::putU32(b, p);
        b.resize(total, 0xAA);
        return b;
    };
    // The offset must lie past the 8 header bytes and before the end, or else the whole file is
    // the payload. In the fifth case 18 loses its low two bits and becomes 16.
    const Case cases[] = {
        {"seven bytes", Bytes{1, 2, 3, 4, 5, 6, 7}, 0},
        {"no magic", header(0x12345678, 8, 16), 0},
        {"payload offset at the length", header(0x0001B10B, 16, 16), 0},
        {"payload offset inside the header", header(0x0001B10B, 4, 16), 0},
        {"low offset bits ignored", header(0x0001B10B, 18, 24), 16},
        {"already checked", header(0x8001B10B, 8, 16), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = c.bytes;
        EXPECT_EQ(BinaryResourceData::fixup(b.data(), static_cast<std::uint32_t>(b.size())), b.data() + c.payloadStart);
    }
    // Entries outside the payload, or pointing outside it, do not resolve.
    Bytes b = header(0x0001B10B, 20, 28);
    // The payload starts at 20 and has 8 bytes, so the entries are the three words at 8, 12 and
    // 16. Just the last one names a word inside the payload whose value, 4, also lies inside.
    writer::setU32(b, 8, 4);   // word 4: holds 0xAAAAAAAA, outside
    writer::setU32(b, 12, 64); // beyond the payload
    writer::setU32(b, 16, 0);  // word 0
    writer::setU32(b, 20, 4);  // payload word 0 -> offset 4
    Loaded r = loadBytes(b, true);
    EXPECT_EQ(r->getRelocations(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(r->resolve(0), r->getPayload() + 4);
    EXPECT_EQ(r->resolve(4), nullptr);
}

TEST_F(ResourceManagerTest, FileSystemCachesLoadsByName)
{
    ResourceManager rm;
    rm.appendLoader(new FileResourceFactory());
    // FileSystem reaches the manager through this global, which must be cleared before the local
    // rm goes out of scope.
    theDSLib->resourceManager = &rm;
    dir.write("blob.bin", bytesOf("blob!"));
    FileSystem fs;
    EXPECT_TRUE(fs.hasResource("Blob.bin"));
    std::uint32_t size = 0;
    const std::uint8_t* a = fs.loadResource("blob.bin", size);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), size), "blob!");
    // A second load counts a second use, so one freeResource() leaves the entry cached and the
    // next release empties it. freeResourceSlow() finds the entry by the address of its bytes
    // instead of by name.
    EXPECT_EQ(fs.loadResource("blob.bin"), a) << "loaded once more, same bytes";
    fs.freeResource("blob.bin");
    EXPECT_EQ(fs.getCachedCount(), 1u);
    fs.freeResourceSlow(a);
    EXPECT_EQ(fs.getCachedCount(), 0u);
    EXPECT_EQ(fs.loadResource("none.bin", size), nullptr);
    EXPECT_EQ(size, 0u);
    theDSLib->resourceManager = nullptr;
}

} // namespace resource_manager_test
