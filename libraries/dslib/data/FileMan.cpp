/*
 * Turns a path into candidate names and looks each one up. get, has and getSize stop at the first
 * candidate that hits; the Normalized versions take one ready name, put it through isSafePath,
 * then search RAM files by hash, archives by name and hash, and the disk last. Registering and
 * unregistering edit the three maps and report through changed, so a call that alters nothing
 * leaves the change count alone.
 */
#include "dslib/data/FileMan.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/Localization.h"
#include "dslib/data/NcrFile.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RomFile.h"

#include <cstring>

namespace dslib {

int FileMan::ScopedAutoUncompress::ms_autoUncompress = 0;
std::uint32_t FileMan::ms_changeCount = 0;

namespace {

// Lowers A-Z in place; a plain loop over bytes, which the compiler widens.
void lowerAscii(char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        // The unsigned subtraction wraps for bytes below 'A', so one comparison checks both ends:
        // 'Z' gives 25 and is lowered, '@' gives 255 and stays. Bytes of 128 and up give 63 or
        // more and stay too.
        p[i] = static_cast<char>(static_cast<unsigned char>(c - 'A') < 26 ? c + ('a' - 'A') : c);
    }
}

void normalizePathInto(std::string_view path, std::string& out)
{
    // Only one slash goes, so "//x" comes out as "//x" again and isSafePath can refuse it.
    if (!path.empty() && path[0] == '/') path.remove_prefix(1);
    out.assign(1, '/');
    out.append(path);
    lowerAscii(out.data() + 1, path.size());
}

} // namespace

std::string normalizePath(std::string_view path)
{
    std::string out;
    normalizePathInto(path, out);
    return out;
}

bool getNormalizedPathPair(const char* path, std::uint32_t length, std::string& localised, std::string& plain)
{
    if (!path || length == 0) return false;
    normalizePathInto(std::string_view(path, strnlen(path, length)), plain);
    // The leading '/' guarantees a match, so fileStart is at least 1. For "/ui/a.json" it is 4,
    // and a prefix "xx/" gives "/ui/xx/a.json".
    const std::size_t fileStart = plain.rfind('/') + 1;
    const Localization* loc = theDSLib->localization;
    // Without a localisation the prefix is empty and both candidates are the same name.
    const std::string_view prefix = loc ? loc->getPathPrefix() : "";
    localised.clear();
    localised.reserve(plain.size() + prefix.size());
    localised.append(plain, 0, fileStart).append(prefix).append(plain, fileStart, std::string::npos);
    return true;
}

std::vector<std::string> getNormalizedPaths(const char* path, std::uint32_t length)
{
    std::vector<std::string> out(2);
    if (!getNormalizedPathPair(path, length, out[0], out[1])) out.clear();
    return out;
}

std::vector<std::string> FileMan::candidates(std::string_view path)
{
    // This must come before getNormalizedPaths, which stops at the first NUL and would look up
    // only the part before it.
    if (path.find('\0') != std::string_view::npos) {
        DSLIB_DATA_LOG("FileMan: refused a path holding a NUL byte\n");
        return {};
    }
    const std::string text(path);
    return getNormalizedPaths(text.c_str(), static_cast<std::uint32_t>(text.size()));
}

