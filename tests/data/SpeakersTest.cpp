// Every voice line is recorded in the voice of the character the title has
// say it: a line the screen animates Klomper for, said in Fennet's voice,
// tells a child that Klomper speaks with her voice. The title's call sites
// name the character who says a line (`m_fennet.say("...")`,
// `say(nubbo, "...")`, `chooseAndPlayVO(&m_nubbo, "PREFIX_", ...)`,
// `fennetSays(...)`); each line a call site can say is held to the speaker
// lines.txt records it in, or, for a letter's name or sound, to the speaker
// its file is named for. A line passed as a constant, a table or a variable
// set in the same function is followed to its literals; a helper that passes
// its own parameter on is checked where it is called.
//
// Every call site is accounted for: one whose character or line cannot be
// read is a failure naming it, unless its function is in the short list of
// call sites left to the whole-title runs (tests/support/SpeakersLeftToRuns.h),
// where every line said is held to its speaker as it is said and the runs
// prove that each listed call site is reached.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/SpeakersLeftToRuns.h"

namespace speakers_test {

namespace {

namespace fs = std::filesystem;

// lines.txt: a line's name -> its speaker, "A+B" for a chorus.
std::map<std::string, std::string> speakersOfLines()
{
    std::map<std::string, std::string> speakers;
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/lines.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, speaker;
        if (words >> name >> speaker) speakers[name] = speaker;
    }
    return speakers;
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// One source file: its text with comments blanked, and its code, where the
// insides of string and character literals are blanked too (the quotes
// kept), so that braces and parentheses in either mislead no search. Both
// keep every offset and line break of the file.
struct Source {
    std::string file; // relative to the source folder
    std::string text;
    std::string code;
    struct Function {
        std::string name; // as declared: "Pinwhirl::fennetSays", "say"
        std::vector<std::string> parameters;
        std::size_t body = 0, end = 0; // its braces
    };
    std::vector<Function> functions; // outermost function bodies, in order

    std::string lineOf(std::size_t at) const
    {
        return file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n'));
    }
    const Function* functionAt(std::size_t at) const
    {
        for (const Function& f : functions)
            if (f.body < at && at < f.end) return &f;
        return nullptr;
    }
};

// The offset of the bracket that closes the one at `open`, in code.
std::size_t closing(const std::string& code, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == '(' || code[i] == '[' || code[i] == '{') ++depth;
        if (code[i] == ')' || code[i] == ']' || code[i] == '}')
            if (--depth == 0) return i;
    }
    return std::string::npos;
}

// The offset of the bracket that opens the one at `close`, in code.
std::size_t opening(const std::string& code, std::size_t close)
{
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (code[i] == ')' || code[i] == ']' || code[i] == '}') ++depth;
        if (code[i] == '(' || code[i] == '[' || code[i] == '{')
            if (--depth == 0) return i;
    }
    return std::string::npos;
}

// The identifier, qualified with its classes ("A::b"), that ends before `end`.
std::string nameBefore(const std::string& code, std::size_t end)
{
    while (end > 0 && isSpace(code[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && (isWordChar(code[begin - 1]) || code[begin - 1] == ':' || code[begin - 1] == '~'))
        --begin;
    return code.substr(begin, end - begin);
}

// Splits a bracketed list's inside at its top-level commas.
std::vector<std::pair<std::size_t, std::size_t>> topLevelParts(const std::string& code, std::size_t begin,
                                                               std::size_t end)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    int depth = 0;
    std::size_t from = begin;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (c == ',' && depth == 0) {
            parts.emplace_back(from, i);
            from = i + 1;
        }
    }
    if (!trimmed(code.substr(from, end - from)).empty() || !parts.empty()) parts.emplace_back(from, end);
    return parts;
}

