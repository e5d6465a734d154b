/*
 * Turns letter indices into characters, sprite paths and sound file names, and wraps the sound
 * names as voice lines. Index conversion feeds the alphabet table lookup, whose one-letter string
 * goes into the sound and song names; sprite paths check the raw index against a glyph table row
 * instead. The UK check is made afresh for each name or path that can differ, so a result depends
 * on the player's language at the time of the call. The voice line makers put their finished names
 * in one shared set that keeps the characters alive.
 */
#include "game/foundation/Letters.h"

#include <set>
#include <string>

#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "game/foundation/VoiceLine.h"

namespace game {

namespace {

constexpr std::uint32_t kCaseDistance = 26;
// Lower-case l is 26 + 11 and lower-case t is 26 + 19.
constexpr std::uint32_t kLetterL = 37;
constexpr std::uint32_t kLetterT = 45;

// Indices outside the model read as A, the same answer a non-letter
// character gets.
std::uint32_t inModel(std::uint32_t index)
{
    return index < LETTER_COUNT ? index : 0;
}

std::string upperCaseName(std::uint32_t index, bool zed)
{
    // Both cases of a letter share one name: 25 and 51 each convert to entry 25, so z gets the
    // "Zed" spelling as well as Z.
    std::string letter = getLetterIndexAsString(index, LETTER_UPPER);
    if (zed && letter == "Z") letter += "ed";
    return letter;
}

} // namespace

bool isUkLetterLocale()
{
    return the.player && the.player->m_language != Language::US;
}

std::uint32_t convertLetterIndex(std::uint32_t index, std::uint32_t format)
{
    // There is no range check: the caller has to pass 0-51, as getLetterIndexAsString does through
    // inModel. Swapping turns 3 into 29 and 29 back into 3, but 60 would come out as 34.
    switch (format) {
    case LETTER_UPPER: return index <= 25 ? index : index - kCaseDistance;
    case LETTER_LOWER: return index > 25 ? index : index + kCaseDistance;
    case LETTER_SWAP: return index <= 25 ? index + kCaseDistance : index - kCaseDistance;
    default: return index;
    }
}

std::uint32_t convertAsciiToAlphaNumIdx(char c)
{
    // 'd' gives 3 + 26 = 29. A result of 0 may mean A or a character that is no letter, so a
    // caller that must tell them apart has to test the character itself.
    if (c >= 'A' && c <= 'Z') return std::uint32_t(c - 'A');
    if (c >= 'a' && c <= 'z') return std::uint32_t(c - 'a') + kCaseDistance;
    return 0;
}

bool isUpperCaseLetter(std::uint32_t index)
{
    return index <= 25;
}

bool isLowerCaseLetter(std::uint32_t index)
{
    return index >= 26 && index <= 51;
}

bool isVowelLetter(std::uint32_t index)
{
    if (index >= LETTER_COUNT) return false;
    switch (index % kCaseDistance) {
    case 0:
    case 4:
    case 8:
    case 14:
    case 20: return true;
    default: return false;
    }
}

std::string getLetterIndexAsString(std::uint32_t index, std::uint32_t format)
{
    return alphabetTable[convertLetterIndex(inModel(index), format)];
}

std::string convertAlphaNumIdxToAsciiLetter(std::uint32_t index, std::uint32_t format)
{
    std::string letter = "A";
    if (index >= LETTER_COUNT) return letter;
    const char upper = char('A' + index % kCaseDistance);
    switch (format) {
    case LETTER_UPPER: letter[0] = upper; break;
    case LETTER_LOWER: letter[0] = char(upper - 'A' + 'a'); break;
    case LETTER_AS_IS: letter[0] = alphabetTable[index][0]; break;
    default: break;
    }
    return letter;
}

std::string getFullGlyphResourcePath(std::uint32_t index, std::uint32_t type)
{
    if (type < GlyphType::Count) {
        const GlyphTypeData& row = glyphTypeData[type];
        // count is the end of the index range, not the number of names after first, and names is
        // indexed by the letter index itself. A row with first 26 and count 52 would serve the
        // lower-case letters from names[26] on.
        if (row.first <= index && index < row.count) {
            std::string path = std::string(row.folder) + row.names[index];
            const bool letterStyle = type >= GlyphType::CurryBlack && type <= GlyphType::CurrySmall;
            if (letterStyle && (index == kLetterL || index == kLetterT) && isUkLetterLocale()) path += "_uk";
            return path;
        }
    }
    const GlyphTypeData& fallback = glyphTypeData[GlyphType::CurryBlack];
    return std::string(fallback.folder) + fallback.names[0];
}

std::string getLetterSoundFileWithoutExtension(std::uint32_t index, std::uint32_t format, std::uint32_t speaker)
{
    // Both values index string tables below, so they are brought into range before anything else.
    if (format >= LTR_SOUND_FORMAT_COUNT) format = LTR_SOUND_NAME;
    if (speaker >= CHARACTER_COUNT) speaker = CHARACTER_NARRATOR;

    const std::string letter = upperCaseName(index, format == LTR_SOUND_NAME && isUkLetterLocale());
    // The name and the plain sound have a kind word of their own. The other formats borrow the
    // sound's kind word and put their own word after the letter.
    const bool ownKind = format == LTR_SOUND_NAME || format == LTR_SOUND_SOUND;
    const std::string kind = std::string("_") + soundStrTable[ownKind ? format : std::uint32_t(LTR_SOUND_SOUND)];

    std::string suffix;
    if (!ownKind) {
        suffix = std::string("_") + soundStrTable[format];
    } else if (format == LTR_SOUND_SOUND) {
        // inModel is needed here: index 60 is named as A, but isVowelLetter(60) is false, so the
        // name would lose its "_Short".
        if (isVowelLetter(inModel(index)))
            suffix = "_Short";
        else if (letter == "G" || letter == "C")
            suffix = "_Hard";
    }
    return std::string("Global_") + characterStrTable[speaker] + kind + "_" + letter + suffix;
}

std::string getLetterSoundFile(std::uint32_t index, std::uint32_t format, std::uint32_t speaker)
{
    return getLetterSoundFileWithoutExtension(index, format, speaker) + ".ogg";
}

std::string getLetterZORVA(std::uint32_t index)
{
    return "Music_ZORVA_" + upperCaseName(index, isUkLetterLocale()) + ".ogg";
}

} // namespace game

