#pragma once
// The plug-in that builds a menu client from a menu layout: a "topMenu" and a
// "bottomMenu", each with its "menuProperties" root panel.

#include "dslib/ui/json/JsonObjectFactory.h"

namespace dslib {
namespace Json {

// The seven menu item types. Makers answer a new, unconfigured object, or
// null when the item must not be built (buttons need a recorded, non-empty
// name and an id of at least 0; radio buttons also a radio group of at least 0).
class JsonMenuMakerDirectory : public JsonBaseMakerDirectory
{
public:
    JsonMenuMakerDirectory();

    static Object* makeBorderPanel(const JsonValue& item);
    static Object* makeButton(const JsonValue& item);
    static Object* makeLabel(const JsonValue& item);
    static Object* makePanel(const JsonValue& item);
    static Object* makeSpriteObject(const JsonValue& item);
    static Object* makeCheckbox(const JsonValue& item);
    static Object* makeRadioButton(const JsonValue& item);

    // The label font chosen by the first label; null before it.
    static const char* m_pDefaultLabelFont;
};

class JsonMenuPlugIn : public JsonBasePlugIn
{
public:
    struct ItemCompositionStruct
    {
        std::uint32_t itemFlag;
        std::uint32_t allowedChildFlags;
    };

    JsonMenuPlugIn(const std::string& fileName, JsonClient* client);

    // False for an empty tree, for a file with neither screen menu, or with
    // no "menuProperties" in either.
    bool beginPopulation() override;
    void startProduction(const JsonValue& value) override;

    JsonClient* getClient() const { return m_client; }
    // Whether an item of type `childKey` may stand inside one of `ownerKey`.
    bool mayContain(std::int32_t ownerKey, std::int32_t childKey) const;

private:
    std::map<std::int32_t, ItemCompositionStruct> m_composition;
    JsonClient* m_client;
};

} // namespace Json
} // namespace dslib
