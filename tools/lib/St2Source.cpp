/*
 * Builds a string table from its readable source in one pass over the lines. A language line opens
 * a new entry at the end of the table, and the strings after it go to that last entry, so order
 * matters. String texts come from the raw line text, not the split words, and are unescaped and
 * turned into UTF-16 here.
 */
#include "lib/St2Source.h"

#include "lib/SourceText.h"

#include <set>

namespace writer {

St2Table parseSt2Source(const std::string& text, const std::string& file)
{
    static const std::set<std::string> known = {"english",  "french", "italian", "german",  "spanish",   "chinese",
                                                "japanese", "dutch",  "danish",  "swedish", "norwegian", "ukenglish"};
    St2Table table;
    std::set<std::uint32_t> ids;
    // The splitter also reads string lines as words, so a single '"' in a text must be written \"
    // or the line fails as an unterminated quote.
    for (const SourceLine& line : readSourceLines(text, file)) {
        if (!line.words.empty() && line.words[0] == "language") {
            if (line.words.size() != 2) throw SourceError(file, line.number, "expected 'language NAME'");
            if (!known.count(line.words[1]))
                throw SourceError(file, line.number, "unknown language '" + line.words[1] + "'");
            for (const St2Language& l : table.languages)
                if (l.name == line.words[1])
                    throw SourceError(file, line.number, "language '" + line.words[1] + "' given twice");
            table.languages.push_back(St2Language{line.words[1], {}});
            // Ids need to be unique only within a language, so each language can define the same
            // names.
            ids.clear();
            continue;
        }
        // Splits at the first '=', so "A = b = c" gives the text "b = c".
        const std::size_t eq = line.text.find('=');
        if (eq == std::string::npos) throw SourceError(file, line.number, "expected 'NAME = text' or 'language NAME'");
        if (table.languages.empty()) throw SourceError(file, line.number, "a string before the first 'language' line");
        std::string name = line.text.substr(0, eq);
        // If nothing but blanks stands before the '=', npos + 1 wraps to 0 and the name becomes
        // empty, which the next check refuses.
        name = name.substr(0, name.find_last_not_of(" \t") + 1);
        if (name.empty() || name.find_first_of(" \t") != std::string::npos)
            throw SourceError(file, line.number, "a string name is one word");
        std::string value = line.text.substr(eq + 1);
        const std::size_t first = value.find_first_not_of(" \t");
        // An empty text is stored as a present, empty string, not as an absent one.
        value = first == std::string::npos ? std::string() : value.substr(first);
        if (!ids.insert(st2StringId(name)).second)
            throw SourceError(file, line.number, "string '" + name + "' given twice (names ignore case)");
        std::u16string utf16;
        try {
            utf16 = utf8ToUtf16(unescape(value, file, line.number));
        } catch (const SourceError&) {
            // SourceError is itself a std::exception; without this handler the one below would put
            // file and line in front a second time.
            throw;
        } catch (const std::exception& e) {
            throw SourceError(file, line.number, e.what());
        }
        table.languages.back().strings.push_back(St2String{name, utf16});
    }
    if (table.languages.empty()) throw SourceError(file, 1, "no 'language' line");
    return table;
}

} // namespace writer