Source readSource(const std::string& file, const std::string& content)
{
    Source s{file, content, content, {}};
    // Comments out of both; literals' insides out of the code.
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content.compare(i, 2, "//") == 0) {
            for (; i < content.size() && content[i] != '\n'; ++i)
                s.text[i] = s.code[i] = ' ';
        } else if (content.compare(i, 2, "/*") == 0) {
            const std::size_t end = std::min(content.find("*/", i + 2), content.size() - 2) + 2;
            for (; i < end; ++i)
                if (content[i] != '\n') s.text[i] = s.code[i] = ' ';
            --i;
        } else if (content[i] == '"' || content[i] == '\'') {
            const char quote = content[i];
            for (++i; i < content.size() && content[i] != quote; ++i) {
                if (content[i] == '\\') s.code[i++] = ' ';
                if (i < content.size() && content[i] != '\n') s.code[i] = ' ';
            }
        }
    }
    // The outermost function bodies: a brace after a parameter list, not a
    // lambda's nor a statement's.
    const std::string& code = s.code;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] != '{') continue;
        std::size_t j = i;
        for (;;) { // past const, override, noexcept...
            while (j > 0 && isSpace(code[j - 1]))
                --j;
            std::size_t w = j;
            while (w > 0 && isWordChar(code[w - 1]))
                --w;
            const std::string word = code.substr(w, j - w);
            if (word == "const" || word == "override" || word == "noexcept" || word == "final" || word == "mutable") {
                j = w;
                continue;
            }
            break;
        }
        if (j == 0 || code[j - 1] != ')') continue;
        const std::size_t open = opening(code, j - 1);
        if (open == std::string::npos) continue;
        std::size_t k = open;
        while (k > 0 && isSpace(code[k - 1]))
            --k;
        if (k > 0 && code[k - 1] == ']') continue; // a lambda
        const std::string name = nameBefore(code, open);
        static const std::set<std::string> statements = {"if", "for", "while", "switch", "catch", "requires", ""};
        if (statements.count(name)) continue;
        const std::size_t end = closing(code, i);
        if (end == std::string::npos) break;
        Source::Function f{name, {}, i, end};
        for (const auto& [from, to] : topLevelParts(code, open + 1, j - 1)) {
            std::string parameter = code.substr(from, to - from);
            parameter = trimmed(parameter.substr(0, parameter.find('=')));
            std::size_t w = parameter.size();
            while (w > 0 && isWordChar(parameter[w - 1]))
                --w;
            if (w < parameter.size()) f.parameters.push_back(parameter.substr(w));
        }
        s.functions.push_back(f);
        i = end;
    }
    return s;
}

// What a line argument stands for: the lines it can name, or why that is not
// known.
struct Lines {
    std::vector<std::string> names;
    bool forwarded = false;                // a parameter of the function it is in
    std::string unknown;                   // what could not be read; empty when all was
    std::vector<std::string> letterVoices; // "Fennet": a letter's name or sound in that speaker's voice
};

// The character an actor expression stands for: "Klom", "Bront", ...; "" when
// not known. A parameter of the function the call is in is "(parameter)",
// the object a qualified base call runs on "(this)".
std::string characterOf(std::string actor, const Source::Function* in)
{
    actor = trimmed(actor);
    while (!actor.empty() && (actor[0] == '&' || actor[0] == '*'))
        actor = trimmed(actor.substr(1));
    if (actor.size() > 2 && actor.compare(actor.size() - 2, 2, "()") == 0) actor.erase(actor.size() - 2);
    // The member named last: `m.nubbo`, `the.hub->m_bront`.
    std::size_t cut = actor.find_last_of(".>");
    if (cut != std::string::npos) actor = actor.substr(cut + 1);
    for (char c : actor)
        if (!isWordChar(c)) return "";
    std::string name = actor.compare(0, 2, "m_") == 0 ? actor.substr(2) : actor;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, std::string> kCharacters = {
        {"nubbo", "Nubbo"}, {"bront", "Bront"}, {"klomper", "Klom"}, {"companion", "Klom"}, {"fennet", "Fennet"}};
    const auto found = kCharacters.find(name);
    if (found != kCharacters.end()) return found->second;
    if (in && std::find(in->parameters.begin(), in->parameters.end(), actor) != in->parameters.end())
        return "(parameter)";
    return "";
}

// Every source of the title, read once.
class Title {
public:
    explicit Title(std::vector<Source> sources) : m_sources(std::move(sources)) {}
    const std::vector<Source>& sources() const { return m_sources; }

