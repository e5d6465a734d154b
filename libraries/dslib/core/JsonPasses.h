#pragma once
// The passes of a layout item: its "inheritable" block first (when it has
// one), then the item itself, so that the item's own keys win. Every class
// that reads its own keys runs them through this after its base class's.

#include "dslib/core/Object.h"
#include "dslib/data/JsonValue.h"

namespace dslib {

template <typename Fn>
void forEachJsonPass(const Object& object, const Json::JsonValue* value, Fn fn)
{
    Json::JsonValue inherited;
    const int passes = object.getNumPassesForJsonData(value, inherited);
    for (int pass = 0; pass < passes; ++pass)
        fn((passes == 2 && pass == 0) ? inherited : *value);
}

} // namespace dslib
