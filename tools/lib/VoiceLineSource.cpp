/*
 * Turns the text of the speaker, line, effect and tune lists into checked names, and those names
 * into the source of a C++ header of typed constants. The parsers share wordsOf, which splits a
 * text into numbered lines of words, and unusableName, which tells why a name could not be
 * declared; the first bad line throws a SourceError. Speakers must be parsed first, since
 * parseVoiceLines checks each line against them. voiceLinesHeader does no checking of its own and
 * writes the names as they come, so it relies on lists that have passed the parsers.
 */
#include "lib/VoiceLineSource.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "lib/SourceText.h"

namespace writer {

namespace {

// Accepts letters, digits and '_', with no digit in front; an empty word is refused before word[0]
// is looked at. The casts matter because isalnum and isdigit are undefined for a negative char,
// which a byte of UTF-8 text can be. Keywords pass here and are left to unusableName.
bool isIdentifier(const std::string& word)
{
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The lines of a text without comments, split into words.
std::vector<std::pair<int, std::vector<std::string>>> wordsOf(const std::string& text)
{
    // Blank lines and lines of comment alone give no entry, so each entry has at least one word
    // and callers may read words[0] unchecked. The number still counts the skipped lines, which
    // keeps error messages pointing at the right place in the text.
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            // Only a '#' that begins a word starts a comment: "Hi # note" keeps one word, while
            // "Hi#note" is kept whole.
            if (word[0] == '#') break;
            words.push_back(word);
        }
        if (!words.empty()) lines.emplace_back(number, std::move(words));
    }
    return lines;
}

// One speaker Fox gives "voice::Fox"; Fox and Owl give "voice::Chorus<voice::Fox, voice::Owl>".
// The order is kept, so Owl+Fox is another type than Fox+Owl. The list must not be empty, which
// parseVoiceLines sees to.
std::string voiceType(const std::vector<std::string>& speakers)
{
    if (speakers.size() == 1) return "voice::" + speakers[0];
    std::string type = "voice::Chorus<";
    for (std::size_t i = 0; i < speakers.size(); ++i)
        type += (i ? ", voice::" : "voice::") + speakers[i];
    return type + ">";
}

// NAME_<n>: the prefix "NAME_" and n, for a number of up to three digits
// without a leading zero; else no prefix.
std::pair<std::string, int> numbered(const std::string& name)
{
    // Finds the last character that is no digit. For "Hello_12" that is the '_' at 5, which gives
    // the prefix "Hello_" and the number 12. A name of digits alone, one that ends in no digit,
    // and one with something other than '_' before the digits all give an empty prefix.
    const std::size_t digits = name.find_last_not_of("0123456789");
    if (digits == std::string::npos || digits + 1 == name.size() || name[digits] != '_') return {};
    // The first test turns away 0 and 01, so two different names can't yield the same prefix and
    // number. The second counts the '_' along with the digits: "Hello_999" has 9 - 5 = 4 and
    // passes, "Hello_1000" has 5 and does not. That also keeps stoi far from overflow.
    if (name[digits + 1] == '0' || name.size() - digits > 4) return {};
    return {name.substr(0, digits + 1), std::stoi(name.substr(digits + 1))};
}

std::vector<std::string> wordsOfName(const std::string& prefix)
{
    // getline gives no empty word after a final '_', so the prefix "Ask_Fox_" splits into "Ask"
    // and "Fox" only.
    std::vector<std::string> words;
    std::istringstream in(prefix);
    for (std::string word; std::getline(in, word, '_');)
        words.push_back(word);
    return words;
}

// The same name with one other word between its '_'s.
bool siblings(const std::string& a, const std::string& b)
{
    const std::vector<std::string> x = wordsOfName(a), y = wordsOfName(b);
    if (x.size() != y.size()) return false;
    // "Ask_Fox_" and "Ask_Owl_" differ in one word and are siblings. Equal names count 0 and are
    // not, and neither are names with different numbers of words.
    int differ = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        differ += x[i] != y[i];
    return differ == 1;
}

// The set is built on the first call and shared by later ones, as in the three functions after it.
// Matching is exact, so "Class" is not caught by "class".
const std::set<std::string>& keywords()
{
    static const std::set<std::string> words = {
        // C++20's keywords and alternative tokens, and GNU C++'s typeof.
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
        "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
        "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "typeof",
        // Identifiers with a meaning of their own.
        "final", "override", "import", "module"};
    return words;
}

const std::set<std::string>& lowerCaseMacros()
{
    // The standard library's macros that are not all capitals, and those the
    // system's headers define (GNU C++ predefines unix and linux).
    static const std::set<std::string> words = {"errno",  "assert",  "offsetof", "setjmp", "va_start", "va_arg",
                                                "va_end", "va_copy", "stdin",    "stdout", "stderr",   "unix",
                                                "linux",  "i386",    "major",    "minor",  "makedev",  "alloca"};
    return words;
}

// Must be kept in step with voiceLinesHeader: a namespace or class added to its output at the
// level of vo has to be added here too, or a line of that name would clash with it in the
// generated header.
const std::set<std::string>& headerNames()
{
    // What the generated header and game/foundation/VoiceLine.h declare in
    // namespace vo, and the namespaces they name from inside it.
    static const std::set<std::string> words = {
        "voice",   "line",      "family",     "effect",     "fx",          "tune",     "music",
        "Lines",   "VoiceLine", "LetterLine", "letterLine", "WordLine",    "wordLine", "WordMachine",
        "AnyLine", "Sings",     "LineOf",     "plain",      "VoiceFamily", "VoiceId",  "IdOf",
        "Effect",  "Tune",      "LetterSong", "letterSong", "std",         "game",     "nameOf"};
    return words;
}

const std::set<std::string>& memberNames()
{
    // What a constant's type inherits and its users read: a line's Voice and
    // name(), a family's size(). A type of that name would hide them (the
    // line named Voice would be said in no character's voice).
    static const std::set<std::string> words = {"Voice", "name", "size"};
    return words;
}

} // namespace

