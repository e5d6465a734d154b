#include "dslib/core/GlobalTable.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/FileMan.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewCheckbox.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/ui/NewPanel.h"
#include "dslib/ui/json/JsonMenuPlugIn.h"

namespace dslib {
namespace Json {

namespace {

// Buttons of every kind are found by name and dispatched by id, so an item
// that cannot be recorded or has no valid id is not built.
bool isRecordableButton(const JsonValue& item)
{
    return !item.getByHash(nameHash).asString().empty() && item.getByHash(recordHash).asBool() &&
           item.getByHash(layoutkey::id).asInt() >= 0;
}

Object* notDrawn(Object* obj)
{
    obj->setFlag(Object::FLAG_NOT_DRAWN, true);
    return obj;
}

} // namespace

const char* JsonMenuMakerDirectory::m_pDefaultLabelFont = nullptr;

JsonMenuMakerDirectory::JsonMenuMakerDirectory()
{
    registerMakerFunc("button", makeButton);
    registerMakerFunc("label", makeLabel);
    registerMakerFunc("spriteObject", makeSpriteObject);
    registerMakerFunc("panel", makePanel);
    registerMakerFunc("borderPanel", makeBorderPanel);
    registerMakerFunc("checkbox", makeCheckbox);
    registerMakerFunc("radioButton", makeRadioButton);
}

Object* JsonMenuMakerDirectory::makeBorderPanel(const JsonValue&)
{
    return notDrawn(new NewBorderPanel(0, ""));
}

Object* JsonMenuMakerDirectory::makePanel(const JsonValue&)
{
    return notDrawn(new NewPanel(0, "", false));
}

Object* JsonMenuMakerDirectory::makeButton(const JsonValue& item)
{
    // Without art yet, so only the item's own "loadParams" turns parameter
    // reading on.
    return isRecordableButton(item) ? new NewButton(0, "", false) : nullptr;
}

Object* JsonMenuMakerDirectory::makeCheckbox(const JsonValue& item)
{
    return isRecordableButton(item) ? new NewCheckbox(0) : nullptr;
}

Object* JsonMenuMakerDirectory::makeRadioButton(const JsonValue& item)
{
    if (!isRecordableButton(item) || item.getByHash(layoutkey::radioGroupId).asInt() < 0) return nullptr;
    return new NewRadioButton(0);
}

Object* JsonMenuMakerDirectory::makeSpriteObject(const JsonValue&)
{
    return new NewSpriteObject(ResourceRef<ResourceData, 0>(), NewSpriteObject::TYPE_BILLBOARD, true);
}

Object* JsonMenuMakerDirectory::makeLabel(const JsonValue&)
{
    if (!m_pDefaultLabelFont) {
        // Without either file the label still gets the small font that
        // start-up loads.
        FileMan* files = theDSLib ? theDSLib->fileMan : nullptr;
        m_pDefaultLabelFont = (files && !files->has("/fonts/smallUI.fnt") && files->has("/font/smallUI.fnt"))
                                  ? "/font/smallUI.fnt"
                                  : "/fonts/smallUI.fnt";
    }
    return notDrawn(new NewLabel(m_pDefaultLabelFont, std::wstring(), NewLabel::HorAlign(0), NewLabel::VerAlign(0), "",
                                 fx::ONE, false));
}

} // namespace Json
} // namespace dslib
