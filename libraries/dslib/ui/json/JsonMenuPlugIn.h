#pragma once
// The plug-in that builds a menu client from a menu layout: a "topMenu" and a
// "bottomMenu", each with its "menuProperties" root panel.

#include "dslib/ui/json/JsonObjectFactory.h"

namespace dslib {
namespace Json {

class JsonMenuMakerDirectory : public JsonBaseMakerDirectory
{
public:
    JsonMenuMakerDirectory() = default;
};

class JsonMenuPlugIn : public JsonBasePlugIn
{
public:
    JsonMenuPlugIn(const std::string& fileName, JsonClient* client);

    // False for an empty tree, for a file with neither screen menu, or with
    // no "menuProperties" in either.
    bool beginPopulation() override;
    void startProduction(const JsonValue& value) override;

    JsonClient* getClient() const { return m_client; }

private:
    JsonClient* m_client;
};

} // namespace Json
} // namespace dslib
