#pragma once
// The files the title keeps in the player's data folder (g_DOCBASE, see
// Backup.h) and their one writer. Each file is replaced whole in one step
// through the platform's atomic write (app/fopenAtomic.h): a new file made
// beside it under a fresh name no other file has, then renamed over it, so a
// reader sees the old file or the new one, and a link planted at any name in
// the folder (or a file with other names too) is replaced, never followed. A
// write stopped by a kill leaves only its temporary, which the next start
// clears (clearUnfinishedWrites).
//
// The folder is the process's own while it runs (platform::ClaimOwnFolder):
// in a folder another title already runs on, nothing is written, moved or
// cleared (that the folder is in use, and so that nothing there is kept, is
// said once, by the claim), and the title plays on. Every change this title
// makes to the folder goes through the calls below, which ask the claim
// first.
//
// A folder that cannot be written does not stop the title: each write fails
// (false), and the first failure of the run says once on stderr which file,
// the true reason and what is not being kept; the title plays on with what it
// holds in memory.
//
// Nothing is read through a link at any of these names either, wherever it
// leads, nor from a file that has other names too: a read of one finds no
// file. The first time a run meets such a name it says so once on stderr; the
// next write of that file replaces it, except at SAVE_ASIDE, where nothing
// but a file read whole that holds no save is ever replaced (Backup.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dslib {

enum class PlayerFile {
    SAVE,         // "SAVE.DAT", the child's progress
    SAVE_ASIDE,   // "SAVE.DAT.bak", a damaged save kept aside
    SOUND_LEVELS, // "sound-levels.txt", the listener's sound levels
};

// The file's full path; "" before the player's folder is known (an empty
// g_DOCBASE) or when the path would not fit the folder's buffer.
std::string playerFilePath(PlayerFile file);

// The writer: replaces the file at path (one of the above, or a test's own)
// with these bytes. False, the file left as it was, for an empty path, in a
// folder another title holds (errno EBUSY, nothing said), or when the file
// could not be written whole (the first such failure of a run said once).
bool writePlayerFile(const std::string& path, const void* bytes, std::size_t size);

// The writer, saying nothing of a failure: `why` then holds its reason in
// words for the caller's own line (empty in a folder another title holds,
// errno EBUSY, or for an empty path). With `replace` false, the new file
// takes the name only where nothing stands there by then, whenever it
// appeared: anything there stays as it is (errno EEXIST).
bool writePlayerFileQuietly(const std::string& path, const void* bytes, std::size_t size, bool replace,
                            std::string& why);

// The writer for a file the caller judged: the new file takes the name only
// while the file `found` describes (sameFileAsFound, app/fopenAtomic.h)
// stands there, or, found null, only where nothing stands there, whatever
// appeared there meanwhile: anything else there stays as it is (errno
// ESTALE or EEXIST), and so does the file found where the name was free by
// then (ENOENT). `made` gets the new file's stat, to tell it again at the
// next write. Says nothing: `why` holds the reason in words.
bool writePlayerFileInPlaceOf(const std::string& path, const void* bytes, std::size_t size, const struct stat* found,
                              struct stat& made, std::string& why);

// Says once a run, as writePlayerFile does, that path cannot be written, for
// `why` (nothing when why is empty: the folder is another title's).
void tellPlayerFileWriteFailure(const std::string& path, const std::string& why);

// Says the caller's line on stderr, a failure to write path (with what was
// done before it and what it means), and counts it as the run's failure line
// for path, so that nothing more is said of it.
void tellPlayerFileFailure(const std::string& path, const std::string& line);

// Moves the file at `from` to `to` (both in the player's folder) by one
// rename that never replaces anything at `to`, whenever it appeared there
// (renameNoReplace, app/fopenAtomic.h). False, nothing moved, in a folder
// another title holds (errno EBUSY, nothing said) or when the rename fails
// (errno its reason: EEXIST when something stands at `to`).
bool movePlayerFile(const std::string& from, const std::string& to);

// Removes the file at path only while it is the regular file of one name
// that `found` (its lstat or fstat when it was looked at) describes, by the
// removal's own rule (sameFileAsFound: the same file, its size and its last
// write the same). The removal itself takes only
// that file, whatever is put at the name after the look (removeIfSame,
// app/fopenAtomic.h). False, nothing removed, otherwise (errno ESTALE when
// something else, or a changed file, stands there; EBUSY in a folder another
// title holds).
bool removePlayerFileAsFound(const std::string& path, const struct stat& found);

// Whether another title holds the player's folder, so that nothing there is
// this title's to change; the claim said so once.
bool playerFolderHeld();

// Reads the file at path (one of the above, or a test's own), at most
// maxBytes of it, never through a link at its name (OwnFile.h); `longer`
// says the file holds more. False, errno the reason, when there is no
// regular file of the folder's own there (ENOENT: none; ELOOP: a link;
// EMLINK: a file with other names; either said once) or it cannot be read.
bool readPlayerFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, bool& longer);

// Says once a run, on stderr, that a link stands at path and is not followed
// (or, with otherNames, a file that has other names too). Nothing is said in
// a folder another title holds: this title replaces nothing there.
void tellPlayerFileLink(const std::string& path, bool otherNames = false);
// Says it of every such name above not yet said; the number found. Called at
// start without the aside name (withAside false): what stands there is said
// by the line of what the load did there, when one names it
// (notePlayerFileLinkTold), or else once the load is done.
int tellPlayerFileLinks(bool withAside = true);
// Counts the link (or file with other names) at path as said: the caller's
// own line names it.
void notePlayerFileLinkTold(const std::string& path);
// Whether the failure line of the run named path (so that what it means was
// said).
bool playerFileFailureTold(const std::string& path);

// Every write waits until the file and its folder are on the disk (true, the
// default). Fuzz targets that write thousands of throw-away saves turn that
// off; the title never does.
void setPlayerFilesSyncToDisk(bool sync);

// Removes what writes killed before their end left beside each of the files
// above, never the files themselves; the number removed or brought back
// (none in a folder another title holds). Called at start. That is each
// write's temporary, and each private name a removal or a move took a file
// to (name + ".removing" and six characters, of a player's file, of a
// temporary or of another such name; app/fopenAtomic.h), left by a kill
// between its steps or by a put-back that found the name taken again. Such
// a name is judged as the aside rule judges any file: one that is only
// another name of a player's file, or a copy of one byte for byte, goes
// (nothing is lost), and so does one that holds nothing or only zeros; one
// that holds anything else (or cannot be read) may hold a save: it goes
// back to the name it was taken from where that is free, and else stays
// until settleStrandedLeftovers judges it.
int clearUnfinishedWrites();
// Judges the private names the last clearUnfinishedWrites left where they
// were (their names taken), now that the title's magic is known: one whose
// head can be read and is not the magic holds no save and is removed; one
// that holds a save, or cannot be read, stays, and one line on stderr names
// it. The number removed. Called by the load, before it reads the save.
int settleStrandedLeftovers(std::uint32_t magic);

} // namespace dslib