// The first reason that applies is returned, so the order of the tests decides the message when
// several hold. Callers pass names that isIdentifier has accepted. They read the empty result as
// "usable", so each new rule must return some text.
std::string unusableName(const std::string& name, const std::set<std::string>& macros)
{
    if (keywords().count(name)) return "a C++ keyword";
    if (lowerCaseMacros().count(name)) return "a macro of the standard library or the system";
    if (macros.count(name)) return "a macro of the headers a source includes beside it (the system's, the libraries')";
    // The size test lets a single capital such as "A" through. Digits and '_' count as capitals
    // here, so "HELLO_1" is refused while "Hello_1" passes.
    if (name.size() > 1 && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                   c == '_';
        }))
        return "all capitals, as macros are named (NULL, EOF)";
    if (name[0] == '_' || name.find("__") != std::string::npos)
        return "reserved to the compiler (a leading '_' or a '__')";
    if (headerNames().count(name)) return "a name the generated header itself declares in namespace vo";
    if (memberNames().count(name)) return "a member of the type its constant derives from, which the name would hide";
    return "";
}

// A name is read up to the next blank and then cut at its '(': "#define MAX(a,b) ..." gives "MAX".
// Without a '(' find returns npos and substr keeps the whole word. Lines that don't begin with the
// word "#define", or that name nothing after it, are skipped.
std::set<std::string> parseMacroNames(const std::string& text)
{
    std::set<std::string> names;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string define, name;
        if (!(words >> define >> name) || define != "#define") continue;
        names.insert(name.substr(0, name.find('(')));
    }
    return names;
}

std::vector<std::string> parseSpeakerNames(const std::string& text, const std::string& file)
{
    std::vector<std::string> names;
    for (const auto& [number, words] : wordsOf(text)) {
        if (words[0] != "speaker") continue;
        if (words.size() < 2 || !isIdentifier(words[1]))
            throw SourceError(file, number, "a speaker needs a name that is an identifier");
        names.push_back(words[1]);
    }
    if (names.empty()) throw SourceError(file, 1, "no speaker");
    return names;
}

