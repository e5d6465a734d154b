#pragma once
// The save device: the current player's "SAVE.DAT", read and written as byte
// ranges at offsets. Every write replaces the whole file atomically through
// the player's files' one writer (PlayerFiles.h), so the file on disk is
// always one complete version of the save.

#include <cstdint>
#include <string>
#include <vector>

// The current player's data folder for this package, ending in a separator.
// The host fills it at start-up, before the save manager is created.
extern char g_DOCBASE[1024];

namespace dslib {

class Backup {
public:
    typedef void (*ErrorFunction)(std::uint32_t code, bool);

    // What a read found.
    enum ReadResult {
        READ_OK,       // the bytes were read (bytes past the end of the file read as zeros)
        READ_PAST_END, // the range starts past the end of the file; the buffer is zeros
        READ_FAILED    // the file could not be opened or read; the buffer is zeros
    };

    // The most a save file can hold: the device's size. No more of a file is
    // ever read, and nothing is written past it.
    static constexpr std::uint32_t kMaxSaveSize = 0x100000;

    // Builds the path, clears what killed writes left of the player's files
    // and creates a file of 1,024 zero bytes when none exists. False, with no
    // device, when that file cannot be made or something other than a
    // regular file stands at the save's name.
    static bool init();
    static bool isInitialized();
    static void deinit();
    // setPlayerFilesSyncToDisk (PlayerFiles.h): every write of the player's
    // files waits until the file and its folder are on the disk (true, the
    // default); fuzz targets that write thousands of throw-away saves turn
    // that off, the title never does.
    static void setSyncToDisk(bool sync);
    static const char* getName();
    // The full path of the save file ("" before init).
    static const char* getPath();
    // Whether the last init found something at the save's name (a link
    // excepted: nothing is read through one), so that there was a save to
    // load, whether or not it could be; and, when init failed, why, in words.
    static bool foundSaveFile();
    static const char* initFailure();

    static void setErrorCallback(ErrorFunction function);
    static void errorCallback(std::uint32_t code, bool flag);

    // 0 on success, 1 on failure. A failed read leaves the buffer zeroed.
    static std::uint32_t read(std::uint32_t offset, void* buffer, std::uint32_t size);
    static std::uint32_t readAsync(std::uint32_t offset, void* buffer, std::uint32_t size);
    static ReadResult readRange(std::uint32_t offset, void* buffer, std::uint32_t size);

    // 0 on success, 1 on failure. Outside a batch the file is rewritten at
    // once; inside one the bytes are kept until commitBatch.
    static std::uint32_t write(std::uint32_t offset, const void* bytes, std::uint32_t size);
    static std::uint32_t writeAsync(std::uint32_t offset, const void* bytes, std::uint32_t size);

    // Gathers the writes that follow so that commitBatch applies them all in
    // one atomic rewrite: a save's data and the header describing it reach
    // the disk together or not at all.
    static void beginBatch();
    static bool isBatching();
    // 0 when every gathered write reached the file (or there was none), 1
    // when none did; the file then keeps its previous contents.
    static std::uint32_t commitBatch();

