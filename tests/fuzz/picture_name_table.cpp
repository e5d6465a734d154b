// A picture-name table (".nameInfo") on any bytes: the load-time checks, then
// every picture and its names that the accepted table gives, one index
// beyond the count included, and the wrong-card rule over them.

#include "game/minigames/pinwhirl/QuizCards.h"
#include "game/progress/PictureNameTable.h"
#include "support/ResourceServices.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz_picture_name_table {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    services.reset();
    services.serve(game::PICTURE_NAME_TABLE_LOC, std::vector<std::uint8_t>(data, data + size));
    const game::PictureNameTable table;
    const std::uint32_t n = table.getNumPictures();
    if (n > game::PictureNameTable::kMaxPictures) std::abort();
    if (table.getPicture(n) != nullptr) std::abort();
    for (std::uint32_t i = 0; i < n; ++i) {
        const char* picture = table.getPicture(i);
        if (!picture || std::strlen(picture) >= size) std::abort(); // a name longer than the file
        // The names as the list splits them, or the picture's own word alone
        // when its list gives none; the table may name a picture with an
        // empty word or one holding a comma, which the fallback hands back
        // as it is.
        const std::vector<std::string> names = table.namesOf(picture);
        if (names.empty()) std::abort();
        if (names != std::vector<std::string>{picture})
            for (const std::string& name : names)
                if (name.empty() || name.find(',') != std::string::npos) std::abort();
        for (char letter = 'a'; letter <= 'z'; ++letter)
            static_cast<void>(game::QuizCards::nameCarriesLetter(names.front(), letter));
    }
    // A word that names no picture comes back alone.
    const std::string unnamed = "nothing named so";
    bool named = false;
    for (std::uint32_t i = 0; i < n; ++i)
        named = named || unnamed == table.getPicture(i);
    if (!named && table.namesOf(unnamed) != std::vector<std::string>{unnamed}) std::abort();
    return 0;
}

} // namespace fuzz_picture_name_table
