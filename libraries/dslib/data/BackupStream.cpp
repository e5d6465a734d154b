/*
 * Moves a region of the save device through a one-cluster buffer. Reads, writes, fills and counted
 * skips all end in pass, which loads the cluster under the position, acts on the buffer and adds
 * the bytes to the running CRC. Changes stay in the buffer until writeBack hands the cluster to
 * Backup::write, when the stream moves to another cluster or is destroyed. Failures don't stop a
 * transfer; they set m_failed, which nothing here clears, so callers check it once the work is
 * done.
 */
#include "dslib/data/BackupStream.h"
#include "dslib/data/SaveTextField.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dslib/core/Math.h"
#include "dslib/data/Backup.h"
#include "dslib/data/BufferedForwardBackupStream.h"
#include "port/Crc32.h"
#include "port/Print.h"

namespace dslib {

namespace {
const std::uint32_t kDeviceSize = BufferedForwardBackupStream::kDeviceSize;
}

BackupStream::BackupStream(std::uint32_t start, std::uint32_t size)
    : m_crc(0xFFFFFFFF), m_start(start), m_end(0), m_size(size), m_position(0), m_inCluster(0), m_cluster(0),
      m_loaded(false), m_dirty(false), m_readOK(false), m_failed(false)
{
    BufferedForwardBackupStream::initCRCArray(); // builds the CRC table too
    // Summed in 64 bits so that a start near the top of the 32-bit range can't wrap round and look
    // as if it fitted.
    const std::uint64_t end = std::uint64_t(start) + size;
    if (end > kDeviceSize)
        OSi_Printf("Card end is %u, totalsize is %u\n", static_cast<std::uint32_t>(end), kDeviceSize);
    // A size of 0, or one reaching past the device, means the rest of the device from start. A
    // start at or past its end leaves an empty region, on which every pass returns at once.
    if (size == 0 || end > kDeviceSize) m_size = start < kDeviceSize ? kDeviceSize - start : 0;
    m_end = m_start + m_size;
    m_cluster = m_start / kClusterSize;
    m_inCluster = m_start % kClusterSize;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

BackupStream::~BackupStream()
{
    // A changed cluster that the stream never left reaches the device only here.
    writeBack();
}

bool BackupStream::fastAligned(const void* bytes, std::uint32_t count, std::uint32_t inCluster)
{
    // Decides only whether the hint is printed: the plain calls go on to the Fast ones either way.
    return reinterpret_cast<std::uintptr_t>(bytes) % 4 == 0 && count % 4 == 0 && inCluster % 4 == 0;
}

void BackupStream::readCluster()
{
    const Backup::ReadResult result = Backup::readRange(m_cluster * kClusterSize, m_buffer, kClusterSize);
    // A cluster past the end of the file really is empty; one that could not
    // be read is never written back over the file.
    m_readOK = result != Backup::READ_FAILED;
    if (!m_readOK) m_failed = true;
    m_loaded = true;
    m_dirty = false;
}

void BackupStream::writeBack()
{
    if (!m_loaded || !m_dirty) return;
    // Cleared before the attempt, so a failed write is not tried again; m_failed keeps the record.
    m_dirty = false;
    if (!m_readOK || Backup::write(m_cluster * kClusterSize, m_buffer, kClusterSize) != 0) m_failed = true;
}

void BackupStream::updateCluster()
{
    // Must come before the increment, since writeBack works out the device offset from m_cluster.
    // The next cluster is not read here but by the pass that needs it, so a region ending on a
    // cluster boundary reads nothing beyond itself.
    writeBack();
    ++m_cluster;
    m_inCluster = 0;
    m_loaded = false;
}

void BackupStream::forceCluster(std::uint32_t index)
{
    writeBack();
    m_cluster = index;
    readCluster();
}

void BackupStream::pass(Mode mode, std::uint8_t* out, const std::uint8_t* in, std::uint8_t value, std::uint32_t count)
{
    // A request past the end of the region is cut short without an error: with 20 bytes left, a
    // read of 32 fills 20 and leaves the other 12 of the caller's buffer as they were.
    count = std::min(count, m_size - m_position);
    while (count) {
        const std::uint32_t device = m_start + m_position;
        // seek and getCRC32 move only m_position, so the buffer may hold another cluster than the
        // one wanted. Clusters are counted from the device's start, and the whole one is read even
        // when the region begins inside it, so that writing it back keeps the neighbouring bytes.
        if (!m_loaded || m_cluster != device / kClusterSize) {
            writeBack();
            m_cluster = device / kClusterSize;
            readCluster();
        }
        m_inCluster = device % kClusterSize;
        // With a region starting at 300, a pass of 300 bytes begins in cluster 1 at byte 44, takes
        // 212 bytes there, then the last 88 from cluster 2.
        const std::uint32_t n = std::min(count, kClusterSize - m_inCluster);
        std::uint8_t* at = m_buffer + m_inCluster;
        switch (mode) {
        case READ:
            std::memcpy(out, at, n);
            out += n;
            break;
        case WRITE:
            std::memcpy(at, in, n);
            in += n;
            m_dirty = true;
            break;
        case COMPARE_WRITE:
            // Equal bytes leave the cluster clean, which spares a rewrite of the save file when
            // nothing has changed.
            if (std::memcmp(at, in, n) != 0) {
                std::memcpy(at, in, n);
                m_dirty = true;
            }
            in += n;
            break;
        case FILL:
            for (std::uint32_t i = 0; i < n; ++i)
                if (at[i] != value) {
                    at[i] = value;
                    m_dirty = true;
                }
            break;
        case COUNT: break;
        }
        // Counted after the switch, so the CRC covers the bytes as they now stand in the buffer:
        // the new ones after a write or fill.
        MATH_CRC32Update(Math::g_crc32Table, &m_crc, at, n);
        m_inCluster += n;
        m_position += n;
        count -= n;
        if (m_inCluster == kClusterSize) updateCluster();
    }
}

void BackupStream::read(void* bytes, std::uint32_t count)
{
    if (fastAligned(bytes, count, (m_start + m_position) % kClusterSize))
        OSi_Printf("BackupStream: can use readFast\n");
    readFast(bytes, count);
}

void BackupStream::readFast(void* bytes, std::uint32_t count)
{
    pass(READ, static_cast<std::uint8_t*>(bytes), nullptr, 0, count);
}

void BackupStream::write(const void* bytes, std::uint32_t count)
{
    if (fastAligned(bytes, count, (m_start + m_position) % kClusterSize))
        OSi_Printf("BackupStream: can use writeFast\n");
    writeFast(bytes, count);
}

void BackupStream::writeFast(const void* bytes, std::uint32_t count)
{
    pass(WRITE, nullptr, static_cast<const std::uint8_t*>(bytes), 0, count);
}

void BackupStream::compareAndWrite(const void* bytes, std::uint32_t count)
{
    if (fastAligned(bytes, count, (m_start + m_position) % kClusterSize))
        OSi_Printf("BackupStream: can use compareAndWriteFast\n");
    compareAndWriteFast(bytes, count);
}

void BackupStream::compareAndWriteFast(const void* bytes, std::uint32_t count)
{
    pass(COMPARE_WRITE, nullptr, static_cast<const std::uint8_t*>(bytes), 0, count);
}

void BackupStream::fill(std::uint8_t value, std::uint32_t count)
{
    pass(FILL, nullptr, nullptr, value, count);
}

void BackupStream::padFast(std::uint32_t word)
{
    std::uint32_t i = 0;
    while (m_position < m_size) {
        // Low byte first, starting at the current position whatever its alignment: 0x11223344
        // gives 44 33 22 11 and so on.
        pass(FILL, nullptr, nullptr, static_cast<std::uint8_t>(word >> (8 * (i % 4))), 1);
        ++i;
    }
}

void BackupStream::crc(std::uint32_t count)
{
    pass(COUNT, nullptr, nullptr, 0, count);
}

void BackupStream::seek(std::int32_t offset, int origin)
{
    std::int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 2: target = std::int64_t(m_size) + offset; break;
    case 1:
        if (offset > 0) {
            crc(static_cast<std::uint32_t>(offset)); // a forward skip keeps counting
            return;
        }
        // Zero or a backward step lands here and restarts the CRC, unlike a forward skip.
        target = std::int64_t(m_position) + offset;
        break;
    default: return;
    }
    // Targets outside the region stop at its ends: in a region of 256 bytes, -4 from the end gives
    // 252 and -300 gives 0.
    m_position = static_cast<std::uint32_t>(std::clamp<std::int64_t>(target, 0, m_size));
    m_crc = 0xFFFFFFFF;
}

std::uint32_t BackupStream::getCRC32()
{
    // Counting the rest moves the position to the end, so it is put back afterwards. The buffer
    // may by then hold a later cluster; the next pass notices and reloads.
    const std::uint32_t at = m_position;
    crc(m_size - m_position);
    const std::uint32_t result = MATH_CRC32GetHash(&m_crc);
    m_position = at;
    m_crc = 0xFFFFFFFF;
    return result;
}

void BackupStream::passText(std::string& text, std::uint32_t width)
{
    serializeTextField(*this, text, width);
}

} // namespace dslib
