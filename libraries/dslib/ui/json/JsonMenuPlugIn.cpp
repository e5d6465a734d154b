#include "dslib/ui/json/JsonMenuPlugIn.h"

namespace dslib {
namespace Json {

JsonMenuPlugIn::JsonMenuPlugIn(const std::string& fileName, JsonClient* client)
    : JsonBasePlugIn(fileName, new JsonMenuMakerDirectory()), m_client(client)
{
}

bool JsonMenuPlugIn::beginPopulation()
{
    const JsonValue& root = *m_root;
    if (root.empty())
        return false;
    const JsonValue& top = root["topMenu"];
    const JsonValue& bottom = root["bottomMenu"];
    if (top.isEmptyValue() && bottom.isEmptyValue())
        return false;
    return !top["menuProperties"].isEmptyValue() || !bottom["menuProperties"].isEmptyValue();
}

void JsonMenuPlugIn::startProduction(const JsonValue&)
{
}

} // namespace Json
} // namespace dslib
