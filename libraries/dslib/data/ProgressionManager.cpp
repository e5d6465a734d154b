/*
 * Holds the run-time lock state and data blocks of levels and unlockables, built from two
 * caller-owned tables that end at END_OF_TABLE. init makes one heap entry per id, and locking,
 * unlocking and loading change those entries, not the tables. Names and callbacks are still taken
 * from the tables, so these must stay alive until deinit has run. reset puts the table values back
 * into the entries. serialize sends the entries to or from a stream, and write and read must agree
 * byte for byte, since nothing in the data marks where a record starts.
 */
#include "dslib/data/ProgressionManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dslib/data/BufferedForwardBackupStream.h"
#include "port/Print.h"

namespace dslib {

namespace {

// The first word of a level's block is the block's size in bytes, that word included; a level
// without a block counts as 0.
std::uint32_t blockSize(const MasterLevelTable& level)
{
    return level.stats ? level.stats[0] : 0;
}

std::uint8_t readByte(BufferedForwardBackupStream& stream)
{
    std::uint8_t value = 0;
    stream.serialize(&value, 1);
    return value;
}

// Only the low 8 bits go out (256 would become 0), which is why write checks its counts, ids and
// sizes beforehand.
void writeByte(BufferedForwardBackupStream& stream, std::uint32_t value)
{
    std::uint8_t byte = static_cast<std::uint8_t>(value);
    stream.serialize(&byte, 1);
}

// The bytes are read and dropped, so that the next record is still read from its right place.
void skip(BufferedForwardBackupStream& stream, std::uint32_t count)
{
    std::vector<std::uint8_t> scratch(count);
    if (count) stream.serialize(scratch.data(), count);
}

} // namespace

ProgressionManager::~ProgressionManager()
{
    deinit();
}

// The block is released with std::free, so data that a setup callback leaves in an entry must come
// from the malloc family, unless teardown releases it and clears the pointer.
void ProgressionManager::freeEntry(UnlockEntry* entry)
{
    std::free(entry->data);
    delete entry;
}

// The search runs on to the end of the table because init keeps the later entry of a repeated id:
// the callbacks for that entry are those of the last record.
const MasterUnlockTable* ProgressionManager::lastUnlockRecord(std::uint32_t id) const
{
    const MasterUnlockTable* found = nullptr;
    for (const MasterUnlockTable* u = m_unlockTable; u && u->id != END_OF_TABLE; ++u)
        if (u->id == id) found = u;
    return found;
}

void ProgressionManager::init(const MasterLevelTable* levels, const MasterUnlockTable* unlockables)
{
    // The old entries go first, while m_unlockTable still points at the table whose teardown
    // callbacks belong to them.
    deinit();
    m_levelTable = levels;
    m_unlockTable = unlockables;

    for (const MasterLevelTable* l = levels; l && l->id != END_OF_TABLE; ++l) {
        UnlockEntry* entry = new UnlockEntry;
        const std::uint32_t size = blockSize(*l);
        if (size) {
            // The size is rounded up to whole words and the padding zeroed: a block of 10 bytes
            // gets 3 words, 12 bytes, of which 10 are copied.
            entry->data = std::calloc((size + 3) / 4, 4);
            std::memcpy(entry->data, l->stats, size);
        }
        entry->dataSize = size;
        entry->locked = l->locked;
        // An id met twice keeps the later entry.
        auto [it, added] = m_levels.emplace(l->id, entry);
        if (!added) {
            freeEntry(it->second);
            it->second = entry;
        }
        if (l->id > m_highestLevelID) m_highestLevelID = l->id;
        ++m_levelCount;
    }

    for (const MasterUnlockTable* u = unlockables; u && u->id != END_OF_TABLE; ++u) {
        UnlockEntry* entry = new UnlockEntry;
        entry->locked = u->locked;
        // The lock flag is in place before setup runs, so a callback that changes it has the last
        // word; reset keeps the same order.
        if (u->setup) u->setup(entry);
        auto [it, added] = m_unlockables.emplace(u->id, entry);
        if (!added) {
            // The entry about to be dropped was set up by the nearest earlier record of this id,
            // so that record's teardown must undo it. With ids 5, 7, 5, the third record tears
            // down the entry made by the first.
            const MasterUnlockTable* earlier = nullptr;
            for (const MasterUnlockTable* e = unlockables; e != u; ++e)
                if (e->id == u->id) earlier = e;
            if (earlier && earlier->teardown) earlier->teardown(it->second);
            freeEntry(it->second);
            it->second = entry;
        }
        if (u->id > m_highestUnlockableID) m_highestUnlockableID = u->id;
        ++m_unlockableCount;
    }
}

// Entries are refilled in place, not made anew, so pointers handed out by the lookups stay valid.
// For a repeated id the last record wins, as in init.
void ProgressionManager::reset()
{
    for (const MasterLevelTable* l = m_levelTable; l && l->id != END_OF_TABLE; ++l) {
        UnlockEntry* entry = getLevelUnlockEntry(l->id);
        if (!entry) continue;
        // With a repeated id the entry's block has the later record's size; copying an earlier
        // record of another size could run past its end, so that one is passed over.
        if (entry->data && blockSize(*l) == entry->dataSize) std::memcpy(entry->data, l->stats, entry->dataSize);
        entry->locked = l->locked;
    }
    for (const MasterUnlockTable* u = m_unlockTable; u && u->id != END_OF_TABLE; ++u) {
        UnlockEntry* entry = getUnlockableUnlockEntry(u->id);
        if (!entry) continue;
        entry->locked = u->locked;
        if (u->setup) u->setup(entry);
    }
}

// Teardown runs before the entry is freed and before the table pointer is cleared, since
// lastUnlockRecord needs that table. Calling this again is harmless: the maps are then empty.
void ProgressionManager::deinit()
{
    for (auto& [id, entry] : m_unlockables) {
        const MasterUnlockTable* record = lastUnlockRecord(id);
        if (record && record->teardown) record->teardown(entry);
        freeEntry(entry);
    }
    for (auto& [id, entry] : m_levels)
        freeEntry(entry);
    m_unlockables.clear();
    m_levels.clear();
    m_levelTable = nullptr;
    m_unlockTable = nullptr;
    m_highestLevelID = m_highestUnlockableID = 0;
    m_currentLevelID = m_previousLevelID = 0;
    m_levelCount = m_unlockableCount = 0;
}

UnlockEntry* ProgressionManager::getLevelUnlockEntry(std::uint32_t id) const
{
    auto it = m_levels.find(id);
    return it == m_levels.end() ? nullptr : it->second;
}

UnlockEntry* ProgressionManager::getUnlockableUnlockEntry(std::uint32_t id) const
{
    auto it = m_unlockables.find(id);
    return it == m_unlockables.end() ? nullptr : it->second;
}

const MasterLevelTable* ProgressionManager::getLevelTableEntry(std::uint32_t id) const
{
    for (const MasterLevelTable* l = m_levelTable; l && l->id != END_OF_TABLE; ++l)
        if (l->id == id) return l;
    return nullptr;
}

void* ProgressionManager::getLevelStats(std::uint32_t id) const
{
    const UnlockEntry* entry = getLevelUnlockEntry(id);
    return entry ? entry->data : nullptr;
}

// An unknown id counts as locked.
bool ProgressionManager::isLevelUnlocked(std::uint32_t id) const
{
    const UnlockEntry* entry = getLevelUnlockEntry(id);
    return entry && !entry->locked;
}

bool ProgressionManager::isUnlockableUnlocked(std::uint32_t id) const
{
    const UnlockEntry* entry = getUnlockableUnlockEntry(id);
    return entry && !entry->locked;
}

void ProgressionManager::unlockLevel(std::uint32_t id)
{
    if (UnlockEntry* entry = getLevelUnlockEntry(id)) entry->locked = 0;
}

void ProgressionManager::lockLevel(std::uint32_t id)
{
    if (UnlockEntry* entry = getLevelUnlockEntry(id)) entry->locked = 1;
}

void ProgressionManager::unlockUnlockable(std::uint32_t id)
{
    UnlockEntry* entry = getUnlockableUnlockEntry(id);
    if (!entry) return;
    entry->locked = 0;
    // The flag is already changed when the callbacks run. Each record with this id gets its call,
    // not only the last, and the call is made even if the entry was unlocked before.
    for (const MasterUnlockTable* u = m_unlockTable; u && u->id != END_OF_TABLE; ++u)
        if (u->id == id && u->onUnlock) u->onUnlock(entry);
}

void ProgressionManager::lockUnlockable(std::uint32_t id)
{
    UnlockEntry* entry = getUnlockableUnlockEntry(id);
    if (!entry) return;
    entry->locked = 1;
    for (const MasterUnlockTable* u = m_unlockTable; u && u->id != END_OF_TABLE; ++u)
        if (u->id == id && u->onLock) u->onLock(entry);
}

void ProgressionManager::unlockAllLevels()
{
    for (auto& [id, entry] : m_levels)
        entry->locked = 0;
}

// Gives the first record with this name, or 0 when the name is null or not in the table.
std::uint32_t ProgressionManager::getLevelIDByName(const char* name) const
{
    for (const MasterLevelTable* l = m_levelTable; name && l && l->id != END_OF_TABLE; ++l)
        if (l->name && std::strcmp(l->name, name) == 0) return l->id;
    return 0;
}

bool ProgressionManager::isLevelUnlockedByName(const char* name) const
{
    return isLevelUnlocked(getLevelIDByName(name));
}

// Unlike getLevelNameByID, this logs each successful lookup.
const char* ProgressionManager::getLevelName(std::uint32_t id) const
{
    const char* name = getLevelNameByID(id);
    if (name) OSi_Printf("Accessing Level: %s\n", name);
    return name;
}

const char* ProgressionManager::getLevelNameByID(std::uint32_t id) const
{
    const MasterLevelTable* level = getLevelTableEntry(id);
    return level ? level->name : nullptr;
}

void ProgressionManager::setCurrentLevelID(std::uint32_t id)
{
    // The old id must be saved before it is overwritten. Setting the same id twice makes the
    // previous and current ids equal.
    m_previousLevelID = m_currentLevelID;
    m_currentLevelID = id;
}

bool ProgressionManager::serialize(BufferedForwardBackupStream& stream)
{
    return stream.isReading() ? read(stream) : write(stream);
}

// Nothing goes through a plain BackupStream: this form leaves the stream untouched and reports
// failure.
bool ProgressionManager::serialize(BackupStream&)
{
    return false;
}

bool ProgressionManager::write(BufferedForwardBackupStream& stream)
{
    // Everything is checked before the first byte goes out: a table that
    // does not fit the one-byte fields is refused whole.
    std::vector<const MasterLevelTable*> saved;
    // A negative save value keeps a level out of the file.
    for (const MasterLevelTable* l = m_levelTable; l && l->id != END_OF_TABLE; ++l)
        if (l->save >= 0) saved.push_back(l);
    std::uint32_t statsSize = 0;
    // The first level of the table, saved or not, sets the size for all. Its leading size word is
    // not saved, so a block of 20 bytes gives 16, and blocks of 4 to 259 bytes fit the one-byte
    // field.
    if (m_levelTable && m_levelTable->id != END_OF_TABLE) {
        const std::uint32_t first = blockSize(*m_levelTable);
        if (first < 4 || first - 4 > 255) {
            OSi_Printf("ProgressionManager: statistics of %u bytes do not fit the saved form\n", first);
            return false;
        }
        statsSize = first - 4;
    }
    std::vector<const MasterUnlockTable*> unlockables;
    for (const MasterUnlockTable* u = m_unlockTable; u && u->id != END_OF_TABLE; ++u)
        unlockables.push_back(u);
    if (saved.size() > 255 || unlockables.size() > 255) {
        OSi_Printf("ProgressionManager: %zu levels and %zu unlockables do not fit the saved form\n", saved.size(),
                   unlockables.size());
        return false;
    }
    for (const MasterLevelTable* l : saved)
        if (l->id > 255) {
            OSi_Printf("ProgressionManager: level id %u does not fit the saved form\n", l->id);
            return false;
        }
    for (const MasterUnlockTable* u : unlockables) {
        const UnlockEntry* entry = getUnlockableUnlockEntry(u->id);
        // The 255-byte limit applies to the default form, which puts the size in one byte; a
        // record with its own serialize callback decides its own layout.
        if (u->id > 255 || (!u->serialize && entry && entry->data && entry->dataSize > 255)) {
            OSi_Printf("ProgressionManager: unlockable %u does not fit the saved form\n", u->id);
            return false;
        }
    }

    const std::uint32_t n = static_cast<std::uint32_t>(saved.size());
    writeByte(stream, n);
    writeByte(stream, statsSize);
    // One bit per level, set when locked: level 10 is bit 2 of byte 1. The array is n / 8 + 1
    // bytes, so 8 levels take 2 bytes and none takes 1; read must use the same formula.
    std::vector<std::uint8_t> bits(n / 8 + 1, 0);
    for (std::uint32_t k = 0; k < n; ++k) {
        const UnlockEntry* entry = getLevelUnlockEntry(saved[k]->id);
        if (entry ? entry->locked : saved[k]->locked) bits[k / 8] |= std::uint8_t(1u << (k % 8));
    }
    stream.serialize(bits.data(), static_cast<std::uint32_t>(bits.size()));
    for (const MasterLevelTable* l : saved) {
        writeByte(stream, l->id);
        // Every saved level takes exactly statsSize bytes, so the reader
        // stays in step even for a level whose block has another size.
        std::vector<std::uint8_t> stats(statsSize, 0);
        const UnlockEntry* entry = getLevelUnlockEntry(l->id);
        if (entry && entry->data && entry->dataSize > 4)
            std::memcpy(stats.data(), static_cast<const std::uint8_t*>(entry->data) + 4,
                        std::min(statsSize, entry->dataSize - 4));
        if (statsSize) stream.serialize(stats.data(), statsSize);
    }

    const std::uint32_t m = static_cast<std::uint32_t>(unlockables.size());
    writeByte(stream, m);
    std::vector<std::uint8_t> ubits(m / 8 + 1, 0);
    for (std::uint32_t k = 0; k < m; ++k) {
        const UnlockEntry* entry = getUnlockableUnlockEntry(unlockables[k]->id);
        if (entry ? entry->locked : unlockables[k]->locked) ubits[k / 8] |= std::uint8_t(1u << (k % 8));
    }
    stream.serialize(ubits.data(), static_cast<std::uint32_t>(ubits.size()));
    for (const MasterUnlockTable* u : unlockables) {
        writeByte(stream, u->id);
        UnlockEntry* entry = getUnlockableUnlockEntry(u->id);
        if (u->serialize && entry) {
            u->serialize(entry, stream);
        } else if (entry && entry->data && entry->dataSize) {
            writeByte(stream, entry->dataSize);
            stream.serialize(entry->data, entry->dataSize);
        } else {
            // A zero size byte stands for an empty block, so the reader still finds a size after
            // the id.
            writeByte(stream, 0);
        }
    }
    // A stream failure is noticed only here, when part of the data may already have gone out.
    return !stream.hasFailed();
}

// Values go straight into the entries as they are read, so a result of false can leave some of
// them already changed. Levels and unlockables the file does not name keep what they have.
bool ProgressionManager::read(BufferedForwardBackupStream& stream)
{
    const std::uint32_t n = readByte(stream);
    const std::uint32_t statsSize = readByte(stream);
    std::vector<std::uint8_t> bits(n / 8 + 1, 0);
    stream.serialize(bits.data(), static_cast<std::uint32_t>(bits.size()));
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t id = readByte(stream);
        UnlockEntry* entry = getLevelUnlockEntry(id);
        // Only a damaged file names a level the writer keeps out of the save;
        // such a level keeps what it has.
        const MasterLevelTable* level = getLevelTableEntry(id);
        // The block must match exactly: with statsSize 16 only an entry of 20 bytes is filled. On
        // a mismatch the lock bit is dropped along with the statistics, and the bytes are skipped
        // to stay in step.
        if (entry && level && level->save >= 0 && entry->data && entry->dataSize >= 4 &&
            entry->dataSize - 4 == statsSize) {
            if (statsSize) stream.serialize(static_cast<std::uint8_t*>(entry->data) + 4, statsSize);
            entry->locked = (bits[k / 8] >> (k % 8)) & 1;
        } else {
            skip(stream, statsSize);
        }
    }

