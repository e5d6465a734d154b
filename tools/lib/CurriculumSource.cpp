/*
 * Reads the text form of a curriculum table and hands the result to the builder for its kind. The
 * first line names the kind, which decides how every later line is read and which member of
 * CurriculumSource is filled. Letter and word tables are nested as levels and sublevels, so their
 * lines depend on those before them, while picture and name tables take one independent row per
 * line. The parser stops at the first error by throwing SourceError with the current line.
 */
#include "lib/CurriculumSource.h"

#include "lib/SourceText.h"

#include <set>

namespace writer {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An empty name is refused first, since the loop would otherwise accept it.
bool isPictureName(const std::string& name)
{
    if (name.empty()) return false;
    for (char c : name)
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

// Holds the state of one parse. Rows, seen letters and the current line build up in the members,
// so each text needs a fresh Parser.
class Parser {
public:
    Parser(const std::string& file) : m_file(file) {}

    CurriculumSource parse(const std::string& text)
    {
        const std::vector<SourceLine> lines = readSourceLines(text, m_file);
        if (lines.empty()) throw SourceError(m_file, 1, kKindExpected);
        readKind(lines.front());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Set before the line is read, because fail and parseInteger report this number.
            m_line = lines[i].number;
            if (m_source.kind == CurriculumSource::Kind::Images)
                readPictures(lines[i].words);
            else if (m_source.kind == CurriculumSource::Kind::Names)
                readNames(lines[i].words);
            else
                readLevelLine(lines[i].words);
        }
        // The remaining checks concern the end of the table, so they blame its last line.
        m_line = lines.back().number;
        // Picture and name tables have no levels to check, so one with nothing after its first
        // line is accepted.
        if (!levelled()) return m_source;
        if (levelCount() == 0) fail("no levels");
        // readLevelLine checks a level only when the next one starts, so the last level has to be
        // checked here.
        if (currentLevelEmpty()) fail("level " + std::to_string(levelCount()) + " has no sublevels");
        return m_source;
    }

private:
    static constexpr const char* kKindExpected =
        "expected 'table letters', 'table words', 'table images' or 'table names'";

    bool levelled() const
    {
        return m_source.kind == CurriculumSource::Kind::Letters || m_source.kind == CurriculumSource::Kind::Words;
    }

    // Always throws, so callers may rely on the tested condition holding in the code after it.
    [[noreturn]] void fail(const std::string& message) const { throw SourceError(m_file, m_line, message); }

    void readKind(const SourceLine& line)
    {
        m_line = line.number;
        if (line.words.size() != 2 || line.words[0] != "table") fail(kKindExpected);
        if (line.words[1] == "letters")
            m_source.kind = CurriculumSource::Kind::Letters;
        else if (line.words[1] == "words")
            m_source.kind = CurriculumSource::Kind::Words;
        else if (line.words[1] == "images")
            m_source.kind = CurriculumSource::Kind::Images;
        else if (line.words[1] == "names")
            m_source.kind = CurriculumSource::Kind::Names;
        else
            fail("unknown table kind '" + line.words[1] + "'");
    }

    std::size_t levelCount() const
    {
        return m_source.kind == CurriculumSource::Kind::Letters ? m_source.letters.size() : m_source.words.size();
    }
    // Needs at least one level, since back() on an empty vector is undefined. Both callers check
    // levelCount() first.
    bool currentLevelEmpty() const
    {
        return m_source.kind == CurriculumSource::Kind::Letters ? m_source.letters.back().empty()
                                                                : m_source.words.back().empty();
    }

    void readLevelLine(const std::vector<std::string>& words)
    {
        if (words[0] == "level") {
            if (words.size() != 2) fail("expected 'level N'");
            const long long n = parseInteger(words[1], 1, 1000, m_file, m_line);
            // Levels must be numbered 1, 2, 3 without gaps or repeats: after two levels only
            // "level 3" is accepted.
            if (static_cast<std::size_t>(n) != levelCount() + 1)
                fail("expected level " + std::to_string(levelCount() + 1));
            if (n > static_cast<long long>(kCurriculumMaxLevels))
                fail("more than " + std::to_string(kCurriculumMaxLevels) + " levels");
            // This has to come before the resize, after which the last level would be the new,
            // still empty one.
            if (levelCount() > 0 && currentLevelEmpty())
                fail("level " + std::to_string(levelCount()) + " has no sublevels");
            // n is the present count plus one, so the resize adds one empty level to the table in
            // use and keeps the other at zero.
            m_source.letters.resize(m_source.kind == CurriculumSource::Kind::Letters ? n : 0);
            m_source.words.resize(m_source.kind == CurriculumSource::Kind::Words ? n : 0);
            return;
        }
        if (words[0] != "sublevel") fail("expected 'level N' or 'sublevel ...'");
        // Without this check the first sublevel would call back() on an empty list.
        if (levelCount() == 0) fail("a sublevel before the first level");
        if (m_source.kind == CurriculumSource::Kind::Letters)
            m_source.letters.back().push_back(readLetters(words));
        else
            m_source.words.back().push_back(readWords(words));
    }

    // word serves only the error message; the letter comes back with its case unchanged.
    char readLetter(const std::string& word, char c) const
    {
        if (!isLetter(c)) fail("unknown letter '" + std::string(1, c) + "' in '" + word + "'");
        return c;
    }

    std::vector<LetterSlot> readLetters(const std::vector<std::string>& words) const
    {
        std::vector<LetterSlot> slots;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            // "B:dp" is the letter B with distractors d and p. "B" and "B:" both have none, ":d"
            // fails for want of a letter, and in "B:d:p" the second colon fails as an unknown
            // letter.
            const std::size_t colon = w.find(':');
            const std::string letter = w.substr(0, colon);
            if (letter.size() != 1) fail("unknown letter '" + letter + "': one letter per slot");
            LetterSlot slot;
            slot.letter = readLetter(w, letter[0]);
            if (colon != std::string::npos)
                for (char c : w.substr(colon + 1))
                    slot.distractors += readLetter(w, c);
            slots.push_back(slot);
        }
        if (slots.empty()) fail("a sublevel needs at least one letter");
        if (slots.size() > kMaxLettersPerSublevel)
            fail(std::to_string(slots.size()) + " letters in a sublevel (at most " +
                 std::to_string(kMaxLettersPerSublevel) + ")");
        return slots;
    }

