// The scene object's own layout keys (Object::assignFromJsonData and its
// "inheritable" pass). They are read here, on the JSON reader's floor, so
// that the object tree beneath it needs nothing of the reader.

#include "dslib/core/LayoutKeys.h"
#include "dslib/core/Object.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonValue.h"

namespace dslib {

namespace {

// JSON keys, hashed once when the library loads.
const int s_objectKeyPositionRelative = generateHash("positionRelative");
const int s_objectKeyPosition = generateHash("position");
const int s_objectKeyOpacity = generateHash("opacity");
const int s_objectKeyPriority = generateHash("priority");
const int s_objectKeyVisible = generateHash("visible");
const int s_objectKeyTouchable = generateHash("touchable");

// An object made untouchable also forgets any touch or drag under way.
constexpr std::uint32_t OBJECT_TOUCH_STATE =
    Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING | Object::FLAG_DRAG_CANDIDATE | Object::FLAG_DRAGGING;

} // namespace

int Object::getNumPassesForJsonData(const Json::JsonValue* value, Json::JsonValue& inherited) const
{
    if (!value) return 0;
    if (!value->isValidKey(layoutkey::inheritable)) return 1;
    inherited = value->getByHash(layoutkey::inheritable);
    return 2;
}

const Json::JsonValue* Object::getInheritablePass(const Json::JsonValue* value)
{
    if (!value || !value->isValidKey(layoutkey::inheritable)) return nullptr;
    return &value->getByHash(layoutkey::inheritable);
}

int Object::assignFromJsonData(const Json::JsonValue* value)
{
    if (!value) return 0;
    if (const Json::JsonValue* inherited = getInheritablePass(value))
        applyJsonPass(*inherited); // the object's own keys, read second, win
    applyJsonPass(*value);
    return 1;
}

void Object::applyJsonPass(const Json::JsonValue& value)
{
    auto present = [](const Json::JsonValue& v) { return v.type() != Json::emptyValue; };

    if (const Json::JsonValue& v = value.getByHash(s_objectKeyPositionRelative); present(v))
        setFlag(FLAG_RELATIVE_TO_PARENT, v.asBool());
    if (const Json::JsonValue& v = value.getByHash(s_objectKeyPosition); present(v))
        setPosition(basic_sVector<int>(v[0u].asInt(), v[1u].asInt(), 0));
    if (const Json::JsonValue& v = value.getByHash(s_objectKeyOpacity); present(v)) {
        // 0..31 maps onto 0..4096; out-of-range values clamp to the ends.
        int level = v.asInt();
        level = level < 0 ? 0 : (level > 31 ? 31 : level);
        setOpacity(level * fx::ONE / 31);
    }
    if (const Json::JsonValue& v = value.getByHash(s_objectKeyPriority); present(v)) setPriority(v.asInt());
    if (const Json::JsonValue& v = value.getByHash(s_objectKeyVisible); present(v)) setVisible(v.asBool());
    if (const Json::JsonValue& v = value.getByHash(s_objectKeyTouchable); present(v)) {
        if (v.asBool())
            m_flags |= FLAG_TOUCHABLE;
        else
            m_flags &= ~(FLAG_TOUCHABLE | OBJECT_TOUCH_STATE);
    }
}

} // namespace dslib
