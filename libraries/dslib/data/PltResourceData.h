#pragma once
// A palette resource of a palette-indexed sprite: the colour bytes, held in
// the archive's block cache under a key, and a format code (1 to 5 for colour
// depths 2, 3, 4, 5 and 8 bits).

#include "dslib/data/ResourceLoader.h"

#include <cstdint>

namespace dslib {

class RdtResourceFactory;

class PltResourceData : public ResourceData {
public:
    PltResourceData();
    // Releases the cache entry when the colours came from a factory's cache.
    ~PltResourceData() override;
    // A copy of length, key, format and first byte, without colours or factory.
    ResourceData* clone() const override;
    std::uint32_t getTotalSize() const override;

    // factory may be null for colours that some other owner keeps alive.
    void setColours(RdtResourceFactory* factory, std::uint32_t key, const std::uint8_t* colours, std::uint32_t length);
    void setFormat(std::uint16_t format) { m_format = format; }
    void setFirstByte(std::uint8_t value) { m_firstByte = value; }

    std::uint32_t getLength() const { return m_length; }
    std::uint32_t getKey() const { return m_key; }
    const std::uint8_t* getColours() const { return m_colours; }
    RdtResourceFactory* getFactory() const { return m_factory; }
    std::uint16_t getFormat() const { return m_format; }
    std::uint8_t getFirstByte() const { return m_firstByte; }

private:
    std::uint32_t m_length = 0;
    std::uint32_t m_key = 0;
    const std::uint8_t* m_colours = nullptr;
    RdtResourceFactory* m_factory = nullptr;
    std::uint16_t m_format = 0;
    std::uint8_t m_firstByte = 0;
};

} // namespace dslib
