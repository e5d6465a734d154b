#pragma once

// Whether a program library holds every byte its program headers ask the
// loader to map. The loader maps a library's segments straight from the file
// without comparing them with its size, so a library cut short (a copy or a
// download that stopped part way) maps pages past the end of the file, and
// the first touch of one, still inside dlopen, ends the process with SIGBUS
// and not a word said. Checked before opening it, such a file is named
// instead.
//
// The C library only: the apphost program (launcher/main.cpp) links nothing
// else.

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

// Answers false, with the reason in `why` (one line, naming the file), when
// the file at `path` is a library of this machine's kind whose headers load
// more than the file holds. Anything else answers true, and dlopen says what
// is wrong with it: a file that is missing or unreadable, or not a library of
// this kind.
inline bool HoldsWholeLibrary(const char* path, char* why, size_t whySize)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    bool whole = true;
    unsigned long long reach = 0; // how far the first part found cut off reaches
    const char* part = "";
    ElfW(Ehdr) header;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const unsigned long long size = static_cast<unsigned long long>(st.st_size);
        // Within the bytes there are; a sum that wraps is past the end too.
        const auto within = [size](unsigned long long offset, unsigned long long length) {
            return offset <= size && length <= size - offset;
        };
        // How far a part reaches, for the message (a sum that wraps reaches the end of all).
        const auto end = [](unsigned long long offset, unsigned long long length) {
            return length > ~0ull - offset ? ~0ull : offset + length;
        };
        const ssize_t got = pread(fd, &header, sizeof header, 0);
        const bool ours = got >= EI_NIDENT && header.e_ident[EI_MAG0] == ELFMAG0 &&
                          header.e_ident[EI_MAG1] == ELFMAG1 && header.e_ident[EI_MAG2] == ELFMAG2 &&
                          header.e_ident[EI_MAG3] == ELFMAG3 &&
                          header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32);
        if (ours && got < static_cast<ssize_t>(sizeof header)) {
            whole = false;
            reach = sizeof header;
            part = "its headers";
        } else if (ours && header.e_phentsize == sizeof(ElfW(Phdr))) {
            const unsigned long long table = static_cast<unsigned long long>(header.e_phnum) * sizeof(ElfW(Phdr));
            if (!within(header.e_phoff, table)) {
                whole = false;
                reach = end(header.e_phoff, table);
                part = "its program headers";
            }
            for (unsigned i = 0; whole && i < header.e_phnum; ++i) {
                ElfW(Phdr) segment;
                if (pread(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment)) !=
                    static_cast<ssize_t>(sizeof segment))
                    break;
                if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz)) {
                    whole = false;
                    reach = end(segment.p_offset, segment.p_filesz);
                    part = "its code and data";
                }
            }
        }
        if (!whole)
            snprintf(why, whySize,
                     "the library %s is damaged: it holds %llu bytes where %s need %llu; install it again", path, size,
                     part, reach);
    }
    close(fd);
    return whole;
}

} // namespace launcher
