#pragma once
// Placeholder until the localisation lands; replaced by the real one.
namespace dslib {
class Localization {
public:
    const char* getPathPrefix() const { return ""; }
    const char* getFileSuffix() const { return ""; }
};
} // namespace dslib
