/*
 * Builds process-wide state on first use, in function-local statics, and hands inputs to the
 * targets in the forms they read. The data services need the heap first, then a scratch folder as
 * their install root. Serving a RAM file fetches those services itself, so its caller need not set
 * them up. Splitting an input uses none of this state.
 */
#include "FuzzHarness.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/Strings.h"
#include "port/Files.h"
#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <memory>

namespace fuzz {

namespace {

// The process's temporary folder, removed at exit.
testsupport::TempDir& processFolder()
{
    static testsupport::TempDir folder("glyphmill-fuzz");
    return folder;
}

} // namespace

void ensureMemory()
{
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
}

const Services& services()
{
    static const Services made = [] {
        ensureMemory();
        // This creates the process folder before the services below, so at exit, when statics go
        // in reverse order, the services are destroyed before the folder is removed.
        const std::string install = scratchFolder() + "/";
        DSLIBI_InitFS(install.c_str());
        // Owned for the whole process: the services outlive every input.
        static dslib::FileMan fileMan;
        static dslib::Localization localization;
        static dslib::Strings strings(5);
        theDSLib->fileMan = &fileMan;
        theDSLib->localization = &localization;
        theDSLib->strings = &strings;
        localization.setLanguage(0);
        return Services{&fileMan, &strings, install};
    }();
    return made;
}

void serveRamFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    static std::map<std::string, std::unique_ptr<Bytes>> held;
    dslib::FileMan* files = services().fileMan;
    // Filling the slot below frees the previous copy, so the old registration has to go first or
    // it would outlast its bytes.
    files->unregisterRamFile(path);
    auto& slot = held[path];
    slot = std::make_unique<Bytes>(data, data + size);
    files->registerRamFile(path, slot->empty() ? nullptr : slot->data(), static_cast<std::uint32_t>(slot->size()));
}

std::vector<Bytes> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    static const std::string separator = "\n--\n";
    std::vector<Bytes> parts;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    // Stops one part short, so the last part keeps any further separators: with a count of 2,
    // "a\n--\nb\n--\nc" gives "a" and "b\n--\nc".
    while (parts.size() + 1 < count) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        parts.emplace_back(data + from, data + at);
        from = at + separator.size();
    }
    parts.emplace_back(data + from, data + size);
    // Pads with empty parts, so callers may index up to count - 1 without checking.
    parts.resize(count);
    return parts;
}

std::string scratchFolder()
{
    static unsigned next = 0;
    const std::string path = processFolder().str() + "/" + std::to_string(next++);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace fuzz
