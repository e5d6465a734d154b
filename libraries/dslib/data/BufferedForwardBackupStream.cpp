/*
 * Moves bytes between callers and the save device through one page buffer at a time. In both
 * directions pass() splits a request at page ends and calls finishPage when a page is full. The
 * reader's finishPage records the page's CRC in the shared cache; the writer's compares against
 * that cache and queues just the pages that differ. Queued pages go out one per update() call, or
 * together in flush(), and the cache takes their new CRC at that point, not when they are queued.
 */
#include "dslib/data/BufferedForwardBackupStream.h"
#include "dslib/data/SaveTextField.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "dslib/core/Math.h"
#include "dslib/data/Backup.h"
#include "port/Crc32.h"

namespace dslib {

namespace {

const std::uint32_t kPageSize = 1024;

// An entry means something only while the flag at the same index in s_crcValid is true.
std::uint32_t s_crcArray[BufferedForwardBackupStream::kPageCount];
bool s_crcValid[BufferedForwardBackupStream::kPageCount];

bool insideDevice(std::uint32_t offset)
{
    // Summed in 64 bits, since an offset such as 0xFFFFFC00 plus 1024 would wrap to 0 and pass.
    // The last offset accepted is 0xFFC00.
    return std::uint64_t(offset) + kPageSize <= BufferedForwardBackupStream::kDeviceSize;
}

} // namespace

std::uint32_t BufferedForwardBackupStream::ms_pageSize = 0;
std::uint32_t* BufferedForwardBackupStream::ms_pCRCArray = nullptr;
bool* BufferedForwardBackupStream::ms_isCRCValid = nullptr;

BufferedForwardBackupStream::BufferedForwardBackupStream(std::uint32_t start, std::uint32_t length)
    : m_start(start), m_length(length), m_position(0)
{
    initCRCArray();
}

BufferedForwardBackupStream::~BufferedForwardBackupStream() = default;

void BufferedForwardBackupStream::initCRCArray()
{
    // The pointer doubles as the "already set up" flag, so creating another stream keeps the CRCs
    // cached so far.
    if (ms_pCRCArray) return;
    MATH_CRC32InitTable(Math::g_crc32Table);
    std::fill(std::begin(s_crcArray), std::end(s_crcArray), 0u);
    std::fill(std::begin(s_crcValid), std::end(s_crcValid), false);
    ms_pCRCArray = s_crcArray;
    ms_isCRCValid = s_crcValid;
    ms_pageSize = kPageSize;
}

bool BufferedForwardBackupStream::checkCRC(std::uint32_t page, std::uint32_t crc)
{
    initCRCArray();
    // An unknown page does not match whatever its stored CRC, so a writer treats it as changed.
    return page < kPageCount && ms_isCRCValid[page] && ms_pCRCArray[page] == crc;
}

void BufferedForwardBackupStream::setCRC(std::uint32_t page, std::uint32_t crc)
{
    initCRCArray();
    if (page < kPageCount) {
        ms_pCRCArray[page] = crc;
        ms_isCRCValid[page] = true;
    }
}

void BufferedForwardBackupStream::clearCRC(std::uint32_t page)
{
    initCRCArray();
    if (page < kPageCount) ms_isCRCValid[page] = false;
}

void BufferedForwardBackupStream::forgetCRCs()
{
    initCRCArray();
    std::fill(ms_isCRCValid, ms_isCRCValid + kPageCount, false);
}

std::uint32_t BufferedForwardBackupStream::crc32(const void* bytes, std::uint32_t count)
{
    // Needed here because checksum() can be called before a stream exists, when the table would
    // still be unfilled.
    initCRCArray();
    return MATH_CalcCRC32(Math::g_crc32Table, bytes, count);
}

void BufferedForwardBackupStream::noteRead(std::uint32_t offset, std::uint32_t crc)
{
    if (offset % kPageSize == 0 && insideDevice(offset)) setCRC(offset / kPageSize, crc);
}

// Works out the pages touched from the first and last byte: offset 1000 with size 100 covers bytes
// 1000 to 1099, so pages 0 and 1 become unknown. A size of 0 still clears the page that holds the
// offset.
void BufferedForwardBackupStream::noteFailedWrite(std::uint32_t offset, std::uint32_t size)
{
    const std::uint64_t first = offset / kPageSize;
    const std::uint64_t last = size ? (std::uint64_t(offset) + size - 1) / kPageSize : first;
    for (std::uint64_t page = first; page <= last && page < kPageCount; ++page)
        clearCRC(static_cast<std::uint32_t>(page));
}

void BufferedForwardBackupStream::noteWritten(std::uint32_t offset, std::uint32_t size, std::uint32_t crc)
{
    // Clearing comes first, so a range that does not qualify for caching leaves its pages unknown
    // instead of keeping outdated CRCs.
    noteFailedWrite(offset, size);
    if (offset % kPageSize == 0 && size <= kPageSize && insideDevice(offset)) setCRC(offset / kPageSize, crc);
}

bool BufferedForwardBackupStream::pageMatches(std::uint32_t offset, std::uint32_t crc)
{
    return offset % kPageSize == 0 && insideDevice(offset) && checkCRC(offset / kPageSize, crc);
}

void BufferedForwardBackupStream::serialize(std::string& text, std::uint32_t width)
{
    serializeTextField(*this, text, width);
}

// ---------------------------------------------------------------------------
// Reading

struct BFBSRImpl {
    std::uint8_t buffer[kPageSize];
    // Device offset of the buffer's first byte. It starts at the stream's start and moves in steps
    // of 1024, so it is on a page boundary only if the start is.
    std::uint32_t pageOffset = 0;
    std::uint32_t inPage = 0;
    MATHCRC32Context crc = 0xFFFFFFFF;
    bool loaded = false; // the buffer holds the page at pageOffset
    bool readOK = false; // and it was read from the file
};

BufferedForwardBackupStreamRead::BufferedForwardBackupStreamRead(std::uint32_t start, std::uint32_t length)
    : BufferedForwardBackupStream(start, length), m_impl(new BFBSRImpl)
{
    // Must be set before loadPage uses it. Loading here means a failed first page already shows in
    // hasFailed() before anything is read.
    m_impl->pageOffset = start;
    if (length) loadPage();
}

BufferedForwardBackupStreamRead::~BufferedForwardBackupStreamRead()
{
    BFBSRImpl& r = *m_impl;
    // A page read in part is recorded with the CRC of just the bytes passed, which is how the
    // writer checks a short last page. For a region of 1500 bytes, the second page's CRC covers
    // 476 bytes on both sides.
    if (r.loaded && r.readOK && r.inPage) noteRead(r.pageOffset, crc32(r.buffer, r.inPage));
}

void BufferedForwardBackupStreamRead::loadPage()
{
    BFBSRImpl& r = *m_impl;
    // Set even if the read then fails, so pass() goes on with this buffer instead of trying again;
    // readOK keeps such a page out of the cache.
    r.loaded = true;
    r.readOK = false;
    if (!insideDevice(r.pageOffset)) {
        std::memset(r.buffer, 0, sizeof r.buffer);
        m_failed = true;
        return;
    }
    switch (Backup::readRange(r.pageOffset, r.buffer, kPageSize)) {
    case Backup::READ_OK: r.readOK = true; break;
    case Backup::READ_PAST_END: m_pastEnd = true; break;
    case Backup::READ_FAILED: m_failed = true; break;
    }
}

void BufferedForwardBackupStreamRead::finishPage()
{
    BFBSRImpl& r = *m_impl;
    if (r.readOK) noteRead(r.pageOffset, crc32(r.buffer, kPageSize));
    r.pageOffset += kPageSize;
    r.inPage = 0;
    // The next page is loaded when pass() first needs it, so finishing the last page of the region
    // causes no further read.
    r.loaded = false;
}

void BufferedForwardBackupStreamRead::pass(std::uint8_t* out, std::uint32_t count, bool counted)
{
    BFBSRImpl& r = *m_impl;
    // A request beyond the region is cut short, and the rest of the caller's buffer is left
    // untouched.
    count = std::min(count, m_length - m_position);
    while (count) {
        if (!r.loaded) loadPage();
        // With inPage at 1000, a request for 100 bytes takes 24, finishes the page and takes 76
        // from the next.
        const std::uint32_t n = std::min(count, kPageSize - r.inPage);
        if (out) {
            std::memcpy(out, r.buffer + r.inPage, n);
            out += n;
        }
        if (counted) MATH_CRC32Update(Math::g_crc32Table, &r.crc, r.buffer + r.inPage, n);
        r.inPage += n;
        m_position += n;
        count -= n;
        if (r.inPage == kPageSize) finishPage();
    }
}

std::uint32_t BufferedForwardBackupStreamRead::forward(std::uint32_t count)
{
    // Skipped bytes stay out of the running CRC here and in the writer, so both sides agree when
    // they make the same sequence of calls.
    pass(nullptr, count, false);
    return m_position;
}

void BufferedForwardBackupStreamRead::serialize(void* bytes, std::uint32_t count)
{
    pass(static_cast<std::uint8_t*>(bytes), count, true);
}

void BufferedForwardBackupStreamRead::fill(std::uint32_t, std::uint32_t count)
{
    // The value is ignored: the bytes found on the device are what enters the CRC.
    pass(nullptr, count, true);
}

std::uint32_t BufferedForwardBackupStreamRead::getCRC32() const
{
    if (m_position == m_length) return MATH_CRC32GetHash(&m_impl->crc);
    // Not everything was passed: the check of the whole region, from the device.
    std::uint8_t piece[kPageSize];
    MATHCRC32Context crc = 0xFFFFFFFF;
    const std::uint64_t end = std::uint64_t(m_start) + m_length;
    std::uint64_t offset = m_start;
    while (offset < end) {
        // Pieces end at page boundaries, so they fit the buffer: start 1000 and length 100 give
        // pieces of 24 and 76 bytes.
        const std::uint64_t pieceEnd = std::min<std::uint64_t>(end, (offset / kPageSize + 1) * kPageSize);
        const std::uint32_t n = static_cast<std::uint32_t>(pieceEnd - offset);
        switch (Backup::readRange(static_cast<std::uint32_t>(offset), piece, n)) {
        case Backup::READ_OK: break;
        case Backup::READ_PAST_END: m_pastEnd = true; break;
        case Backup::READ_FAILED: m_failed = true; break;
        }
        MATH_CRC32Update(Math::g_crc32Table, &crc, piece, n);
        offset = pieceEnd;
    }
    return MATH_CRC32GetHash(&crc);
}

// ---------------------------------------------------------------------------
// Writing

struct BFBSWPage {
    std::uint32_t crc = 0;
    std::uint32_t offset = 0;
    // Zeroed so that bytes skipped with forward() are written as zeros.
    std::uint8_t buffer[kPageSize] = {};
    bool written = false;
    bool crcKnown = false;
};

// Holds the page being filled and the changed pages waiting to go out, in rising offset order. The
// current page is null once the end of the region is reached, or from the start for an empty
// region.
struct BFBSWImpl {
    BufferedForwardBackupStreamWrite* owner = nullptr;
    std::shared_ptr<BFBSWPage> current;
    std::deque<std::shared_ptr<BFBSWPage>> queue;
    std::uint32_t inPage = 0;
    MATHCRC32Context crc = 0xFFFFFFFF;
};

BufferedForwardBackupStreamWrite::BufferedForwardBackupStreamWrite(std::uint32_t start, std::uint32_t length)
    : BufferedForwardBackupStream(start, length), m_impl(new BFBSWImpl)
{
    m_impl->owner = this;
    if (length) {
        m_impl->current = std::make_shared<BFBSWPage>();
        m_impl->current->offset = start;
    }
}

BufferedForwardBackupStreamWrite::~BufferedForwardBackupStreamWrite()
{
    // Dropping pages that were handed over would silently lose them.
    if (hasUnwritten()) flush();
}

bool BufferedForwardBackupStreamWrite::hasUnwritten() const
{
    const BFBSWImpl& w = *m_impl;
    if (w.current && w.inPage) return true;
    return std::any_of(w.queue.begin(), w.queue.end(), [](const std::shared_ptr<BFBSWPage>& p) { return !p->written; });
}

void BufferedForwardBackupStreamWrite::updatePosition()
{
    const BFBSWImpl& w = *m_impl;
    // For a start of 2048, a page at 3072 and 10 bytes in it, the position is 1034.
    m_position = w.current ? w.current->offset + w.inPage - m_start : m_length;
}

void BufferedForwardBackupStreamWrite::finishPage()
{
    BFBSWImpl& w = *m_impl;
    // This second reference keeps the page alive after w.current is reset below.
    std::shared_ptr<BFBSWPage> page = w.current;
    if (!page) return;
    if (!page->crcKnown) {
        page->crc = crc32(page->buffer, w.inPage);
        page->crcKnown = true;
    }
    bool queued = false;
    if (!pageMatches(page->offset, page->crc)) {
        w.queue.push_back(page);
        queued = true;
    }
    const std::uint64_t next = std::uint64_t(page->offset) + kPageSize;
    if (next >= std::uint64_t(m_start) + m_length) {
        w.current.reset();
    } else if (queued) {
        // The queue still holds the old page's buffer, so filling goes on in a new one. A page
        // that was not queued is cleared and used again instead.
        w.current = std::make_shared<BFBSWPage>();
        w.current->offset = static_cast<std::uint32_t>(next);
    } else {
        std::memset(page->buffer, 0, sizeof page->buffer);
        page->crcKnown = false;
        page->written = false;
        page->offset = static_cast<std::uint32_t>(next);
    }
    w.inPage = 0;
    updatePosition();
}

void BufferedForwardBackupStreamWrite::pass(const std::uint8_t* in, std::uint8_t value, std::uint32_t count,
                                            bool written)
{
    BFBSWImpl& w = *m_impl;
    count = std::min(count, m_length - m_position);
    while (count && w.current) {
        const std::uint32_t n = std::min(count, kPageSize - w.inPage);
        std::uint8_t* at = w.current->buffer + w.inPage;
        if (written) {
            if (in) {
                std::memcpy(at, in, n);
                in += n;
            } else {
                std::memset(at, value, n);
            }
            // Counted from the page buffer after the copy, so data and fill bytes take the same
            // path.
            MATH_CRC32Update(Math::g_crc32Table, &w.crc, at, n);
        }
        w.inPage += n;
        count -= n;
        updatePosition();
        if (w.inPage == kPageSize) finishPage();
    }
}

std::uint32_t BufferedForwardBackupStreamWrite::forward(std::uint32_t count)
{
    pass(nullptr, 0, count, false);
    return m_position;
}

void BufferedForwardBackupStreamWrite::serialize(void* bytes, std::uint32_t count)
{
    pass(static_cast<const std::uint8_t*>(bytes), 0, count, true);
}

void BufferedForwardBackupStreamWrite::fill(std::uint32_t value, std::uint32_t count)
{
    // Just the low byte of the value is used: 0x1FF fills with 0xFF.
    pass(nullptr, static_cast<std::uint8_t>(value), count, true);
}

std::uint32_t BufferedForwardBackupStreamWrite::getCRC32() const
{
    return MATH_CRC32GetHash(&m_impl->crc);
}

bool BufferedForwardBackupStreamWrite::update()
{
    BFBSWImpl& w = *m_impl;
    // Closes the page in progress even if it is part filled, and the position jumps to the next
    // page, so call this only after the last byte has been passed.
    if (w.current) finishPage();
    // A written page is dropped on the following call, which keeps its buffer alive after
    // writeAsync returns.
    while (!w.queue.empty() && w.queue.front()->written)
        w.queue.pop_front();
    if (w.queue.empty()) return false;
    BFBSWPage& page = *w.queue.front();
    const std::uint64_t left = std::uint64_t(m_start) + m_length - page.offset;
    // The last page is cut at the region's end, so bytes behind it stay untouched: with start 0
    // and length 1500, the page at 1024 writes 476 bytes.
    const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::uint64_t>(kPageSize, left));
    // The cache records exactly the bytes that reach the device.
    const std::uint32_t crc = crc32(page.buffer, size);
    if (Backup::writeAsync(page.offset, page.buffer, size) == 0) {
        noteWritten(page.offset, size, crc);
    } else {
        // Not known as written: the next save writes this page again.
        noteFailedWrite(page.offset, size);
        m_failed = true;
    }
    // Set after a failed write too; otherwise flush() would keep retrying the same page for as
    // long as it fails.
    page.written = true;
    return true;
}

void BufferedForwardBackupStreamWrite::flush()
{
    while (update())
        Backup::handleResult(false);
}

} // namespace dslib