    std::vector<std::string> readWords(const std::vector<std::string>& words) const
    {
        // The first word is "sublevel", already matched by the caller, so it is left out.
        std::vector<std::string> out(words.begin() + 1, words.end());
        for (const std::string& w : out)
            if (w.size() != 3 || !(w[0] >= 'a' && w[0] <= 'z') || !(w[1] >= 'a' && w[1] <= 'z') ||
                !(w[2] >= 'a' && w[2] <= 'z'))
                fail("'" + w + "' is not a word of three lower-case letters");
        if (out.size() < 2) fail("a sublevel needs at least two words");
        if (out.size() > kMaxWordsPerSublevel)
            fail(std::to_string(out.size()) + " words in a sublevel (at most " + std::to_string(kMaxWordsPerSublevel) +
                 ")");
        return out;
    }

    // Reads one row such as "C cat cup", whose letter picks the slot: A is 0, C is 2. Rows may
    // come in any order, and a letter without a row keeps an empty list.
    void readPictures(const std::vector<std::string>& words)
    {
        const std::string& letter = words[0];
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
            fail("unknown letter '" + letter + "': a picture line starts with a capital letter");
        std::vector<std::string>& pictures = m_source.images[letter[0] - 'A'];
        // A second row for a letter is an error; otherwise its pictures would be added to the
        // first row's.
        if (m_seen[letter[0] - 'A']) fail("letter " + letter + " given twice");
        m_seen[letter[0] - 'A'] = true;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (!isPictureName(words[i])) fail("'" + words[i] + "' is not a picture name (letters, digits and '_')");
            pictures.push_back(words[i]);
        }
        if (pictures.empty()) fail("letter " + letter + " has no pictures");
        if (pictures.size() > kMaxImagesPerLetter)
            fail(std::to_string(pictures.size()) + " pictures for " + letter + " (at most " +
                 std::to_string(kMaxImagesPerLetter) + ")");
    }

    // Reads a row such as "cat cat kitty": the picture, then its names, the first of which repeats
    // the picture.
    void readNames(const std::vector<std::string>& words)
    {
        const std::string& picture = words[0];
        if (!isPictureName(picture)) fail("'" + picture + "' is not a picture name (letters, digits and '_')");
        if (!m_named.insert(picture).second) fail("picture '" + picture + "' given twice");
        if (words.size() < 2 || words[1] != picture) fail("the names of '" + picture + "' start with its own word");
        PictureNames row{picture, {}};
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& name = words[i];
            if (name.empty() || name.front() == ' ' || name.back() == ' ') fail("an empty name or one in blanks");
            // The first name equals the picture, so this rule narrows the picture too: "cat_2"
            // passes isPictureName but is refused here for its '_' and digit.
            for (char c : name)
                if (!(c >= 'a' && c <= 'z') && c != ' ' && c != '-')
                    fail("'" + name + "' is not a name of lower-case letters, blanks and '-'");
            row.names.push_back(name);
        }
        m_source.names.push_back(row);
        // Tested after the row is added, so exactly kMaxNamedPictures rows still pass.
        if (m_source.names.size() > kMaxNamedPictures)
            fail("more than " + std::to_string(kMaxNamedPictures) + " named pictures");
    }

    std::string m_file;
    int m_line = 1;
    // Pictures that already have a row in a names table.
    std::set<std::string> m_named;
    CurriculumSource m_source;
    // Marks the letters that already have a row in a picture table, indexed from A.
    bool m_seen[kImageLetters] = {};
};

} // namespace

CurriculumSource parseCurriculumSource(const std::string& text, const std::string& file)
{
    return Parser(file).parse(text);
}

// Picks the builder by kind and passes on only that kind's member. It checks no limits itself;
// those are applied during parsing.
Bytes buildCurriculum(const CurriculumSource& source)
{
    switch (source.kind) {
    case CurriculumSource::Kind::Letters: return buildLetterInfo(source.letters);
    case CurriculumSource::Kind::Words: return buildWordInfo(source.words);
    case CurriculumSource::Kind::Names: return buildNameInfo(source.names);
    // Leaves the switch for the return below, so the function ends with a return whatever value
    // kind holds.
    case CurriculumSource::Kind::Images: break;
    }
    return buildImageInfo(source.images);
}

} // namespace writer
