/*
 * Ties a button and a list box together through events. The combo box subscribes to both: the
 * button's DOWN toggles the list, and a selection change stores the item, closes the list and is
 * passed on. Openness has no field of its own; it is the list's visibility, and setOpened keeps
 * the touch box in step with it.
 */
#include "dslib/ui/Combobox.h"

#include "dslib/core/Input.h"

namespace dslib {

ActiveComboitem::ActiveComboitem(Listitem* item) : Component(0), m_item(item)
{}

ActiveComboitem::~ActiveComboitem() = default;

bool ActiveComboitem::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

void ActiveComboitem::render()
{}

Combobox::Combobox(std::uint32_t id, Listbox* listbox, NewButton* button)
    : Component(id), m_listbox(listbox), m_button(button), m_activeItem(nullptr)
{
    init();
}

Combobox::~Combobox() = default;

bool Combobox::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

void Combobox::init()
{
    if (m_button) m_button->subscribe(static_cast<Listener<ButtonEvent>*>(this));
    if (m_listbox)
        m_listbox->Sender<SelectionChangeEvent>::subscribe(static_cast<Listener<SelectionChangeEvent>*>(this));
    m_activeItem.setFlags(m_activeItem.getFlags() & ~TOUCH_FLAGS);
    add(m_button);
    // This member is added to the tree by address, so it must not be marked owned, or the tree
    // would delete part of this object.
    add(&m_activeItem);
    if (m_listbox) {
        const basic_sBox<int> box = m_button ? m_button->getBoundingBox() : basic_sBox<int>();
        m_listbox->setVisible(false);
        m_listbox->setPosition(basic_sVector<int>(fx::toPixels(box.min.x.raw()), fx::toPixels(box.max.y.raw()),
                                                  fx::toPixels(box.min.z.raw())));
        add(m_listbox);
    }
    setOpened(false);
}

bool Combobox::isOpened() const
{
    return m_listbox && m_listbox->isVisible();
}

void Combobox::setOpened(bool open)
{
    if (m_listbox) m_listbox->setVisible(open);
    if (open && m_listbox) {
        // With the list at (10, 30) and its box reaching to (80, 60), the corner is (90, 90), so
        // the box runs from the origin over the list.
        const basic_sVector<int> corner = m_listbox->getPosition() + m_listbox->getBoundingBox().max;
        setBoundingBox(basic_sBox<int>(basic_sVector<int>(), corner));
    } else
        setBoundingBox(m_button ? m_button->getBoundingBox() : basic_sBox<int>());
}

void Combobox::receive(const Event<ButtonEvent>& event)
{
    if (event.getData().state == ButtonState::DOWN) setOpened(!isOpened());
}

void Combobox::receive(const Event<SelectionChangeEvent>& event)
{
    const Listbox* listbox = event.getData().listbox;
    // The active item is set and the list closed before the event goes on, so subscribers already
    // find both up to date.
    m_activeItem.setItem(listbox && !listbox->getSelected().empty() ? listbox->getSelected().front() : nullptr);
    setOpened(false);
    Sender<SelectionChangeEvent>::send(event.getData());
}

bool Combobox::touchTree(const InputEvent& event, std::vector<Object*>& hits, bool allowed)
{
    const bool taken = Component::touchTree(event, hits, allowed);
    // A pen that nothing of the combo box took is a touch elsewhere.
    if (event.touching && !taken) setOpened(false);
    return taken;
}

} // namespace dslib
