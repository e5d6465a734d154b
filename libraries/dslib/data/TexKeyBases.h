#pragma once
// The texture key bases of one kind of factory. Every factory of the kind
// holds one base for its lifetime and its keys lie in [base, base + step);
// a new factory takes the lowest base that no live factory holds, so keys
// never collide however many factories one run makes and destroys.

#include <cstdint>
#include <vector>

namespace dslib {

class TexKeyBases {
public:
    // Bases first, first + step, ... while below limit (limit 0: the end of
    // the 32-bit range).
    TexKeyBases(std::uint32_t first, std::uint32_t step, std::uint64_t limit);

    // The lowest free base, now held; 0 when every base is held.
    std::uint32_t take();
    // Gives a base back; a base not held is ignored.
    void release(std::uint32_t base);

private:
    std::uint32_t m_first;
    std::uint32_t m_step;
    std::vector<bool> m_held;
};

} // namespace dslib
