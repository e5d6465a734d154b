#pragma once

// The engine's one way to find a file by name. A path is normalised ('/' plus
// the path without its first '/', A-Z lowered), tried first in the current
// language's folder and then plain, and each candidate is looked up in RAM
// files, RAM-backed archives, disk-backed archives and the install folder, in
// that order.
//
// Paths with a ".." segment, a second leading '/', a backslash or a NUL byte are
// refused before any lookup, so no name from a data file reaches outside the
// install folder.

#include "dslib/core/Ref.h"
#include "dslib/data/Archive.h"
#include "dslib/data/File.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dslib {

// '/' followed by the path without its first '/', with A-Z lowered.
std::string normalizePath(std::string_view path);

// The candidates for a path: directory + language folder + file, then
// directory + file. Empty for an empty path. The path ends at its first NUL;
// length only sizes the work.
std::vector<std::string> getNormalizedPaths(const char* path, std::uint32_t length);
// The same two candidates, written into the given strings; false (and the
// strings untouched) for an empty path.
bool getNormalizedPathPair(const char* path, std::uint32_t length, std::string& localised, std::string& plain);

class FileMan {
public:
    struct RamFileEntry {
        const void* data;
        std::uint32_t size;
    };

    // While any instance lives, files found are handed back as compressed
    // members read from their start.
    class ScopedAutoUncompress {
    public:
        ScopedAutoUncompress() { ++ms_autoUncompress; }
        ~ScopedAutoUncompress() { --ms_autoUncompress; }
        ScopedAutoUncompress(const ScopedAutoUncompress&) = delete;
        ScopedAutoUncompress& operator=(const ScopedAutoUncompress&) = delete;
        static int ms_autoUncompress;
    };

    FileMan() { ++ms_changeCount; }
    ~FileMan() { ++ms_changeCount; }
    FileMan(const FileMan&) = delete;
    FileMan& operator=(const FileMan&) = delete;

    Ref<File> get(std::string_view path) const;
    bool has(std::string_view path) const;
    bool getSize(std::string_view path, std::uint32_t& size) const;

    Ref<File> getNormalized(std::string_view normalized) const;
    bool hasNormalized(std::string_view normalized) const;
    bool getSizeNormalized(std::string_view normalized, std::uint32_t& size) const;

    bool registerArchive(std::string_view path, bool checkCRC);
    bool unregisterArchive(std::string_view path);
    // Whether any archive is registered: before start-up registers the
    // title's, a file not found is not yet a file missing.
    bool hasArchives() const { return !m_ramArchives.empty() || !m_diskArchives.empty(); }
    // The bytes stay the caller's and must outlive the registration.
    bool registerRamFile(std::string_view path, const void* data, std::uint32_t size);
    bool unregisterRamFile(std::string_view path);

    // False for a normalised path that could leave the install folder.
    static bool isSafePath(std::string_view normalized);

    // Grows with every change to what a file manager can find (archives and
    // RAM files registered or dropped, managers made or destroyed), so that
    // whoever remembers look-ups knows when to forget them. The install
    // folder itself does not change while the title runs.
    static std::uint32_t getChangeCount() { return ms_changeCount; }

private:
    static std::vector<std::string> candidates(std::string_view path);
    static Ref<File> wrapCompressed(File& file);
    // Counts a registration change that took effect.
    static bool changed(bool done)
    {
        if (done) ++ms_changeCount;
        return done;
    }

    static std::uint32_t ms_changeCount;

    std::map<std::uint32_t, RamFileEntry> m_ramFiles;
    std::map<std::string, Archive> m_ramArchives;
    std::map<std::string, Archive> m_diskArchives;
};

} // namespace dslib
