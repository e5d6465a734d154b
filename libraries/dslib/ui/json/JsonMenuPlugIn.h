#pragma once
// The plug-in that builds a GenericMenu from a menu layout:
//
//   { "include": name or [names],
//     "topMenu":    { "menuProperties": {root panel}, <type>: item or [items], ... },
//     "bottomMenu": { ... },
//     "bg": [ {"topScreen": bool, "resource": name, "isBgManagedByCamera": bool}, ... ] }
//
// Item types are "button", "label", "spriteObject", "panel", "borderPanel",
// "checkbox" and "radioButton". An item is an object of its widget's own keys
// plus "name", "record" (recorded in the menu under its name), "inheritFrom"
// (a sibling's name, or a path /file/topMenu/<type>/<name>), "inheritable"
// (keys handed to the items that inherit from this one) and child items.
// Panels and border panels hold buttons, labels, sprites, check boxes and
// radio buttons; buttons of every kind hold labels and sprites; nothing else
// nests. Members are visited in ascending order of their name hashes, never
// in file order, so that order fixes the build (and draw) order.
//
// Bad input never stops the build of what is valid: an unknown item type, an
// item that is not an object, an item a container may not hold and an
// inheritance that loops are each skipped with one debug line; a refused item
// (a button without a recorded name and id >= 0) is skipped silently.

#include "dslib/ui/json/JsonObjectFactory.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dslib {

class Component;
class GenericMenu;

namespace Json {

// The seven menu item types. Makers answer a new, unconfigured object, or
// null when the item must not be built (buttons need a recorded, non-empty
// name and an id of at least 0; radio buttons also a radio group of at least 0).
class JsonMenuMakerDirectory : public JsonBaseMakerDirectory {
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

// Layout keys the plug-in reads itself (those other objects read too are in
// dslib/core/LayoutKeys.h).
extern const std::int32_t bgHash;
extern const std::int32_t nameHash;
extern const std::int32_t recordHash;
extern const std::int32_t menuPropertiesHash;
extern const std::int32_t inheritFromHash;
extern const std::int32_t topMenuHash;
extern const std::int32_t bottomMenuHash;
extern const std::int32_t bgManagedByCameraHash;
extern const std::int32_t isBorderPanelHash;

class JsonMenuPlugIn : public JsonBasePlugIn {
public:
    struct ItemCompositionStruct {
        std::uint32_t itemFlag;
        std::uint32_t allowedChildFlags;
    };
    // One row of the composition table: an item type key and its rule.
    struct Composition {
        std::int32_t key;
        ItemCompositionStruct rule;
    };

    // `includes` answers inheritance paths into other files (null: only this
    // file's own name resolves).
    JsonMenuPlugIn(const std::string& fileName, GenericMenu* menu, const JsonObjectFactory* includes = nullptr);

    // Builds the roots, the backgrounds, then every item of "topMenu" and of
    // "bottomMenu". False for an empty tree, for a file with neither screen
    // menu or with no "menuProperties" in either, or when no root could be
    // configured; the menu keeps whatever was handed over.
    bool beginPopulation() override;
    // Builds one screen-level member (an item or an array of items) with the
    // maker of the current screen type key.
    void startProduction(const JsonValue& value) override;

    bool setUpClientMenuScreenProperties(const JsonValue& props, bool bottom);
    void setUpBackgrounds(const JsonValue& bgArray);
    bool createOneOfType(const JsonValue& item, MakerFunc maker, Object* owner);
    // True whatever the elements' results.
    bool createMultipleOfType(const JsonValue& items, MakerFunc maker, Object* owner);
    // Inherits, configures, places, builds the children of and records one
    // made object (null: the maker refused). Takes ownership of obj.
    bool finishProductAssembly(const JsonValue& item, Object* obj, Object* owner);
    // Builds the children obj's type may hold; false when a child given as
    // a single object was refused (the remaining child types are not built).
    bool finishCustomAssembly(const JsonValue& item, Object* obj);
    // Applies the "inheritable" blocks of the item's "inheritFrom" chain to
    // obj, farthest ancestor first.
    void checkForParent(const JsonValue& item, Object* obj);
    void addVirtualProps(const JsonValue& parent, Object* obj);

    void recordRootTransition(const JsonValue& root) { m_fileRoots.push_back(&root); }
    void eraseLastKnownRootTransition()
    {
        if (!m_fileRoots.empty()) m_fileRoots.pop_back();
    }
    void clearRootTransitionRecord() { m_fileRoots.clear(); }

    GenericMenu* getMenu() const { return m_menu; }
    // Whether an item of type `childKey` may stand inside one of `ownerKey`.
    bool mayContain(std::int32_t ownerKey, std::int32_t childKey) const;

private:
    // Longest "inheritFrom" chain followed; a longer one is cut with a message.
    static constexpr std::size_t kMaxInheritDepth = 32;

    void buildScreen(const JsonValue& screenMenu, bool top);
    void resolveParent(const JsonValue& item, Object* obj);
    // The value an "inheritFrom" text names (null when it names nothing);
    // false when the resolution failed.
    bool findParent(std::string_view from, const JsonValue*& parent);
    // findParent's walk along the path, segment by segment.
    bool walkPath(std::string_view from, const JsonValue*& parent);
    Component* currentRoot() const;
    // The rule of an item type key; null for a key that is no item type.
    const ItemCompositionStruct* compositionOf(std::int32_t key) const;

    std::array<Composition, 7> m_composition;
    std::vector<const JsonValue*> m_fileRoots;
    // Views of the names in the tree being built, which outlives the stack.
    std::vector<std::string_view> m_names;
    std::vector<std::int32_t> m_typeKeys;
    std::int32_t m_screenTypeKey = 0;
    GenericMenu* m_menu;
    bool m_topScreen = false;
    const JsonObjectFactory* m_includes;
    // The items whose "inheritFrom" is being followed, outermost first.
    std::vector<const JsonValue*> m_inheritChain;
    // Paths from a file's top followed in this population: what findParent
    // answered, and the file root it recorded (null: none).
    struct FollowedPath {
        std::string_view path;
        const JsonValue* fileRoot;
        const JsonValue* parent;
        bool resolved;
    };
    std::vector<FollowedPath> m_followedPaths;
    static constexpr std::size_t kUsualFollowedPaths = 16;
};

} // namespace Json
} // namespace dslib
