// A word table (".wordInfo") on any bytes: the load-time checks, then every
// count, word and word set the accepted table gives, one level, sublevel and
// word beyond the counts included.

#include "game/progress/WordInfoTable.h"
#include "support/ResourceServices.h"

#include <cstdlib>
#include <vector>

namespace fuzz_word_info_table {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    services.reset();
    services.serve(game::WORD_INFO_TABLE_LOCS[0], std::vector<std::uint8_t>(data, data + size));
    const game::WordInfoTable table(game::WordInfoTableID::THUMPWICK);
    if (table.getNumLevels() > 20) std::abort();
    std::size_t letters = 0;
    for (std::uint32_t l = 0; l <= table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s <= table.getNumSubLevels(l); ++s) {
            const std::uint32_t n = table.getNumWords(l, s);
            if (n > game::WordInfoTable::kMaxWords) std::abort();
            dslib::Flags<unsigned int> words;
            table.getAllWordsInSubLevel(l, s, words);
            if (words.value() >> n) std::abort(); // a word index beyond the count
            for (std::uint32_t i = 0; i <= n; ++i)
                letters += table.getWord(l, s, i).size();
            letters += table.getRandomWordInSubLevel(l, s).size();
        }
    if (letters > 64 * (size + 1)) std::abort(); // words read beyond the file
    table.getRandomWord();
    return 0;
}

} // namespace fuzz_word_info_table
