#pragma once
// Console sprite character memory. On this device nothing is placed there;
// the manager only keeps its initialised flag, and a bank hands out
// character numbers for the OAM font overlay.

#include "dslib/core/Manager.h"

#include <cstdint>

namespace dslib {

class SpriteVramBank {
public:
    void init(std::uint32_t alignment, std::uintptr_t base, std::uint32_t size);
    // Reserves length bytes and returns their first character number.
    std::uint32_t add(const void* data, std::uint32_t length);
    std::uint32_t getOffset() const { return m_offset; }

private:
    std::uint8_t m_alignment = 0;
    std::uint8_t m_shift = 0;
    std::uintptr_t m_base = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_offset = 0;
};

class SpriteVramManager : public Manager {
public:
    void init(std::uint32_t mainBanks, std::uint32_t subBanks);
    void deinit();
    void clear() {}

    SpriteVramBank& getMain() { return m_main; }
    SpriteVramBank& getSub() { return m_sub; }

private:
    SpriteVramBank m_main;
    SpriteVramBank m_sub;
};

} // namespace dslib
