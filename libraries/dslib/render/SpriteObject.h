#pragma once
// A scene object that shows one console-era animset sprite (or none): it
// steps the sprite with the tree's update walk and hands its colour, opacity,
// scale and rotation through to it.

#include "dslib/core/Object.h"
#include "dslib/render/BillBoardSprite.h"

#include <string>

namespace dslib {

class SpriteObject : public Object {
public:
    static constexpr unsigned CLASS_ID = 1;

    SpriteObject();
    // Always makes a billboard sprite.
    explicit SpriteObject(const BillBoardSpriteAnimset& animset, unsigned animation = 0, bool useVisibleBox = false);
    // Makes a sprite only for a billboard animset (kind 1).
    explicit SpriteObject(const SpriteAnimset& animset, unsigned animation = 0, bool useVisibleBox = false);
    ~SpriteObject() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void render() override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    void setScale(const basic_sVector<int>& scale) override;
    basic_sVector<int> getScale() const override;
    // The sprite keeps the rotation times 256.
    void setRotation(const basic_sVector<int>& rotation) override;
    basic_sVector<int> getRotation() const override;
    basic_sBox<int> getBoundingBox() const override;
    std::string toString() const override;

    // The sprite's first attack / vulnerable box moved to the absolute position.
    basic_sBox<int> getAttackBox() const;
    basic_sBox<int> getVulnerableBox() const;

    Sprite* getSprite() const { return m_sprite; }
    // Takes a sprite of a kind the animset constructors do not make (null
    // leaves none); the previous sprite is deleted.
    void adoptSprite(Sprite* sprite);

private:
    basic_sBox<int> placed(const Sprite::Box* box) const;

    Sprite* m_sprite = nullptr;
};

} // namespace dslib