    // The lines the expression at [begin, end) of the source can name.
    Lines linesOf(const Source& s, std::size_t begin, std::size_t end, int depth = 0) const
    {
        Lines lines;
        const std::string code = trimmed(s.code.substr(begin, end - begin));
        const std::size_t lead = s.code.find(code, begin);
        if (code.empty() || depth > 8) {
            lines.unknown = s.text.substr(begin, end - begin);
            return lines;
        }
        const std::size_t last = lead + code.size();
        // Parentheses around the whole.
        if (code.front() == '(' && closing(s.code, lead) == last - 1) return linesOf(s, lead + 1, last - 1, depth + 1);
        // a ? b : c names what b and c name.
        int nest = 0;
        std::size_t question = std::string::npos, colon = std::string::npos;
        int pending = 0;
        for (std::size_t i = lead; i < last; ++i) {
            const char c = s.code[i];
            if (c == '(' || c == '[' || c == '{') ++nest;
            if (c == ')' || c == ']' || c == '}') --nest;
            if (nest != 0) continue;
            if (c == '?') {
                if (question == std::string::npos)
                    question = i;
                else
                    ++pending;
            } else if (c == ':' && question != std::string::npos && s.code[i + 1] != ':' && s.code[i - 1] != ':') {
                if (pending == 0) {
                    colon = i;
                    break;
                }
                --pending;
            }
        }
        if (question != std::string::npos && colon != std::string::npos) {
            lines = linesOf(s, question + 1, colon, depth + 1);
            merge(lines, linesOf(s, colon + 1, last, depth + 1));
            return lines;
        }
        // A literal.
        if (code.front() == '"' && code.find('"', 1) == code.size() - 1) {
            lines.names.push_back(s.text.substr(lead + 1, code.size() - 2));
            return lines;
        }
        // A letter's name or sound, in the voice its last argument names.
        static const std::string letterVoice = "getLetterSoundFileWithoutExtension";
        if (code.compare(0, letterVoice.size(), letterVoice) == 0) {
            const std::size_t open = s.code.find('(', lead);
            const auto args = topLevelParts(s.code, open + 1, closing(s.code, open));
            if (args.size() == 3 && closing(s.code, open) == last - 1) {
                const std::string speaker =
                    letterSpeaker(trimmed(s.code.substr(args[2].first, args[2].second - args[2].first)), s);
                if (!speaker.empty()) {
                    lines.letterVoices.push_back(speaker);
                    return lines;
                }
            }
            lines.unknown = code;
            return lines;
        }
        // A function of the title's that returns lines: NAME(...).
        {
            const std::size_t open = s.code.find('(', lead);
            const std::string called = trimmed(s.code.substr(lead, open == std::string::npos ? 0 : open - lead));
            if (!called.empty() && std::all_of(called.begin(), called.end(), isWordChar) &&
                closing(s.code, open) == last - 1) {
                Lines returned = returnedBy(s, called, depth);
                if (returned.unknown == called + "(...)") returned.unknown = code;
                return returned;
            }
        }
        // A name, or an element of a table: NAME, NAME[...].
        std::size_t w = 0;
        while (w < code.size() && isWordChar(code[w]))
            ++w;
        const std::string name = code.substr(0, w);
        const bool element = w < code.size() && code[w] == '[' && closing(s.code, lead + w) == last - 1;
        if (!name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) && (w == code.size() || element))
            return valueOf(s, name, lead, depth);
        // A helper's own parameter passed on: `std::move(line)`, `base + n`.
        if (const Source::Function* f = s.functionAt(lead))
            for (const std::string& p : f->parameters)
                if (mentions(code, p)) {
                    lines.forwarded = true;
                    return lines;
                }
        lines.unknown = code;
        return lines;
    }

