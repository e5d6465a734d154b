#pragma once
// Which pictures the ball machine's quiz may deal as wrong cards. A wrong
// card must never be a second right answer: not a picture of the asked
// letter (whichever case it was drawn for), and not a picture that a child
// may call by a name carrying the letter's sound where the letter's own
// pictures carry it, at the start (the queen, which many call a princess, in
// a quiz for P) or, for X, at the end, where a child hears s and z as near
// enough to X's "ks" (the bus or the house in a quiz for X).

#include "game/progress/ImageInfoTable.h"
#include "game/progress/PictureNameTable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

class QuizCards {
public:
    // The cards a quiz shows: one right, the others wrong.
    static constexpr int kCards = 3;
    using Cards = std::string[kCards];
    // A wrong card whose picture clashes is drawn again, its letter and its
    // picture, at most this many times before the fallback takes over.
    static constexpr int kMaxRedraws = 64;

    // Judges by the given picture table (kept, not copied: it must outlive
    // this) and reads the names a child gives each picture.
    explicit QuizCards(const ImageInfoTable& pictures);
    QuizCards(const QuizCards&) = delete;
    QuizCards& operator=(const QuizCards&) = delete;

    // Whether the picture may stand as a wrong card in a quiz of the letter
    // (a letter index, either case). An empty name (a table without the
    // picture) fits: there is nothing else to choose.
    bool fitsAsWrongCard(const std::string& picture, unsigned letter) const;
    // The first picture of the table, A to Z, that fits as a wrong card of
    // the letter and is none of those taken; empty when none does.
    std::string firstWrongCard(unsigned letter, const Cards& taken) const;

    // Deals a quiz for the letter: card rightCard is draw(true), a picture
    // of the letter, every other card draw(false), a picture of one of the
    // quiz's wrong letters. The cards are drawn in turn as they stand, so
    // that a quiz without a clash shows the pictures it always did; then a
    // wrong card that does not fit (the same picture as another card, or
    // one fitsAsWrongCard refuses) is drawn again, up to kMaxRedraws times,
    // and when none of those fits it falls back to firstWrongCard, which
    // leaves the quiz's own wrong letters. Every fallback is counted.
    void deal(unsigned letter, int rightCard, const std::function<std::string(bool right)>& draw, Cards& cards);
    // The wrong cards dealt so far, and how many of them fell back.
    std::uint64_t wrongCardsDealt() const { return m_wrongCardsDealt; }
    std::uint64_t fallbacks() const { return m_fallbacks; }

    // Where a letter's pictures carry its taught sound (a letter index,
    // either case): at the start for every letter but X, whose picture (box)
    // ends with it. The quiz's question and its spoken help, and
    // the wrong cards it refuses, go by it.
    enum class SoundPlace { START, END };
    static SoundPlace wherePicturesCarrySound(unsigned letter);

    // Whether a name, as spelled, may carry the taught sound of the letter
    // ('a' to 'z') where that letter's pictures carry it. It leans to yes: a name whose
    // spelling may say the sound (the soft C of "city" for S, the "ph" of
    // "phone" for F, the "kw" of "queen" for C and K, the s or z that ends
    // "bus" and "nose" for X) counts.
    static bool nameCarriesLetter(const std::string& name, char letter);

private:
    bool cardFits(const Cards& cards, int card, unsigned letter) const;

    const ImageInfoTable& m_pictures;
    PictureNameTable m_names;
    std::uint64_t m_wrongCardsDealt = 0;
    std::uint64_t m_fallbacks = 0;
};

} // namespace game
