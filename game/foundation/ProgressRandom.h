#pragma once
// The one place the progress code (letter and word choice, the curriculum
// tables' random picks) draws random numbers from. By default it is the C
// library's rand(), which start-up seeds once with 0, so that a fresh record
// meets the same letters on every run; a test installs its own source to
// script exact draws.

#include <cstdint>

namespace game {

class ProgressRandomSource {
public:
    virtual ~ProgressRandomSource() = default;
    // The next number, 0 to 2^31 - 1.
    virtual std::uint32_t next() = 0;
};

// The next number from the installed source (rand() when none is installed).
std::uint32_t progressRand();

// Installs a source (null: back to rand()) and returns the previous one. The
// caller keeps ownership.
ProgressRandomSource* setProgressRandomSource(ProgressRandomSource* source);

} // namespace game
