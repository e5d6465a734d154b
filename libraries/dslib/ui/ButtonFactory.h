#pragma once
// A keyed registry of sprite buttons: it creates them (camera 0, a position,
// a priority and optionally one listener), can attach text labels to them,
// and owns them until they are removed, replaced or the factory goes. A
// button that hangs in a tree is released through its parent (marked
// remove-pending and owned); one without a parent is deleted at once.

#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewLabel.h"

#include <cstdint>
#include <map>
#include <string>

namespace dslib {

class ButtonFactory
{
public:
    ButtonFactory() = default;
    ButtonFactory(const ButtonFactory&) = delete;
    ButtonFactory& operator=(const ButtonFactory&) = delete;
    ~ButtonFactory();

    // A button under a key already taken replaces the old one, which is
    // released at once. listener may be null.
    NewButton* createButton(std::uint32_t key, std::uint32_t id, const std::string& resourceName,
                            const basic_sVector<int>& position, Listener<ButtonEvent>* listener,
                            std::uint32_t priority);
    NewButton* createButton(std::uint32_t key, const std::string& resourceName, const basic_sVector<int>& position,
                            Listener<ButtonEvent>* listener, std::uint32_t priority);
    // Null for an absent key.
    NewButton* getFactoryButton(std::uint32_t key) const;
    // An absent key does nothing.
    void removeButton(std::uint32_t key);

    // A black label, owned by the button. Without a button under the key
    // nothing is built (one debug line); false then.
    bool addLabelToButton(std::uint32_t key, const std::wstring& text, const basic_sVector<int>& position,
                          const std::string& fontName, NewLabel::HorAlign hor, NewLabel::VerAlign ver);
    // The text of a string id of the table "GameStrings".
    bool addLabelToButton(std::uint32_t key, const char* stringId, const basic_sVector<int>& position,
                          const std::string& fontName, NewLabel::HorAlign hor, NewLabel::VerAlign ver);

    std::size_t size() const { return m_buttons.size(); }

private:
    std::map<std::uint32_t, NewButton*> m_buttons;
};

} // namespace dslib
