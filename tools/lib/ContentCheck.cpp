/*
 * Turns the names list and the allow-list into plain names and sorts the names into present,
 * missing and failing. Both readers expand patterns through expandNamePattern, so an allowed
 * pattern matches by the exact names it yields. checkContent knows nothing about the data itself:
 * it asks the caller's present function about each name and does the counting.
 */
#include "lib/ContentCheck.h"

#include "lib/SourceText.h"

#include <cctype>

namespace writer {

namespace {

// The values of one brace group's text ("A-Z", "0-29", "x,y").
std::vector<std::string> groupValues(const std::string& group, const std::string& file, int line)
{
    // A comma decides first: "a-b,c" is the two alternatives "a-b" and "c". Without a comma, a
    // dash makes the group a range, and a group with neither is a single value.
    std::vector<std::string> values;
    const std::size_t dash = group.find('-');
    if (group.find(',') == std::string::npos && dash != std::string::npos) {
        const std::string from = group.substr(0, dash), to = group.substr(dash + 1);
        const bool letters = from.size() == 1 && to.size() == 1 && std::isalpha(static_cast<unsigned char>(from[0])) &&
                             std::isalpha(static_cast<unsigned char>(to[0]));
        if (letters) {
            // Both ends must have the same case, because a range such as A-z would also take in
            // the punctuation between Z and a.
            if (from[0] > to[0] ||
                std::isupper(static_cast<unsigned char>(from[0])) != std::isupper(static_cast<unsigned char>(to[0])))
                throw SourceError(file, line, "bad letter range {" + group + "}");
            for (char c = from[0]; c <= to[0]; ++c)
                values.emplace_back(1, c);
            return values;
        }
        const long long low = parseInteger(from, 0, 99999, file, line);
        // low is passed as the smallest value allowed for high, which rules out a reversed range.
        // Numbers are written without padding, so 9-11 gives "9", "10" and "11".
        const long long high = parseInteger(to, low, 99999, file, line);
        for (long long n = low; n <= high; ++n)
            values.push_back(std::to_string(n));
        return values;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = group.find(',', start);
        // At the last alternative comma is npos, and substr cuts the oversized count at the end of
        // the text. A trailing comma leaves an empty value, which is refused below, as is an empty
        // group.
        values.push_back(group.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (const std::string& v : values)
        if (v.empty()) throw SourceError(file, line, "empty alternative in {" + group + "}");
    return values;
}

} // namespace

// Splits the pattern into pieces, then walks them depth first, so the last group changes fastest:
// "{a,b}{0-1}" gives a0, a1, b0, b1. A pattern without braces gives just itself.
std::vector<std::string> expandNamePattern(const std::string& pattern, const std::string& file, int line)
{
    // Literal pieces and groups in order; a back-reference {=N} repeats the
    // value the N-th group took.
    struct Piece {
        std::string text;
        std::vector<std::string> values;
        int backRef = 0; // 1-based group number
        bool group = false;
    };
    std::vector<Piece> pieces;
    int groups = 0;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        const std::string text = pattern.substr(at, open - at);
        if (text.find('}') != std::string::npos) throw SourceError(file, line, "'}' without '{' in " + pattern);
        if (!text.empty()) pieces.push_back({text, {}, 0, false});
        if (open == std::string::npos) break;
        const std::size_t close = pattern.find('}', open);
        // A second '{' before the closing brace is refused too, so groups cannot nest.
        if (close == std::string::npos || pattern.find('{', open + 1) < close)
            throw SourceError(file, line, "unclosed '{' in " + pattern);
        const std::string inner = pattern.substr(open + 1, close - open - 1);
        Piece p;
        p.group = true;
        if (!inner.empty() && inner[0] == '=') {
            // The upper limit is the number of value groups read so far, so a reference can only
            // point backwards. Back-references are not counted as groups themselves: "{a,b}_{=1}"
            // gives a_a and b_b.
            p.backRef = static_cast<int>(parseInteger(inner.substr(1), 1, groups, file, line));
        } else {
            p.values = groupValues(inner, file, line);
            ++groups;
        }
        pieces.push_back(std::move(p));
        at = close + 1;
    }
    std::vector<std::string> out;
    // Holds the current value of each group entered so far, in group order, so group N is at index
    // N-1. The pointers lead into pieces, which must not change during the walk.
    std::vector<const std::string*> chosen;
    std::string name;
    // The lambda receives itself as self because it cannot call itself by name while its type is
    // being deduced.
    auto walk = [&](auto& self, std::size_t i) -> void {
        if (i == pieces.size()) {
            out.push_back(name);
            return;
        }
        const Piece& p = pieces[i];
        const std::size_t keep = name.size();
        if (!p.group) {
            name += p.text;
            self(self, i + 1);
        } else if (p.backRef) {
            name += *chosen[static_cast<std::size_t>(p.backRef - 1)];
            self(self, i + 1);
        } else
            for (const std::string& v : p.values) {
                chosen.push_back(&v);
                name += v;
                self(self, i + 1);
                name.resize(keep);
                chosen.pop_back();
            }
        // Each call hands name back at the length it found, so the caller can append its next
        // value to the same prefix.
        name.resize(keep);
    };
    walk(walk, 0);
    return out;
}

std::vector<ContentName> readContentNames(const std::string& text, const std::string& file)
{
    static const std::set<std::string> kinds = {"sprite", "file", "sound", "string"};
    std::vector<ContentName> names;
    std::set<std::string> seen;
    for (const SourceLine& l : readSourceLines(text, file)) {
        if (l.words.size() != 4) throw SourceError(file, l.number, "expected 'KIND AREA REACH NAME'");
        if (!kinds.count(l.words[0]))
            throw SourceError(file, l.number, "kind is sprite, file, sound or string, not '" + l.words[0] + "'");
        for (std::string& n : expandNamePattern(l.words[3], file, l.number)) {
            // The kind is part of the key, so a sprite and a sound may share a name. The same kind
            // and name twice is an error even under another area, or when two patterns overlap.
            if (!seen.insert(l.words[0] + " " + n).second) throw SourceError(file, l.number, n + " is listed twice");
            names.push_back({l.words[0], l.words[1], l.words[2], std::move(n), l.number});
        }
    }
    return names;
}

ContentAllowList readContentAllowList(const std::string& text, const std::string& file)
{
    ContentAllowList allowed;
    for (const SourceLine& l : readSourceLines(text, file)) {
        if (l.words.size() != 2 || (l.words[0] != "area" && l.words[0] != "name"))
            throw SourceError(file, l.number, "expected 'area AREA' or 'name PATTERN'");
        if (l.words[0] == "area")
            allowed.areas.insert(l.words[1]);
        else
            for (std::string& n : expandNamePattern(l.words[1], file, l.number))
                allowed.names.insert(std::move(n));
    }
    return allowed;
}

bool isMainRoad(const std::string& reach)
{
    // Matches these two values exactly; every other reach, "M2" included, can be missing without
    // causing a failure.
    return reach == "M" || reach == "M1";
}

ContentReport checkContent(const std::vector<ContentName>& names, const ContentAllowList& allowed,
                           const std::function<bool(const ContentName&)>& present)
{
    ContentReport report;
    for (const ContentName& n : names) {
        // The first name of an area creates its entry with zero counts.
        ContentReport::Area& area = report.areas[n.area];
        ++area.total;
        if (present(n)) continue;
        ++area.missing;
        report.missing.push_back(n);
        // Either an allowed area or an allowed name is enough to excuse a name, which still stays
        // in the missing list.
        if (isMainRoad(n.reach) && !allowed.areas.count(n.area) && !allowed.names.count(n.name))
            report.failures.push_back(n);
    }
    for (const std::string& a : allowed.areas) {
        // find adds no entry, so an allowed area without any listed names stays out of the report
        // and is not called complete.
        auto it = report.areas.find(a);
        if (it != report.areas.end() && it->second.missing == 0) report.completeAllowedAreas.push_back(a);
    }
    return report;
}

} // namespace writer
