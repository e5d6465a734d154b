/*
 * Checks the bytes of a keymap file in place and turns them into a view without copying. The view
 * is emptied first and filled after the last record has passed, so a refusal at any step leaves no
 * keys behind.
 */
#include "dslib/ui/AsciiMap.h"

#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"

#include <cstring>

namespace dslib {

bool KeymapFile::open(const std::uint8_t* data, std::size_t size)
{
    m_records = nullptr;
    m_count = 0;
    if (!data || size < HEADER_SIZE) {
        DSLIB_DATA_LOG("KeymapFile: %zu bytes hold no header\n", data ? size : std::size_t(0));
        return false;
    }
    const std::size_t count = data[0];
    // At most 255 records: the product cannot overflow.
    if (size - HEADER_SIZE < count * sizeof(AsciiMap)) {
        DSLIB_DATA_LOG("KeymapFile: %zu records need %zu bytes, the file has %zu\n", count,
                       HEADER_SIZE + count * sizeof(AsciiMap), size);
        return false;
    }
    const auto* records = reinterpret_cast<const AsciiMap*>(data + HEADER_SIZE);
    for (std::size_t i = 0; i < count; ++i) {
        // This test must come before isPlainFileName and the log, which both read the name up to
        // its zero.
        if (!std::memchr(records[i].name, 0, AsciiMap::NAME_SIZE)) {
            DSLIB_DATA_LOG("KeymapFile: key %zu has an unterminated art name\n", i);
            return false;
        }
        // The art name goes below the key art folder: it names no folder of its own.
        if (!isPlainFileName(records[i].name)) {
            DSLIB_DATA_LOG("KeymapFile: key %zu has the art name \"%s\", which is not a plain file name\n", i,
                           records[i].name);
            return false;
        }
    }
    m_records = records;
    m_count = count;
    return true;
}

} // namespace dslib
