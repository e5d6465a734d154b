/*
 * Builds a touchable letter sprite from a spawn record and steps it once a frame. The constructor
 * takes the sprite name from the record's parameters, turns the letter character into an index and
 * puts the sprite on the screen. From then on update does the work: it advances the base sprite,
 * then waits for one valid touch. The find count is static, so it is shared by all letters and has
 * to be reset through init.
 */
#include "game/hub/Peekaboo.h"

#include <string>

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include <vo/Lines.h>

namespace game {

namespace {

constexpr std::uint32_t PEEKABOO_TOUCHES = 3;
constexpr std::uint32_t COMPLETING_FIND = 5;

struct PeekabooParams {
    const char* letter;
    const char* sprite;
};

dslib::ResourceRef<dslib::ResourceData, 0> art(const dslib::SpawnObject* spawn)
{
    const auto* params = spawn ? static_cast<const PeekabooParams*>(spawn->params) : nullptr;
    const char* name = params && params->sprite ? params->sprite : "";
    // Callers get an empty reference while the engine or its resource manager does not exist yet.
    if (!theDSLib || !theDSLib->resourceManager) return {};
    return theDSLib->resourceManager->get(std::string(Peekaboo::RESOURCE_PATH) + name);
}

} // namespace

std::uint32_t Peekaboo::ms_numLettersTouched = 0;

char peekabooLetterOf(const dslib::SpawnObject* spawn)
{
    const auto* params = spawn ? static_cast<const PeekabooParams*>(spawn->params) : nullptr;
    return params && params->letter && *params->letter ? *params->letter : 'A';
}

Peekaboo::Peekaboo(const dslib::SpawnObject* spawn, const char& letter)
    : FactoryWrapSpriteObject(art(spawn), TYPE_BILLBOARD, true), m_letter(convertAsciiToAlphaNumIdx(letter))
{
    // Owned by its wrapper, never by the tree.
    setFlag(FLAG_OWNED, false);
    if (spawn) setPosition(pixelPoint(spawn->x, spawn->y));
    addToScreen(*this);
    setPriority(2);
    setFlag(FLAG_TOUCHABLE, true);
    playAnim(true, false);
}

void Peekaboo::update()
{
    FactoryWrapSpriteObject::update();
    if (m_touched || getVulnerableBoxCount() == 0 || !isNewTouch(*this)) return;
    // Latched before the reward, so a letter that is still fading cannot be counted twice.
    m_touched = true;
    playToySound(vo::letterLine<vo::voice::QF>(m_letter, 0));
    pushEffect(new dslib::FadeEffect(90, 0, 0, fx::ONE));
    const dslib::basic_sVector<int> where = screenPosition(*this);
    broadcastStarEvent(where, PEEKABOO_TOUCHES, false);
    // Finds one to four send only the event above; the fifth makes the count 5 and sends both.
    if (++ms_numLettersTouched >= COMPLETING_FIND) broadcastStarEvent(where, PEEKABOO_TOUCHES, true);
}

} // namespace game
