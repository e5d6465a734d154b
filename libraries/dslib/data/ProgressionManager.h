#pragma once
// A generic store of level and unlockable progress: a title's constant tables
// of levels (each with a block of statistics) and of unlockables are copied
// into lockable entries, which are written to and read from the save device
// through a paged stream.

#include <cstdint>
#include <map>

namespace dslib {

class BufferedForwardBackupStream;
class BackupStream;

// One lockable entry: the level's copy of its statistics block (its size
// word included), or an unlockable's own data.
struct UnlockEntry {
    void* data = nullptr;
    std::uint32_t dataSize = 0;
    std::uint8_t locked = 0;
};

// Both tables end with a record whose id is END_OF_TABLE.
struct MasterLevelTable {
    std::uint32_t id;
    const char* name;
    // Its first word is the block's size in bytes, that word included.
    const std::uint32_t* stats;
    // 0 or more: the level is saved; negative: it stays out of the save.
    std::int32_t save;
    std::uint32_t reserved;
    std::uint8_t locked;
};

struct MasterUnlockTable {
    std::uint32_t id;
    void (*setup)(UnlockEntry*);
    // Used instead of the plain size-and-bytes form when present.
    void (*serialize)(UnlockEntry*, BufferedForwardBackupStream&);
    void (*teardown)(UnlockEntry*);
    void (*onUnlock)(UnlockEntry*);
    void (*onLock)(UnlockEntry*);
    std::uint8_t locked;
};

class ProgressionManager {
public:
    static const std::uint32_t END_OF_TABLE = 0xFFFFFFFF;

    ProgressionManager() = default;
    ~ProgressionManager();
    ProgressionManager(const ProgressionManager&) = delete;
    ProgressionManager& operator=(const ProgressionManager&) = delete;

    void init(const MasterLevelTable* levels, const MasterUnlockTable* unlockables);
    void reset();
    void deinit();

    UnlockEntry* getLevelUnlockEntry(std::uint32_t id) const;
    UnlockEntry* getUnlockableUnlockEntry(std::uint32_t id) const;
    const MasterLevelTable* getLevelTableEntry(std::uint32_t id) const;
    void* getLevelStats(std::uint32_t id) const;

    bool isLevelUnlocked(std::uint32_t id) const;
    bool isUnlockableUnlocked(std::uint32_t id) const;
    void unlockLevel(std::uint32_t id);
    void lockLevel(std::uint32_t id);
    void unlockUnlockable(std::uint32_t id);
    void lockUnlockable(std::uint32_t id);
    void unlockAllLevels();

    std::uint32_t getLevelIDByName(const char* name) const;
    bool isLevelUnlockedByName(const char* name) const;
    const char* getLevelName(std::uint32_t id) const;
    const char* getLevelNameByID(std::uint32_t id) const;

    void setCurrentLevelID(std::uint32_t id);
    std::uint32_t getCurrentLevelID() const { return m_currentLevelID; }
    std::uint32_t getLastLevelID() const { return m_previousLevelID; }
    std::uint32_t getLevelCount() const { return m_levelCount; }

    // Writes or reads the saved form. Every count, id and size there is one
    // byte: a table that does not fit is refused (false, nothing written)
    // rather than cut. Reading gives false when the device failed.
    bool serialize(BufferedForwardBackupStream& stream);
    bool serialize(BackupStream& stream);

private:
    bool write(BufferedForwardBackupStream& stream);
    bool read(BufferedForwardBackupStream& stream);
    const MasterUnlockTable* lastUnlockRecord(std::uint32_t id) const;
    static void freeEntry(UnlockEntry* entry);

    const MasterLevelTable* m_levelTable = nullptr;
    const MasterUnlockTable* m_unlockTable = nullptr;
    std::map<std::uint32_t, UnlockEntry*> m_levels;
    std::map<std::uint32_t, UnlockEntry*> m_unlockables;
    std::uint32_t m_highestLevelID = 0;
    std::uint32_t m_highestUnlockableID = 0;
    std::uint32_t m_currentLevelID = 0;
    std::uint32_t m_levelCount = 0;
    std::uint32_t m_unlockableCount = 0;
    std::uint32_t m_previousLevelID = 0;
};

} // namespace dslib
