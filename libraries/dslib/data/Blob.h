#pragma once

// A growable byte buffer and a symmetric serialiser pair over it: one record
// description, written as a sequence of rw calls, either writes the record
// (WriteBlob) or reads it back (ReadBlob). Fill and Align steps keep both
// directions in step byte for byte.

#include <cstdint>
#include <ostream>

namespace blob {

class Blob {
public:
    static constexpr std::uint8_t UNUSED_BYTE = 0x0D; // what every byte beyond the length holds

    Blob(std::uint32_t capacity, std::uint32_t growthStep);
    Blob(const Blob& other);
    Blob& operator=(const Blob& other);
    virtual ~Blob();

    void swap(Blob& other) noexcept;
    void add(const void* bytes, std::uint32_t n);
    void fill(std::uint32_t n, std::uint8_t byte);
    void align(std::uint32_t alignment, std::uint8_t byte);
    void clear();
    virtual void writeTo(std::ostream& stream) const;

    const std::uint8_t* data() const { return m_data; }
    std::uint32_t length() const { return m_length; }
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t growthStep() const { return m_growthStep; }

private:
    // Makes room for n more bytes; false (and nothing changes) when the length would overflow.
    bool reserveMore(std::uint32_t n);

    std::uint8_t* m_data;
    std::uint32_t m_length = 0;
    std::uint32_t m_capacity;
    std::uint32_t m_growthStep;
};

struct Fill {
    std::uint32_t count;
    std::uint8_t byte;
};

struct Align {
    std::uint32_t alignment;
    std::uint8_t byte;
};

class IOBlobWrapper {
public:
    IOBlobWrapper(std::uint32_t capacity, std::uint32_t growthStep) : m_blob(capacity, growthStep) {}
    virtual ~IOBlobWrapper();
    virtual void rw(void* bytes, std::uint32_t count) = 0;
    virtual void rw(const Fill& fill) = 0;
    virtual void rw(const Align& align) = 0;

    const Blob& getBlob() const { return m_blob; }

protected:
    Blob m_blob;
};

class WriteBlob : public IOBlobWrapper {
public:
    WriteBlob(std::uint32_t capacity, std::uint32_t growthStep) : IOBlobWrapper(capacity, growthStep) {}
    void rw(void* bytes, std::uint32_t count) override;
    void rw(const Fill& fill) override;
    void rw(const Align& align) override;
};

// Reads never go past the end of the source: a read that would is cut short
// (the missing bytes read as 0), the position stops at the end, and the
// reader remembers the overrun.
class ReadBlob : public IOBlobWrapper {
public:
    ReadBlob(std::uint32_t capacity, std::uint32_t growthStep);
    ReadBlob(const void* bytes, std::uint32_t n, std::uint32_t capacity, std::uint32_t growthStep, bool copy);
    ReadBlob(const ReadBlob& other);
    ReadBlob& operator=(const ReadBlob& other);

    // Reads from a copy of the bytes kept in the reader's own blob.
    void copyData(const void* bytes, std::uint32_t n);
    // Reads straight from the caller's bytes, which must outlive the reading.
    void setData(const void* bytes, std::uint32_t n);

    void rw(void* bytes, std::uint32_t count) override;
    void rw(const Fill& fill) override;
    void rw(const Align& align) override;

    std::uint32_t getPosition() const { return m_position; }
    std::uint32_t getSourceLength() const { return m_sourceLength; }
    bool ownsCopy() const { return m_ownsCopy; }
    bool hasOverrun() const { return m_overrun; }

private:
    void overrun(std::uint32_t wanted);

    const std::uint8_t* m_source;
    std::uint32_t m_sourceLength = 0;
    std::uint32_t m_position = 0;
    bool m_ownsCopy = true;
    bool m_overrun = false;
};

} // namespace blob
