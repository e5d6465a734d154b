#include "game/minigames/pinwhirl/QuizCards.h"

namespace game {

namespace {

bool startsWith(const std::string& word, const char* prefix)
{
    return word.rfind(prefix, 0) == 0;
}

bool endsWith(const std::string& word, const std::string& suffix)
{
    return word.size() >= suffix.size() && word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isVowel(char c)
{
    return std::string("aeiou").find(c) != std::string::npos;
}

// The first sound of a word that its first letter does not spell plainly.
bool startsWithSoundOf(const std::string& w, char letter)
{
    switch (letter) {
    case 'c':
    case 'k': return w[0] == 'c' || w[0] == 'k' || w[0] == 'q';
    case 'q': return startsWith(w, "kw") || startsWith(w, "cw") || startsWith(w, "qu");
    case 's': return startsWith(w, "ce") || startsWith(w, "ci") || startsWith(w, "cy") || startsWith(w, "ps");
    case 'j': return startsWith(w, "ge") || startsWith(w, "gi") || startsWith(w, "gy") || startsWith(w, "dj");
    case 'f': return startsWith(w, "ph");
    case 'r': return startsWith(w, "wr");
    case 'n': return startsWith(w, "kn") || startsWith(w, "gn");
    case 'z': return w[0] == 'x';
    case 'h': return startsWith(w, "who");
    // "unicorn", "use", "ewe": a long U begins with Y's sound.
    case 'y':
        return startsWith(w, "eu") || startsWith(w, "ew") ||
               (w[0] == 'u' && w.size() > 2 && !isVowel(w[1]) && isVowel(w[2]));
    case 'u': return startsWith(w, "ov") || startsWith(w, "oth") || startsWith(w, "onio");
    case 'w': return startsWith(w, "one") || startsWith(w, "once");
    default: return false;
    }
}

} // namespace

QuizCards::QuizCards(const ImageInfoTable& pictures) : m_pictures(pictures)
{}

QuizCards::SoundPlace QuizCards::wherePicturesCarrySound(unsigned letter)
{
    return letter % ImageInfoTable::kLetters == 'x' - 'a' ? SoundPlace::END : SoundPlace::START;
}

bool QuizCards::nameCarriesLetter(const std::string& name, char letter)
{
    if (name.empty()) return false;
    if (letter >= 'a' && letter <= 'z' && wherePicturesCarrySound(unsigned(letter - 'a')) == SoundPlace::END) {
        // X's pictures end with its "ks" (box): so do "axe" and "socks". A
        // child asked for that end hears it in a name that ends with s or z
        // too ("bus", "house", "grapes", "juice", "nose").
        if (name.find('x') != std::string::npos) return true;
        const char last = name.back();
        if (last == 's' || last == 'z') return true;
        return endsWith(name, "se") || endsWith(name, "ce") || endsWith(name, "ze");
    }
    const std::string first = name.substr(0, name.find(' '));
    return first[0] == letter || startsWithSoundOf(first, letter);
}

bool QuizCards::fitsAsWrongCard(const std::string& picture, unsigned letter) const
{
    if (picture.empty()) return true;
    const std::uint32_t asked = letter % ImageInfoTable::kLetters;
    for (std::uint32_t i = 0; i < m_pictures.getNumImages(asked); ++i)
        if (picture == m_pictures.getImage(asked, i)) return false;
    const char target = char('a' + asked);
    for (const std::string& name : m_names.namesOf(picture))
        if (nameCarriesLetter(name, target)) return false;
    return true;
}

std::string QuizCards::firstWrongCard(unsigned letter, const Cards& taken) const
{
    for (std::uint32_t k = 0; k < ImageInfoTable::kLetters; ++k)
        for (std::uint32_t i = 0; i < m_pictures.getNumImages(k); ++i) {
            const std::string picture = m_pictures.getImage(k, i);
            bool free = true;
            for (const std::string& t : taken)
                free = free && picture != t;
            if (free && fitsAsWrongCard(picture, letter)) return picture;
        }
    return {};
}

// A wrong card must be a picture of its own that fits: the same picture
// twice (igloo for both I and i) asks the same word twice, and a wrong card
// that goes by a name of the letter (the box, drawn for X, in a quiz for B)
// is a second right answer.
bool QuizCards::cardFits(const Cards& cards, int card, unsigned letter) const
{
    const std::string& name = cards[card];
    if (name.empty()) return true;
    for (int other = 0; other < kCards; ++other)
        if (other != card && cards[other] == name) return false;
    return fitsAsWrongCard(name, letter);
}

void QuizCards::deal(unsigned letter, int rightCard, const std::function<std::string(bool right)>& draw, Cards& cards)
{
    for (int i = 0; i < kCards; ++i)
        cards[i] = draw(i == rightCard);
    // The redraws are bounded so that a table too small to avoid the clash
    // cannot hang the quiz. A set of wrong letters whose pictures all clash
    // (X offered only its own lower case, whose pictures are X's) takes the
    // first picture of the table that fits, rather than deal a second right
    // answer.
    for (int i = 0; i < kCards; ++i) {
        if (i == rightCard) continue;
        ++m_wrongCardsDealt;
        for (int tries = 0; tries < kMaxRedraws && !cardFits(cards, i, letter); ++tries)
            cards[i] = draw(false);
        if (cardFits(cards, i, letter)) continue;
        ++m_fallbacks;
        if (std::string other = firstWrongCard(letter, cards); !other.empty()) cards[i] = other;
    }
}

} // namespace game
