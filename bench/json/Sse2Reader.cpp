// The reference reader built with its SSE2 scanning of whitespace and
// strings, in a namespace of its own so that it does not mix with the default
// build of the same templates.
#define RAPIDJSON_SSE2
#define RAPIDJSON_NAMESPACE rapidjson_sse2
#define RAPIDJSON_NAMESPACE_BEGIN namespace rapidjson_sse2 {
#define RAPIDJSON_NAMESPACE_END }
#include <rapidjson/document.h>

#include "SimdReaders.h"

bool parseSse2(const std::string& text)
{
    rapidjson_sse2::Document document;
    document.Parse(text.data(), text.size());
    return !document.HasParseError() && document.IsObject();
}
