#pragma once

// Sprite parameter sets: named, typed values ("center", "bounds", flags...),
// each possibly given several times under different (primary, secondary) keys.

#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace dslib {

class Param {
public:
    // Types: 1 and 6 text (stored bytes plus a terminating 0), 2 four bytes,
    // 3 one byte, 4 two 32-bit values, 5 four 32-bit values, others four bytes.
    Param(std::uint32_t type, std::unique_ptr<std::uint8_t[]> value, std::uint32_t size)
        : m_type(type), m_value(std::move(value)), m_size(size)
    {}
    virtual ~Param() = default;

    std::uint32_t getType() const { return m_type; }
    const std::uint8_t* getValue() const { return m_value.get(); }
    std::uint32_t getSize() const { return m_size; }
    // The i-th 32-bit value (0 when the value is shorter).
    std::int32_t getInt(std::uint32_t i = 0) const;
    const char* getText() const { return reinterpret_cast<const char*>(m_value.get()); }

    // The value length of a non-text type.
    static std::uint32_t fixedLength(std::uint32_t type);

private:
    std::uint32_t m_type;
    std::unique_ptr<std::uint8_t[]> m_value;
    std::uint32_t m_size;
};

class ParamsResourceData : public ResourceData {
public:
    struct ParamInfo {
        std::int16_t primary;
        std::int16_t secondary;
        Param* param; // owned by the resource
    };
    using Map = std::map<std::uint32_t, std::vector<ParamInfo>>;

    ParamsResourceData() : ResourceData(kParams) {}
    ~ParamsResourceData() override;
    ParamsResourceData(const ParamsResourceData&) = delete;
    std::uint32_t getTotalSize() const override;

    // CRC-32 of the name with A-Z lowered.
    static std::uint32_t hashName(const char* name, std::uint32_t length);

    // Takes ownership of the parameter.
    void add(std::string_view name, std::int16_t primary, std::int16_t secondary, Param* param);
    // Orders every name's entries by (primary, secondary).
    void sort();

    const Map& getMap() const { return m_params; }
    const std::vector<ParamInfo>* find(std::string_view name) const;
    const Param* find(std::string_view name, std::int16_t primary, std::int16_t secondary) const;
    // The same by a name already hashed with hashName, for names asked for
    // by every sprite.
    const std::vector<ParamInfo>* findHashed(std::uint32_t hash) const;
    const Param* findHashed(std::uint32_t hash, std::int16_t primary, std::int16_t secondary) const;

private:
    Map m_params;
};

// Reads a parameter record of the resource archive.
class RdtParamsResourceLoader : public RdtResourceLoader {
public:
    RdtParamsResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset)
        : RdtResourceLoader(factory, file, offset)
    {}
    ~RdtParamsResourceLoader() override;
    ResourceData* loadData() const override;
};

// The two basic values of a picture that carries no parameter record.
class CorvaneFakeParamsResourceLoader : public ResourceLoader {
public:
    CorvaneFakeParamsResourceLoader(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}
    ~CorvaneFakeParamsResourceLoader() override;
    ResourceData* loadData() const override;

private:
    std::int32_t m_width;
    std::int32_t m_height;
};

} // namespace dslib
