// A menu layout on any bytes, through the whole build: parse, the include
// hierarchy (the layout may include itself and a fixed second file), roots,
// backgrounds, every maker, inheritance and records, then the menu's tear
// down. The factory must end every population empty, and a built menu's
// tables must name only objects that are still in its tree.

#include "dslib/core/GlobalTable.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "support/ResourceServices.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_layout_population {

namespace {

class FuzzMenu : public dslib::GenericMenu {
public:
    static const dslib::GenericMenuID ID;
    ~FuzzMenu() override = default;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override { return id == ID || id == GENERIC_MENU_ID; }
};

DEF_GENERIC_MENU_ID(FuzzMenu);

bool inTree(const dslib::Object* obj, const dslib::Object* root)
{
    for (; obj; obj = obj->getParent())
        if (obj == root) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    static const std::string other = R"({"include": ["fuzz", "other"], "topMenu": {"menuProperties": {},
        "button": {"name": "base", "record": true, "inheritable": {"visible": false}},
        "panel": [{"name": "p", "label": {"name": "l", "inheritable": {"opacity": 3}}}]}})";
    services.reset();
    services.serve("json/fuzz.json", std::vector<std::uint8_t>(data, data + size));
    services.serve("json/other.json", std::vector<std::uint8_t>(other.begin(), other.end()));
    dslib::JsonObjectFactory factory;
    theDSLib->jsonObjectFactory = &factory;
    {
        FuzzMenu menu;
        menu.initMenu("fuzz");
        if (factory.isPopulating() || factory.getIncludeCount() != 0) std::abort();
        for (const auto& entry : menu.getRecordedObjects())
            if (!inTree(entry.second, menu.getTopRoot()) && !inTree(entry.second, menu.getBottomRoot())) std::abort();
        for (const dslib::Object* obj : menu.getAnonymousObjects())
            if (!inTree(obj, menu.getTopRoot()) && !inTree(obj, menu.getBottomRoot())) std::abort();
    }
    theDSLib->jsonObjectFactory = nullptr;
    return 0;
}

} // namespace fuzz_layout_population
