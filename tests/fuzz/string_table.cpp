// A string table on any bytes: look strings up by name, by id and by walking
// the index, in both languages.

#include "FuzzHarness.h"

#include "dslib/data/Strings.h"

namespace fuzz_string_table {

using namespace dslib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Strings* strings = fuzz::services().strings;
    strings->clear();
    fuzz::serveRamFile("/strings/fuzz.st2", data, size);
    volatile std::size_t sink = 0;
    for (int language : {0, 1}) {
        for (const char* name : {"S0", "S5", "S39", "none"})
            sink = sink + strings->get(name, "fuzz", language).size();
        if (const wchar_t* s = strings->getStatic("S6", "fuzz", language)) sink = sink + static_cast<std::size_t>(s[0]);
        if (const ST2IndexRecord* r = strings->begin("fuzz", language))
            for (const ST2IndexRecord* e = strings->end("fuzz", language); r != e; ++r)
                sink = sink + strings->get(Strings::deref(r), "fuzz", language).size();
    }
    strings->clear();
    return 0;
}

} // namespace fuzz_string_table
