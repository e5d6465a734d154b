#pragma once
// The panel of the toolkit's older widget line: a component with an optional
// background built on a billboard animset sprite object. It is the base of
// the border panel. Without an animset it works without art: its box is its
// own, and scale and colour calls reach no sprite.

#include "dslib/ui/Component.h"

namespace dslib {

class SpriteObject;
struct SpriteAnimset;

class Panel : public Component {
public:
    static constexpr unsigned CLASS_ID = 6;

    // animset may be null; a non-billboard animset gives a background without a sprite.
    Panel(std::uint32_t id, const SpriteAnimset* animset, unsigned animation);
    ~Panel() override;

    bool instanceOf(unsigned id) const override;
    void add(Object* child) override;
    void remove(Object* child) override;
    bool isChildVisible(const Object* child) const override;
    basic_sBox<int> getBoundingBox() const override;
    basic_sVector<int> getScale() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    std::string toString() const override;

    SpriteObject* getBackground() const { return m_background; }

protected:
    SpriteObject* m_background = nullptr;
};

} // namespace dslib
