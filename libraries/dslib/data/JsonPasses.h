#pragma once
// The passes of a layout item: its "inheritable" block first (when it has
// one), then the item itself, so that the item's own keys win. Every class
// that reads its own keys runs them through this after its base class's.

#include "dslib/core/Object.h"
#include "dslib/data/JsonValue.h"

namespace dslib {

template <typename Fn>
void forEachJsonPass(const Object&, const Json::JsonValue* value, Fn fn)
{
    if (!value) return;
    if (const Json::JsonValue* inherited = Object::getInheritablePass(value)) fn(*inherited);
    fn(*value);
}

} // namespace dslib
