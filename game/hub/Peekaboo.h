#pragma once
// A peekaboo letter: a looping animation in which a letter peeks out of its
// hiding place. A touch while the letter shows (a frame the art marks with a
// vulnerable box) says its name and fades it away, paying stars (touch count
// 3). The letters of one hub visit count together: from the fifth find on,
// every find also pays the completing reward.

#include <cstdint>

#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/Interactable.h"

namespace dslib {
struct SpawnObject;
}

namespace game {

class Peekaboo : public FactoryWrapSpriteObject, public Interactable {
public:
    static constexpr const char* RESOURCE_PATH = "objects/interactables/wheresLetter/";
    static std::uint32_t ms_numLettersTouched;

    // The spawn record's parameters hold the letter and the sprite name.
    Peekaboo(const dslib::SpawnObject* spawn, const char& letter);
    ~Peekaboo() override = default;

    // The letters found count from zero again with every hub visit.
    static void init() { ms_numLettersTouched = 0; }

    // The sprite's per-frame step in the scene tree; it judges the touch too.
    void update() override;
    // One answer for both of its natures: a toy and a sprite.
    bool instanceOf(unsigned id) const override
    {
        return Interactable::instanceOf(id) || FactoryWrapSpriteObject::instanceOf(id);
    }

    bool isTouched() const { return m_touched; }
    std::uint32_t getLetter() const { return m_letter; }

private:
    bool m_touched = false;
    std::uint32_t m_letter = 0;
};

class PeekabooInteractable : public Interactable {
public:
    PeekabooInteractable(const dslib::SpawnObject* spawn, const char& letter) : m_peekaboo(spawn, letter) {}
    // The letter stands in the scene tree, which steps it once a frame;
    // stepping it here too would run its animation at twice the speed.
    void update() override {}
    Peekaboo& getPeekaboo() { return m_peekaboo; }

private:
    Peekaboo m_peekaboo;
};

// The letter character of a peekaboo spawn record (its first string's first
// character; 'A' when missing).
char peekabooLetterOf(const dslib::SpawnObject* spawn);

} // namespace game
