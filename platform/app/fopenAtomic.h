#pragma once
// Atomic file replacement. fopenAtomic opens a temporary file in the target's
// folder for writing; fcloseAtomic flushes it, syncs it to disk and renames it
// over the target. Until then, and whenever a write, the flush, the sync or
// the rename fails (or the process dies), the old file stays whole. A process
// killed mid-write leaves its temporary (target + ".tmpXXXXXX") behind; the
// next fopenAtomic of the same target removes every such file that no open
// write of this process holds.
//
// Whatever stands at the target's name is replaced, not followed: a link
// there (to a file, a folder or nothing), or a file that has other names too,
// gives way to the new file, which then has the permissions a new file of the
// folder gets. A regular file of that one name being replaced lends the new
// one its read, write and execute bits, never set-user-id, set-group-id,
// sticky or the right of all others to write. Only a real folder at the name
// is refused. Every failure leaves its reason in errno.

#include <cstdio>
#include <sys/stat.h>

extern "C" {

// mode must be a write mode ("w", "wb", "w+"...); others are refused (null,
// EINVAL), and so is a folder at path (EISDIR).
std::FILE* fopenAtomic(const char* path, const char* mode);
// 0 when the new contents replaced the target; EOF (and the target left as it
// was, the temporary removed, errno the first failed step's reason)
// otherwise. A stream not from fopenAtomic is simply closed.
int fcloseAtomic(std::FILE* stream);
// As fcloseAtomic, without waiting for the disk: readers see the old or the
// new file, never a mix, but a power cut may lose the new contents. For
// programs that write thousands of throw-away files (fuzzing, screenshots),
// never for a player's data.
int fcloseAtomicUnsynced(std::FILE* stream);
// As fcloseAtomic, except that the new file takes the target's name only
// where nothing stands there (renameNoReplace): anything that does, even what
// appeared there after fopenAtomic, stays as it is, and the call fails with
// EEXIST, the temporary removed. sync 0: without waiting for the disk, as
// fcloseAtomicUnsynced.
int fcloseAtomicNew(std::FILE* stream, int sync);
// As fcloseAtomicNew, and `made` (when not null) gets the new file's fstat,
// taken after its last write: what the name holds once it is there.
int fcloseAtomicNewAs(std::FILE* stream, int sync, struct stat* made);
// As fcloseAtomic, except that the new file takes the target's name only
// while the file `found` describes (sameFileAsFound) stands there: the call
// fails, the temporary removed, with ESTALE where another file stands there
// (it stays as it is), ENOENT where none does, and EEXIST where a file
// appeared at the name once the file found was taken from it (that file
// stays, and the one found too, under removeIfSame's private name, which the
// next start judges). The file found is taken to a private name of its own
// kind (target + ".replacing" and six characters), the new file put at the
// name by renameNoReplace, and only then is the old one removed, so a kill
// part way leaves the old file whole; whoever clears what killed writes left
// brings such a name back where the target is free, and removes it where the
// new file took the target. `made` as above.
int fcloseAtomicInPlaceOf(std::FILE* stream, const struct stat* found, int sync, struct stat* made);
// Renames from to to, never replacing anything that stands at to (a file, a
// link, a folder, whenever it appeared): -1 with errno EEXIST then, and
// nothing moved. renameat2 with RENAME_NOREPLACE; where the file system
// refuses that flag, a hard link at to (which is refused just the same where
// anything stands); where it refuses hard links too, a copy of the regular
// file at from into a file made at to by an exclusive create (O_CREAT |
// O_EXCL: made only where nothing stands, never through a link), synced to
// the disk. After a link or a copy, from is removed only while it is still
// the file that went to to (removeIfSame): a file put at from meanwhile
// stays, and the move fails with ESTALE, the file moved left at to (so that
// neither is lost, and the caller learns that from holds another file). 0
// when moved; -1, errno the reason, otherwise (a copy that could not be made
// whole is removed, and from stays).
int renameNoReplace(const char* from, const char* to);
// The one rule for "the file found is still there": now (an lstat or fstat)
// is a regular file, and has found's device and inode, size and last write.
// Its change time is not compared: a rename changes it.
int sameFileAsFound(const struct stat* now, const struct stat* found);
// Removes the file at path only if it is the file `found` describes
// (sameFileAsFound). The name is first moved to a
// private name beside it (path + ".removing" and six characters, made for
// the purpose) by one rename, which takes exactly what stands at the name at
// that moment; only that is looked at, and it is removed only when it is the
// file described. Anything else the rename took (a file put at path after
// the caller looked) goes back to its name by renameNoReplace, replacing
// nothing: should yet another file stand at path by then, it stays under the
// private name (as the file does where a kill comes between the rename and
// the removal: whoever clears what killed writes left looks at such names
// too). 0 when removed; -1 otherwise, errno ESTALE when something
// else stood there, ENOENT when nothing did, or the reason the name could not
// be moved.
int removeIfSame(const char* path, const struct stat* found);
// For tests only: renameNoReplace acts as on a file system that refuses the
// flag RENAME_NOREPLACE with flagError (EINVAL, say) and hard links with
// linkError (EPERM, say); 0 for none (the default).
void refuseRenameNoReplaceSteps(int flagError, int linkError);
// For tests only: called by removeIfSame (and fcloseAtomicInPlaceOf) with
// the path just before it moves the name, where a test puts what stands
// there after the caller's look.
void setBeforeRemoval(void (*hook)(const char* path));
// Removes what a killed writer left of path (path + ".tmp" and six letters or
// digits) that no open write of this process holds, without waiting for the
// next write; never path itself nor any other file. The number removed.
int fcleanAtomic(const char* path);
}
