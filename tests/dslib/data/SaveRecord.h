#pragma once
// A save manager shaped like the title's: magic "KLOM", version 102, one
// checked area of 308 bytes, constructed with alignment 256.

#include <cstdint>
#include <cstring>

#include "dslib/data/Persistence.h"

namespace savetest {

const std::uint32_t kMagic = 'K' | 'L' << 8 | 'O' << 16 | std::uint32_t('M') << 24;
const std::uint32_t kVersion = 102;
const std::uint32_t kAreaSize = 308;

class SaveRecord : public dslib::Persistence {
public:
    explicit SaveRecord(std::uint32_t version = kVersion, std::uint32_t magic = kMagic)
        : dslib::Persistence(256, 1), m_version(version), m_magic(magic)
    {
        std::memset(area, 0, sizeof area);
        index = registerMemAreaHelper(area, kAreaSize, AUTOMATIC_OFFSET, true);
    }

    void initializeDefaultsOfClearedSlots() override
    {
        ++defaultsCalls;
        if (isAreaCleared(index)) setDefaults(area);
    }
    std::uint32_t getBackupVersion() const override { return m_version; }
    std::uint32_t getMagicNumber() const override { return m_magic; }
    const char* getLoadingSpriteLocation() const override { return "gui/loading"; }

    static void setDefaults(std::uint8_t* bytes)
    {
        for (std::uint32_t i = 0; i < kAreaSize; ++i)
            bytes[i] = static_cast<std::uint8_t>(0xD0 + i % 13);
    }
    // A recognisable progress record: the counter and bytes derived from it.
    void setProgress(std::uint32_t counter)
    {
        std::memcpy(area, &counter, 4);
        for (std::uint32_t i = 4; i < kAreaSize; ++i)
            area[i] = static_cast<std::uint8_t>(counter * 31 + i);
    }
    bool holdsProgress(std::uint32_t& counter) const
    {
        std::memcpy(&counter, area, 4);
        for (std::uint32_t i = 4; i < kAreaSize; ++i)
            if (area[i] != static_cast<std::uint8_t>(counter * 31 + i)) return false;
        return true;
    }

    // The stepped save, as a derived class would start it.
    void startSteppedSave(std::int32_t countdown)
    {
        m_saving = true;
        m_queueWrites = true;
        m_saveCountdown = countdown;
    }

    std::uint8_t area[kAreaSize];
    std::uint32_t index = 0;
    int defaultsCalls = 0;

private:
    std::uint32_t m_version;
    std::uint32_t m_magic;
};

} // namespace savetest
