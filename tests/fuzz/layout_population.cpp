// A menu layout on any bytes, through the whole population: parse, the
// include hierarchy (the layout may include itself and a fixed second file),
// and the plug-in's checks. The factory must end every population empty.

#include "dslib/ui/json/JsonObjectFactory.h"
#include "support/ResourceServices.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    static const std::string other = R"({"include": ["fuzz", "other"], "topMenu": {"menuProperties": {}}})";
    services.reset();
    services.serve("json/fuzz.json", std::vector<std::uint8_t>(data, data + size));
    services.serve("json/other.json", std::vector<std::uint8_t>(other.begin(), other.end()));
    dslib::JsonObjectFactory factory;
    dslib::JsonClient menu(0);
    factory.populate("fuzz", &menu);
    if (factory.isPopulating() || factory.getIncludeCount() != 0)
        std::abort();
    return 0;
}
