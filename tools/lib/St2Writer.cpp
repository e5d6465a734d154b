/*
 * Checks a string table and lays it out as a single byte buffer. buildSt2 goes through the
 * languages twice: first to compute ids, sort, find clashes and measure, then to write at offsets
 * worked out from those measures. The language with the most records and the one with the most
 * text set the index and text sizes for all, so a language's position is a plain multiplication.
 * utf8ToUtf16 and st2StringId also serve callers that prepare or check strings beforehand.
 */
#include "lib/St2Writer.h"

#include <algorithm>
#include <stdexcept>

namespace writer {

// Raises only a-z, byte by byte and without regard to locale, so "Title" and "TITLE" share an id
// while non-ASCII letters keep their case.
std::uint32_t st2StringId(const std::string& name)
{
    std::string up = name;
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return crc32(up);
}

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six.
// C3 A9 starts as 3 and becomes 3 << 6 | 0x29, which is 0xE9.
std::u16string utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else
            throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(i));
        // Checks the last byte of the sequence up front, so the loop below cannot read past the
        // end.
        if (i + extra >= text.size()) throw std::runtime_error("truncated UTF-8 sequence at byte " + std::to_string(i));
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(i + k));
            cp = cp << 6 | (d & 0x3F);
        }
        // Smallest code point allowed for each sequence length. C0 80 decodes to 0, below 0x80,
        // and is refused as an overlong form.
        static const std::uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw std::runtime_error("invalid UTF-8 code point at byte " + std::to_string(i));
        // Code points past 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else
            out += static_cast<char16_t>(cp);
        i += 1 + extra;
    }
    return out;
}

namespace {

// Rounds up to whole blocks with a minimum of one: 0 and 512 bytes take 1 block, 513 take 2.
std::size_t blocksFor(std::size_t bytes)
{
    return std::max<std::size_t>(1, (bytes + 511) / 512);
}

struct Prepared {
    // The pointers refer to strings inside the table given to buildSt2, so they hold only while
    // that table is unchanged.
    std::vector<std::pair<std::uint32_t, const St2String*>> records; // sorted by id
    std::size_t textBytes = 0;
};

} // namespace

Bytes buildSt2(const St2Table& table)
{
    if (table.languages.empty()) throw std::runtime_error("a string table needs at least one language");
    std::vector<Prepared> langs(table.languages.size());
    std::size_t maxRecords = 0, maxText = 0;
    for (std::size_t l = 0; l < table.languages.size(); ++l) {
        const St2Language& lang = table.languages[l];
        // The name has 24 bytes in its 32-byte entry, and 23 leaves room for a closing zero.
        if (lang.name.size() > 23)
            throw std::runtime_error("language name '" + lang.name + "' is longer than 23 bytes");
        Prepared& p = langs[l];
        for (const St2String& s : lang.strings) {
            p.records.emplace_back(st2StringId(s.name), &s);
            if (s.text) {
                // The record stores the length in bytes, terminator included, in 16 bits: 32767
                // units make 65534, while one more would make 65536 and not fit.
                if (s.text->size() + 1 > 32767) throw std::runtime_error("string '" + s.name + "' is too long");
                p.textBytes += 2 * (s.text->size() + 1);
            }
        }
        std::stable_sort(p.records.begin(), p.records.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // After sorting, equal ids are neighbours, so comparing each record with the one before
        // finds every clash.
        for (std::size_t i = 1; i < p.records.size(); ++i)
            if (p.records[i].first == p.records[i - 1].first)
                throw std::runtime_error("strings '" + p.records[i - 1].second->name + "' and '" +
                                         p.records[i].second->name + "' have the same id in language '" + lang.name +
                                         "'");
        maxRecords = std::max(maxRecords, p.records.size());
        maxText = std::max(maxText, p.textBytes);
    }
    const std::size_t L = blocksFor(32 * table.languages.size());
    const std::size_t I = blocksFor(16 * maxRecords) + table.extraIndexBlocks;
    const std::size_t T = blocksFor(maxText);
    if (L > 255 || I > 255 || T > 65535) throw std::runtime_error("string table too large for the format");

    // The zero fill matters: text terminators, the ends of names and the padding records are not
    // written later.
    Bytes out(512 + 512 * L + table.languages.size() * 512 * (I + T), 0);
    setU16(out, 0, 0x0200);
    out[2] = 1;
    out[3] = static_cast<std::uint8_t>(L);
    out[4] = static_cast<std::uint8_t>(I);
    setU16(out, 6, static_cast<std::uint32_t>(T));
    for (std::size_t l = 0; l < table.languages.size(); ++l) {
        // With L = 1, I = 1 and T = 2, the second language's index starts at 512 + 512 + 3 * 512 =
        // 2560 and its text at 3072.
        const std::size_t indexAt = 512 + 512 * L + l * 512 * (I + T);
        const std::size_t textAt = indexAt + 512 * I;
        const std::size_t entry = 512 + 32 * l;
        const std::string& name = table.languages[l].name;
        std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(entry));
        setU32(out, entry + 24, static_cast<std::uint32_t>(indexAt));
        setU32(out, entry + 28, static_cast<std::uint32_t>(textAt));
        std::size_t textPos = textAt;
        for (std::size_t r = 0; r < langs[l].records.size(); ++r) {
            const auto& [id, s] = langs[l].records[r];
            const std::size_t rec = indexAt + 16 * r;
            setU32(out, rec, id);
            if (!s->text) {
                // An absent string still needs a non-zero text offset, or it
                // would read as padding.
                setU32(out, rec + 4, static_cast<std::uint32_t>(textAt));
                continue;
            }
            setU32(out, rec + 4, static_cast<std::uint32_t>(textPos));
            // Counts bytes with the terminator, so "Hi" is stored as 6.
            setU16(out, rec + 8, static_cast<std::uint32_t>(2 * (s->text->size() + 1)));
            for (char16_t u : *s->text) {
                setU16(out, textPos, u);
                textPos += 2;
            }
            // Steps over the terminator, which is already zero.
            textPos += 2;
        }
    }
    return out;
}

} // namespace writer
