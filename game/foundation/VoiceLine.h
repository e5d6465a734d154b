#pragma once
// A voice line's speaker is part of its type. Every line of
// data/audio/lines.txt is a constant of the generated header <vo/Lines.h>
// (vo::Global_Fennet_Right), of a type of its own derived from
// VoiceLine<voice::Fennet>; the characters and the cutscene queue take only
// lines of the voice that says them, so a line given to another character
// does not compile, and the compiler's message names the line.
//
// Lines picked at run time keep their voice too: a table is an array of
// VoiceLine<V>, a numbered set (Factory_Bront_Pass_1..5) a generated
// VoiceFamily, a letter's name or sound letterLine<V>() (a LetterLine<V>),
// a machine's word wordLine() (a WordLine), and a record whose
// speaker varies carries an AnyLine, which only a Cast says, through the
// actor of the line's own voice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace game {
class Cast;
}
// The tests' maker of lines and effects of names of their own
// (tests/support/MadeUpSounds.h), which the title cannot include.
namespace testsupport {
struct MadeUpSounds;
}

namespace vo {

namespace voice {
// The speakers of data/audio/speakers.txt; `name` is the word lines.txt uses.
struct Nar {
    static constexpr const char* name = "Nar";
};
struct Bront {
    static constexpr const char* name = "Bront";
};
struct Nubbo {
    static constexpr const char* name = "Nubbo";
};
struct Fennet {
    static constexpr const char* name = "Fennet";
};
struct QF {
    static constexpr const char* name = "QF";
};
struct Klom {
    static constexpr const char* name = "Klom";
};
// Two or three speakers saying one line together ("Nubbo+Fennet").
template <class... Vs>
struct Chorus {};
} // namespace voice

// Whether a line recorded in voice L may be said by the character of voice V:
// its own voice, or a chorus it sings in.
template <class L, class V>
struct Sings : std::is_same<L, V> {};
template <class... Vs, class V>
struct Sings<voice::Chorus<Vs...>, V> : std::bool_constant<(std::is_same_v<Vs, V> || ...)> {};

template <class V>
class VoiceLine;
template <class V>
class LetterLine;
template <class V>
LetterLine<V> letterLine(std::uint32_t index, std::uint32_t format);
// The machines' words, each recorded in Fennet's voice under its machine's
// prefix: PW_DS_<picture> for the ball machine, TW_DS_<Word> for the word
// machine.
enum WordMachine { BALL_MACHINE, WORD_MACHINE };
class WordLine;
WordLine wordLine(const std::string& word, WordMachine machine);
class AnyLine;
// The generated header's maker of its lines, families, effects and tunes: the
// one class that may make them from names (see <vo/Lines.h>).
class Lines;

// A line recorded in voice V. Only the generated constants, the families and
// the makers of letter and word lines below make one; a class of the title's
// own derived from it cannot, as its constructor is private.
template <class V>
class VoiceLine {
public:
    using Voice = V;
    constexpr const char* name() const { return m_name; }

private:
    explicit constexpr VoiceLine(const char* name) : m_name(name) {}

    friend class Lines;
    friend struct testsupport::MadeUpSounds;
    template <class W, std::size_t N>
    friend class VoiceFamily;
    friend class AnyLine;
    friend class LetterLine<V>;
    friend class WordLine;

