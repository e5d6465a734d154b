/*
 * Gives widgets a shared keypad focus and moves it with the keys. The static pointers name the
 * current holder and the one noted by an earlier touch check; checkTouching compares both, then
 * looks through this component's entries for pressed keys and calls target on the component found.
 * target first releases the old holder through the virtual untarget, so derived classes can react
 * to both changes.
 */
#include "dslib/ui/Component.h"

#include "dslib/core/Input.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"

namespace dslib {

namespace {} // namespace

Component* Component::ms_pTarget = nullptr;
Component* Component::ms_pLastTarget = nullptr;
std::uint16_t Component::ms_wait = 0;
bool Component::ms_mainEngine = true;

Component::Component(std::uint32_t id) : m_id(id)
{
    if (ms_mainEngine)
        m_flags |= FLAG_TOUCHABLE;
    else
        m_flags &= ~TOUCH_FLAGS;
}

Component::~Component()
{
    // No focus pointer may outlive the component it names.
    if (ms_pTarget == this) ms_pTarget = nullptr;
    if (ms_pLastTarget == this) ms_pLastTarget = nullptr;
}

bool Component::instanceOf(unsigned id) const
{
    return id == CLASS_ID || id == Object::CLASS_ID;
}

int Component::assignFromJsonData(const Json::JsonValue* value)
{
    if (!Object::assignFromJsonData(value)) return 0;
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        if (const Json::JsonValue& id = v.getByHash(layoutkey::id); !id.isEmptyValue())
            setId(static_cast<std::uint32_t>(id.asInt()));
    });
    return 1;
}

bool Component::checkTouching(const InputEvent& event, bool allowed) const
{
    if (Object::checkTouching(event, allowed)) return true;
    // A component newly focused by a direct target call reads no keys until a check has copied the
    // focus into ms_pLastTarget at the end of this method.
    if (allowed && ms_pTarget == this && ms_pLastTarget == this) {
        for (const Target& entry : m_targets) {
            if (!entry.component) continue;
            const std::uint16_t pressed = entry.keys & event.keys;
            const std::uint16_t fresh = pressed & ~event.lastKeys;
            if (fresh) {
                entry.component->target();
                // With repeat 10 a fresh press moves the focus and sets the wait to 20, so a held
                // key moves it again after 20 checks and then after 10 more. ms_wait is static and
                // carries over to the next component.
                ms_wait = static_cast<std::uint16_t>(2 * entry.repeat);
            } else if (pressed) {
                ms_wait = static_cast<std::uint16_t>(ms_wait - 1);
                // The signed view makes a step below zero count as due: with repeat 0 the wait
                // goes from 0 to 0xFFFF, read as -1, and fires.
                if (static_cast<std::int16_t>(ms_wait) <= 0) {
                    entry.component->target();
                    ms_wait = static_cast<std::uint16_t>(entry.repeat);
                }
            }
        }
    }
    ms_pLastTarget = ms_pTarget;
    return false;
}

std::string Component::toString() const
{
    return Object::toString() + "::<Component:" + " [id=" + std::to_string(m_id) + "]" +
           (isEnabled() ? " enabled" : " disabled") + (isTarget() ? " target>" : ">");
}

void Component::target()
{
    if (ms_pTarget) ms_pTarget->untarget();
    // This must follow untarget, which clears the pointer.
    ms_pTarget = this;
}

void Component::untarget()
{
    ms_pTarget = nullptr;
}

void Component::addTarget(std::uint32_t keys, Component* component, int repeat)
{
    m_targets.push_back({component, static_cast<std::uint16_t>(keys), static_cast<std::int16_t>(repeat)});
}

void Component::removeTarget(std::uint32_t keys)
{
    m_targets.remove_if([keys](const Target& t) { return t.keys == static_cast<std::uint16_t>(keys); });
}

void Component::removeTarget(Component* component)
{
    m_targets.remove_if([component](const Target& t) { return t.component == component; });
}

Component* Component::getTarget(std::uint32_t keys) const
{
    for (const Target& t : m_targets)
        if (t.keys == keys) return t.component;
    return nullptr;
}

bool Component::isFirstTouch() const
{
    return hasFlag(FLAG_TOUCHING) && !hasFlag(FLAG_WAS_TOUCHING) && !hasFlag(FLAG_DRAG_CANDIDATE | FLAG_DRAGGING);
}

bool Component::isFirstRelease() const
{
    return hasFlag(FLAG_WAS_TOUCHING) && !hasFlag(FLAG_TOUCHING);
}

unsigned short jsonColour(const Json::JsonValue& rgb)
{
    auto channel = [&rgb](unsigned i) {
        // A negative value turns into a large unsigned one and is cut to 31 too, so [40, 1, -1]
        // gives 31 + 32 + 31744 = 31807.
        const unsigned v = static_cast<unsigned>(rgb[i].asInt());
        return v > 31 ? 31u : v;
    };
    return static_cast<unsigned short>(channel(0) + channel(1) * 32 + channel(2) * 1024);
}

} // namespace dslib