// Works in two stages. Each line is first checked by itself and added to the result; then the
// rules about families, which need the whole list, are checked over the finished vector. The words
// after the speaker are only required to exist and are not kept.
std::vector<VoiceLineEntry> parseVoiceLines(const std::string& text, const std::string& file,
                                            const std::vector<std::string>& speakers,
                                            const std::set<std::string>& macros)
{
    std::vector<VoiceLineEntry> lines;
    std::map<std::string, int> seen;
    for (const auto& [number, words] : wordsOf(text)) {
        const std::string& name = words[0];
        if (!isIdentifier(name))
            throw SourceError(file, number, "the line name \"" + name + "\" is no identifier (letters, digits, '_')");
        if (const std::string why = unusableName(name, macros); !why.empty())
            throw SourceError(file, number, "the line name \"" + name + "\" cannot be a constant: " + why);
        if (words.size() < 2) throw SourceError(file, number, name + " has no speaker");
        if (words.size() < 3) throw SourceError(file, number, name + " has no words");
        // emplace leaves an existing entry alone, so for a repeat `at` still points to the first
        // use and its line number can be named in the message.
        if (const auto [at, fresh] = seen.emplace(name, number); !fresh)
            throw SourceError(file, number, name + " repeats the line of line " + std::to_string(at->second));
        VoiceLineEntry entry{name, {}, number};
        const std::string& speaker = words[1];
        // Has to come before the split below: getline drops the empty piece after a final '+', so
        // "Fox+" would otherwise pass as plain "Fox". front and back are allowed because a word
        // from wordsOf is never empty.
        if (speaker.front() == '+' || speaker.back() == '+' || speaker.find("++") != std::string::npos)
            throw SourceError(file, number,
                              name + "'s speaker \"" + speaker + "\" has a '+' with no speaker beside it");
        std::istringstream chorus(speaker);
        for (std::string one; std::getline(chorus, one, '+');) {
            if (std::find(speakers.begin(), speakers.end(), one) == speakers.end())
                throw SourceError(file, number, name + "'s speaker \"" + one + "\" is no speaker of speakers.txt");
            // Keeps a chorus free of repeats, so "Fox+Fox" is refused here and not written out as
            // a type that lists one voice twice.
            if (std::find(entry.speakers.begin(), entry.speakers.end(), one) != entry.speakers.end())
                throw SourceError(file, number, name + " names " + one + " twice");
            entry.speakers.push_back(one);
        }
        if (entry.speakers.empty() || entry.speakers.size() > 3)
            throw SourceError(file, number, name + " needs one speaker, or two or three joined by '+'");
        lines.push_back(std::move(entry));
    }
    // A family is picked by number: its lines must share one speaker.
    std::map<std::string, const VoiceLineEntry*> families;
    // From here on `lines` no longer grows. The maps below hold pointers into it, which another
    // push_back could leave dangling.
    for (const VoiceLineEntry& entry : lines) {
        // A wider test than numbered(): it also takes "Hello_0", "Hello_01" and "Hello_1000".
        // Lines with such numbers must therefore share their speaker as well, though the gap check
        // below doesn't see them.
        const std::size_t digits = entry.name.find_last_not_of("0123456789");
        if (digits == std::string::npos || digits + 1 == entry.name.size() || entry.name[digits] != '_') continue;
        const std::string prefix = entry.name.substr(0, digits + 1);
        // The first line of a prefix sets the speakers for the rest. The vectors are compared in
        // order, so Fox+Owl and Owl+Fox don't match.
        const auto [first, fresh] = families.emplace(prefix, &entry);
        if (!fresh && first->second->speakers != entry.speakers)
            throw SourceError(file, entry.line,
                              "the family " + prefix + "<n> holds lines of more than one speaker: " + entry.name +
                                  " is said by " + voiceType(entry.speakers) + ", " + first->second->name + " (line " +
                                  std::to_string(first->second->line) + ") by " + voiceType(first->second->speakers));
    }
    // The numbered sets: a set holding a line 1 and a line 2 is a family,
    // and a gap in it is refused unless a sibling set explains it.
    std::map<std::string, std::map<int, const VoiceLineEntry*>> sets;
    // No entry is overwritten here, since names are unique by now and numbered() gives each its
    // own prefix and number. The inner map is sorted by number, so the gap scan goes upwards and
    // meets the lowest gap first.
    for (const VoiceLineEntry& entry : lines)
        if (const auto [prefix, n] = numbered(entry.name); !prefix.empty()) sets[prefix][n] = &entry;
    const auto numbersOf = [](const std::map<int, const VoiceLineEntry*>& set) {
        std::set<int> numbers;
        for (const auto& [n, entry] : set)
            numbers.insert(n);
        return numbers;
    };
    for (const auto& [prefix, set] : sets) {
        // Without both a 1 and a 2 the numbers are taken as part of ordinary names: "Level_3" and
        // "Level_7" alone may stand with a gap between them.
        if (!set.count(1) || !set.count(2)) continue;
        const std::set<int> mine = numbersOf(set);
        for (const auto& [n, entry] : set) {
            if (n == 1 || set.count(n - 1)) continue;
            // Line n follows a gap: the numbers before it that this set lacks.
            bool explained = false;
            for (const auto& [other, otherSet] : sets) {
                // Let "Ask_Fox_" hold 1, 2 and 5, so that n is 5 and the numbers 3 and 4 are
                // missing. A sibling "Ask_Owl_" with 3 and 4 explains the gap, and so does one
                // with exactly 1, 2 and 5. The missing numbers must all be in one sibling; two
                // that hold one each don't add up.
                if (other == prefix || !siblings(prefix, other)) continue;
                const std::set<int> theirs = numbersOf(otherSet);
                bool holdsMissing = true;
                for (int missing = 1; missing < n; ++missing)
                    if (!mine.count(missing) && !theirs.count(missing)) holdsMissing = false;
                if (holdsMissing || theirs == mine) explained = true;
            }
            if (explained) continue;
            // Walks down from n - 1 to the lowest number of this gap, for the message. With 1, 2
            // and 5 it starts at 4, moves to 3 and stops there because 2 exists.
            int missing = n - 1;
            while (missing > 1 && !set.count(missing - 1))
                --missing;
            throw SourceError(file, entry->line,
                              "the family " + prefix + "<n> has a gap: " + entry->name + " follows no " + prefix +
                                  std::to_string(missing) + ", so no family " + prefix + " could be picked from");
        }
    }
    // A bare NAME_ beside the family NAME_1..: the two constants would clash.
    for (const VoiceLineEntry& entry : lines) {
        // The keys of `sets` end in '_', so only a line such as "Hello_" can match. A match with
        // any numbered set is refused, even one that is no family, such as a lone "Hello_3".
        const auto set = sets.find(entry.name);
        if (set == sets.end()) continue;
        const VoiceLineEntry* first = set->second.begin()->second;
        throw SourceError(file, entry.line,
                          "the line " + entry.name + " has the name of the family of " + first->name + " (line " +
                              std::to_string(first->line) + ")");
    }
    return lines;
}

