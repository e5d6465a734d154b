#pragma once
// Forward-only streams over a region of the save device, moved through memory
// one 1 KiB page at a time with a running CRC-32 of the bytes passed. A
// program-wide cache remembers the CRC of every page last read or written, so
// a writer skips pages whose contents did not change.

#include <cstdint>
#include <memory>
#include <string>

namespace dslib {

class BufferedForwardBackupStream {
public:
    static const std::uint32_t kDeviceSize = 0x100000;
    static const std::uint32_t kPageCount = 1024;

    BufferedForwardBackupStream(std::uint32_t start, std::uint32_t length);
    virtual ~BufferedForwardBackupStream();

    virtual bool isReading() const = 0;
    virtual std::uint32_t forward(std::uint32_t count) = 0;
    virtual void serialize(void* bytes, std::uint32_t count) = 0;
    virtual void fill(std::uint32_t value, std::uint32_t count) = 0;
    virtual std::uint32_t getCRC32() const = 0;

    // A text field of exactly width bytes: cut to width when written, zero
    // padded when shorter; read back up to its first zero byte.
    void serialize(std::string& text, std::uint32_t width);

    std::uint32_t getStart() const { return m_start; }
    std::uint32_t getLength() const { return m_length; }
    std::uint32_t getPosition() const { return m_position; }

    // A page could not be read or written; the bytes read are zeros and a
    // page that was not written is written again by the next save.
    bool hasFailed() const { return m_failed; }
    // A page lay past the end of the save file (read as zeros).
    bool reachedDeviceEnd() const { return m_pastEnd; }

    static void initCRCArray();
    static bool checkCRC(std::uint32_t page, std::uint32_t crc);
    static void setCRC(std::uint32_t page, std::uint32_t crc);
    // Marks one page, or every page, as unknown, so it is written again.
    static void clearCRC(std::uint32_t page);
    static void forgetCRCs();
    // The CRC-32 a stream's getCRC32 gives for these bytes passed in one go.
    static std::uint32_t checksum(const void* bytes, std::uint32_t count) { return crc32(bytes, count); }

    static std::uint32_t ms_pageSize;
    static std::uint32_t* ms_pCRCArray;
    static bool* ms_isCRCValid;

protected:
    // Cache bookkeeping by device offset. Only pages that start on a page
    // boundary and lie wholly inside the device are cached; a write over any
    // other range, and a failed write, make every page it touches unknown.
    static void noteRead(std::uint32_t offset, std::uint32_t crc);
    static void noteWritten(std::uint32_t offset, std::uint32_t size, std::uint32_t crc);
    static void noteFailedWrite(std::uint32_t offset, std::uint32_t size);
    static bool pageMatches(std::uint32_t offset, std::uint32_t crc);
    static std::uint32_t crc32(const void* bytes, std::uint32_t count);

    std::uint32_t m_start;
    std::uint32_t m_length;
    std::uint32_t m_position;
    mutable bool m_failed = false;
    mutable bool m_pastEnd = false;
};

struct BFBSRImpl;

class BufferedForwardBackupStreamRead : public BufferedForwardBackupStream {
public:
    BufferedForwardBackupStreamRead(std::uint32_t start, std::uint32_t length);
    ~BufferedForwardBackupStreamRead() override;

    bool isReading() const override { return true; }
    std::uint32_t forward(std::uint32_t count) override;
    void serialize(void* bytes, std::uint32_t count) override;
    void fill(std::uint32_t value, std::uint32_t count) override;
    std::uint32_t getCRC32() const override;
    using BufferedForwardBackupStream::serialize;

private:
    // Passes count bytes: copied out when out is set, counted in the CRC when count is set.
    void pass(std::uint8_t* out, std::uint32_t count, bool counted);
    void loadPage();
    void finishPage();

    std::unique_ptr<BFBSRImpl> m_impl;
};

struct BFBSWImpl;

class BufferedForwardBackupStreamWrite : public BufferedForwardBackupStream {
public:
    BufferedForwardBackupStreamWrite(std::uint32_t start, std::uint32_t length);
    // Pages still unwritten are written before the stream goes.
    ~BufferedForwardBackupStreamWrite() override;

    bool isReading() const override { return false; }
    std::uint32_t forward(std::uint32_t count) override;
    void serialize(void* bytes, std::uint32_t count) override;
    void fill(std::uint32_t value, std::uint32_t count) override;
    std::uint32_t getCRC32() const override;
    using BufferedForwardBackupStream::serialize;

    // Writes at most one changed page; false when nothing was left to write.
    bool update();
    // Writes every changed page.
    void flush();

private:
    void pass(const std::uint8_t* in, std::uint8_t value, std::uint32_t count, bool written);
    void finishPage();
    void updatePosition();
    bool hasUnwritten() const;

    std::unique_ptr<BFBSWImpl> m_impl;
};

} // namespace dslib
