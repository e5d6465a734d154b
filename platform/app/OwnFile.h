#pragma once
// Opening the files of the player's folder (the logs, the profile, the save
// and what sits beside it) so that nothing is read or written through a link
// planted at one of their names: such a link, whatever it points at (a file,
// a folder, nothing), is never followed out of the folder. The folder's own
// path may pass through links; only the file's own name is held to this.
//
// Files replaced whole go through fopenAtomic (fopenAtomic.h), which replaces
// a link at the name in the same way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Opens a file of the player's folder to write, made anew ("w", append false)
// or appended to ("a"). A link at the name, or a file that has other names
// too (whose contents the write would reach through them), is removed and a
// new file made in its place; `link` says that one stood there, whether it
// could be replaced or not. Null, with the reason in errno, when the file
// cannot be opened: a link that cannot be removed gives the reason it could
// not, anything but a regular file EINVAL.
std::FILE* OpenOwnFileToWrite(const std::string& path, bool append, bool& link);

// What a program says of a log of the player's folder, `what` (e.g. "the
// usage log"), after OpenOwnFileToWrite: "" when it opened with no link at
// its name; else one line's words after the program's name, without its
// end: that the link was replaced and not followed, or `cannot` (e.g.
// "cannot open") the log, why, and that the title plays on without it.
std::string OwnLogNote(const std::string& cannot, const std::string& what, const std::string& path, bool opened,
                       bool link, int error);

// Opens a file of the player's folder to read: a descriptor, or -1 with errno
// ELOOP for a link at the name (never followed), EISDIR for a folder, EINVAL
// for anything else that is not a regular file (a pipe would hold the reader
// forever), or the reason the open failed.
int OpenOwnFileToRead(const std::string& path);

// Reads a file of the player's folder whole, as OpenOwnFileToRead opens it,
// at most maxBytes of it: `longer` says that the file held more. False, with
// the reason in errno (ELOOP for a link, ENOENT when there is none), when it
// cannot be opened or read; `bytes` is then empty.
bool ReadOwnFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, bool& longer);

// The reason for errno from the calls above, in words for a line: the three
// meanings they give ELOOP, EISDIR and EINVAL, strerror's otherwise.
std::string OwnFileError(int error);

} // namespace platform
