#pragma once
// A set of the 52 letters in two words: word 0 holds the upper-case letters
// (bit i = letter i, A-Z), word 1 the lower-case ones (bit i = letter 26 + i).
// Bits 26-31 stay clear. Eight bytes, also its stored form in the save record.
// Trivial so that the save record can be cleared as raw bytes: a value-
// initialised container (`LetterStatusContainer{}`) is empty.

#include <cstdint>
#include <type_traits>

class LetterStatusContainer {
public:
    LetterStatusContainer() = default;

    // The word that holds the letter (upper-case letters word 0, every other
    // index word 1); the letter's bit in it is letter % 26.
    std::uint32_t& operator[](std::uint32_t letter) { return m_words[letter <= 25 ? 0 : 1]; }
    std::uint32_t operator[](std::uint32_t letter) const { return m_words[letter <= 25 ? 0 : 1]; }

    std::uint32_t word(unsigned i) const { return m_words[i & 1]; }
    void clear() { m_words[0] = m_words[1] = 0; }
    bool contains(std::uint32_t letter) const { return ((*this)[letter] >> (letter % 26)) & 1; }
    void insert(std::uint32_t letter) { (*this)[letter] |= 1u << (letter % 26); }

private:
    std::uint32_t m_words[2];
};

static_assert(sizeof(LetterStatusContainer) == 8);
static_assert(std::is_trivial_v<LetterStatusContainer>);