private:
    static void merge(Lines& into, const Lines& from)
    {
        into.names.insert(into.names.end(), from.names.begin(), from.names.end());
        into.letterVoices.insert(into.letterVoices.end(), from.letterVoices.begin(), from.letterVoices.end());
        into.forwarded = into.forwarded || from.forwarded;
        if (into.unknown.empty()) into.unknown = from.unknown;
    }

    static bool mentions(const std::string& code, const std::string& word)
    {
        for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1))
            if ((at == 0 || !isWordChar(code[at - 1])) &&
                (at + word.size() == code.size() || !isWordChar(code[at + word.size()])))
                return true;
        return false;
    }

    // Where a name is given a value: `name = ...`, `name[n] = {...}`, as
    // [begin, end) of its value, searched in [from, to).
    static std::vector<std::pair<std::size_t, std::size_t>> valuesGiven(const Source& s, const std::string& name,
                                                                        std::size_t from, std::size_t to)
    {
        std::vector<std::pair<std::size_t, std::size_t>> values;
        const std::string& code = s.code;
        for (std::size_t at = code.find(name, from); at != std::string::npos && at < to; at = code.find(name, at + 1)) {
            if ((at > 0 && isWordChar(code[at - 1])) || isWordChar(code[at + name.size()])) continue;
            std::size_t i = at + name.size();
            while (i < code.size() && isSpace(code[i]))
                ++i;
            if (i < code.size() && code[i] == '[') i = closing(code, i) + 1;
            while (i < code.size() && isSpace(code[i]))
                ++i;
            if (i + 1 >= code.size() || code[i] != '=' || code[i + 1] == '=') continue;
            ++i;
            while (i < code.size() && isSpace(code[i]))
                ++i;
            if (code[i] == '{') {
                values.emplace_back(i, closing(code, i) + 1);
                continue;
            }
            int depth = 0;
            std::size_t end = i;
            for (; end < code.size(); ++end) {
                const char c = code[end];
                if (c == '(' || c == '[' || c == '{') ++depth;
                if (c == ')' || c == ']' || c == '}') {
                    if (depth == 0) break;
                    --depth;
                }
                if ((c == ';' || c == ',') && depth == 0) break;
            }
            values.emplace_back(i, end);
        }
        return values;
    }

    // Whether a value given at `given` in a function reaches a use at `use`:
    // an assignment anywhere in the function does; a declaration does from
    // before the use, in a block that holds the use.
    static bool inScope(const Source& s, std::size_t given, const std::string& name, std::size_t use)
    {
        const std::string& code = s.code;
        std::size_t at = code.rfind(name, given);
        while (at > 0 && isSpace(code[at - 1]))
            --at;
        const char before = at > 0 ? code[at - 1] : ';';
        const bool declaration = isWordChar(before) || before == '*' || before == '&' || before == '>';
        if (!declaration) return true;
        if (given > use) return false;
        int depth = 0;
        for (std::size_t i = given; i-- > 0;) {
            if (code[i] == '}') ++depth;
            if (code[i] == '{' && depth-- == 0) return closing(code, i) > use;
        }
        return true;
    }

    // A table's initialiser: its literals, when it holds nothing else.
    static Lines tableLines(const Source& s, std::size_t begin, std::size_t end)
    {
        Lines lines;
        std::string rest = s.code.substr(begin, end - begin);
        for (std::size_t i = begin; i < end; ++i)
            if (s.code[i] == '"') {
                const std::size_t close = s.code.find('"', i + 1);
                lines.names.push_back(s.text.substr(i + 1, close - i - 1));
                i = close;
            }
        for (std::size_t at = rest.find("nullptr"); at != std::string::npos; at = rest.find("nullptr"))
            rest.replace(at, 7, " ");
        for (char c : rest)
            if (!isSpace(c) && c != '{' && c != '}' && c != ',' && c != '"') {
                lines.names.clear();
                lines.unknown = trimmed(s.text.substr(begin, end - begin));
                break;
            }
        return lines;
    }

    // The lines a name can hold where it is used: a parameter is passed on; a
    // value given in the function, in the file outside functions, or in
    // another file of the title outside functions, is followed.
    Lines valueOf(const Source& s, const std::string& name, std::size_t at, int depth) const
    {
        Lines lines;
        const Source::Function* f = s.functionAt(at);
        if (f && std::find(f->parameters.begin(), f->parameters.end(), name) != f->parameters.end()) {
            lines.forwarded = true;
            return lines;
        }
        const auto outsideFunctions = [](const Source& in,
                                         const std::vector<std::pair<std::size_t, std::size_t>>& all) {
            std::vector<std::pair<std::size_t, std::size_t>> kept;
            for (const auto& v : all)
                if (!in.functionAt(v.first)) kept.push_back(v);
            return kept;
        };
        const Source* where = &s;
        std::vector<std::pair<std::size_t, std::size_t>> values;
        if (f)
            for (const auto& value : valuesGiven(s, name, f->body, f->end))
                if (inScope(s, value.first, name, at)) values.push_back(value);
        if (values.empty()) values = outsideFunctions(s, valuesGiven(s, name, 0, s.code.size()));
        for (const Source& other : m_sources) {
            if (!values.empty()) break;
            if (&other == &s) continue;
            values = outsideFunctions(other, valuesGiven(other, name, 0, other.code.size()));
            where = &other;
        }
        if (values.empty()) {
            lines.unknown = name + " (no value found)";
            return lines;
        }
        for (const auto& [begin, end] : values)
            merge(lines,
                  where->code[begin] == '{' ? tableLines(*where, begin, end) : linesOf(*where, begin, end, depth + 1));
        return lines;
    }

    // The lines a function of the title returns, by its return statements;
    // unknown when the title has no function of the name.
    Lines returnedBy(const Source& s, const std::string& name, int depth) const
    {
        Lines lines;
        std::vector<const Source*> order = {&s};
        for (const Source& other : m_sources)
            if (&other != &s) order.push_back(&other);
        for (const Source* in : order) {
            for (const Source::Function& f : in->functions) {
                if (f.name != name &&
                    !(f.name.size() > name.size() + 2 &&
                      f.name.compare(f.name.size() - name.size() - 2, std::string::npos, "::" + name) == 0))
                    continue;
                for (std::size_t at = in->code.find("return", f.body); at != std::string::npos && at < f.end;
                     at = in->code.find("return", at + 1)) {
                    if (isWordChar(in->code[at - 1]) || isWordChar(in->code[at + 6])) continue;
                    merge(lines, linesOf(*in, at + 6, in->code.find(';', at), depth + 1));
                }
                if (lines.names.empty() && lines.letterVoices.empty() && lines.unknown.empty())
                    lines.unknown = name + " (returns no line)";
                return lines;
            }
        }
        lines.unknown = name + "(...)";
        return lines;
    }

    // The speaker a letter voice's speaker argument names, by the title's
    // table of speakers' file words; "" when not known.
    std::string letterSpeaker(const std::string& argument, const Source& s) const
    {
        std::string number = argument;
        if (!number.empty() && !std::isdigit(static_cast<unsigned char>(number[0]))) {
            number.clear();
            std::vector<const Source*> order = {&s};
            for (const Source& other : m_sources)
                order.push_back(&other);
            for (const Source* in : order) {
                const auto values = valuesGiven(*in, argument, 0, in->code.size());
                if (!values.empty()) {
                    number = trimmed(in->code.substr(values[0].first, values[0].second - values[0].first));
                    break;
                }
            }
        }
        if (number.empty() || !std::all_of(number.begin(), number.end(),
                                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return "";
        for (const Source& in : m_sources) {
            const auto table = valuesGiven(in, "characterStrTable", 0, in.code.size());
            if (table.empty() || in.code[table[0].first] != '{') continue;
            const Lines words = tableLines(in, table[0].first, table[0].second);
            const std::size_t n = std::stoul(number);
            return n < words.names.size() ? words.names[n] : "";
        }
        return "";
    }

    std::vector<Source> m_sources;
};

// A call site's reading: what it says, or why it cannot be read.
struct CallSite {
    std::string where;     // file:line
    std::string function;  // the function it is in
    std::string character; // "" when not known
    Lines lines;
    bool prefix = false;
};

// Every call that has a character say a line: x.say(LINE, ...), x->say(LINE,
// ...), say(x, LINE, ...), chooseAndPlayVO(&x, "PREFIX_", ...) and the
// machines' helpers named for their character. Declarations are left out.
std::vector<CallSite> callSites(const Title& title, const Source& s)
{
    std::vector<CallSite> sites;
    const std::string& code = s.code;
    static const std::map<std::string, std::string> kHelpers = {
        {"fennetSays", "Fennet"}, {"sayFennet", "Fennet"}, {"klomperSays", "Klom"}, {"sayKlomper", "Klom"}, {"say", ""},
        {"chooseAndPlayVO", ""}};
    for (const auto& [call, named] : kHelpers)
        for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
            const std::size_t end = at + call.size();
            if ((at > 0 && isWordChar(code[at - 1])) || (end < code.size() && isWordChar(code[end]))) continue;
            std::size_t open = end;
            while (open < code.size() && isSpace(code[open]))
                ++open;
            if (open >= code.size() || code[open] != '(') continue;
            // `void say(`, `void Pinwhirl::fennetSays(`: declarations.
            std::size_t before = at;
            while (before > 1 && code[before - 1] == ':' && code[before - 2] == ':') {
                before -= 2;
                while (before > 0 && isWordChar(code[before - 1]))
                    --before;
            }
            const bool qualified = before != at;
            std::size_t w = before;
            while (w > 0 && isSpace(code[w - 1]))
                --w;
            if (w >= 4 && code.compare(w - 4, 4, "void") == 0 && (w == 4 || !isWordChar(code[w - 5]))) continue;

            CallSite site;
            site.where = s.lineOf(at);
            const Source::Function* in = s.functionAt(at);
            site.function = in ? in->name : "";
            const std::size_t close = closing(code, open);
            const auto args = topLevelParts(code, open + 1, close);
            const auto arg = [&](std::size_t n) { return code.substr(args[n].first, args[n].second - args[n].first); };
            std::size_t line = 0;
            const char dot = w > 0 ? code[w - 1] : ' ';
            const bool member = !qualified && (dot == '.' || (dot == '>' && w > 1 && code[w - 2] == '-'));
            if (!named.empty()) {
                site.character = named;
            } else if (qualified) {
                site.character = "(this)"; // a base class's say, on the same actor
            } else if (call == "chooseAndPlayVO") {
                site.prefix = true;
                site.character = args.size() >= 2 ? characterOf(arg(0), in) : "";
                line = 1;
            } else if (member) {
                const std::size_t objectEnd = w - (dot == '.' ? 1 : 2);
                std::size_t objectBegin = objectEnd;
                while (objectBegin > 0 && isSpace(code[objectBegin - 1]))
                    --objectBegin;
                if (objectBegin > 0 && code[objectBegin - 1] == ')') objectBegin = opening(code, objectBegin - 1);
                while (objectBegin > 0 && (isWordChar(code[objectBegin - 1]) || code[objectBegin - 1] == '.' ||
                                           (code[objectBegin - 1] == '>' && code[objectBegin - 2] == '-') ||
                                           (code[objectBegin - 1] == '-' && code[objectBegin] == '>')))
                    --objectBegin;
                site.character = characterOf(code.substr(objectBegin, objectEnd - objectBegin), in);
                // A machine's own say(who, line) on the machine: `m.say(m.nubbo, ...)`.
                if (site.character.empty() && args.size() >= 2 && !characterOf(arg(0), in).empty()) {
                    site.character = characterOf(arg(0), in);
                    line = 1;
                }
            } else {
                site.character = args.size() >= 2 ? characterOf(arg(0), in) : "";
                line = 1;
            }
            if (line < args.size())
                site.lines = title.linesOf(s, args[line].first, args[line].second);
            else
                site.lines.unknown = "(no line argument)";
            sites.push_back(site);
        }
    std::sort(sites.begin(), sites.end(), [](const CallSite& a, const CallSite& b) { return a.where < b.where; });
    return sites;
}

