/*
 * Turns plain calls on a sprite handle into steps for the cutscene engine. The playback, position
 * and visibility calls fetch the engine anew through theCutscene and do nothing when it or the
 * sprite is missing. A character also resolves its talk and idle animations while it is built and
 * starts the idle loop directly on the sprite, outside the queue.
 */
#include "game/foundation/CutsceneSprite.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/GenericMenu.h"
#include "game/foundation/Globals.h"
#include "game/foundation/ics/Cutscene.h"

namespace game {

namespace {

dslib::NewSpriteObject* menuSprite(dslib::GenericMenu* menu, const std::string& name)
{
    if (!menu) return nullptr;
    dslib::Object* object = menu->getObject(name);
    // The menu hands out plain objects, so the class id must be checked before the downcast below.
    if (!object || !object->instanceOf(dslib::NewSpriteObject::CLASS_ID)) return nullptr;
    return static_cast<dslib::NewSpriteObject*>(object);
}

// The single cutscene engine, when there is one and a sprite to drive: a
// handle without a sprite queues nothing.
ics::Cutscene* theCutscene(const dslib::NewSpriteObject* sprite)
{
    return sprite ? the.cutscene : nullptr;
}

} // namespace

CutsceneSprite::CutsceneSprite(dslib::GenericMenu* menu, const std::string& name) : m_sprite(menuSprite(menu, name))
{}

void CutsceneSprite::playAnimLooping(std::string name)
{
    if (ics::Cutscene* cutscene = theCutscene(m_sprite))
        cutscene->anim(m_sprite, name, ics::NO_WAIT, true, ics::NO_HIDE, false);
}

void CutsceneSprite::playAnimOnce(ics::WaitOrNot wait, std::string name, ics::HideOnComplete hide)
{
    if (ics::Cutscene* cutscene = theCutscene(m_sprite)) cutscene->anim(m_sprite, name, wait, false, hide, false);
}

void CutsceneSprite::playAnim(bool loop, bool reverse)
{
    // The only call here that can play backwards; the two named forms pass false for reverse.
    if (ics::Cutscene* cutscene = theCutscene(m_sprite))
        cutscene->anim(m_sprite, std::string(), ics::NO_WAIT, loop, ics::NO_HIDE, reverse);
}

void CutsceneSprite::setPosition(const dslib::basic_sVector<int>& position)
{
    if (ics::Cutscene* cutscene = theCutscene(m_sprite)) cutscene->setPoition(m_sprite, position);
}

void CutsceneSprite::setVisible(bool visible)
{
    if (ics::Cutscene* cutscene = theCutscene(m_sprite)) cutscene->setVisible(m_sprite, visible);
}

CutsceneCharacter::CutsceneCharacter(dslib::NewSpriteObject* sprite, const std::string& talkAnim,
                                     const std::string& idleAnim)
    : CutsceneSprite(sprite)
{
    construct(talkAnim, idleAnim);
}

CutsceneCharacter::CutsceneCharacter(dslib::GenericMenu* menu, const std::string& objectName,
                                     const std::string& talkAnim, const std::string& idleAnim)
    : CutsceneSprite(menu, objectName)
{
    construct(talkAnim, idleAnim);
}

CutsceneCharacter::Handle CutsceneCharacter::lookUp(const std::string& name)
{
    if (!theDSLib || !theDSLib->resourceManager) return Handle();
    return theDSLib->resourceManager->get(name);
}

void CutsceneCharacter::construct(const std::string& talkAnim, const std::string& idleAnim)
{
    // Resolved before the sprite test, so getTalkAnim() has its handle even for a character
    // without a sprite, while the idle handle then stays empty.
    m_talkAnim = lookUp(talkAnim);
    if (!m_sprite) return;
    // Has to run before init(): with an empty name it takes the resource the sprite holds now, and
    // init() binds that same one again.
    m_idleAnim = idleAnim.empty() ? Handle(m_sprite->getResourceLoader()) : lookUp(idleAnim);
    init();
}

void CutsceneCharacter::init()
{
    if (!m_sprite) return;
    // Acts on the sprite at once. After setIdleAnim(), calling init() is what makes the new idle
    // animation show.
    m_sprite->setResource(m_idleAnim, true);
    m_sprite->playAnim(true, false);
}

ics::Cutscene* CutsceneCharacter::engine() const
{
    // Gives derived templates such as VoicedCharacter access to theCutscene, which is local to
    // this source file.
    return theCutscene(m_sprite);
}

void CutsceneCharacter::act(const std::string& animName, ics::WaitOrNot wait)
{
    // The animation is looked up now, when the step is queued, and the character itself is passed
    // instead of its bare sprite.
    if (ics::Cutscene* cutscene = theCutscene(m_sprite)) cutscene->anim(*this, lookUp(animName), wait);
}

void CutsceneCharacter::sayWithNext(const std::string& animName)
{
    // Unlike act(), this passes the name on without looking it up.
    if (ics::Cutscene* cutscene = theCutscene(m_sprite)) cutscene->simultaneousDialog(*this, animName);
}

} // namespace game
