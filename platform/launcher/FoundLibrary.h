#pragma once

// Which file the loader will open for a library named without a folder, so
// that it can be checked (WholeLibrary.h) before dlopen maps it. The loader
// searches for such a name itself: a library already loaded under that name
// is used again; otherwise the caller's search list, the list dlinfo hands
// out (the caller's run paths, LD_LIBRARY_PATH, the system folders), each
// folder's file of that name taken when it is a library of this machine's
// kind, and then the loader's cache (/etc/ld.so.cache), which also names
// libraries in folders outside the list.
//
// Not followed: the per-processor subfolders (glibc-hwcaps) the loader tries
// first in each folder, and the cache's place before the system folders
// (both give the same file unless two libraries of one name are installed).

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace found_detail {

// Whether the file at path is an ELF file of this machine's class and kind
// (`machine`), as the loader asks of a file before taking it; a file too
// short to say its kind counts, so that the check can name it.
inline bool OfOurKind(const char* path, unsigned machine)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    ElfW(Ehdr) header;
    const ssize_t got = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, &header, sizeof header, 0) : -1;
    close(fd);
    if (got < EI_NIDENT || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32))
        return false;
    return got < static_cast<ssize_t>(offsetof(ElfW(Ehdr), e_machine) + sizeof header.e_machine) ||
           header.e_machine == machine;
}

// The loader's cache in its current form ("glibc-ld.so.cache1.1", alone or
// after the old one): the first entry for `name` whose file is of our kind.
inline bool FromCache(const char* name, unsigned machine, char* path, size_t size)
{
    const int fd = open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    char* bytes = nullptr;
    size_t length = 0;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < (64 << 20)) {
        length = static_cast<size_t>(st.st_size);
        bytes = static_cast<char*>(malloc(length));
        if (bytes && pread(fd, bytes, length, 0) != static_cast<ssize_t>(length)) {
            free(bytes);
            bytes = nullptr;
        }
    }
    close(fd);
    if (!bytes) return false;

    static const char kOld[] = "ld.so-1.7.0", kNew[] = "glibc-ld.so.cache1.1";
    const size_t newHeader = 48, newEntry = 24, oldHeader = 16, oldEntry = 12;
    size_t start = 0;
    if (length >= oldHeader && memcmp(bytes, kOld, sizeof kOld - 1) == 0) {
        uint32_t oldCount;
        memcpy(&oldCount, bytes + 12, 4);
        start = oldHeader + size_t(oldCount) * oldEntry;
        start = (start + 7) & ~size_t(7);
    }
    bool found = false;
    if (start <= length && length - start >= newHeader && memcmp(bytes + start, kNew, sizeof kNew - 1) == 0) {
        uint32_t count;
        memcpy(&count, bytes + start + 20, 4);
        const char* table = bytes + start; // the strings' offsets count from here
        const size_t tableLength = length - start;
        const auto text = [&](uint32_t offset) -> const char* {
            if (offset >= tableLength || !memchr(table + offset, '\0', tableLength - offset)) return nullptr;
            return table + offset;
        };
        for (size_t i = 0; !found && i < count && newHeader + (i + 1) * newEntry <= tableLength; ++i) {
            uint32_t key, value;
            memcpy(&key, table + newHeader + i * newEntry + 4, 4);
            memcpy(&value, table + newHeader + i * newEntry + 8, 4);
            const char* soname = text(key);
            const char* file = text(value);
            if (!soname || !file || strcmp(soname, name) != 0 || !OfOurKind(file, machine)) continue;
            found = snprintf(path, size, "%s", file) < static_cast<int>(size);
        }
    }
    free(bytes);
    return found;
}

} // namespace found_detail

// The file the loader will map for `name` (no '/' in it) when dlopen is
// called from the library that holds `caller`, into path. False when the
// library is loaded already (nothing will be mapped) or no file is found
// (dlopen then says so).
inline bool FindLibrary(const char* name, const void* caller, char* path, size_t size)
{
    if (void* loaded = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(loaded);
        return false;
    }
    Dl_info self;
    if (!dladdr(caller, &self) || !self.dli_fname || !self.dli_fbase) return false;
    // This machine's kind, as the caller's own header (mapped first) says.
    const unsigned machine = static_cast<const ElfW(Ehdr)*>(self.dli_fbase)->e_machine;
    void* handle = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    bool found = false;
    Dl_serinfo counts;
    if (dlinfo(handle, RTLD_DI_SERINFOSIZE, &counts) == 0 && counts.dls_size >= sizeof(Dl_serinfo)) {
        Dl_serinfo* list = static_cast<Dl_serinfo*>(malloc(counts.dls_size));
        if (list) {
            *list = counts;
            if (dlinfo(handle, RTLD_DI_SERINFOSIZE, list) == 0 && dlinfo(handle, RTLD_DI_SERINFO, list) == 0) {
                for (unsigned i = 0; !found && i < list->dls_cnt; ++i) {
                    const char* folder = list->dls_serpath[i].dls_name;
                    const size_t n = strlen(folder);
                    const int written =
                        snprintf(path, size, "%s%s%s", folder, n && folder[n - 1] == '/' ? "" : "/", name);
                    found = written > 0 && written < static_cast<int>(size) && found_detail::OfOurKind(path, machine);
                }
            }
            free(list);
        }
    }
    dlclose(handle);
    return found || found_detail::FromCache(name, machine, path, size);
}

} // namespace launcher