// Lines whose first word has neither extension are skipped without an error, and the extension
// must be in lower case. Results keep the order of the file.
std::vector<std::string> parseVoiceQueueEffects(const std::string& text, const std::string& file,
                                                const std::set<std::string>& macros)
{
    std::vector<std::string> names;
    // Each stem is one constant: an effect named twice, or one stem with both
    // extensions, would declare it twice.
    std::map<std::string, int> seen;
    for (const auto& [number, words] : wordsOf(text)) {
        const std::string& name = words[0];
        // Guards the subtraction below, which would wrap around for a shorter name. A bare ".ogg",
        // having no stem, is skipped too.
        if (name.size() <= 4) continue;
        const std::string tail = name.substr(name.size() - 4);
        if (tail != ".ogg" && tail != ".wav") continue;
        // The stem must be an identifier, so "door.old.wav" is refused for its inner '.'.
        // voiceLinesHeader depends on this: it cuts names at their first '.' and must arrive at
        // the same stem.
        const std::string stem = name.substr(0, name.size() - 4);
        if (!isIdentifier(stem)) throw SourceError(file, number, "the effect name \"" + name + "\" is no identifier");
        if (const std::string why = unusableName(stem, macros); !why.empty())
            throw SourceError(file, number, "the effect name \"" + name + "\" cannot be a constant: " + why);
        if (const auto [at, fresh] = seen.emplace(stem, number); !fresh)
            throw SourceError(file, number,
                              "the effect " + name + " repeats the effect " + stem + " of line " +
                                  std::to_string(at->second) + ": one name, one effect");
        // The voice queue plays a bare name as an ".ogg" file.
        names.push_back(tail == ".ogg" ? stem : name);
    }
    return names;
}

