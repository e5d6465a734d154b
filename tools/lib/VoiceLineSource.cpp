#include "lib/VoiceLineSource.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "lib/SourceText.h"

namespace writer {

namespace {

bool isIdentifier(const std::string& word)
{
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The lines of a text without comments, split into words.
std::vector<std::pair<int, std::vector<std::string>>> wordsOf(const std::string& text)
{
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            if (word[0] == '#') break;
            words.push_back(word);
        }
        if (!words.empty()) lines.emplace_back(number, std::move(words));
    }
    return lines;
}

std::string voiceType(const std::vector<std::string>& speakers)
{
    if (speakers.size() == 1) return "voice::" + speakers[0];
    std::string type = "voice::Chorus<";
    for (std::size_t i = 0; i < speakers.size(); ++i)
        type += (i ? ", voice::" : "voice::") + speakers[i];
    return type + ">";
}

} // namespace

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

std::vector<VoiceLineEntry> parseVoiceLines(const std::string& text, const std::string& file,
                                            const std::vector<std::string>& speakers)
{
    std::vector<VoiceLineEntry> lines;
    std::map<std::string, int> seen;
    for (const auto& [number, words] : wordsOf(text)) {
        const std::string& name = words[0];
        if (!isIdentifier(name))
            throw SourceError(file, number, "the line name \"" + name + "\" is no identifier (letters, digits, '_')");
        if (words.size() < 2) throw SourceError(file, number, name + " has no speaker");
        if (words.size() < 3) throw SourceError(file, number, name + " has no words");
        if (const auto [at, fresh] = seen.emplace(name, number); !fresh)
            throw SourceError(file, number, name + " repeats the line of line " + std::to_string(at->second));
        VoiceLineEntry entry{name, {}, number};
        std::istringstream chorus(words[1]);
        for (std::string one; std::getline(chorus, one, '+');) {
            if (std::find(speakers.begin(), speakers.end(), one) == speakers.end())
                throw SourceError(file, number, name + "'s speaker \"" + one + "\" is no speaker of speakers.txt");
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
    for (const VoiceLineEntry& entry : lines) {
        const std::size_t digits = entry.name.find_last_not_of("0123456789");
        if (digits == std::string::npos || digits + 1 == entry.name.size() || entry.name[digits] != '_') continue;
        const std::string prefix = entry.name.substr(0, digits + 1);
        const auto [first, fresh] = families.emplace(prefix, &entry);
        if (!fresh && first->second->speakers != entry.speakers)
            throw SourceError(file, entry.line,
                              "the family " + prefix + "<n> holds lines of more than one speaker: " + entry.name +
                                  " is said by " + voiceType(entry.speakers) + ", " + first->second->name + " (line " +
                                  std::to_string(first->second->line) + ") by " + voiceType(first->second->speakers));
    }
    return lines;
}

std::vector<std::string> parseVoiceQueueEffects(const std::string& text, const std::string& file)
{
    std::vector<std::string> names;
    for (const auto& [number, words] : wordsOf(text)) {
        const std::string& name = words[0];
        if (name.size() <= 4) continue;
        const std::string tail = name.substr(name.size() - 4);
        if (tail != ".ogg" && tail != ".wav") continue;
        const std::string stem = name.substr(0, name.size() - 4);
        if (!isIdentifier(stem)) throw SourceError(file, number, "the effect name \"" + name + "\" is no identifier");
        // The voice queue plays a bare name as an ".ogg" file.
        names.push_back(tail == ".ogg" ? stem : name);
    }
    return names;
}

std::string voiceLinesHeader(const std::vector<VoiceLineEntry>& lines, const std::vector<std::string>& effects)
{
    std::ostringstream out;
    out << "#pragma once\n// Made by mkvoicelines from data/audio/lines.txt and effects.txt: do not edit.\n\n"
           "#include \"game/foundation/VoiceLine.h\"\n\nnamespace vo {\n\nnamespace line {\n";
    for (const VoiceLineEntry& e : lines)
        out << "struct " << e.name << " : VoiceLine<" << voiceType(e.speakers) << "> {\n    consteval " << e.name
            << "() : VoiceLine(\"" << e.name << "\") {}\n};\n";
    out << "} // namespace line\n\n";
    for (const VoiceLineEntry& e : lines)
        out << "inline constexpr line::" << e.name << ' ' << e.name << ";\n";

    // Families numbered 1..N without a gap.
    std::map<std::string, std::map<int, const VoiceLineEntry*>> families;
    for (const VoiceLineEntry& e : lines) {
        const std::size_t digits = e.name.find_last_not_of("0123456789");
        if (digits == std::string::npos || digits + 1 == e.name.size() || e.name[digits] != '_') continue;
        if (e.name[digits + 1] == '0' || e.name.size() - digits > 4) continue;
        families[e.name.substr(0, digits + 1)][std::stoi(e.name.substr(digits + 1))] = &e;
    }
    out << "\n";
    for (const auto& [prefix, members] : families) {
        if (members.rbegin()->first != int(members.size())) continue;
        out << "inline constexpr VoiceFamily<" << voiceType(members.begin()->second->speakers) << ", " << members.size()
            << "> " << prefix << "{{";
        for (const auto& [number, e] : members)
            out << (number > 1 ? ", " : "") << '"' << e->name << '"';
        out << "}};\n";
    }

    // An effect, like a line, has a type of its own that alone may make it.
    const auto stemOf = [](const std::string& name) { return name.substr(0, name.find('.')); };
    out << "\nnamespace effect {\n";
    for (const std::string& name : effects)
        out << "struct " << stemOf(name) << " : Effect {\n    consteval " << stemOf(name) << "() : Effect(\"" << name
            << "\") {}\n};\n";
    out << "} // namespace effect\n\nnamespace fx {\n";
    for (const std::string& name : effects)
        out << "inline constexpr effect::" << stemOf(name) << ' ' << stemOf(name) << ";\n";
    out << "} // namespace fx\n\n} // namespace vo\n";
    return out.str();
}

} // namespace writer