bool inVoiceOf(const std::string& speaker, const std::string& character)
{
    std::istringstream chorus(speaker);
    for (std::string one; std::getline(chorus, one, '+');)
        if (one == character) return true;
    return false;
}

// The speaker of a letter voice's file name (Global_Fennet_Ltr_T): "" for
// another file.
std::string letterVoiceSpeaker(const std::string& name)
{
    if (name.rfind("Global_", 0) != 0) return "";
    for (const std::string kind : {"_Ltr_", "_Snd_"}) {
        const std::size_t at = name.find(kind);
        if (at != std::string::npos) return name.substr(7, at - 7);
    }
    return "";
}

// The call sites' faults, one a line: a line recorded in another voice, a
// name that is no line, a call site that cannot be read (unless left to the
// runs), a forwarding helper that is not one. `leftToRuns` is the list of
// functions whose unreadable call sites the whole-title runs check.
struct Accounting {
    std::string faults;
    std::size_t linesChecked = 0, forwarded = 0, leftToRuns = 0;
    std::set<std::string> listedAndUsed; // "file function" of the list that held an unreadable call site
    std::set<std::string> linesRead;     // every line a readable call site names
};

Accounting account(const std::vector<CallSite>& sites, const std::map<std::string, std::string>& speakers,
                   const std::vector<std::pair<std::string, std::string>>& leftToRuns)
{
    Accounting a;
    for (const CallSite& site : sites) {
        const std::string file = site.where.substr(0, site.where.rfind(':'));
        const bool listed =
            std::find(leftToRuns.begin(), leftToRuns.end(), std::make_pair(file, site.function)) != leftToRuns.end();
        // The function's own name, without its class: Pinwhirl::fennetSays -> fennetSays.
        const std::string function = site.function.substr(site.function.rfind(':') + 1);
        const bool helper = function.find("say") != std::string::npos || function.find("Says") != std::string::npos ||
                            function == "chooseAndPlayVO";
        // A helper passing its own parameter on is checked where it is called,
        // if it keeps the character its callers give it.
        if (site.lines.forwarded && site.lines.unknown.empty() && site.lines.names.empty() && helper) {
            const std::string own =
                function.find("Fennet") != std::string::npos || function.find("fennet") != std::string::npos ? "Fennet"
                : function.find("Klomper") != std::string::npos || function.find("klomper") != std::string::npos
                    ? "Klom"
                    : "";
            if (own.empty() ? site.character == "(parameter)" || site.character == "(this)" : site.character == own) {
                ++a.forwarded;
                continue;
            }
        }
        const bool readable = site.lines.unknown.empty() && !site.lines.forwarded &&
                              !(site.character.empty() || site.character[0] == '(');
        if (!readable) {
            if (listed) {
                ++a.leftToRuns;
                a.listedAndUsed.insert(file + " " + site.function);
                continue;
            }
            a.faults += site.where + ": cannot tell " +
                        (site.character.empty() || site.character[0] == '('
                             ? std::string("who says the line")
                             : "what " + site.character + " says (" +
                                   (site.lines.unknown.empty() ? "a parameter of " + site.function + " passed on"
                                                               : site.lines.unknown) +
                                   ")") +
                        "\n";
            continue;
        }
        for (const std::string& speaker : site.lines.letterVoices) {
            ++a.linesChecked;
            if (speaker != site.character)
                a.faults += site.where + ": " + site.character + " says a letter voice of " + speaker + "\n";
        }
        for (const std::string& line : site.lines.names) {
            a.linesRead.insert(line);
            if (site.prefix) {
                std::size_t found = 0;
                for (const auto& [name, speaker] : speakers) {
                    if (name.compare(0, line.size(), line) != 0 || name.size() == line.size() ||
                        !std::isdigit(static_cast<unsigned char>(name[line.size()])))
                        continue;
                    ++found;
                    ++a.linesChecked;
                    if (!inVoiceOf(speaker, site.character))
                        a.faults +=
                            site.where + ": " + site.character + " says " + name + ", recorded as " + speaker + "\n";
                }
                if (found == 0) a.faults += site.where + ": no line of lines.txt is named " + line + "<n>\n";
                continue;
            }
            ++a.linesChecked;
            const auto known = speakers.find(line);
            const std::string letter = letterVoiceSpeaker(line);
            if (known != speakers.end()) {
                if (!inVoiceOf(known->second, site.character))
                    a.faults +=
                        site.where + ": " + site.character + " says " + line + ", recorded as " + known->second + "\n";
            } else if (!letter.empty()) {
                if (letter != site.character)
                    a.faults +=
                        site.where + ": " + site.character + " says " + line + ", a letter voice of " + letter + "\n";
            } else {
                a.faults += site.where + ": " + site.character + " says " + line + ", which is no line of lines.txt\n";
            }
        }
    }
    return a;
}

