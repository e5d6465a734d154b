#pragma once
// Layout menus in a test: a concrete menu class that notes what reaches its
// evalButtonPress, and a fixture that serves layout files and button art
// through a real resource manager and installs a JSON object factory and the
// screens in the service table.

#include "UiTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/ui/json/JsonObjectFactory.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

class TestMenu : public dslib::GenericMenu {
public:
    static const dslib::GenericMenuID ID;

    TestMenu() = default;
    explicit TestMenu(const std::string& layout) : GenericMenu(layout) {}
    ~TestMenu() override = default;

    void evalButtonPress(dslib::ButtonState::Type state, unsigned id) override { presses.emplace_back(state, id); }
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override { return id == ID || id == GENERIC_MENU_ID; }

    std::vector<std::pair<int, unsigned>> presses; // (state, id)
};

class MenuTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        saved = {theDSLib->jsonObjectFactory, theDSLib->screens};
        theDSLib->jsonObjectFactory = &factory;
        theDSLib->screens = screens.get();
    }
    void TearDown() override
    {
        theDSLib->jsonObjectFactory = saved.first;
        theDSLib->screens = saved.second;
    }
    // Serves text as "json/" + name + ".json".
    void layout(const std::string& name, const std::string& text)
    {
        library.addFont("json/" + name + ".json", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // A layout of one top screen holding `items` (members of "topMenu").
    void topLayout(const std::string& name, const std::string& items, const std::string& rest = "")
    {
        layout(name, R"({"topMenu": {"menuProperties": {}, )" + items + "}" + rest + "}");
    }
    dslib::Object& topScreen() { return *screens->getTopRoot(); }

    dslib::JsonObjectFactory factory;
    std::unique_ptr<dslib::Screens> screens = std::make_unique<dslib::Screens>();
    std::pair<dslib::JsonObjectFactory*, dslib::Screens*> saved;
};

} // namespace uitest
