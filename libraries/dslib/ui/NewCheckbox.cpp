/*
 * Builds check boxes and radio buttons on the button's state machine, with no separate checked
 * flag: isChecked reads it from m_state. A touch, a layout or a caller goes through setChecked,
 * which drives the same moving states as a press, and the button's update finishes them. Radio
 * buttons override setChecked to uncheck the group's registered member first. They share one
 * static map from group number to that member, which setGroup and the destructor keep free of
 * stale pointers.
 */
#include "dslib/ui/NewCheckbox.h"

#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"

namespace dslib {

namespace {

const int isCheckedHash = generateHash("isChecked");

// The derived groups given out so far (never reused while the program runs).
unsigned s_nextDerivedGroup = NewRadioButton::FIRST_DERIVED_GROUP;

} // namespace

NewCheckbox::NewCheckbox(std::uint32_t id) : NewButton(id, std::string(), false)
{}

NewCheckbox::NewCheckbox(std::uint32_t id, const std::string& resourceName, bool loadParams)
    : NewButton(id, resourceName, loadParams)
{}

NewCheckbox::~NewCheckbox() = default;

bool NewCheckbox::instanceOf(unsigned id) const
{
    return id == CLASS_ID || NewButton::instanceOf(id);
}

bool NewCheckbox::isChecked() const
{
    // The moving states count as where they are heading, so the answer flips as soon as the
    // animation starts, not when it ends.
    return m_state == ButtonState::DOWN || m_state == ButtonState::GO_DOWN || m_state == ButtonState::DISABLED_DOWN;
}

void NewCheckbox::setChecked(bool checked, bool send)
{
    if (!isEnabled()) {
        // Disabled boxes jump straight to the matching still state, with no go-up or go-down in
        // between.
        setState(checked ? ButtonState::DISABLED_DOWN : ButtonState::DISABLED_UP, send);
        return;
    }
    if (checked) {
        if (!isTarget() && m_focusKeys) target();
        if (m_state == ButtonState::GO_UP) setState(ButtonState::UP, send);
        setState(ButtonState::GO_DOWN, send);
        return;
    }
    // A box caught in GO_DOWN passes through DOWN to GO_UP, so listeners hear the whole sequence.
    // In UP or GO_UP neither test holds and nothing happens.
    if (m_state == ButtonState::GO_DOWN) setState(ButtonState::DOWN, send);
    if (m_state == ButtonState::DOWN) setState(ButtonState::GO_UP, send);
}

bool NewCheckbox::touch(const InputEvent&)
{
    // setChecked is virtual, so for a radio button this touch also follows the group rules.
    if (isEnabled() && isFirstTouch()) setChecked(!isChecked(), true);
    return true;
}

void NewCheckbox::setEnabled(bool enabled)
{
    // Skips NewButton::setEnabled, which would go to UP or DISABLED_UP and lose the check. Here
    // DOWN becomes DISABLED_DOWN and turns back into DOWN when enabled again.
    Object::setEnabled(enabled);
    if (enabled)
        setState(isChecked() ? ButtonState::DOWN : ButtonState::UP, false);
    else
        setState(isChecked() ? ButtonState::DISABLED_DOWN : ButtonState::DISABLED_UP, false);
}

std::string NewCheckbox::toString() const
{
    return NewButton::toString() + "::<Checkbox:" + (isChecked() ? " checked>" : ">");
}

int NewCheckbox::assignFromJsonData(const Json::JsonValue* value)
{
    // The button's part must run first: a resource resets the state to UP, and the enabled flag
    // decides which states setChecked uses.
    if (!NewButton::assignFromJsonData(value)) return 0;
    forEachJsonPass(*this, value, [this](const Json::JsonValue& v) {
        if (const Json::JsonValue& checked = v.getByHash(isCheckedHash); !checked.isEmptyValue())
            setChecked(checked.asBool(), true);
    });
    return 1;
}

std::map<unsigned, NewRadioButton*> NewRadioButton::ms_activeRadioButtons;

void NewRadioButton::clearActiveRadioButtons()
{
    ms_activeRadioButtons.clear();
}

NewRadioButton::NewRadioButton(std::uint32_t id) : NewCheckbox(id)
{
    setGroup(NO_GROUP);
}

NewRadioButton::NewRadioButton(std::uint32_t id, const std::string& resourceName, bool loadParams)
    : NewCheckbox(id, resourceName, loadParams)
{
    setGroup(NO_GROUP);
}

NewRadioButton::~NewRadioButton()
{
    // The map may have been emptied meanwhile, in which case operator[] just adds a null entry.
    // Another member's entry is left alone.
    NewRadioButton*& entry = ms_activeRadioButtons[m_group];
    if (entry == this) entry = nullptr;
}

bool NewRadioButton::instanceOf(unsigned id) const
{
    return id == CLASS_ID || NewCheckbox::instanceOf(id);
}

void NewRadioButton::setGroup(unsigned group)
{
    // Leaving a group clears its entry only if it was this button. emplace keeps the new group's
    // existing member, so a checked button must call setChecked again to register there.
    auto it = ms_activeRadioButtons.find(m_group);
    if (it != ms_activeRadioButtons.end() && it->second == this) it->second = nullptr;
    m_group = group;
    ms_activeRadioButtons.emplace(m_group, nullptr);
}

void NewRadioButton::setParent(Object* parent)
{
    // Once a group is set, moving to another parent keeps it. The first radio button added gets
    // 256, its sibling joins 256, and one under a second parent gets 257.
    if (m_group == NO_GROUP && parent) {
        // Join the derived group of a radio sibling, or start a new one.
        unsigned group = 0;
        for (const Object* sibling : parent->getChildren()) {
            const auto* radio = sibling != this && sibling->instanceOf(CLASS_ID)
                                    ? static_cast<const NewRadioButton*>(sibling)
                                    : nullptr;
            if (radio && radio->m_group >= FIRST_DERIVED_GROUP) {
                group = radio->m_group;
                break;
            }
        }
        setGroup(group ? group : s_nextDerivedGroup++);
    }
    Object::setParent(parent);
}

void NewRadioButton::setChecked(bool checked, bool send)
{
    if (!checked) {
        // A refused uncheck is simply ignored, which is what keeps a touched, checked radio button
        // checked.
        if (m_isUncheckable) NewCheckbox::setChecked(false, send);
        return;
    }
    NewRadioButton*& entry = ms_activeRadioButtons[m_group];
    if (entry && entry != this) {
        NewRadioButton* other = entry;
        const bool keep = other->m_isUncheckable;
        // Lifted for one call, since the other member would refuse to be unchecked, then put back.
        // Its listeners are told whatever send says.
        other->m_isUncheckable = true;
        other->setChecked(false, true);
        other->m_isUncheckable = keep;
    }
    // Looked up afresh because the listeners just called may have changed or emptied the map,
    // leaving entry invalid.
    ms_activeRadioButtons[m_group] = this;
    NewCheckbox::setChecked(true, send);
}

std::string NewRadioButton::toString() const
{
    return NewCheckbox::toString() + "::<RadioButton:  ID #" + std::to_string(m_id) +
           " [group=" + std::to_string(m_group) + "]>";
}

int NewRadioButton::assignFromJsonData(const Json::JsonValue* value)
{
    if (!NewCheckbox::assignFromJsonData(value)) return 0;
    forEachJsonPass(*this, value, [this](const Json::JsonValue& v) {
        if (const Json::JsonValue& group = v.getByHash(layoutkey::radioGroupId); !group.isEmptyValue()) {
            // setGroup drops the old registration, so the checked state is applied again to
            // register in the new group and uncheck its member. Only the low 8 bits count: 300
            // becomes 44.
            const bool checked = isChecked();
            setGroup(static_cast<unsigned>(group.asInt()) & 0xFF);
            setChecked(checked, true);
        }
        if (const Json::JsonValue& uncheckable = v["isUncheckable"]; !uncheckable.isEmptyValue())
            m_isUncheckable = uncheckable.asBool();
    });
    return 1;
}

} // namespace dslib