std::vector<std::pair<std::string, std::string>> listLeftToRuns()
{
    std::vector<std::pair<std::string, std::string>> list;
    for (const speakerstest::LeftToRuns& left : speakerstest::kLeftToRuns)
        list.emplace_back(left.file, left.function);
    return list;
}

Title readTitle()
{
    std::vector<Source> sources;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(GLYPHMILL_SOURCE_DIR "/game")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        sources.push_back(readSource(fs::relative(e.path(), GLYPHMILL_SOURCE_DIR).generic_string(), text.str()));
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.file < b.file; });
    return Title(std::move(sources));
}

// The faults the checks find in a fixture file standing in for a source of
// the title, beside the title's own sources (whose tables it may use).
Accounting accountFixture(const std::string& source, const std::map<std::string, std::string>& speakers,
                          const std::vector<std::pair<std::string, std::string>>& leftToRuns = {})
{
    const Title title({readSource("fixture.cpp", source)});
    return account(callSites(title, title.sources()[0]), speakers, leftToRuns);
}

const std::map<std::string, std::string> kFixtureSpeakers = {{"PW_Nar_Tut_Catch_3", "Nar"},
                                                             {"PW_Welcome_2_B", "Klom"},
                                                             {"VX_Nubbo_NewLetter_1", "Nubbo"},
                                                             {"VX_Nubbo_NewLetter_2", "Fennet"},
                                                             {"Chorus", "Nubbo+Fennet"},
                                                             {"Fennet_1", "Fennet"},
                                                             {"Fennet_2", "Fennet"}};

} // namespace

