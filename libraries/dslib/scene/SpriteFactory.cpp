/*
 * Creates billboard sprites and keeps them in a map by number. Both createSprite overloads end in
 * add, which sets the object up before storing it and disposes of an earlier holder of the number.
 * A returned pointer is therefore good only until its number is reused or removed, or the factory
 * is destroyed.
 */
#include "dslib/scene/SpriteFactory.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"

namespace dslib {

SpriteFactory::~SpriteFactory()
{
    for (auto& entry : m_sprites)
        safeNuke(entry.second);
    m_sprites.clear();
}

NewSpriteObject* SpriteFactory::createSprite(std::uint32_t number, const ResourceRef<BinaryResourceData, 0>& resource,
                                             const basic_sVector<int>& position, unsigned priority)
{
    return add(number,
               new NewSpriteObject(ResourceRef<ResourceData, 0>(resource), NewSpriteObject::TYPE_BILLBOARD, true),
               position, priority);
}

NewSpriteObject* SpriteFactory::createSprite(std::uint32_t number, const std::string& name,
                                             const basic_sVector<int>& position, unsigned priority)
{
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    // Without a resource manager the reference stays empty, and the sprite is still created and
    // stored under its number.
    const ResourceRef<ResourceData, 0> resource = manager ? manager->get(name) : ResourceRef<ResourceData, 0>();
    return add(number, new NewSpriteObject(resource, NewSpriteObject::TYPE_BILLBOARD, true), position, priority);
}

NewSpriteObject* SpriteFactory::add(std::uint32_t number, NewSpriteObject* object, const basic_sVector<int>& position,
                                    unsigned priority)
{
    object->setCameraIndex(0);
    object->setSwappedCameraIndex(0);
    object->setPosition(position);
    object->setPriority(static_cast<int>(priority));
    // Indexing creates a null slot for a new number, so first use and replacement share one path
    // and safeNuke has to accept null.
    NewSpriteObject*& slot = m_sprites[number];
    safeNuke(slot);
    slot = object;
    return object;
}

NewSpriteObject* SpriteFactory::getFactorySprite(std::uint32_t number) const
{
    const auto it = m_sprites.find(number);
    return it != m_sprites.end() ? it->second : nullptr;
}

void SpriteFactory::removeSprite(std::uint32_t number)
{
    const auto it = m_sprites.find(number);
    if (it == m_sprites.end()) return;
    safeNuke(it->second);
    // The entry must go too, because spriteExists counts keys and would still report a nulled one.
    m_sprites.erase(it);
}

} // namespace dslib
