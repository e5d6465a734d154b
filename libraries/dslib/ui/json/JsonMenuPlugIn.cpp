#include "dslib/ui/json/JsonMenuPlugIn.h"

#include "dslib/core/StringUtils.h"

namespace dslib {
namespace Json {

JsonMenuPlugIn::JsonMenuPlugIn(const std::string& fileName, JsonClient* client)
    : JsonBasePlugIn(fileName, new JsonMenuMakerDirectory()), m_client(client)
{
    // Containers hold buttons, labels, sprites, check boxes and radio buttons;
    // buttons of every kind hold labels and sprites; nothing nests further.
    const struct
    {
        const char* key;
        std::uint32_t flag;
        std::uint32_t children;
    } rows[] = {
        {"borderPanel", 1, 0x76}, {"button", 2, 0x14},       {"label", 4, 0},        {"panel", 8, 0x76},
        {"spriteObject", 16, 0},  {"checkbox", 32, 0x14},    {"radioButton", 64, 0x14},
    };
    for (const auto& row : rows)
        m_composition[generateHash(row.key)] = {row.flag, row.children};
}

bool JsonMenuPlugIn::mayContain(std::int32_t ownerKey, std::int32_t childKey) const
{
    const auto owner = m_composition.find(ownerKey);
    const auto child = m_composition.find(childKey);
    return owner != m_composition.end() && child != m_composition.end()
        && (owner->second.allowedChildFlags & child->second.itemFlag) != 0;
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
