#pragma once
// The drop-down chooser: a sprite button with a list box hanging below it,
// left edges aligned. The button reaching DOWN opens or closes the list; a
// change of the list's selection closes it and records the earliest selected
// item still selected as the active item; a pen-down that nothing inside the
// combo box takes closes it too. The list box's selection events are passed
// on unchanged to the combo box's own subscribers.
//
// While open, the combo box's box reaches over the list, so a touch inside
// the list's area never closes it. Button and list box become children of
// the combo box and are deleted with it only when marked owned.

#include "dslib/ui/Listbox.h"
#include "dslib/ui/NewButton.h"

#include <cstdint>
#include <vector>

namespace dslib {

// Holds the chosen item; draws nothing and takes no touch.
class ActiveComboitem : public Component {
public:
    static constexpr unsigned CLASS_ID = 12;

    explicit ActiveComboitem(Listitem* item);
    ~ActiveComboitem() override;

    bool instanceOf(unsigned id) const override;
    void render() override;

    Listitem* getItem() const { return m_item; }
    void setItem(Listitem* item) { m_item = item; }

private:
    Listitem* m_item;
};

class Combobox : public Component,
                 public Listener<ButtonEvent>,
                 public Listener<SelectionChangeEvent>,
                 public Sender<SelectionChangeEvent> {
public:
    static constexpr unsigned CLASS_ID = 11;

    Combobox(std::uint32_t id, Listbox* listbox, NewButton* button);
    ~Combobox() override;

    bool instanceOf(unsigned id) const override;
    bool touchTree(const InputEvent& event, std::vector<Object*>& hits, bool allowed) override;
    void receive(const Event<ButtonEvent>& event) override;
    void receive(const Event<SelectionChangeEvent>& event) override;

    virtual bool isOpened() const;
    virtual void setOpened(bool open);

    void init();

    Listbox* getListbox() const { return m_listbox; }
    NewButton* getButton() const { return m_button; }
    // The chosen item, or null.
    Listitem* getActiveItem() const { return m_activeItem.getItem(); }

private:
    Listbox* m_listbox;
    NewButton* m_button;
    ActiveComboitem m_activeItem;
};

} // namespace dslib
