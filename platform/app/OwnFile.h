#pragma once
// Opening the files of the player's folder (the logs, the profile, the save
// and what sits beside it) so that nothing is read or written through a link
// planted at one of their names: such a link, whatever it points at (a file,
// a folder, nothing), is never followed out of the folder. The folder's own
// path may pass through links; only the file's own name is held to this.
// Nor is a file that has other names too (a hard link) the folder's own: its
// bytes are reached through those names as well, so it is neither read nor
// written, only replaced.
//
// Files replaced whole go through fopenAtomic (fopenAtomic.h), which replaces
// a link or a file with other names at the name in the same way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// What stood at a name of the player's folder in place of the folder's own
// file.
enum class NotOwn {
    NOTHING,     // the folder's own file, or no file at all
    LINK,        // a symbolic link, to a file, a folder or nothing
    OTHER_NAMES, // a regular file that has other names too
};

// Opens a file of the player's folder to write, made anew ("w", append false)
// or appended to ("a"). A link at the name, or a file that has other names
// too (whose contents the write would reach through them), is removed and a
// new file made in its place; `notOwn` says which stood there, whether it
// could be replaced or not. The folder's own file loses any set-user-id and
// set-group-id bits (or is replaced when they cannot be taken off). Null,
// with the reason in errno, when the file cannot be opened: a link that
// cannot be removed gives the reason it could not, anything but a regular
// file EINVAL.
std::FILE* OpenOwnFileToWrite(const std::string& path, bool append, NotOwn& notOwn);

// What a program says of a log of the player's folder, `what` (e.g. "the
// usage log"), after OpenOwnFileToWrite: "" when it opened with the folder's
// own file at its name; else one line's words after the program's name,
// without its end: that what stood there was replaced and not written
// through, or `cannot` (e.g. "cannot open") the log, why, and that the title
// plays on without it.
std::string OwnLogNote(const std::string& cannot, const std::string& what, const std::string& path, bool opened,
                       NotOwn notOwn, int error);

// Opens a file of the player's folder to read: a descriptor, or -1 with errno
// ELOOP for a link at the name (never followed), EMLINK for a file with other
// names, EISDIR for a folder, EINVAL for anything else that is not a regular
// file (a pipe would hold the reader forever), or the reason the open failed.
int OpenOwnFileToRead(const std::string& path);

// Reads a file of the player's folder whole, as OpenOwnFileToRead opens it,
// at most maxBytes of it: `longer` says that the file held more (no more than
// maxBytes + 1 bytes are ever read or held, however large the file). False,
// with the reason in errno (ELOOP for a link, EMLINK for a file with other
// names, ENOENT when there is none), when it cannot be opened or read;
// `bytes` is then empty.
bool ReadOwnFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, bool& longer);

// The reason for errno from the calls above, in words for a line: the four
// meanings they give ELOOP, EMLINK, EISDIR and EINVAL, strerror's otherwise.
std::string OwnFileError(int error);

// Claims the player's folder for this process, for as long as it runs (a
// claim of another folder is one more claim, and lets no earlier one go;
// only a folder since removed is), with a lock on the
// folder itself that the system lets go when the process ends, however it
// ends. A second title started on a folder in use must neither write there
// nor clear anything the first left part way. True when the folder is this
// process's to write, or when it cannot be claimed at all (no such folder, a
// file system without locks); false when another process holds it, which the
// first call to find it so says in one line on standard error.
bool ClaimOwnFolder(const std::string& folder);

// ClaimOwnFolder for the folder a file of the player's folder stands in (the
// working folder for a name without one); true for an empty path, which
// names no file.
bool ClaimFolderOf(const std::string& path);

} // namespace platform
