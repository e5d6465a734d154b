/*
 * Keeps a vertical stack of selectable items in a scroll panel and tracks which of them are
 * selected. A touch reaches an item through its check box; the item stores the new state and sends
 * an ItemSelectedEvent, from which the list box updates m_selected and calls changed. Selection by
 * code takes the same path, so the item's flag and the list stay in step only if notifications are
 * on. m_items gives the stacking order, and reposition turns it into positions.
 */
#include "dslib/ui/Listbox.h"

#include "dslib/ui/NewCheckbox.h"
#include "dslib/ui/NewLabel.h"

#include <algorithm>

namespace dslib {

namespace {

using Fixed = X<int, 12u>;

// Goes through int, so the result carries no fraction.
Fixed wholeOf(Fixed v)
{
    return Fixed(v.toInt());
}

bool listed(const std::list<Listitem*>& items, const Listitem* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// ---------------------------------------------------------------- items

Listitem::Listitem(std::uint32_t id) : NewPanel(id, std::string(), false)
{
    m_autoFit = true;
    setBoundingBox(getMaxBoundingBox());
}

Listitem::~Listitem() = default;

bool Listitem::instanceOf(unsigned id) const
{
    return id == CLASS_ID || NewPanel::instanceOf(id);
}

// A row is as wide as its parent, in whole units, but keeps its own height. Without a parent its
// own box is returned unchanged.
basic_sBox<int> Listitem::getBoundingBox() const
{
    basic_sBox<int> box = NewPanel::getBoundingBox();
    if (m_parent) {
        const basic_sBox<int> window = m_parent->getBoundingBox();
        box.min.x = wholeOf(window.min.x);
        box.max.x = wholeOf(window.max.x);
    }
    return box;
}

void Listitem::setSelected(bool selected, bool notify)
{
    // Setting the current state again sends nothing. This ends the round trip between item, check
    // box and list box.
    if (selected == m_selected) return;
    m_selected = selected;
    // The state is stored before sending, so receivers that ask the item see the new value. The
    // last field tells the list box whether other selections may stay.
    if (notify) send(ItemSelectedEvent{this, selected, m_multiSelect});
}

MultiListitem::MultiListitem(std::uint32_t id, const std::string& checkboxName, const char* fontName,
                             const std::wstring& text, bool deselectable)
    : Listitem(id), m_checkbox(new NewCheckbox(0, checkboxName, false)), m_deselectable(deselectable)
{
    // A null font name gives an item with a check box and no label.
    if (fontName)
        m_label = new NewLabel(fontName, text, NewLabel::PARENT_RIGHT_OR_BOTTOM, NewLabel::PARENT_CENTER, std::string(),
                               fx::ONE, false);
    assemble();
}

MultiListitem::MultiListitem(std::uint32_t id, const std::string& checkboxName, const FontOverlay::FontRef& font,
                             const std::wstring& text, bool deselectable)
    : Listitem(id), m_checkbox(new NewCheckbox(0, checkboxName, true)), m_deselectable(deselectable)
{
    if (font)
        m_label = new NewLabel(font, text, NewLabel::PARENT_RIGHT_OR_BOTTOM, NewLabel::PARENT_CENTER, std::string(),
                               fx::ONE, false);
    assemble();
}

// Shared end of both constructors. It nests the label in the check box and the check box in the
// item, and subscribes the item so that touches arrive in receive.
void MultiListitem::assemble()
{
    if (m_label) {
        m_label->setAutoSize(true);
        m_label->reposition();
    }
    m_checkbox->subscribe(this);
    if (m_label) m_checkbox->add(m_label);
    add(m_checkbox);
    m_multiSelect = true;
}

MultiListitem::~MultiListitem()
{
    // The item owns both objects. The label, being the check box's child, goes first; deleting a
    // null label does nothing.
    delete m_label;
    delete m_checkbox;
}

bool MultiListitem::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Listitem::instanceOf(id);
}

void MultiListitem::setSelected(bool selected, bool notify)
{
    // If the check box answers with an event, receive may already have changed the selection; the
    // call below then finds nothing to do.
    m_checkbox->setChecked(selected, true);
    Listitem::setSelected(selected, notify);
}

void MultiListitem::receive(const Event<ButtonEvent>& event)
{
    // Follow the check box once it settles: checked selects; unchecked
    // deselects only a deselectable item.
    const ButtonState::Type state = event.getData().state;
    if (state == ButtonState::DOWN || (state == ButtonState::UP && m_deselectable))
        Listitem::setSelected(m_checkbox->isChecked(), true);
}

SingleListitem::SingleListitem(std::uint32_t id, const std::string& checkboxName, const char* fontName,
                               const std::wstring& text)
    : MultiListitem(id, checkboxName, fontName, text, false)
{
    // Must come after the base constructor, whose assemble sets the flag to true.
    m_multiSelect = false;
}

SingleListitem::SingleListitem(std::uint32_t id, const std::string& checkboxName, const FontOverlay::FontRef& font,
                               const std::wstring& text)
    : MultiListitem(id, checkboxName, font, text, false)
{
    m_multiSelect = false;
}

SingleListitem::~SingleListitem() = default;

bool SingleListitem::instanceOf(unsigned id) const
{
    return id == CLASS_ID || MultiListitem::instanceOf(id);
}

void SingleListitem::setSelected(bool selected, bool notify)
{
    MultiListitem::setSelected(selected, notify);
    // Undoes the touch lock that receive puts on a selected item, so that it can be picked again
    // after the list box deselects it.
    if (!m_selected) m_flags |= FLAG_TOUCHABLE;
}

void SingleListitem::receive(const Event<ButtonEvent>& event)
{
    // Only DOWN is followed; a check box that goes UP never deselects the item from here.
    if (event.getData().state == ButtonState::DOWN) Listitem::setSelected(m_checkbox->isChecked(), true);
    // A selected single item cannot be unchecked by touch.
    if (m_selected) m_flags &= ~TOUCH_FLAGS;
}

// ---------------------------------------------------------------- list box

Listbox::Listbox(std::uint32_t id, const std::string& resourceName) : ScrollPanel(id, resourceName)
{}

Listbox::~Listbox() = default;

bool Listbox::instanceOf(unsigned id) const
{
    return id == CLASS_ID || ScrollPanel::instanceOf(id);
}

// Overloads are chosen by the pointer's static type: an object added here becomes a child of the
// box itself and is neither stacked nor selectable. A Listitem must be passed as Listitem*.
void Listbox::add(Object* child)
{
    Object::add(child);
}

void Listbox::remove(Object* child)
{
    // Asked before the child is removed, while the layout is redone only after it is gone.
    const bool slider = forgetSlider(child);
    Object::remove(child);
    if (slider) reposition();
}

// Both add methods end here. An item that is already selected joins m_selected directly, since its
// event was sent before the list box listened. A null item is ignored.
void Listbox::insert(Listitem* item, std::list<Listitem*>::iterator at)
{
    if (!item) return;
    item->subscribe(this);
    m_items.insert(at, item);
    if (item->isSelected()) {
        m_selected.push_back(item);
        changed();
    }
    // The item is listed first, so a reposition caused by this call already includes it.
    ScrollPanel::add(item);
}

void Listbox::add(Listitem* item)
{
    insert(item, m_items.end());
}

void Listbox::addBefore(Listitem* item, Listitem* before)
{
    // An unlisted item to insert before: the new one goes last, so that it is
    // still stacked and can be removed like any other.
    insert(item, std::find(m_items.begin(), m_items.end(), before));
}

// The item keeps its own selected flag, so adding it again puts it straight back into m_selected.
// changed is called only if the item was selected.
void Listbox::remove(Listitem* item)
{
    if (!item) return;
    m_items.remove(item);
    if (listed(m_selected, item)) {
        m_selected.remove(item);
        changed();
    }
    item->unsubscribe(this);
    ScrollPanel::remove(item);
}

void Listbox::clear()
{
    // Unsubscribing comes first, while m_items still names the items to unlink.
    for (Listitem* item : m_items)
        item->unsubscribe(this);
    m_items.clear();
    m_selected.clear();
    getContent().clear();
    reposition();
    changed();
}

bool Listbox::isSelected(std::uint32_t id) const
{
    return std::any_of(m_selected.begin(), m_selected.end(), [id](const Listitem* i) { return i->getId() == id; });
}

void Listbox::setSelected(std::uint32_t id, bool selected)
{
    // Only the first item with this id is set. m_selected is not touched here: the item's event
    // brings the change to receive, and an unknown id does nothing.
    for (Listitem* item : m_items)
        if (item->getId() == id) {
            item->setSelected(selected, true);
            return;
        }
}

void Listbox::receive(const Event<ItemSelectedEvent>& event)
{
    const ItemSelectedEvent& e = event.getData();
    // With A selected and single item B chosen, the copy holds A; deselecting A runs this method
    // again, which removes A and calls changed. The outer call then leaves B alone in the list and
    // calls changed a second time, so changed may see an empty selection in between.
    if (e.selected && !e.multiSelect) {
        // Each deselection answers with its own event, which edits the list.
        const std::list<Listitem*> others = m_selected;
        for (Listitem* other : others)
            if (other != e.item) other->setSelected(false, true);
        // Clearing first leaves exactly one entry, even if the item was listed before.
        m_selected.clear();
        m_selected.push_back(e.item);
    } else if (e.selected)
        m_selected.push_back(e.item);
    else
        m_selected.remove(e.item);
    changed();
}

void Listbox::reposition()
{
    int y = 0;
    for (Listitem* item : m_items) {
        item->setPosition(basic_sVector<int>::fromRaw(0, y, 0));
        // Items are stacked by their lower edge in raw units: edges of 20, 30 and 20 give
        // positions 0, 20 and 50.
        y += item->getBoundingBox().max.y.raw();
    }
    // Runs last, so the scroll panel works with the new item positions.
    ScrollPanel::reposition();
}

} // namespace dslib
