#pragma once
// Handles that let game code script a sprite, or a sprite that speaks, through
// the in-game cutscene queue without building the queue's steps itself. Each
// operation stands for one step for the wrapped sprite; neither class owns
// its sprite, both copy freely, and the sprite must outlive the steps queued
// for it. A handle may wrap no sprite (a menu without the named object): then
// nothing is ever shown, played or dereferenced.

#include <string>

#include "dslib/core/Vector.h"
#include "dslib/data/ResourceLoader.h"
#include "game/foundation/ics/Cutscene.h"

namespace dslib {
class GenericMenu;
class NewSpriteObject;
class ResourceData;
} // namespace dslib

namespace game {

class CutsceneSprite {
public:
    explicit CutsceneSprite(dslib::NewSpriteObject* sprite) : m_sprite(sprite) {}
    // The menu's sprite of that name; null without a menu, without such an
    // object, or when the object is not a sprite.
    CutsceneSprite(dslib::GenericMenu* menu, const std::string& name);

    dslib::NewSpriteObject* getSprite() const { return m_sprite; }

    // An empty name means the sprite's current animation.
    void playAnimLooping(std::string name);
    void playAnimOnce(ics::WaitOrNot wait, std::string name, ics::HideOnComplete hide);
    void playAnim(bool loop, bool reverse);
    void setPosition(const dslib::basic_sVector<int>& position);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setVisible(bool visible);

protected:
    dslib::NewSpriteObject* m_sprite = nullptr;
};

class CutsceneCharacter : public CutsceneSprite {
public:
    using Handle = dslib::ResourceRef<dslib::ResourceData, 0>;

    // An empty idle name keeps what the sprite shows now as the idle loop.
    CutsceneCharacter(dslib::NewSpriteObject* sprite, const std::string& talkAnim, const std::string& idleAnim);
    CutsceneCharacter(dslib::GenericMenu* menu, const std::string& objectName, const std::string& talkAnim,
                      const std::string& idleAnim);

    // Binds the idle animation to the sprite and loops it at once.
    void init();
    const Handle& getIdleAnim() const { return m_idleAnim; }
    const Handle& getTalkAnim() const { return m_talkAnim; }
    // Replace the stored animation; nothing is replayed.
    void setIdleAnim(const std::string& name) { m_idleAnim = lookUp(name); }
    void setTalkAnim(const std::string& name) { m_talkAnim = lookUp(name); }

    // Looked up even when the name is empty; played once.
    void act(const std::string& animName, ics::WaitOrNot wait);
    void sayWithNext(const std::string& animName);

protected:
    // The engine steps for the sprite are queued to; null without a sprite.
    ics::Cutscene* engine() const;
    static Handle lookUp(const std::string& name);

private:
    void construct(const std::string& talkAnim, const std::string& idleAnim);

    Handle m_idleAnim;
    Handle m_talkAnim;
};

// A sprite that speaks in voice V: it says only lines of V.
template <class V>
class VoicedCharacter : public CutsceneCharacter {
public:
    using Voice = V;
    using CutsceneCharacter::CutsceneCharacter;

    // An empty animation name means the talk animation.
    template <vo::LineOf<V> L>
    void say(const L& line, const std::string& animName, int delayBefore)
    {
        if (ics::Cutscene* cutscene = engine())
            cutscene->dialog(*this, line, animName.empty() ? getTalkAnim() : lookUp(animName), ics::WAIT, delayBefore);
    }
};

} // namespace game
