// The reference reader built with its SSE4.2 scanning of whitespace and
// strings, in a namespace of its own so that it does not mix with the default
// build of the same templates.
#define RAPIDJSON_SSE42
#define RAPIDJSON_NAMESPACE rapidjson_sse42
#define RAPIDJSON_NAMESPACE_BEGIN namespace rapidjson_sse42 {
#define RAPIDJSON_NAMESPACE_END }
#include <rapidjson/document.h>

#include "SimdReaders.h"

bool parseSse42(const std::string& text)
{
    rapidjson_sse42::Document document;
    document.Parse(text.data(), text.size());
    return !document.HasParseError() && document.IsObject();
}
