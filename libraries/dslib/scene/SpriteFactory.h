#pragma once
// A pool of sprite objects kept under numbers their owner chooses, so that it
// can find, test and drop them by number later. The pool owns the objects'
// lifetime but not their place in the scene tree: it never adds them to a
// parent, and it disposes of an object that hangs in a tree by marking it for
// its parent to delete at the next update (one without a parent goes at once).

#include "dslib/core/Vector.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <map>
#include <string>

namespace dslib {

class NewSpriteObject;

class SpriteFactory {
public:
    SpriteFactory() = default;
    ~SpriteFactory();
    SpriteFactory(const SpriteFactory&) = delete;
    SpriteFactory& operator=(const SpriteFactory&) = delete;

    // A new sprite object with its parameters read, both camera indices 0,
    // at the position and priority; an object already under the number is
    // disposed of.
    NewSpriteObject* createSprite(std::uint32_t number, const ResourceRef<BinaryResourceData, 0>& resource,
                                  const basic_sVector<int>& position, unsigned priority);
    NewSpriteObject* createSprite(std::uint32_t number, const std::string& name, const basic_sVector<int>& position,
                                  unsigned priority);

    NewSpriteObject* getFactorySprite(std::uint32_t number) const;
    bool spriteExists(std::uint32_t number) const { return m_sprites.count(number) != 0; }
    void removeSprite(std::uint32_t number);

private:
    NewSpriteObject* add(std::uint32_t number, NewSpriteObject* object, const basic_sVector<int>& position,
                         unsigned priority);

    std::map<std::uint32_t, NewSpriteObject*> m_sprites;
};

} // namespace dslib
