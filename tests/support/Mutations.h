#pragma once
// The robustness loop every reader of outside data gets: variants of a valid
// file (every truncation, bit flips, 32-bit words replaced by extreme values,
// random bytes), each loaded by the test. A loop that only shows "no crash"
// proves little, so checkVariants also loads the unchanged file first (the
// positive control: it must be accepted and give its known result) and
// requires that some variant was refused (the failure path was reached).
// The test's load function asserts the documented failure value of every
// refused load itself.

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Calls check with variants of a valid file: every truncation point (at most
// 300 and at most 2 * rounds, spread over long files, so that a test whose
// loads are slow stays quick with few rounds), `rounds` sets of one to four
// bit flips, `rounds` 32-bit words replaced by extreme values or sizes near
// the file's, and rounds / 2 random files of random lengths. The same seed
// gives the same variants.
void forEachVariant(const Bytes& valid, const std::function<void(Bytes&)>& check, int rounds = 400,
                    std::uint32_t seed = 12345);

struct VariantTally {
    int accepted = 0;
    int refused = 0;
};

// Loads the unchanged file with control = true, then every variant with
// control = false. load answers whether the reader accepted the bytes; on a
// refusal it has already checked the documented failure value. Fails the test
// when the control is refused or when no variant is refused. Answers the
// tally of the variants.
VariantTally checkVariants(const Bytes& valid, const std::function<bool(Bytes& bytes, bool control)>& load,
                           int rounds = 400, std::uint32_t seed = 12345);

} // namespace testsupport
