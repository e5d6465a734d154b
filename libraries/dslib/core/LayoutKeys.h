#pragma once
// The hashes of the layout keys that several kinds of object read from their
// JSON, worked out once at compile time (generateHash's hash).

#include "dslib/core/StringUtils.h"

namespace dslib::layoutkey {

inline constexpr int boundingBox = keyHash("boundingBox");
inline constexpr int color = keyHash("color");
inline constexpr int enabled = keyHash("enabled");
inline constexpr int id = keyHash("id");
inline constexpr int inheritable = keyHash("inheritable");
inline constexpr int loadParams = keyHash("loadParams");
inline constexpr int radioGroupId = keyHash("radioGroupId");
inline constexpr int resource = keyHash("resource");
inline constexpr int topScreen = keyHash("topScreen");
inline constexpr int vfx = keyHash("vfx");

} // namespace dslib::layoutkey
