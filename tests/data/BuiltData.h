#pragma once
// The demo data the build made (the data target): its install folder, and a
// failure that says to build it when it is not there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace datatest {

// Kept in a static: built from the literal at each call, GCC 12 sees through
// the concatenations below and warns of bounds (-Warray-bounds) it cannot reach.
inline const std::string& installDir()
{
    static const std::string dir = GLYPHMILL_INSTALL_DATA_DIR;
    return dir;
}

inline ::testing::AssertionResult builtData() {
    if (std::filesystem::exists(installDir() + "/game.rdt") && std::filesystem::is_directory(installDir() + "/audio"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no built data in " << installDir()
                                         << ": build the demodata target first";
}

}  // namespace datatest
