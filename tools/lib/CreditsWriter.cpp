/*
 * Converts the credits source to bytes in two steps: parsing checks each line and keeps its
 * number, and writing uses that number to report an id that lies too far away. The output is a
 * 32-bit count, one four-byte record per line, then the ids, each ended by a zero byte.
 */
#include "lib/CreditsWriter.h"

#include "lib/SourceText.h"

namespace writer {

std::vector<CreditsLine> parseCreditsSource(const std::string& text, const std::string& file)
{
    std::vector<CreditsLine> out;
    for (const SourceLine& line : readSourceLines(text, file))
    {
        if (line.words.size() != 2)
            throw SourceError(file, line.number, "expected \"header ID\" or \"entry ID\"");
        const std::string& kind = line.words[0];
        if (kind != "header" && kind != "entry")
            throw SourceError(file, line.number, "unknown line kind \"" + kind + "\" (header or entry)");
        const std::string& id = line.words[1];
        for (unsigned char c : id)
            if (c <= ' ' || c >= 0x7F)
                throw SourceError(file, line.number, "an id is one word of printable characters");
        out.push_back(CreditsLine{id, kind == "header", line.number});
    }
    if (out.empty())
        throw SourceError(file, 1, "no credits lines");
    return out;
}

std::vector<std::uint8_t> writeCredits(const std::vector<CreditsLine>& lines, const std::string& file)
{
    const std::size_t count = lines.size();
    std::vector<std::uint8_t> out(4 + 4 * count);
    out[0] = static_cast<std::uint8_t>(count);
    out[1] = static_cast<std::uint8_t>(count >> 8);
    out[2] = static_cast<std::uint8_t>(count >> 16);
    out[3] = static_cast<std::uint8_t>(count >> 24);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t record = 4 + 4 * i;
        // The offset counts from the record itself, not from the file start. For ids "AB" and "C"
        // the text starts at 12: the first record, at 4, gets 8, and the second, at 8, gets 15 - 8
        // = 7.
        const std::size_t offset = out.size() - record;
        if (offset > 0xFFFF)
            throw SourceError(file, lines[i].line, "id lies beyond the 64 KiB that a record can reach");
        out[record] = static_cast<std::uint8_t>(offset);
        out[record + 1] = static_cast<std::uint8_t>(offset >> 8);
        // The record's fourth byte keeps the zero it got when out was sized.
        out[record + 2] = lines[i].header ? 1 : 0;
        out.insert(out.end(), lines[i].id.begin(), lines[i].id.end());
        out.push_back(0);
    }
    return out;
}

} // namespace writer