    // The name a damaged file is kept under: "<path>.bak". The title never
    // reads it; it is there for whoever looks into the player's folder.
    //
    // One rule for what stands there, whichever way a file goes there: it is
    // replaced only when it is a regular file of that one name, read whole
    // (no larger than a save) and holding no save of any version or length
    // (`magic`, the title's, at its head is a save, whatever follows).
    // Anything else stays as it is: a save, damaged or not, of this version
    // or another, even one padded past a save's size; a file larger than a
    // save; one that cannot be read; a link (never followed, its target not
    // looked at); a file with other names; a folder; a pipe. The file is put
    // there by a rename that replaces nothing (after the file judged
    // replaceable, and only that very file, is removed: removeIfSame takes
    // only what it moved away from the name itself, and only when it is that
    // file), so what appears there after the look stays too.
    static std::string asidePath();
    // Copies the file to asidePath() before a repair writes over part of it,
    // where a copy can be kept there. A file holding nothing but zeros has
    // nothing to keep and is not copied. Where the aside name is taken (see
    // asidePath: a save of any version, a link, a folder, a file larger than a
    // save or that cannot be read...), or the copy cannot be written for any
    // reason but the folder refusing writes, no copy is kept and the repair
    // goes on all the same: it writes over only what was damaged, and what
    // stands aside stays as it is. A file at the aside name that holds these
    // very bytes (left by a run killed between the copy and the repair) is
    // the copy, kept. What became of the file is said on stderr in one line
    // by the commit of the repaired save, once it is so (copied, or not and
    // why, and repaired; or that the repaired save could not be written and
    // the file is left as it is). False, said in one line, the file left as
    // it is and the run keeping no progress, only when the file could not be
    // read whole, or the folder refuses writes (the repair could not be
    // written either); false, nothing said, in a folder another title holds
    // (the claim said it).
    static bool keepAside(std::uint32_t magic);
    // True when the file holds more than a save can (kMaxSaveSize); it is
    // never read, and no save is patched into it.
    static bool isOversized();
    // Replaces a file that holds no save this version reads, `why` in words
    // (what the file is): the file is moved whole to asidePath() by a rename
    // (nothing of it is read or copied, whatever its size, and it stays as it
    // was for whoever looks into it; where the file system makes neither a
    // rename that replaces nothing nor hard links, by a copy into a file made
    // there by an exclusive create, renameNoReplace), and what init makes for
    // a new player takes its place, so the save that follows is a save's
    // size with none of the old bytes. A file of no more than a save holding
    // nothing but zeros has nothing to keep and is replaced only; so is a
    // file without the title's magic at its head whose aside name is taken
    // (see asidePath), which stays as it is. A save of this title, of any
    // version or length (readHead), and a file whose head cannot be read, is
    // never replaced or removed:
    // where its aside name is taken it is left byte for byte, and nothing is
    // made in its place (false: the title plays on without keeping progress).
    // Said once on stderr, in one line, once it is so. False, the file left
    // as it is and that said, when it could not be moved or the new one not
    // made; false, nothing changed or said, in a folder another title holds
    // (the claim said it).
    static bool setAside(const char* why, std::uint32_t magic);
    // What the save file's first four bytes are: the header's first word.
    enum Head {
        HEAD_MAGIC,     // magic: a save of this title, of whatever version or length
        HEAD_OTHER,     // anything else, or no regular file of the folder's own there
        HEAD_UNREADABLE // the head cannot be read (its rights, say): it may be a save
    };
    // Reads the head of the file, only the head; `why` holds the reason in
    // words when it cannot be read. A link or a file with other names at the
    // save's name is read through by nothing, and holds no save of its own.
    static Head readHead(std::uint32_t magic, std::string& why);
    // Whether the bytes begin with magic as the header's first word.
    static bool startsWithMagic(const std::vector<std::uint8_t>& bytes, std::uint32_t magic);
    // Called as a load begins: from then on (until the next init) every write
    // of the file takes its name only while the file that stands there now
    // (the one the load reads and judges), or the one the last write made,
    // still stands there. A file put at the name meanwhile, a save above all,
    // is never read and patched nor replaced: it stays, and the write fails,
    // said once. setAside's new save likewise takes the name only where the
    // old file left it free, or in place of the very file judged.
    static void beginLoad();
    // For tests only: a call made between the look at the aside name and
    // what is done there, where a test puts what appears after the look.
    static void setAfterAsideLook(void (*hook)());
    // True when the file is what init makes for a new player: 1,024 zero
    // bytes. Any other file without a save in it was damaged.
    static bool isBlank();

    static bool handleResult(bool wait);
    static void printResult(std::uint32_t result);
    static bool isBusyReading();
    static bool isBusyWriting();

private:
    static std::uint32_t fail(const char* what, std::uint32_t offset, std::uint32_t size);
};

} // namespace dslib