TEST(Speakers, ACallSiteInAnotherCharactersVoiceIsFound)
{
    const Accounting a =
        accountFixture("void f()\n{\n"
                       "    m_fennet.say(\"PW_Nar_Tut_Catch_3\", TALK, LINE_DELAY, false);\n"
                       "    say(klomper, done ? \"PW_Welcome_2_B\" : \"Chorus\");\n"
                       "    say(m_fennet, \"Chorus\", 6);\n"
                       "    the.cutscene->chooseAndPlayVO(&m_nubbo, \"VX_Nubbo_NewLetter_\", &last, 3);\n"
                       "    klomperSays(\"PW_Nar_Tut_Catch_3\");\n"
                       "    m_bront.say(\"Global_Fennet_Ltr_T\", TALK, 0, false);\n"
                       "    m_bront.say(\"No_Such_Line\", TALK, 0, false);\n"
                       "}\n",
                       kFixtureSpeakers);
    EXPECT_EQ(a.faults, "fixture.cpp:3: Fennet says PW_Nar_Tut_Catch_3, recorded as Nar\n"
                        "fixture.cpp:4: Klom says Chorus, recorded as Nubbo+Fennet\n"
                        "fixture.cpp:6: Nubbo says VX_Nubbo_NewLetter_2, recorded as Fennet\n"
                        "fixture.cpp:7: Klom says PW_Nar_Tut_Catch_3, recorded as Nar\n"
                        "fixture.cpp:8: Bront says Global_Fennet_Ltr_T, a letter voice of Fennet\n"
                        "fixture.cpp:9: Bront says No_Such_Line, which is no line of lines.txt\n");
    EXPECT_EQ(a.linesChecked, 9u) << "every line each call site names";
}

// A wrong voice passed through a table, a constant or a variable is found
// where the line is said, as one written at the call is.
TEST(Speakers, AWrongVoiceThroughATableOrAVariableIsFound)
{
    struct Case {
        const char* name;
        const char* source;
        const char* faults;
    } const cases[] = {
        {"a table outside the function",
         "const char* const KLOM_LINES[3] = {\"PW_Welcome_2_B\", \"PW_Nar_Tut_Catch_3\", nullptr};\n"
         "void f()\n{\n    say(klomper, KLOM_LINES[std::rand() % 3]);\n}\n",
         "fixture.cpp:4: Klom says PW_Nar_Tut_Catch_3, recorded as Nar\n"},
        {"a table in the function",
         "void f()\n{\n    static const char* const lines[2] = {\"Fennet_1\", \"Chorus\"};\n"
         "    m_fennet.say(lines[n], TALK, 0, false);\n    m_bront.say(lines[n], TALK, 0, false);\n}\n",
         "fixture.cpp:5: Bront says Fennet_1, recorded as Fennet\n"
         "fixture.cpp:5: Bront says Chorus, recorded as Nubbo+Fennet\n"},
        {"a constant",
         "constexpr const char* BYE = \"Fennet_2\";\nvoid f()\n{\n    m_nubbo.say(BYE, TALK, 0, false);\n}\n",
         "fixture.cpp:4: Nubbo says Fennet_2, recorded as Fennet\n"},
        {"a variable set in the function",
         "void f()\n{\n    const char* line = ok ? \"PW_Welcome_2_B\" : \"Fennet_1\";\n"
         "    if (line) say(m_bront, line);\n}\n",
         "fixture.cpp:4: Bront says PW_Welcome_2_B, recorded as Klom\n"
         "fixture.cpp:4: Bront says Fennet_1, recorded as Fennet\n"},
        {"a letter voice named by its speaker's number",
         "constexpr unsigned SPEAKER_FENNET = 3;\nvoid f()\n{\n"
         "    m_nubbo.say(getLetterSoundFileWithoutExtension(letter, 0, SPEAKER_FENNET), TALK, 0, false);\n"
         "    fennetSays(getLetterSoundFileWithoutExtension(letter, 1, 2));\n}\n",
         "fixture.cpp:4: Nubbo says a letter voice of Fennet\n"
         "fixture.cpp:5: Fennet says a letter voice of Nubbo\n"},
        {"a helper that passes its line to another character",
         "void Machine::fennetSays(const std::string& line)\n{\n    klomper.say(line, TALK, 0, false);\n}\n",
         "fixture.cpp:3: cannot tell what Klom says (a parameter of Machine::fennetSays passed on)\n"},
    };
    // The title's own table of speakers' file words, for the letter voices.
    const Title title = readTitle();
    for (const Case& c : cases) {
        std::vector<Source> sources = title.sources();
        sources.insert(sources.begin(), readSource("fixture.cpp", c.source));
        const Title with(std::move(sources));
        EXPECT_EQ(account(callSites(with, with.sources()[0]), kFixtureSpeakers, {}).faults, c.faults) << c.name;
    }
}

