/*
 * Checks how the service table creates, keeps and destroys its services. A recording subclass logs
 * the names of the steps and puts marker addresses in empty slots, which pins the order without
 * building real services. Other tests run the real table to check ownership at shutdown, and read
 * files through whichever file service the slot holds at that moment. The usual path is
 * postInitCommon, then preGame, then deinit; slots may be filled by the test before or between
 * these calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Memory.h"
#include "dslib/core/Timers.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/FileSystem.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "support/ServiceScope.h"

namespace global_table_test {

using dslib::GlobalTable;

namespace {

// Records every creation and destruction instead of making real services; a
// service the test installs itself is left to the table's own handling.
class RecordingTable : public GlobalTable {
public:
    std::vector<std::string> created;
    std::vector<std::string> destroyed;
    // Marker addresses this table has put in its slots; isFake searches them to tell a marker from
    // a real service.
    std::vector<void*> fakes;

protected:
    // A filled slot returns before anything is logged, so a service installed by a test is neither
    // recorded nor replaced. Steps without a slot are logged on every run, because nothing marks
    // them as done.
    void create(Step step) override
    {
        if (serviceAt(step)) return;
        created.emplace_back(stepName(step));
        if (!hasSlot(step)) {
            // The two calls on services: made on real ones only.
            if (step == StepInputUpdate && !isFake(input)) GlobalTable::create(step);
            return;
        }
        // Each step gets its own address, used only as an identity. The array is static, so the
        // addresses stay valid after the table is gone.
        static std::max_align_t tokens[StepCount];
        setServiceAt(step, &tokens[step]);
        fakes.push_back(&tokens[step]);
    }

    // Both kinds are logged, but only real services go on to the base class: a marker lies in a
    // static array and must not be deleted.
    void destroy(Step step, void* service) override
    {
        destroyed.emplace_back(stepName(step));
        if (!isFake(service)) GlobalTable::destroy(step, service);
    }

    bool isFake(const void* p) const
    {
        for (void* f : fakes) {
            if (f == p) return true;
        }
        return false;
    }
};

// Input::update is a call on the hub and not a service, so it appears here but has no entry in the
// shutdown order.
const std::vector<std::string> kCommonOrder = {
    "Input",
    "Input::update",
    "Timers",
    "FileMan",
    "FileResourceFactory",
    "BrontSound",
    "CorvaneSystemResourceFactory",
    "CommandBufferGLES",
    "ResourceManager",
    "Localization",
    "Strings",
    "DmaList",
};

const std::vector<std::string> kGameOrder = {
    "Localization::cacheStrings",
    "Sound",
    "Camera2D",
    "TilesetManager",
    "Background",
    "BGManager",
    "OamManager",
    "OamPaletteManager",
    "SpriteVramManager",
    "TextureVramManager",
    "TexturePlttVramManager",
    "SpacePartition",
    "VectorCollision",
    "ObjectCollision",
    "Wiper",
    "Screens",
    "LayerScroller",
    "CameraManager",
    "JsonObjectFactory",
};

// The game services go in exact reverse of their creation. The common ones do not: ResourceManager
// outlives FileResourceFactory, BrontSound and CorvaneSystemResourceFactory although it is created
// after them. FileMan, Timers and Input go last.
const std::vector<std::string> kDeinitOrder = {
    "JsonObjectFactory",
    "CameraManager",
    "LayerScroller",
    "Screens",
    "Wiper",
    "ObjectCollision",
    "VectorCollision",
    "SpacePartition",
    "TexturePlttVramManager",
    "TextureVramManager",
    "SpriteVramManager",
    "OamPaletteManager",
    "OamManager",
    "BGManager",
    "Background",
    "TilesetManager",
    "Camera2D",
    "Sound",
    "DmaList",
    "Strings",
    "Localization",
    "CommandBufferGLES",
    "FileResourceFactory",
    "BrontSound",
    "CorvaneSystemResourceFactory",
    "ResourceManager",
    "FileMan",
    "Timers",
    "Input",
};

TEST(GlobalTable, CreatesAndDestroysInTheFixedOrder)
{
    RecordingTable table;
    table.postInitCommon();
    EXPECT_EQ(table.created, kCommonOrder);
    // Without the clear, the second comparison would also see the common batch.
    table.created.clear();
    table.preGame();
    EXPECT_EQ(table.created, kGameOrder);

    table.deinit();
    EXPECT_EQ(table.destroyed, kDeinitOrder);
    // The loop also visits steps that have no slot; serviceAt must answer null for those too.
    for (int s = 0; s < GlobalTable::StepCount; ++s) {
        const auto step = static_cast<GlobalTable::Step>(s);
        if (step == GlobalTable::StepBaseGame || step == GlobalTable::StepPersistence || step == GlobalTable::StepMCS)
            continue;
        EXPECT_EQ(table.serviceAt(step), nullptr) << GlobalTable::stepName(step);
    }
}

struct CountingListener : dslib::Listener<dslib::InputEvent> {
    int heard = 0;
    void receive(const dslib::Event<dslib::InputEvent>&) override { ++heard; }
};

// With a real hub in the slot the recording table forwards the update step, so the listener hears
// one event for each postInitCommon call. With a marker in the slot it would hear none.
TEST(GlobalTable, BatchesKeepInstalledServicesAndRunTheHubUpdateEachTime)
{
    RecordingTable table;
    auto* input = new dslib::Input();
    auto* timers = new dslib::Timers();
    CountingListener listener;
    input->subscribe(&listener);
    table.input = input;
    table.timers = timers;

    table.postInitCommon();
    table.postInitCommon();
    EXPECT_EQ(table.input, input);
    EXPECT_EQ(table.timers, timers);
    EXPECT_EQ(listener.heard, 2);
    // The second run creates nothing new.
    EXPECT_EQ(std::count(table.created.begin(), table.created.end(), "FileMan"), 1);

    table.deinit(); // deletes the installed hub and timers once
    EXPECT_EQ(table.input, nullptr);
    EXPECT_EQ(table.timers, nullptr);
    // The listener outlives the hub, so the hub must detach itself on destruction or the listener
    // would keep a pointer to a deleted object.
    EXPECT_TRUE(listener.getSenders().empty());
}

// Uses the table without the recording subclass, so the services are really built and deleted.
TEST(GlobalTable, EngineTableOwnsTheRuntimeServices)
{
    GlobalTable table;
    table.postInitCommon();
    table.preGame();
    EXPECT_NE(table.input, nullptr);
    EXPECT_NE(table.timers, nullptr);
    EXPECT_NE(table.brontSound, nullptr);
    EXPECT_NE(table.sound, nullptr);
    EXPECT_NE(table.fileMan, nullptr);
    EXPECT_NE(table.localization, nullptr);
    EXPECT_NE(table.strings, nullptr);
    table.deinit();
    EXPECT_EQ(table.fileMan, nullptr);
    EXPECT_EQ(table.localization, nullptr);
    EXPECT_EQ(table.strings, nullptr);
    EXPECT_EQ(table.input, nullptr);
    EXPECT_EQ(table.timers, nullptr);
    EXPECT_EQ(table.brontSound, nullptr);
    EXPECT_EQ(table.sound, nullptr);
    table.deinit(); // nothing left to delete twice
}

// The file factory is deleted exactly once whether or not start-up handed it
// to the resource manager (the sanitizer build reports a leak or a double
// delete otherwise).
TEST(GlobalTable, FileFactoryIsOwnedOnce)
{
    for (bool appended : {false, true}) {
        GlobalTable table;
        table.postInitCommon();
        ASSERT_NE(table.fileResourceFactory, nullptr);
        ASSERT_NE(table.resourceManager, nullptr);
        // From here both the slot and the manager refer to the same factory, and deinit must still
        // delete it only once.
        if (appended) table.resourceManager->appendLoader(table.fileResourceFactory);
        table.deinit();
        EXPECT_EQ(table.fileResourceFactory, nullptr);
        EXPECT_EQ(table.resourceManager, nullptr);
    }
    GlobalTable withoutManager;
    withoutManager.postInitCommon();
    // Deleting the manager by hand requires clearing the slot as well, or deinit would delete it
    // again. This leaves a factory with no manager to take it, which deinit must also handle.
    delete withoutManager.resourceManager;
    withoutManager.resourceManager = nullptr;
    withoutManager.deinit();
}

// The data classes find their services in the table `theDSLib` points at,
// whoever filled the slot and whenever it changed.
class OwnFileManTable : public GlobalTable {
public:
    explicit OwnFileManTable(dslib::FileMan* own) : m_own(own) {}

protected:
    void create(Step step) override
    {
        // Only an empty slot takes the supplied file service. Once in the slot it belongs to the
        // table, whose deinit deletes it.
        if (step == StepFileMan && !fileMan)
            fileMan = m_own;
        else
            GlobalTable::create(step);
    }

private:
    dslib::FileMan* m_own;
};

TEST(GlobalTable, DataClassesReachTheServiceInTheSlot)
{
    // The heaps are shared by the whole program, so they are set up only if no earlier test has
    // done so.
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
    // The two files differ in size, 3 and 2 bytes, so the size read back also shows which file
    // service answered.
    static const std::uint8_t first[] = {1, 2, 3};
    static const std::uint8_t second[] = {4, 5};
    auto fileManWith = [](const char* path, const std::uint8_t* bytes, std::uint32_t size) {
        auto* files = new dslib::FileMan();
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(files->registerRamFile(path, bytes, size));
        return files;
    };
    // What the file system (through the resource manager and the file
    // factory of the table) reads under a name: its size, or -1.
    auto sizeOf = [](const char* name) {
        dslib::FileSystem files;
        std::uint32_t size = 0;
        const bool found = files.loadResource(name, size) != nullptr;
        if (found) files.freeResource(name);
        // -1 keeps a missing file apart from one that exists with size 0.
        return found ? static_cast<int>(size) : -1;
    };
    // The slot is filled before start-up, swapped after start-up, or filled by an overridden
    // create during start-up.
    enum class How { PreFilled, Replaced, OwnCreate };
    for (How how : {How::PreFilled, How::Replaced, How::OwnCreate}) {
        SCOPED_TRACE(static_cast<int>(how));
        dslib::FileMan* const firstFiles = fileManWith("/first.bin", first, sizeof first);
        std::unique_ptr<GlobalTable> table(how == How::OwnCreate ? new OwnFileManTable(firstFiles) : new GlobalTable());
        if (how == How::PreFilled) table->fileMan = firstFiles;
        // Declared after the table, so it ends before the table is destroyed.
        testsupport::ServiceScope scope(*table);
        table->postInitCommon();
        if (how == How::Replaced) {
            ASSERT_NE(table->fileMan, firstFiles);
            // The service made by start-up has to be deleted here, since overwriting the slot
            // drops the table's only pointer to it.
            delete table->fileMan;
            table->fileMan = firstFiles;
        }
        ASSERT_EQ(table->fileMan, firstFiles);
        table->resourceManager->appendLoader(table->fileResourceFactory);
        EXPECT_TRUE(dslib::FileSystem().hasResource("/first.bin"));
        EXPECT_EQ(sizeOf("/first.bin"), 3);

        // A slot replaced later: the next read goes to the new service.
        table->fileMan = fileManWith("/second.bin", second, sizeof second);
        // The loader is not appended again after this call, yet /second.bin must still load
        // through it.
        table->resourceManager->clear();
        EXPECT_FALSE(dslib::FileSystem().hasResource("/first.bin"));
        EXPECT_EQ(sizeOf("/second.bin"), 2);
        // The first service left the slot when it was replaced, so deinit will not delete it. The
        // second one is still in the slot and is left to deinit.
        delete firstFiles;
        table->deinit();
    }
}

TEST(GlobalTable, ShutDownLeavesNoSlotOnTheTitlesDeletedObjects)
{
    GlobalTable table;
    // These objects have static storage, so deinit may only clear the two slots and must not
    // delete what they point at.
    static std::max_align_t game, save;
    table.setServiceAt(GlobalTable::StepBaseGame, &game);
    table.setServiceAt(GlobalTable::StepPersistence, &save);
    table.deinit();
    EXPECT_EQ(table.baseGame, nullptr);
    EXPECT_EQ(table.persistence, nullptr);
}

} // namespace

} // namespace global_table_test
