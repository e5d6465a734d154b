// Every widget of the toolkit configured from a layout item of any bytes:
// the text is read as JSON and, when it parses, applied to a sprite button,
// a panel, a label, a check box, a radio button and a border panel in turn.

#include "dslib/data/JsonReader.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewCheckbox.h"
#include "dslib/ui/NewLabel.h"
#include "support/SceneFixtures.h"
#include "support/TextFixtures.h"

#include <cstddef>
#include <cstdint>

namespace fuzz_widget_json {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::SpriteLibrary* library = [] {
        auto* l = new testsupport::SpriteLibrary();
        testsupport::SpriteFrameSpec f;
        for (const char* name : {"art_up", "art_down", "art_go_down", "art", "art_tl", "art_top"})
            l->add(name, {f});
        l->addFont("font", testsupport::makeTestFont());
        return l;
    }();
    (void)library;
    dslib::Json::JsonReader reader;
    dslib::Json::JsonValue item;
    const char* text = reinterpret_cast<const char*>(data);
    if (!reader.parse(text, text + size, item)) return 0;
    dslib::NewPanel parent(0, "", false);
    {
        dslib::NewButton button(0, "", false);
        button.assignFromJsonData(&item);
        dslib::NewPanel panel(0, "", false);
        panel.assignFromJsonData(&item);
        dslib::NewLabel label("font", L"x", dslib::NewLabel::PARENT_CENTER, dslib::NewLabel::PARENT_CENTER, "", 4096,
                              false);
        parent.add(&label);
        label.assignFromJsonData(&item);
        parent.remove(&label);
        dslib::NewCheckbox box(0);
        box.assignFromJsonData(&item);
        dslib::NewRadioButton radio(0);
        radio.assignFromJsonData(&item);
        dslib::NewBorderPanel border(0, "");
        border.assignFromJsonData(&item);
    }
    dslib::NewRadioButton::clearActiveRadioButtons();
    return 0;
}

} // namespace fuzz_widget_json