// Repeats are looked for among the tunes only. A tune may share its stem with an effect or a line,
// because the generated header puts their types and constants in separate namespaces.
std::vector<std::string> parseTunes(const std::string& text, const std::string& file,
                                    const std::set<std::string>& macros)
{
    std::vector<std::string> names;
    // Each stem is one constant, as for the effects.
    std::map<std::string, int> seen;
    for (const auto& [number, words] : wordsOf(text)) {
        if (words[0] != "tune") continue;
        // A "tune" line without a file gives an empty name, which has no '.' and so fails the test
        // below with the same message as a file without an extension.
        const std::string name = words.size() > 1 ? words[1] : "";
        const std::size_t dot = name.rfind('.');
        const std::string stem = name.substr(0, dot);
        if (dot == std::string::npos || !isIdentifier(stem))
            throw SourceError(file, number, "the tune \"" + name + "\" is no file named by an identifier");
        if (const std::string why = unusableName(stem, macros); !why.empty())
            throw SourceError(file, number, "the tune \"" + name + "\" cannot be a constant: " + why);
        if (const auto [at, fresh] = seen.emplace(stem, number); !fresh)
            throw SourceError(file, number,
                              "the tune " + name + " repeats the tune " + stem + " of line " +
                                  std::to_string(at->second) + ": one name, one tune");
        names.push_back(name);
    }
    return names;
}

