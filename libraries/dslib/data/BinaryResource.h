#pragma once

// Binary data files as resources. A relocatable file starts with the magic
// 0x0001B10B (bit 31 is set once the image has been checked in memory), the
// payload offset P (low two bits ignored) and, up to P, one u32 entry per
// pointer word of the payload; each such word holds a payload offset.
//
// Pointer words stay offsets in memory (host pointers are wider than the
// file's words): resolve() turns one into an address inside the payload.

#include "dslib/core/Ref.h"
#include "dslib/data/File.h"
#include "dslib/data/ResourceLoader.h"

#include <vector>

namespace dslib {

class BinaryResourceData : public ResourceData {
public:
    BinaryResourceData();
    ~BinaryResourceData() override;
    ResourceData* clone() const override;
    std::uint32_t getTotalSize() const override;

    // Marks a relocatable image as checked (bit 31) and returns where its
    // payload starts; the image itself for plain bytes.
    static std::uint8_t* fixup(std::uint8_t* data, std::uint32_t size);

    const std::uint8_t* getPayload() const { return m_payload; }
    std::uint8_t* getPayload() { return m_payload; }
    std::uint32_t getPayloadSize() const { return m_payloadSize; }
    const std::uint8_t* getBuffer() const { return m_buffer; }
    bool ownsBuffer() const { return m_ownsBuffer != 0; }
    int getHeapId() const { return m_heapId; }

    // The address that the pointer word at this payload offset names, or null
    // when the word is not a valid relocation entry of the file.
    const std::uint8_t* resolve(std::uint32_t wordOffset) const;
    const std::vector<std::uint32_t>& getRelocations() const { return m_relocations; }

private:
    friend class BinaryResourceLoader;
    void setImage(std::uint8_t* buffer, std::uint32_t length);

    Ref<File> m_file;
    std::uint8_t* m_buffer = nullptr;
    std::uint8_t* m_payload = nullptr;
    int m_heapId = 0;
    std::uint32_t m_payloadSize = 0;
    std::uint8_t m_ownsBuffer = 1;
    std::uint32_t m_bufferSize = 0;
    std::vector<std::uint32_t> m_relocations; // sorted word offsets that resolve
};

class BinaryResourceLoader : public ResourceLoader {
public:
    // heapId -1: the default heap.
    BinaryResourceLoader(Ref<File> file, std::uint32_t alignment, int heapId);
    ~BinaryResourceLoader() override;
    ResourceData* loadData() const override;

private:
    Ref<File> m_file;
    std::uint32_t m_alignment;
    int m_heapId;
};

} // namespace dslib
