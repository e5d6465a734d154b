#include "game/foundation/CutsceneSprite.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/GenericMenu.h"

namespace game {

namespace {

dslib::NewSpriteObject* menuSprite(dslib::GenericMenu* menu, const std::string& name)
{
    if (!menu) return nullptr;
    dslib::Object* object = menu->getObject(name);
    if (!object || !object->instanceOf(dslib::NewSpriteObject::CLASS_ID)) return nullptr;
    return static_cast<dslib::NewSpriteObject*>(object);
}

} // namespace

CutsceneSprite::CutsceneSprite(dslib::GenericMenu* menu, const std::string& name) : m_sprite(menuSprite(menu, name))
{}

void CutsceneSprite::playAnimLooping(std::string)
{}

void CutsceneSprite::playAnimOnce(bool, std::string, bool)
{}

void CutsceneSprite::playAnim(bool, bool)
{}

void CutsceneSprite::setPosition(const dslib::basic_sVector<int>&)
{}

void CutsceneSprite::setVisible(bool)
{}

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
    m_talkAnim = lookUp(talkAnim);
    if (!m_sprite) return;
    m_idleAnim = idleAnim.empty() ? Handle(m_sprite->getResourceLoader()) : lookUp(idleAnim);
    init();
}

void CutsceneCharacter::init()
{
    if (!m_sprite) return;
    m_sprite->setResource(m_idleAnim, true);
    m_sprite->playAnim(true, false);
}

void CutsceneCharacter::say(const std::string&, const std::string&, int)
{}

void CutsceneCharacter::act(const std::string&, bool)
{}

void CutsceneCharacter::sayWithNext(const std::string&)
{}

} // namespace game
