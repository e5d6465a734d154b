/*
 * Keeps buttons in a map from key to raw pointer and releases them through safeNuke when a key is
 * reused or removed or the factory ends. Labels are attached by the same key and hung below the
 * button, which then owns them, so the factory tracks buttons alone. A pointer handed to a caller
 * should not be kept past its map entry.
 */
#include "dslib/ui/ButtonFactory.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/Strings.h"
#include "dslib/render/FontByName.h"

namespace dslib {

ButtonFactory::~ButtonFactory()
{
    // The map holds raw pointers, so clear alone would release no button.
    for (auto& [key, button] : m_buttons)
        safeNuke(button);
    m_buttons.clear();
}

NewButton* ButtonFactory::createButton(std::uint32_t key, std::uint32_t id, const std::string& resourceName,
                                       const basic_sVector<int>& position, Listener<ButtonEvent>* listener,
                                       std::uint32_t priority)
{
    auto* button = new NewButton(id, resourceName, true);
    button->setCameraIndex(0);
    button->setSwappedCameraIndex(0);
    button->setPosition(position);
    button->setPriority(static_cast<int>(priority));
    if (listener) button->Sender<ButtonEvent>::subscribe(listener);
    // For a new key operator[] inserts a null slot, so safeNuke meets either null or the button
    // being replaced.
    NewButton*& slot = m_buttons[key];
    safeNuke(slot);
    slot = button;
    return button;
}

NewButton* ButtonFactory::createButton(std::uint32_t key, const std::string& resourceName,
                                       const basic_sVector<int>& position, Listener<ButtonEvent>* listener,
                                       std::uint32_t priority)
{
    // The key doubles as the component id here, so listeners can tell buttons apart by key.
    return createButton(key, key, resourceName, position, listener, priority);
}

NewButton* ButtonFactory::getFactoryButton(std::uint32_t key) const
{
    const auto it = m_buttons.find(key);
    return it == m_buttons.end() ? nullptr : it->second;
}

void ButtonFactory::removeButton(std::uint32_t key)
{
    const auto it = m_buttons.find(key);
    if (it == m_buttons.end()) return;
    safeNuke(it->second);
    m_buttons.erase(it);
}

bool ButtonFactory::addLabelToButton(std::uint32_t key, const std::wstring& text, const basic_sVector<int>& position,
                                     const std::string& fontName, NewLabel::HorAlign hor, NewLabel::VerAlign ver)
{
    NewButton* button = getFactoryButton(key);
    if (!button) {
        DSLIB_DATA_LOG("ButtonFactory: no button under key %u for a label\n", key);
        return false;
    }
    auto* label = new NewLabel(fontByName(fontName.c_str()), text, hor, ver, "", fx::ONE, false);
    label->setPosition(position);
    label->setColor(0);
    // The flag hands the label to the button; no pointer to it is kept here.
    label->setFlag(Object::FLAG_OWNED, true);
    button->add(label);
    return true;
}

bool ButtonFactory::addLabelToButton(std::uint32_t key, const char* stringId, const basic_sVector<int>& position,
                                     const std::string& fontName, NewLabel::HorAlign hor, NewLabel::VerAlign ver)
{
    std::wstring text;
    // Without a string table or an id the text stays empty, and an empty label is still requested.
    if (theDSLib && theDSLib->strings && stringId) text = theDSLib->strings->get(stringId, "GameStrings", -1);
    return addLabelToButton(key, text, position, fontName, hor, ver);
}

} // namespace dslib
