// The JSON reader on any text: parse, then walk the tree it built (even after
// an error, what was read stays) and format the error messages.

#include "FuzzHarness.h"

#include "dslib/data/JsonReader.h"

#include <vector>

namespace fuzz_json {

using dslib::Json::JsonValue;

namespace {

unsigned walk(const JsonValue& v, unsigned depth)
{
    unsigned sum = static_cast<unsigned>(v.type());
    if (v.isObject()) {
        std::vector<std::int32_t> hashes;
        v.getMemberNames(hashes);
        for (std::int32_t h : hashes)
            sum += walk(v.getByHash(h), depth + 1);
    } else if (v.isArray()) {
        for (unsigned i = 0; i < v.size(); ++i)
            sum += walk(v[i], depth + 1);
    } else
        sum += static_cast<unsigned>(v.asInt()) + v.asUInt() + v.asBool() + static_cast<unsigned>(v.asString().size()) +
               static_cast<unsigned>(v.asDouble());
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    const char* text = reinterpret_cast<const char*>(data);
    dslib::Json::JsonReader reader;
    JsonValue root;
    if (!reader.parse(text, text + size, root)) (void)reader.getFormatedErrorMessages();
    volatile unsigned sink = walk(root, 0);
    (void)sink;
    return 0;
}

} // namespace fuzz_json
