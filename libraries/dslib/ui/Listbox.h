#pragma once
// List boxes: a scroll panel that stacks list items from top to bottom and
// keeps the items that are selected, in the order they became selected. An
// item tells its list box when its selection changes (ItemSelectedEvent); the
// list box announces every change of its selection (SelectionChangeEvent).
//
// The usable items carry a check box and an optional text label beside it. A
// MultiListitem may be selected together with others; selecting a
// SingleListitem deselects every other item, as radio buttons do, and a
// selected single item takes no touch until something else deselects it.
// An item that arrives selected is simply added to the selection.
//
// Unknown ids and items are passed over: setSelected(id, ...) with an id no
// item carries does nothing, removing an item that is not listed sends no
// event, and addBefore with an unlisted item to insert before appends.

#include "dslib/core/Sender.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/ScrollPanel.h"

#include <cstdint>
#include <list>
#include <string>

namespace dslib {

class Listbox;
class Listitem;
class NewCheckbox;
class NewLabel;

struct ItemSelectedEvent {
    Listitem* item;
    bool selected;
    // False asks the list box to deselect every other item.
    bool multiSelect;
};

struct SelectionChangeEvent {
    Listbox* listbox;
};

class Listitem : public NewPanel, public Sender<ItemSelectedEvent> {
public:
    static constexpr unsigned CLASS_ID = 14;

    // A panel without art whose box follows its children.
    explicit Listitem(std::uint32_t id);
    ~Listitem() override;

    bool instanceOf(unsigned id) const override;
    // Inside a list, the item spans the width of the list's window.
    basic_sBox<int> getBoundingBox() const override;

    virtual bool isSelected() const { return m_selected; }
    // notify: tell the subscribers (the list box) when the state changes.
    virtual void setSelected(bool selected, bool notify);

    bool isMultiSelect() const { return m_multiSelect; }

protected:
    bool m_selected = false;
    bool m_multiSelect = false;
};

class MultiListitem : public Listitem, public Listener<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 15;

    // No label without a font (null name, empty handle). deselectable: the
    // item is deselected when its check box settles unchecked.
    MultiListitem(std::uint32_t id, const std::string& checkboxName, const char* fontName, const std::wstring& text,
                  bool deselectable);
    MultiListitem(std::uint32_t id, const std::string& checkboxName, const FontOverlay::FontRef& font,
                  const std::wstring& text, bool deselectable);
    ~MultiListitem() override;

    bool instanceOf(unsigned id) const override;
    void setSelected(bool selected, bool notify) override;
    void receive(const Event<ButtonEvent>& event) override;

    NewCheckbox* getCheckbox() const { return m_checkbox; }
    NewLabel* getLabel() const { return m_label; }
    bool isDeselectable() const { return m_deselectable; }

protected:
    // The label (if any) onto the check box, the check box onto the item.
    void assemble();

    NewCheckbox* m_checkbox;
    NewLabel* m_label = nullptr;
    bool m_deselectable;
};

class SingleListitem : public MultiListitem {
public:
    static constexpr unsigned CLASS_ID = 16;

    SingleListitem(std::uint32_t id, const std::string& checkboxName, const char* fontName, const std::wstring& text);
    SingleListitem(std::uint32_t id, const std::string& checkboxName, const FontOverlay::FontRef& font,
                   const std::wstring& text);
    ~SingleListitem() override;

    bool instanceOf(unsigned id) const override;
    void setSelected(bool selected, bool notify) override;
    void receive(const Event<ButtonEvent>& event) override;
};

class Listbox : public ScrollPanel, public Sender<SelectionChangeEvent>, public Listener<ItemSelectedEvent> {
public:
    static constexpr unsigned CLASS_ID = 13;

    Listbox(std::uint32_t id, const std::string& resourceName);
    ~Listbox() override;

    bool instanceOf(unsigned id) const override;
    // Plain children of the list box itself: neither scrolled, clipped nor stacked.
    void add(Object* child) override;
    void remove(Object* child) override;
    void reposition() override;
    using ScrollPanel::receive; // its sliders' events still reach the scroll panel
    void receive(const Event<ItemSelectedEvent>& event) override;

    void add(Listitem* item);
    void addBefore(Listitem* item, Listitem* before);
    // Removed from the content, which deletes the item when it is marked owned.
    void remove(Listitem* item);
    // Every item leaves; owned ones are deleted.
    void clear();
    bool isSelected(std::uint32_t id) const;
    void setSelected(std::uint32_t id, bool selected);

    const std::list<Listitem*>& getItems() const { return m_items; }
    const std::list<Listitem*>& getSelected() const { return m_selected; }

private:
    void insert(Listitem* item, std::list<Listitem*>::iterator at);
    void changed() { Sender<SelectionChangeEvent>::send(SelectionChangeEvent{this}); }

    std::list<Listitem*> m_items;
    std::list<Listitem*> m_selected;
};

} // namespace dslib