    const char* m_name;
};

// A letter's name or sound in voice V: a line of that voice, which the voice
// queue also plays with no character talking (a letter marching past, the
// word machine spelling its word).
template <class V>
class LetterLine : public VoiceLine<V> {
    friend LetterLine letterLine<V>(std::uint32_t, std::uint32_t);
    explicit constexpr LetterLine(const char* name) : VoiceLine<V>(name) {}
};

// One of the machines' words: Fennet's line, which the voice queue also
// plays as the word machine forges the word.
class WordLine : public VoiceLine<voice::Fennet> {
    friend WordLine wordLine(const std::string&, WordMachine);
    explicit constexpr WordLine(const char* name) : VoiceLine(name) {}
};

// A line that voice V's character may say.
template <class L, class V>
concept LineOf = std::is_base_of_v<VoiceLine<typename L::Voice>, L> && Sings<typename L::Voice, V>::value;

// The line as a VoiceLine of its voice: each generated line has a type of its
// own, so the two lines of a ?: need one of them made plain.
template <class L>
constexpr const VoiceLine<typename L::Voice> plain(const L& line)
{
    return line;
}

// The line's name as the line of its voice holds it: the file it plays. A type
// derived from a line may declare a name() of its own, which hides the
// line's; code that takes a line of any type reads its name here, so the file
// played is always that of the line the value was made from.
template <class L>
constexpr const char* nameOf(const L& line)
{
    return static_cast<const VoiceLine<typename L::Voice>&>(line).name();
}

// Lines NAME_1 .. NAME_N of one speaker, picked by number at run time. Only
// the generated header makes one (vo::VX_Nubbo_NewLetter_), from the lines of
// lines.txt: its names are no aggregate that code of the title could fill.
template <class V, std::size_t N>
class VoiceFamily {
public:
    using Voice = V;
    static constexpr std::size_t size() { return N; }
    // Line number `number` (1..N); out of range, the last.
    constexpr VoiceLine<V> operator()(std::size_t number) const
    {
        return VoiceLine<V>(m_names[number >= 1 && number <= N ? number - 1 : N - 1]);
    }

private:
    friend class Lines;
    friend struct testsupport::MadeUpSounds;
    explicit constexpr VoiceFamily(const char* const (&names)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            m_names[i] = names[i];
    }

    const char* m_names[N] = {};
};

// The speaking characters' ids, as an AnyLine keeps its voice.
enum class VoiceId : std::uint8_t { Nar, Bront, Nubbo, Fennet, QF, Klom };
template <class V>
struct IdOf;
template <>
struct IdOf<voice::Nar> : std::integral_constant<VoiceId, VoiceId::Nar> {};
template <>
struct IdOf<voice::Bront> : std::integral_constant<VoiceId, VoiceId::Bront> {};
template <>
struct IdOf<voice::Nubbo> : std::integral_constant<VoiceId, VoiceId::Nubbo> {};
template <>
struct IdOf<voice::Fennet> : std::integral_constant<VoiceId, VoiceId::Fennet> {};
template <>
struct IdOf<voice::QF> : std::integral_constant<VoiceId, VoiceId::QF> {};
template <>
struct IdOf<voice::Klom> : std::integral_constant<VoiceId, VoiceId::Klom> {};

// A line of one speaker whose speaker is known at run time only: a record of
// a table whose lines are said by different characters. It cannot be handed
// to a character; a Cast says it through the actor of its own voice.
class AnyLine {
public:
    template <class V>
    constexpr AnyLine(const VoiceLine<V>& line) : m_name(line.name()), m_voice(IdOf<V>::value)
    {}
    constexpr const char* name() const { return m_name; }
    constexpr VoiceId voice() const { return m_voice; }

private:
    friend class game::Cast;
    // The line with its voice back, for the actor of that voice.
    template <class V>
    constexpr VoiceLine<V> as() const
    {
        return VoiceLine<V>(m_name);
    }

    const char* m_name;
    VoiceId m_voice;
};

// A sound effect (a click, a machine's hum, a stinger, a cheer): no line of
// any speaker. The generated header names each one of
// data/audio/effects.txt (vo::fx::Global_Stinger_Success), each of a type of
// its own, as only it makes one; a ".wav" effect's name keeps its extension.
class Effect {
public:
    constexpr const char* name() const { return m_name; }

private:
    friend class Lines;
    friend struct testsupport::MadeUpSounds;
    explicit constexpr Effect(const char* name) : m_name(name) {}

    const char* m_name;
};

// A tune of data/audio/tunes.txt, played as music (vo::music::VX_Music):
// only the generated header makes one. Its name is its file's.
class Tune {
public:
    constexpr const char* name() const { return m_name; }

private:
    friend class Lines;
    friend struct testsupport::MadeUpSounds;
    explicit constexpr Tune(const char* name) : m_name(name) {}

    const char* m_name;
};

// A letter's song, the alphabet book's tune for one letter (Music_ZORVA_<A>):
// no speaker's line.
class LetterSong;
LetterSong letterSong(std::uint32_t index);
class LetterSong {
public:
    constexpr const char* name() const { return m_name; }

private:
    friend LetterSong letterSong(std::uint32_t);
    explicit constexpr LetterSong(const char* name) : m_name(name) {}

    const char* m_name;
};

} // namespace vo
