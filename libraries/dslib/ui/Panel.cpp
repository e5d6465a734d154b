/*
 * Puts an optional sprite background behind a component. The background is a child like the
 * others, but it also answers for the panel's box and scale as long as it has a sprite, and the
 * component's own box and a scale of one stand in when it has none.
 */
#include "dslib/ui/Panel.h"

#include "dslib/render/SpriteObject.h"

namespace dslib {

Panel::Panel(std::uint32_t id, const SpriteAnimset* animset, unsigned animation) : Component(id)
{
    if (!animset) return;
    m_background = new SpriteObject(*animset, animation);
    // The panel's own box takes the background's as well, so it has a size to fall back on.
    setBoundingBox(m_background->getBoundingBox());
    Object::add(m_background);
}

Panel::~Panel()
{
    // Deleting null does nothing, so a panel built without an animset needs no test.
    delete m_background;
}

bool Panel::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

void Panel::add(Object* child)
{
    Object::add(child);
}

void Panel::remove(Object* child)
{
    Object::remove(child);
}

bool Panel::isChildVisible(const Object* child) const
{
    return child->isVisible();
}

// A background without a sprite (a non-billboard animset) counts as none.
basic_sBox<int> Panel::getBoundingBox() const
{
    return m_background && m_background->getSprite() ? m_background->getBoundingBox() : m_boundingBox;
}

basic_sVector<int> Panel::getScale() const
{
    return m_background && m_background->getSprite() ? m_background->getScale() : VECTOR_ONES;
}

void Panel::setScale(const basic_sVector<int>& scale)
{
    scaleChild(m_background, scale);
}
void Panel::setColor(unsigned short color)
{
    colourWithChild(m_background, color);
}
void Panel::setOpacity(int opacity)
{
    opacityWithChild(m_background, opacity);
}

std::string Panel::toString() const
{
    return Component::toString() + "::<Panel>";
}

} // namespace dslib
