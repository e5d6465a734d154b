#pragma once
// The clean-up cart: four capital letters, D, E, F and G, lie on the factory
// floor beside a cart. Each touch on a letter says its name and slides it
// into the cart, where it shows its resting picture; once all four are in,
// they vanish and the cart drives off, then disappears. Each pick pays stars
// (touch count 4), the fourth completing the toy.

#include <cstdint>

#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/Interactable.h"

namespace dslib {
struct SpawnObject;
}

namespace game {

struct Letter {
    const char* groundArt;
    const char* cartArt;
    dslib::basic_sVector<int> groundPosition; // hub world, 20.12
    dslib::basic_sVector<int> cartPosition;
    std::uint32_t sound; // the letter whose name it says
};

extern Letter letterD;
extern Letter letterE;
extern Letter letterF;
extern Letter letterG;

class CleanUp : public Interactable {
public:
    static constexpr const char* RESOURCE_PATH = "objects/interactables/cleanUp/";

    // The spawn record's parameters hold the cart's sprite name.
    explicit CleanUp(const dslib::SpawnObject* spawn);

    void update() override;
    bool picked(dslib::NewSpriteObject* sprite) const;
    void pickLetter(dslib::NewSpriteObject* sprite, Letter* letter);
    void spawnLetter(dslib::NewSpriteObject* sprite, Letter* letter);

    std::uint32_t getCount() const { return m_count; }
    FactoryWrapSpriteObject& getCart() { return m_cart; }
    FactoryWrapSpriteObject& getLetterSprite(int i) { return *m_letters[i]; }

private:
    std::uint32_t m_count = 0;
    FactoryWrapSpriteObject m_cart;
    FactoryWrapSpriteObject m_d;
    FactoryWrapSpriteObject m_e;
    FactoryWrapSpriteObject m_f;
    FactoryWrapSpriteObject m_g;
    FactoryWrapSpriteObject* const m_letters[4] = {&m_d, &m_e, &m_f, &m_g};
};

} // namespace game
