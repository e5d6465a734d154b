#pragma once
// The one place the particle code draws random numbers from. By default it is
// the C library's rand(), which start-up seeds once with 0 so that effects
// repeat from run to run; a test installs its own source to script exact
// sequences.

#include <cstdint>

namespace dslib::particle {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The next number, 0 to 2^31 - 1.
    virtual std::uint32_t next() = 0;
};

// The next number from the installed source (rand() when none is installed).
std::uint32_t random();

// Installs a source (null: back to rand()) and returns the previous one.
// The caller keeps ownership.
RandomSource* setRandomSource(RandomSource* source);

} // namespace dslib::particle
