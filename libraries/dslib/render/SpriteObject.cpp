/*
 * Wraps one owned Sprite, which may be null, as a scene object. Colour and opacity are stored in
 * the Object base and also passed to the sprite, while scale and rotation live in the sprite
 * alone, with the base's getters answering when there is none. Rendering and the attack and
 * vulnerable boxes use the object's absolute position. The sprite comes from a constructor or
 * adoptSprite and is deleted on replacement or destruction.
 */
#include "dslib/render/SpriteObject.h"

#include "dslib/render/Camera3D.h"

#include <cstdint>

namespace dslib {

namespace {

// Rotations are kept in the sprite at 256 times the object's values.
constexpr int ROTATION_FACTOR = 256;

// Wraps like the 32-bit multiply it stands for.
int times(int raw, int factor)
{
    return static_cast<int>(static_cast<std::int64_t>(raw) * factor);
}

} // namespace

SpriteObject::SpriteObject() = default;

SpriteObject::SpriteObject(const BillBoardSpriteAnimset& animset, unsigned animation, bool useVisibleBox)
    : m_sprite(new BillBoardSprite(animset, animation, useVisibleBox))
{}

SpriteObject::SpriteObject(const SpriteAnimset& animset, unsigned animation, bool useVisibleBox)
{
    // Any other kind leaves m_sprite null, and the methods below then skip the sprite or fall back
    // to the base.
    if (animset.kind == SpriteAnimset::KIND_BILLBOARD)
        m_sprite = new BillBoardSprite(animset, animation, useVisibleBox);
}

SpriteObject::~SpriteObject()
{
    clearEffects(nullptr);
    delete m_sprite;
    m_sprite = nullptr;
}

void SpriteObject::adoptSprite(Sprite* sprite)
{
    // Adopting the sprite already held must do nothing, or the delete below would free the very
    // object that is kept.
    if (sprite == m_sprite) return;
    delete m_sprite;
    m_sprite = sprite;
}

bool SpriteObject::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Object::instanceOf(id);
}

void SpriteObject::update()
{
    if (m_sprite) m_sprite->update();
}

void SpriteObject::render()
{
    if (m_sprite) m_sprite->render(getAbsPosition(), Camera3D::ms_renderDepth);
}

void SpriteObject::setColor(unsigned short color)
{
    Object::setColor(color);
    if (m_sprite) m_sprite->setColor(color);
}

void SpriteObject::setOpacity(int opacity)
{
    Object::setOpacity(opacity);
    // The sprite gets only the low 16 bits, while the base call above receives the full int.
    if (m_sprite) m_sprite->setOpacity(static_cast<std::uint16_t>(opacity));
}

void SpriteObject::setScale(const basic_sVector<int>& scale)
{
    if (m_sprite) m_sprite->setScale(scale);
}

basic_sVector<int> SpriteObject::getScale() const
{
    return m_sprite ? m_sprite->getScale() : Object::getScale();
}

void SpriteObject::setRotation(const basic_sVector<int>& rotation)
{
    // A raw 16 is kept as 4096, and getRotation divides it back to 16. Raw values of 8388608 (2 to
    // the 23rd) and up no longer fit after the multiply and wrap, so they do not read back
    // unchanged.
    if (m_sprite)
        m_sprite->setRotation(basic_sVector<int>::fromRaw(times(rotation.x.raw(), ROTATION_FACTOR),
                                                          times(rotation.y.raw(), ROTATION_FACTOR),
                                                          times(rotation.z.raw(), ROTATION_FACTOR)));
}

basic_sVector<int> SpriteObject::getRotation() const
{
    if (!m_sprite) return Object::getRotation();
    const basic_sVector<int>& r = m_sprite->getRotation();
    return basic_sVector<int>::fromRaw(r.x.raw() / ROTATION_FACTOR, r.y.raw() / ROTATION_FACTOR,
                                       r.z.raw() / ROTATION_FACTOR);
}

basic_sBox<int> SpriteObject::getBoundingBox() const
{
    const Sprite::Box* box = m_sprite ? m_sprite->getBoundingBox() : nullptr;
    // This box is returned as the sprite gives it, without the absolute position that placed()
    // adds to the other two.
    return box ? *box : Object::getBoundingBox();
}

basic_sBox<int> SpriteObject::placed(const Sprite::Box* box) const
{
    // With no sprite or no box, a default-constructed box is moved to the position instead, so
    // callers get a box in either case.
    const basic_sBox<int> local = box ? *box : basic_sBox<int>();
    const basic_sVector<int>& at = getAbsPosition();
    return basic_sBox<int>(local.min + at, local.max + at);
}

basic_sBox<int> SpriteObject::getAttackBox() const
{
    return placed(m_sprite ? m_sprite->getAttackBox() : nullptr);
}

basic_sBox<int> SpriteObject::getVulnerableBox() const
{
    return placed(m_sprite ? m_sprite->getVulnerableBox() : nullptr);
}

std::string SpriteObject::toString() const
{
    return Object::toString() + "::<SpriteObject>";
}

} // namespace dslib