// A call site the checks cannot read fails, naming it, unless its function
// is left to the whole-title runs; a helper passing its own parameter on is
// checked at its callers.
TEST(Speakers, ACallSiteThatCannotBeReadFailsUnlessLeftToTheRuns)
{
    const std::string source = "void Machine::sayFennet(const std::string& line)\n{\n"
                               "    fennet.say(line, TALK, 0, false);\n}\n"
                               "void Machine::greet(Host& host)\n{\n"
                               "    say(host.mascot, host.hello);\n"
                               "    m_fennet.say(pictureQuestion(letter), TALK, 0, false);\n"
                               "    someone.say(\"Fennet_1\", TALK, 0, false);\n}\n";
    const Accounting unlisted = accountFixture(source, kFixtureSpeakers);
    EXPECT_EQ(unlisted.faults, "fixture.cpp:7: cannot tell who says the line\n"
                               "fixture.cpp:8: cannot tell what Fennet says (pictureQuestion(letter))\n"
                               "fixture.cpp:9: cannot tell who says the line\n");
    EXPECT_EQ(unlisted.forwarded, 1u) << "sayFennet's callers are checked";
    const Accounting listed = accountFixture(source, kFixtureSpeakers, {{"fixture.cpp", "Machine::greet"}});
    EXPECT_EQ(listed.faults, "");
    EXPECT_EQ(listed.leftToRuns, 3u);
}

TEST(Speakers, EveryLineTheTitleHasACharacterSayIsRecordedInThatCharactersVoice)
{
    const std::map<std::string, std::string> speakers = speakersOfLines();
    ASSERT_FALSE(speakers.empty()) << "lines.txt is read";
    const Title title = readTitle();
    std::vector<CallSite> sites;
    for (const Source& s : title.sources()) {
        const std::vector<CallSite> here = callSites(title, s);
        sites.insert(sites.end(), here.begin(), here.end());
    }
    const std::vector<std::pair<std::string, std::string>> leftToRuns = listLeftToRuns();
    const Accounting a = account(sites, speakers, leftToRuns);
    EXPECT_EQ(a.faults, "");
    // The list names only functions that hold a call site the checks cannot
    // read: one that no longer does belongs checked here, not left.
    for (const auto& [file, function] : leftToRuns)
        EXPECT_TRUE(a.listedAndUsed.count(file + " " + function))
            << file << " " << function << " is left to the runs but holds no call site that cannot be read here";
    // The line that shows a run reached a listed call site is the listed
    // file's and no line a call site read here says, and the run exists.
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/tests/game/flow/TranscriptTest.cpp");
    std::stringstream transcripts;
    transcripts << in.rdbuf();
    for (const speakerstest::LeftToRuns& left : speakerstest::kLeftToRuns) {
        const auto source = std::find_if(title.sources().begin(), title.sources().end(),
                                         [&](const Source& s) { return s.file == left.file; });
        EXPECT_TRUE(source != title.sources().end() &&
                    source->text.find('"' + std::string(left.line) + '"') != std::string::npos)
            << left.line << " is not a line of " << left.file;
        EXPECT_FALSE(a.linesRead.count(left.line)) << left.line << " is also said where the checks here read it";
        const std::string run(left.run);
        EXPECT_NE(transcripts.str().find("TEST_F(Transcript, " + run.substr(run.find('.') + 1) + ")"),
                  std::string::npos)
            << left.run << " is no run of tests/game/flow/TranscriptTest.cpp";
    }
    std::cout << sites.size() << " call sites: " << a.linesChecked << " lines checked here, " << a.forwarded
              << " helpers' calls checked at their callers, " << a.leftToRuns << " left to the whole-title runs\n";
}

} // namespace speakers_test
