#pragma once
// The demo data the build made (the data target): its install folder, and a
// failure that says to build it when it is not there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace datatest {

// A reference to one string: GCC 12 misreads appending to a temporary copy
// of a long folder name as a write past the end of a short string.
inline const std::string& installDir()
{
    static const std::string dir = GLYPHMILL_INSTALL_DATA_DIR;
    return dir;
}

inline ::testing::AssertionResult builtData()
{
    if (std::filesystem::exists(installDir() + "/game.rdt") && std::filesystem::is_directory(installDir() + "/audio"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no built data in " << installDir() << ": build the demodata target first";
}

} // namespace datatest
