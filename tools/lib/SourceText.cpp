#include "lib/SourceText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace writer {

namespace {

// Picks the shortest UTF-8 form by range: the lead byte takes the top bits and each following byte
// takes six more. 0xE9 gives 0xC3 (0xE9 >> 6 is 3) and then 0xA9.
void appendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string unescape(const std::string& text, const std::string& file, int line)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash, so a backslash in last place has nothing
        // to escape.
        if (++i >= text.size()) throw SourceError(file, line, "'\\' at the end of the text");
        switch (text[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '#': out += '#'; break;
        case 'u': {
            // i stands on the 'u', so the digits are at i + 1 to i + 4 and the last of them must
            // lie inside the text.
            if (i + 4 >= text.size()) throw SourceError(file, line, "\\u needs four hexadecimal digits");
            const std::string hex = text.substr(i + 1, 4);
            char* end = nullptr;
            const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
            // strtoul stops at the first character that is no hex digit, so "00g1" leaves *end at
            // 'g' and is refused. Surrogates are refused because they have no UTF-8 form of their
            // own.
            if (hex.size() != 4 || *end != 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                throw SourceError(file, line, "bad \\u escape '\\u" + hex + "'");
            appendUtf8(out, cp);
            // Moves to the last digit; the loop's own increment then passes it.
            i += 4;
            break;
        }
        default: throw SourceError(file, line, std::string("unknown escape '\\") + text[i] + "'");
        }
    }
    return out;
}

std::vector<SourceLine> readSourceLines(const std::string& text, const std::string& file)
{
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline cuts at '\n' only, so a CRLF file would leave '\r' stuck to the last word.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        SourceLine line{number, {}, {}};
        std::string word;
        bool inWord = false, quoted = false;
        std::size_t i = 0;
        for (; i < raw.size(); ++i) {
            const char c = raw[i];
            if (quoted) {
                // The pair is copied undecoded, so \" does not close the quote. Decoding waits for
                // unescape, or "\\n" would be decoded twice.
                if (c == '\\' && i + 1 < raw.size()) {
                    word += c;
                    word += raw[++i];
                } else if (c == '"')
                    quoted = false;
                else
                    word += c;
                continue;
            }
            // Outside quotes this keeps \# from starting a comment and \" from opening a quote.
            if (c == '\\' && i + 1 < raw.size()) {
                word += c;
                word += raw[++i];
                inWord = true;
                continue;
            }
            // Leaves i on the '#', which is where the body is cut below.
            if (c == '#') break;
            if (c == '"') {
                // Setting inWord here lets "" count as an empty word. A quote inside a word
                // continues it: ab"c d" is the one word 'abc d'.
                quoted = inWord = true;
                continue;
            }
            if (c == ' ' || c == '\t') {
                if (inWord) line.words.push_back(unescape(word, file, number));
                word.clear();
                inWord = false;
                continue;
            }
            word += c;
            inWord = true;
        }
        if (quoted) throw SourceError(file, number, "unterminated quote");
        if (inWord) line.words.push_back(unescape(word, file, number));
        // The text keeps its quotes and escapes as written, so a caller that uses it instead of
        // the words must unescape it.
        std::string body = raw.substr(0, i);
        const std::size_t first = body.find_first_not_of(" \t");
        // Drops blank and comment-only lines but still counts them. A line that is kept has at
        // least one word, so callers may read words[0].
        if (first == std::string::npos) continue;
        body = body.substr(first, body.find_last_not_of(" \t") + 1 - first);
        line.text = body;
        lines.push_back(std::move(line));
    }
    return lines;
}

long long parseInteger(const std::string& word, long long low, long long high, const std::string& file, int line)
{
    // strtoll reports overflow through errno and does not reset it, so an old value would fail a
    // good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 goes by the prefix: "0x1F" is 31 and "010" is octal 8.
    const long long v = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end != 0 || errno != 0) throw SourceError(file, line, "'" + word + "' is not a whole number");
    if (v < low || v > high)
        throw SourceError(file, line, "'" + word + "' is outside " + std::to_string(low) + ".." + std::to_string(high));
    return v;
}

double parseNumber(const std::string& word, const std::string& file, int line)
{
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The finite check refuses "inf" and "nan", which strtod accepts, and overflow such as
    // "1e999".
    if (word.empty() || *end != 0 || !std::isfinite(v)) throw SourceError(file, line, "'" + word + "' is not a number");
    return v;
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open for reading");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace writer