// ---- the letters' and words' voice lines ----------------------------------

namespace vo {

namespace {

// Names made at run time live as long as the title: a line may wait in the
// cutscene queue after its maker returned. There are few of them (letters in
// each voice and kind, the machines' words).
const char* keptName(std::string name)
{
    // Set nodes stay in place while more names are inserted, so a returned pointer stays valid,
    // and asking for an equal name again returns the same pointer.
    static std::set<std::string> kept;
    return kept.insert(std::move(name)).first->c_str();
}

// Declared without a body, so a voice that has no specialisation fails to compile instead of
// getting some other speaker.
template <class V>
struct LetterSpeaker;
template <>
struct LetterSpeaker<voice::Nar> : std::integral_constant<std::uint32_t, game::CHARACTER_NARRATOR> {};
template <>
struct LetterSpeaker<voice::Bront> : std::integral_constant<std::uint32_t, game::CHARACTER_BRONT> {};
template <>
struct LetterSpeaker<voice::Nubbo> : std::integral_constant<std::uint32_t, game::CHARACTER_NUBBO> {};
template <>
struct LetterSpeaker<voice::Fennet> : std::integral_constant<std::uint32_t, game::CHARACTER_FENNET> {};
template <>
struct LetterSpeaker<voice::QF> : std::integral_constant<std::uint32_t, game::CHARACTER_QF> {};

} // namespace

template <class V>
LetterLine<V> letterLine(std::uint32_t index, std::uint32_t format)
{
    return LetterLine<V>(keptName(game::getLetterSoundFileWithoutExtension(index, format, LetterSpeaker<V>::value)));
}

// The template's body is in this source file, so callers elsewhere link against these
// instantiations. A new voice needs a LetterSpeaker above and a line here.
template LetterLine<voice::Nar> letterLine<voice::Nar>(std::uint32_t, std::uint32_t);
template LetterLine<voice::Bront> letterLine<voice::Bront>(std::uint32_t, std::uint32_t);
template LetterLine<voice::Nubbo> letterLine<voice::Nubbo>(std::uint32_t, std::uint32_t);
template LetterLine<voice::Fennet> letterLine<voice::Fennet>(std::uint32_t, std::uint32_t);
template LetterLine<voice::QF> letterLine<voice::QF>(std::uint32_t, std::uint32_t);

WordLine wordLine(const std::string& word, WordMachine machine)
{
    if (machine == BALL_MACHINE) return WordLine(keptName("PW_DS_" + word));
    // The word machine's words are named with their first letter upper-cased.
    std::string name = "TW_DS_" + word;
    // The prefix is six characters long, so name[6] is the word's first character: "cat" becomes
    // "TW_DS_Cat".
    if (!word.empty() && name[6] >= 'a' && name[6] <= 'z') name[6] = static_cast<char>(name[6] - 'a' + 'A');
    return WordLine(keptName(std::move(name)));
}

LetterSong letterSong(std::uint32_t index)
{
    const std::string file = game::getLetterZORVA(index);
    // Cuts off the four characters of ".ogg".
    return LetterSong(keptName(file.substr(0, file.size() - 4)));
}

} // namespace vo