bool FileMan::isSafePath(std::string_view p)
{
    if (p.empty() || p[0] != '/' || (p.size() > 1 && p[1] == '/')) return false;
    if (p.find('\0') != std::string_view::npos || p.find('\\') != std::string_view::npos) return false;
    std::size_t start = 1;
    // Compares whole segments, so "/a/../b" is refused while "/a/..b" passes. After a trailing '/'
    // start equals the size, which substr accepts, giving an empty segment.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

Ref<File> FileMan::get(std::string_view path) const
{
    for (const std::string& c : candidates(path))
        if (Ref<File> f = getNormalized(c)) return f;
    return Ref<File>();
}

bool FileMan::has(std::string_view path) const
{
    for (const std::string& c : candidates(path))
        if (hasNormalized(c)) return true;
    return false;
}

bool FileMan::getSize(std::string_view path, std::uint32_t& size) const
{
    for (const std::string& c : candidates(path))
        if (getSizeNormalized(c, size)) return true;
    return false;
}

Ref<File> FileMan::getNormalized(std::string_view normalized) const
{
    if (!isSafePath(normalized)) {
        DSLIB_DATA_LOG("FileMan: refused path '%.*s'\n", static_cast<int>(normalized.size()), normalized.data());
        return Ref<File>();
    }
    // One hash of the full normalised name serves the RAM files and every archive, so
    // registerRamFile has to hash the same normalised form.
    const std::uint32_t hash = Archive::getFileHash(normalized);
    Ref<File> found;
    auto ram = m_ramFiles.find(hash);
    if (ram != m_ramFiles.end()) found = Ref<File>(new RamFile(ram->second.data, ram->second.size));
    // RAM-backed archives come first. Within a registry the map's order decides, not the order of
    // registration: "/a.bin" is asked before "/b.bin". The first hit ends both loops.
    for (const auto* registry : {&m_ramArchives, &m_diskArchives})
        for (auto it = registry->begin(); !found && it != registry->end(); ++it)
            found = it->second.get(normalized, hash);
    if (!found) {
        const std::string text(normalized);
        RomFile* disk = new RomFile(text.c_str());
        // The RomFile is not in a counted handle until it proves to exist, so a miss has to delete
        // it by hand.
        if (disk->exists())
            found = Ref<File>(disk);
        else
            delete disk;
    }
    // A file that already reports itself compressed is not wrapped a second time. The count lets
    // scopes nest: wrapping stops when the last one ends.
    if (found && ScopedAutoUncompress::ms_autoUncompress > 0 && !(found->getTypeFlags() & File::kTypeCompressed))
        return wrapCompressed(*found);
    return found;
}

Ref<File> FileMan::wrapCompressed(File& file)
{
    // The member reads from the file's current position to its end.
    file.open("");
    const std::uint32_t position = file.getPosition();
    const std::uint32_t length = file.getLength();
    // The member gets what is left after the current position: at position 16 of 100 bytes, that
    // is 84.
    return Ref<File>(new NcrFile(&file, length - position, NcrFile::kWhole, 0));
}

bool FileMan::hasNormalized(std::string_view normalized) const
{
    if (!isSafePath(normalized)) return false;
    const std::uint32_t hash = Archive::getFileHash(normalized);
    if (m_ramFiles.count(hash)) return true;
    for (const auto* registry : {&m_ramArchives, &m_diskArchives})
        for (const auto& [name, archive] : *registry)
            if (archive.has(normalized, hash)) return true;
    return RomFile(std::string(normalized).c_str()).exists();
}

bool FileMan::getSizeNormalized(std::string_view normalized, std::uint32_t& size) const
{
    Ref<File> f = getNormalized(normalized);
    if (!f) return false;
    std::uint32_t length = f->getLength();
    // A length of 0 may only mean that the file learns its length on opening, so it is opened
    // briefly to ask again. A file that is truly empty still returns true, with size 0.
    if (length == 0 && !f->isOpen() && f->open("")) {
        length = f->getLength();
        f->close();
    }
    size = length;
    return true;
}

bool FileMan::registerArchive(std::string_view path, bool checkCRC)
{
    const std::string norm = normalizePath(path);
    Ref<File> file = getNormalized(norm);
    if (!file) return false;
    std::map<std::string, Archive>* registry;
    const std::uint32_t flags = file->getTypeFlags();
    // The kind of the backing file picks the registry, and so the search order; a file that is
    // neither RAM nor disk cannot be registered.
    if (flags & File::kTypeRam)
        registry = &m_ramArchives;
    else if (flags & File::kTypeDisk)
        registry = &m_diskArchives;
    else
        return false;
    // Tested before the Archive is built, so a repeated path leaves the registered one in place
    // and returns false.
    if (registry->count(norm)) return false;
    auto [it, added] = registry->emplace(norm, Archive(file.get()));
    file->close();
    // The check runs on the stored archive; a failure takes it out again and returns before
    // changed, so the count does not move.
    if (added && checkCRC && !it->second.checkCRC()) {
        DSLIB_DATA_LOG("FileMan: archive '%s' fails its CRC check\n", norm.c_str());
        registry->erase(it);
        return false;
    }
    return changed(added);
}

bool FileMan::unregisterArchive(std::string_view path)
{
    const std::string norm = normalizePath(path);
    // The path does not tell which registry holds the archive, so both are tried.
    const std::size_t removed = m_ramArchives.erase(norm) + m_diskArchives.erase(norm);
    return changed(removed > 0);
}

bool FileMan::registerRamFile(std::string_view path, const void* data, std::uint32_t size)
{
    const std::uint32_t hash = Archive::getFileHash(normalizePath(path));
    // emplace keeps an existing entry: to replace a RAM file's bytes, unregister the path first,
    // or this returns false and the old bytes stay.
    return changed(m_ramFiles.emplace(hash, RamFileEntry{data, size}).second);
}

bool FileMan::unregisterRamFile(std::string_view path)
{
    return changed(m_ramFiles.erase(Archive::getFileHash(normalizePath(path))) > 0);
}

} // namespace dslib