// The order of the output matters: forward declarations, then the class Lines that befriends them,
// then the types that call its makers, and each group of constants after its types. Names go into
// the string literals unescaped, which works for identifiers with an extension.
std::string voiceLinesHeader(const std::vector<VoiceLineEntry>& lines, const std::vector<std::string>& effects,
                             const std::vector<std::string>& tunes)
{
    // Families numbered 1..N without a gap.
    std::map<std::string, std::map<int, const VoiceLineEntry*>> numberedSets;
    for (const VoiceLineEntry& e : lines)
        if (const auto [prefix, n] = numbered(e.name); !prefix.empty()) numberedSets[prefix][n] = &e;
    std::map<std::string, std::map<int, const VoiceLineEntry*>> families;
    // The numbers are distinct and start at 1 or above, so the largest equals the count only when
    // none is missing: 1, 2, 3 gives 3 and 3, while 1, 2, 5 gives 5 and 3. A set whose gap a
    // sibling explained thus gets no family constant, though its lines keep theirs. A lone
    // "Hello_1" makes a family of one.
    for (const auto& [prefix, members] : numberedSets)
        if (members.rbegin()->first == int(members.size())) families.emplace(prefix, members);
    const auto stemOf = [](const std::string& name) { return name.substr(0, name.find('.')); };

    std::ostringstream out;
    out << "#pragma once\n// Made by mkvoicelines from data/audio/lines.txt, effects.txt and tunes.txt: do not "
           "edit.\n\n#include \"game/foundation/VoiceLine.h\"\n\nnamespace vo {\n\n";
    const auto declare = [&out](const char* space, const auto& names, const auto& nameOf) {
        out << "namespace " << space << " {\n";
        for (const auto& n : names)
            out << "struct " << nameOf(n) << ";\n";
        out << "} // namespace " << space << "\n";
    };
    const auto lineName = [](const VoiceLineEntry& e) { return e.name; };
    const auto familyName = [](const auto& family) { return family.first; };
    // A friend declaration with a qualified name, such as "friend struct line::Hello_1", needs
    // that type declared beforehand, so these come before the class Lines.
    declare("line", lines, lineName);
    declare("family", families, familyName);
    declare("effect", effects, stemOf);
    declare("tune", tunes, stemOf);

    out << "\n// The one maker of lines, families, effects and tunes from names: the types\n"
           "// below, each made from its line of lines.txt, effects.txt or tunes.txt.\nclass Lines {\n";
    for (const VoiceLineEntry& e : lines)
        out << "    friend struct line::" << e.name << ";\n";
    for (const auto& [prefix, members] : families)
        out << "    friend struct family::" << prefix << ";\n";
    for (const std::string& name : effects)
        out << "    friend struct effect::" << stemOf(name) << ";\n";
    for (const std::string& name : tunes)
        out << "    friend struct tune::" << stemOf(name) << ";\n";
    // The makers are written with no access specifier and are thus private to the class, open only
    // to the friends listed above them. Being consteval, they can run only at compile time.
    out << "\n    template <class V>\n    static consteval VoiceLine<V> makeLine(const char* name)\n    {\n"
           "        return VoiceLine<V>(name);\n    }\n"
           "    template <class V, std::size_t N>\n"
           "    static consteval VoiceFamily<V, N> makeFamily(const char* const (&names)[N])\n    {\n"
           "        return VoiceFamily<V, N>(names);\n    }\n"
           "    static consteval Effect makeEffect(const char* name) { return Effect(name); }\n"
           "    static consteval Tune makeTune(const char* name) { return Tune(name); }\n};\n\n";

    out << "namespace line {\n";
    for (const VoiceLineEntry& e : lines) {
        const std::string voice = voiceType(e.speakers);
        out << "struct " << e.name << " : VoiceLine<" << voice << "> {\n    consteval " << e.name
            << "() : VoiceLine(Lines::makeLine<" << voice << ">(\"" << e.name << "\")) {}\n};\n";
    }
    out << "} // namespace line\n\n";
    // The type stays in namespace line and the constant goes into vo, which lets both have the
    // same name. inline makes the constant one object however many sources include the header.
    for (const VoiceLineEntry& e : lines)
        out << "inline constexpr line::" << e.name << ' ' << e.name << ";\n";

    out << "\nnamespace family {\n";
    for (const auto& [prefix, members] : families) {
        // The first member's speakers stand for the whole family, which is right only because
        // parseVoiceLines refuses a family with mixed speakers.
        const std::string arguments =
            "<" + voiceType(members.begin()->second->speakers) + ", " + std::to_string(members.size()) + ">";
        out << "struct " << prefix << " : VoiceFamily" << arguments << " {\n    consteval " << prefix
            << "() : VoiceFamily(Lines::makeFamily" << arguments << "({";
        // The map is sorted and a family has no gap, so the name of number n lands at index n - 1.
        // Starting at 1 is also what makes `number > 1` put a comma before each name but the
        // first.
        for (const auto& [number, e] : members)
            out << (number > 1 ? ", " : "") << '"' << e->name << '"';
        out << "})) {}\n};\n";
    }
    out << "} // namespace family\n\n";
    for (const auto& [prefix, members] : families)
        out << "inline constexpr family::" << prefix << ' ' << prefix << ";\n";

    // An effect, like a line, has a type of its own that alone may make it.
    out << "\nnamespace effect {\n";
    // The type is named by the stem, but the maker gets the name as parsed: "door.wav" becomes
    // struct door made from "door.wav", and an effect from "door.ogg" is made from "door".
    for (const std::string& name : effects)
        out << "struct " << stemOf(name) << " : Effect {\n    consteval " << stemOf(name)
            << "() : Effect(Lines::makeEffect(\"" << name << "\")) {}\n};\n";
    out << "} // namespace effect\n\nnamespace fx {\n";
    for (const std::string& name : effects)
        out << "inline constexpr effect::" << stemOf(name) << ' ' << stemOf(name) << ";\n";
    out << "} // namespace fx\n\nnamespace tune {\n";
    for (const std::string& name : tunes)
        out << "struct " << stemOf(name) << " : Tune {\n    consteval " << stemOf(name)
            << "() : Tune(Lines::makeTune(\"" << name << "\")) {}\n};\n";
    out << "} // namespace tune\n\nnamespace music {\n";
    for (const std::string& name : tunes)
        out << "inline constexpr tune::" << stemOf(name) << ' ' << stemOf(name) << ";\n";
    out << "} // namespace music\n\n} // namespace vo\n";
    return out.str();
}

} // namespace writer
