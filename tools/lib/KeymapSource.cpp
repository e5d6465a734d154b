/*
 * Turns keymap text into checked key records, and those records into two outputs: the binary
 * keymap and the SVG key caps. parseKeymapSource does the range checks, so buildKeymap and
 * keyFaces take their input as valid. Codes pass through s_namedCodes both ways: parseCode goes
 * from name to code, label from code to cap text. Key sizes reach only the pictures, positions
 * only the binary.
 */
#include "lib/KeymapSource.h"

#include "lib/SourceText.h"

#include <map>

namespace writer {

namespace {

// The file stores the count in a single byte.
constexpr std::size_t MAX_KEYS = 255;
constexpr std::size_t MAX_ART = 7; // eight bytes with the terminating zero

struct NamedCode {
    const char* name;
    std::uint8_t code;
    const char* label; // what the key cap shows (UTF-8)
};

const NamedCode s_namedCodes[] = {
    {"space", 32, ""},
    {"shift", 14, "\xE2\x87\xA7"} /* ⇧ */,
    {"caps", 0, "caps"},
    {"enter", 15, "\xE2\x86\xB5"} /* ↵ */,
    {"backspace", 127, "\xE2\x86\x90"} /* ← */,
    {"page", 129, "\xC3\xA0\xC3\xA9"} /* àé */,
};

// Decodes one UTF-8 character filling the whole word; -1 otherwise.
long singleCharacter(const std::string& w)
{
    // Unsigned bytes are needed here: with a signed char, the comparisons with 0x80 and 0xE0 would
    // go wrong.
    const auto* s = reinterpret_cast<const unsigned char*>(w.data());
    if (w.size() == 1 && s[0] < 0x80) return s[0];
    if (w.size() == 2 && (s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
        const long cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        // A two-byte form of a value below 0x80 is overlong and refused: C1 81 would decode to
        // 0x41, which has its own one-byte form.
        return cp >= 0x80 ? cp : -1;
    }
    // The code point itself is not worked out. 0x100 only has to exceed 255, so that parseCode
    // reports a character without a one-byte code instead of an unknown name.
    if (w.size() >= 2 && w.size() <= 4 && s[0] >= 0xE0) return 0x100; // a character beyond one byte
    return -1;
}

std::uint8_t parseCode(const std::string& w, const std::string& file, int line)
{
    // Names are tried first; they are all longer than one character, so they hide no
    // single-character code.
    for (const NamedCode& n : s_namedCodes)
        if (w == n.name) return n.code;
    if (w.rfind("code:", 0) == 0) return static_cast<std::uint8_t>(parseInteger(w.substr(5), 0, 255, file, line));
    const long c = singleCharacter(w);
    if (c < 0) throw SourceError(file, line, "'" + w + "' is neither one character nor a key name");
    if (c == 0 || c > 255) throw SourceError(file, line, "'" + w + "' has no one-byte code (use code:N)");
    return static_cast<std::uint8_t>(c);
}

bool validArt(const std::string& art)
{
    if (art.empty() || art.size() > MAX_ART) return false;
    for (char c : art)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Encodes a code as UTF-8, taking it as a code point up to 255: 0xE9 becomes C3 A9.
std::string utf8(std::uint8_t code)
{
    std::string s;
    if (code < 0x80)
        s += static_cast<char>(code);
    else {
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

// The lookup is by code, so code:14 gets the same label as shift. Table labels go into the SVG as
// they are; other characters are escaped, since a bare '<' or '&' would break the XML.
std::string label(std::uint8_t code)
{
    for (const NamedCode& n : s_namedCodes)
        if (code == n.code) return n.label;
    std::string s;
    for (char c : utf8(code)) {
        if (c == '<')
            s += "&lt;";
        else if (c == '>')
            s += "&gt;";
        else if (c == '&')
            s += "&amp;";
        else
            s += c;
    }
    return s;
}

// A key cap: a rounded light face with a dark rim and the label in DejaVu.
std::string faceSvg(int w, int h, const std::string& text)
{
    // Counts the bytes that are not UTF-8 continuation bytes: "àé" is four bytes but two glyphs.
    const std::size_t glyphs = [&] {
        std::size_t n = 0;
        for (unsigned char c : text)
            n += (c & 0xC0) != 0x80;
        return n;
    }();
    // For a key 18 high, one or two glyphs get size 18 * 13 / 20 = 11, and "caps" gets 18 * 9 / 20
    // = 8.
    const int size = glyphs > 2 ? h * 9 / 20 : h * 13 / 20;
    const std::string W = std::to_string(w), H = std::to_string(h);
    // The half-pixel inset keeps the one-pixel rim wholly inside the picture. SVG places text by
    // its baseline, so 0.36 of the font size is added to centre it by eye.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H + "\" viewBox=\"0 0 " + W +
           " " + H + "\">\n<rect x=\"0.5\" y=\"0.5\" width=\"" + std::to_string(w - 1) + "\" height=\"" +
           std::to_string(h - 1) + "\" rx=\"3\" fill=\"#f4f1e8\" stroke=\"#3a3f58\"/>\n<text x=\"" +
           std::to_string(w / 2.0) + "\" y=\"" + std::to_string(h / 2.0 + size * 0.36) +
           "\" font-family=\"DejaVu Sans\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"middle\" fill=\"#1c2030\">" + text + "</text>\n</svg>\n";
}

} // namespace

KeymapSource parseKeymapSource(const std::string& text, const std::string& file)
{
    KeymapSource source;
    source.file = file;
    for (const SourceLine& l : readSourceLines(text, file)) {
        const auto& w = l.words;
        if (w[0] != "key") throw SourceError(file, l.number, "expected 'key', found '" + w[0] + "'");
        // The count includes the word 'key' itself.
        if (w.size() != 7 && w.size() != 8)
            throw SourceError(file, l.number, "a key is: key x y w h art code [shifted]");
        if (source.keys.size() == MAX_KEYS) throw SourceError(file, l.number, "more than 255 keys");
        KeymapKey k;
        k.line = l.number;
        k.x = static_cast<std::uint8_t>(parseInteger(w[1], 0, 255, file, l.number));
        k.y = static_cast<std::uint8_t>(parseInteger(w[2], 0, 255, file, l.number));
        k.width = static_cast<std::uint8_t>(parseInteger(w[3], 1, 255, file, l.number));
        k.height = static_cast<std::uint8_t>(parseInteger(w[4], 1, 255, file, l.number));
        k.art = w[5];
        if (!validArt(k.art))
            throw SourceError(file, l.number, "art name '" + k.art + "' is not 1-7 lower-case letters, digits or '_'");
        k.code = parseCode(w[6], file, l.number);
        if (w.size() == 8) {
            k.shiftable = true;
            k.shiftCode = parseCode(w[7], file, l.number);
        }
        source.keys.push_back(k);
    }
    if (source.keys.empty()) throw SourceError(file, 1, "no keys");
    return source;
}

Bytes buildKeymap(const KeymapSource& source)
{
    Bytes out;
    putU8(out, static_cast<std::uint32_t>(source.keys.size()));
    // Growing from one byte to four adds the three zero bytes after the count.
    out.resize(4, 0);
    for (const KeymapKey& k : source.keys) {
        putU8(out, 0);
        putU8(out, k.x);
        putU8(out, k.y);
        putU16(out, 0);
        // copy() adds no terminator; the zeroed array supplies it, as at most seven characters are
        // copied.
        char name[8] = {};
        k.art.copy(name, MAX_ART);
        putBytes(out, name, sizeof name);
        putU8(out, k.code);
        putU8(out, k.shiftable ? 1 : 0);
        putU8(out, k.shiftable ? k.shiftCode : 0);
        putU32(out, 0);
    }
    return out;
}

std::vector<KeyFace> keyFaces(const std::vector<KeymapSource>& sources)
{
    // Shared by all the sources, so two keymaps may use the same art if its look agrees. The
    // pointers stay valid because the sources are not changed here.
    std::map<std::string, const KeymapKey*> seen;
    std::vector<KeyFace> faces;
    for (const KeymapSource& s : sources) {
        for (const KeymapKey& k : s.keys) {
            const auto [it, added] = seen.emplace(k.art, &k);
            if (!added) {
                const KeymapKey& o = *it->second;
                // Position is left out: the same art may stand in several places. shiftCode is 0
                // for keys without a shifted code, so comparing it is harmless there.
                if (o.width != k.width || o.height != k.height || o.code != k.code || o.shiftable != k.shiftable ||
                    o.shiftCode != k.shiftCode)
                    throw SourceError(s.file, k.line, "art '" + k.art + "' was given another look before");
                continue;
            }
            faces.push_back({k.art + "_up", faceSvg(k.width, k.height, label(k.code))});
            if (k.shiftable) faces.push_back({k.art + "_shift_up", faceSvg(k.width, k.height, label(k.shiftCode))});
        }
    }
    return faces;
}

} // namespace writer
