/*
 * Derives damaged copies of a valid file and feeds them to a test's loader. forEachVariant makes
 * the variants in four passes, each on a fresh buffer that the callback may change freely.
 * checkVariants tries the unchanged bytes first, then counts the loader's answers.
 */
#include "support/Mutations.h"

#include "lib/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace testsupport {

void forEachVariant(const Bytes& valid, const std::function<void(Bytes&)>& check, int rounds, std::uint32_t seed)
{
    // One generator feeds all the random passes in turn, so an extra draw in one changes the
    // variants of those after it.
    std::mt19937 rng(seed);
    const std::size_t cuts =
        std::min<std::size_t>({valid.size(), 300, 2 * static_cast<std::size_t>(std::max(rounds, 0))});
    for (std::size_t i = 0; i < cuts; ++i) {
        // For 1000 bytes and 400 rounds there are 300 cuts, with lengths 0, 3, 6, 10 and so on up
        // to 996; the full length is not among them.
        Bytes b(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(i * valid.size() / cuts));
        check(b);
    }
    for (int i = 0; i < rounds && !valid.empty(); ++i) {
        Bytes b = valid;
        const int flips = 1 + static_cast<int>(rng() % 4);
        // Two flips can hit the same bit and cancel out.
        for (int k = 0; k < flips; ++k)
            b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        check(b);
    }
    static const std::uint32_t extremes[] = {0,      1,          4,           6,           0x7F,       0xFF,
                                             0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u};
    for (int i = 0; i < rounds && valid.size() >= 4; ++i) {
        Bytes b = valid;
        std::uint32_t v = extremes[rng() % std::size(extremes)];
        // About a third of the words become a size from 32 below to 31 above the file's.
        if (rng() % 3 == 0) v = static_cast<std::uint32_t>(b.size() + (rng() % 64) - 32);
        // The last offset drawn is size - 4, so the word stays inside the buffer.
        writer::setU32(b, rng() % (b.size() - 3), v);
        check(b);
    }
    for (int i = 0; i < rounds / 2; ++i) {
        Bytes b(rng() % (2 * valid.size() + 1));
        for (auto& v : b)
            v = static_cast<std::uint8_t>(rng());
        check(b);
    }
}

VariantTally checkVariants(const Bytes& valid, const std::function<bool(Bytes& bytes, bool control)>& load, int rounds,
                           std::uint32_t seed)
{
    {
        SCOPED_TRACE("the unchanged file");
        Bytes unchanged = valid;
        EXPECT_TRUE(load(unchanged, true)) << "the unchanged file was refused";
    }
    VariantTally tally;
    forEachVariant(
        valid,
        [&](Bytes& b) {
            if (load(b, false))
                ++tally.accepted;
            else
                ++tally.refused;
        },
        rounds, seed);
    EXPECT_GT(tally.refused, 0) << "no variant reached the failure path";
    return tally;
}

} // namespace testsupport
