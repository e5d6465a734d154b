#pragma once
// Sprite buttons that keep a checked state. A check box's down states mean
// checked; a touch toggles it on the pen-down frame and the release does
// nothing. A radio button belongs to a numbered group; checking it unchecks
// the group's previously checked member, and unless it is marked uncheckable
// a checked radio button cannot be unchecked by touching it.
//
// Groups: numbers 0-254 are the layouts' own ("radioGroupId", low 8 bits);
// 255 means none chosen yet. A button still without a group that is added to
// a parent joins the group its radio siblings got that way, or a new one:
// such groups are numbered from 256 on, so they never meet a layout's group or
// one of another parent, and they do not depend on where objects live in
// memory. The map of checked members is emptied at every game-state change.

#include "dslib/ui/NewButton.h"

#include <map>

namespace dslib {

class NewCheckbox : public NewButton {
public:
    static constexpr unsigned CLASS_ID = 19;

    explicit NewCheckbox(std::uint32_t id);
    NewCheckbox(std::uint32_t id, const std::string& resourceName, bool loadParams);
    ~NewCheckbox() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void setEnabled(bool enabled) override;
    bool touch(const InputEvent& event) override;
    std::string toString() const override;

    virtual bool isChecked() const;
    virtual void setChecked(bool checked, bool send);
};

class NewRadioButton : public NewCheckbox {
public:
    static constexpr unsigned CLASS_ID = 20;
    static constexpr unsigned NO_GROUP = 255;
    static constexpr unsigned FIRST_DERIVED_GROUP = 256;

    // The checked member of each group (null, or a member unchecked since).
    static std::map<unsigned, NewRadioButton*> ms_activeRadioButtons;
    // Empties the map (at every game-state change).
    static void clearActiveRadioButtons();

    explicit NewRadioButton(std::uint32_t id);
    NewRadioButton(std::uint32_t id, const std::string& resourceName, bool loadParams);
    ~NewRadioButton() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void setParent(Object* parent) override;
    std::string toString() const override;
    void setChecked(bool checked, bool send) override;

    void setGroup(unsigned group);
    unsigned getGroup() const { return m_group; }
    bool isUncheckable() const { return m_isUncheckable; }
    void setUncheckable(bool uncheckable) { m_isUncheckable = uncheckable; }

private:
    unsigned m_group = NO_GROUP;
    bool m_isUncheckable = false;
};

} // namespace dslib
