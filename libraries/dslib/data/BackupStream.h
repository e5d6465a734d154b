#pragma once
// The older stream over the save device: a region moved through one 256-byte
// cluster at a time, with seeking and a running CRC-32 of the bytes passed.
// A changed cluster is written back when the stream leaves it.

#include <cstdint>
#include <string>

namespace dslib {

class BackupStream {
public:
    static const std::uint32_t kClusterSize = 256;

    BackupStream(std::uint32_t start, std::uint32_t size);
    virtual ~BackupStream();

    virtual bool isReading() const { return false; }
    virtual void serialize(void*, std::uint32_t) {}
    // A text field of exactly width bytes (see the paged stream).
    virtual void serialize(std::string&, std::uint32_t) {}
    virtual void serializeFast(void*, std::uint32_t) {}

    void read(void* bytes, std::uint32_t count);
    void readFast(void* bytes, std::uint32_t count);
    void write(const void* bytes, std::uint32_t count);
    void writeFast(const void* bytes, std::uint32_t count);
    void compareAndWrite(const void* bytes, std::uint32_t count);
    void compareAndWriteFast(const void* bytes, std::uint32_t count);
    void fill(std::uint8_t value, std::uint32_t count);
    // Fills the rest of the region with copies of the word's four bytes.
    void padFast(std::uint32_t word);
    // Passes count bytes, counting them in the CRC.
    void crc(std::uint32_t count);
    // origin 0: from the start, 1: relative, 2: from the end.
    void seek(std::int32_t offset, int origin);
    // The CRC-32 of the bytes passed and of the rest of the region; the
    // position stays where it was and the CRC starts again.
    std::uint32_t getCRC32();

    void readCluster();
    void updateCluster();
    void forceCluster(std::uint32_t index);

    std::uint32_t getStart() const { return m_start; }
    std::uint32_t getSize() const { return m_size; }
    std::uint32_t getPosition() const { return m_position; }
    // A cluster could not be read or written back.
    bool hasFailed() const { return m_failed; }

protected:
    enum Mode { READ, WRITE, COMPARE_WRITE, FILL, COUNT };
    void pass(Mode mode, std::uint8_t* out, const std::uint8_t* in, std::uint8_t value, std::uint32_t count);
    void passText(std::string& text, std::uint32_t width);
    void writeBack();
    static bool fastAligned(const void* bytes, std::uint32_t count, std::uint32_t inCluster);

    std::uint32_t m_crc;
    std::uint32_t m_start;
    std::uint32_t m_end;
    std::uint32_t m_size;
    std::uint32_t m_position;
    std::uint32_t m_inCluster;
    std::uint32_t m_cluster;
    bool m_loaded;
    bool m_dirty;
    bool m_readOK;
    bool m_failed;
    std::uint8_t m_buffer[kClusterSize];
};

class BackupStreamRead : public BackupStream {
public:
    using BackupStream::BackupStream;
    bool isReading() const override { return true; }
    void serialize(void* bytes, std::uint32_t count) override { read(bytes, count); }
    void serialize(std::string& text, std::uint32_t width) override { passText(text, width); }
    void serializeFast(void* bytes, std::uint32_t count) override { readFast(bytes, count); }
};

class BackupStreamWrite : public BackupStream {
public:
    using BackupStream::BackupStream;
    bool isReading() const override { return false; }
    void serialize(void* bytes, std::uint32_t count) override { compareAndWrite(bytes, count); }
    void serialize(std::string& text, std::uint32_t width) override { passText(text, width); }
    void serializeFast(void* bytes, std::uint32_t count) override { compareAndWriteFast(bytes, count); }
};

} // namespace dslib