    const std::uint32_t m = readByte(stream);
    std::vector<std::uint8_t> ubits(m / 8 + 1, 0);
    stream.serialize(ubits.data(), static_cast<std::uint32_t>(ubits.size()));
    for (std::uint32_t k = 0; k < m; ++k) {
        const std::uint32_t id = readByte(stream);
        UnlockEntry* entry = getUnlockableUnlockEntry(id);
        // One record's form follows each id (the record whose entry is kept).
        const MasterUnlockTable* record = entry ? lastUnlockRecord(id) : nullptr;
        if (!record) {
            // An id without an entry is taken to be in the default form, a size byte and then that
            // many bytes.
            skip(stream, readByte(stream));
            continue;
        }
        if (record->serialize) {
            record->serialize(entry, stream);
        } else {
            const std::uint32_t size = readByte(stream);
            // A block of another size is skipped, but unlike for levels the lock bit below still
            // applies.
            if (size && size == entry->dataSize && entry->data)
                stream.serialize(entry->data, size);
            else
                skip(stream, size);
        }
        // Set after the record is read, so the saved bit overrides whatever a serialize callback
        // did to the flag. onUnlock and onLock are not called from here.
        entry->locked = (ubits[k / 8] >> (k % 8)) & 1;
    }
    return !stream.hasFailed();
}

} // namespace dslib
