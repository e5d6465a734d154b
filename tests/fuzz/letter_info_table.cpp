// A letter table (".letterInfo") on any bytes: the load-time checks, then
// every count, code, letter set and distractor set the accepted table gives,
// one level, sublevel and slot beyond the counts included.

#include "game/progress/LetterInfoTable.h"
#include "support/ResourceServices.h"

#include <cstdlib>
#include <vector>

namespace fuzz_letter_info_table {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    services.reset();
    services.serve(game::LETTER_INFO_TABLE_LOCS[1], std::vector<std::uint8_t>(data, data + size));
    const game::LetterInfoTable table(static_cast<MinigamesEnum::Enum>(1));
    if (table.getNumLevels() > 20) std::abort();
    LetterStatusContainer set;
    for (std::uint32_t l = 0; l <= table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s <= table.getNumSubLevels(l); ++s) {
            const std::uint32_t n = table.getNumLetters(l, s);
            if (n > game::LetterInfoTable::kMaxLetters) std::abort();
            table.getAllLettersInSubLevel(l, s, set);
            if ((set.word(0) | set.word(1)) >> 26) std::abort(); // a letter outside the 52
            for (std::uint32_t i = 0; i <= n; ++i)
                table.getAllDistractorsInSubLevel(l, s, set, table.getLetter(l, s, i));
            table.getRandomLetter(l, s);
        }
    return 0;
}

} // namespace fuzz_letter_info_table
