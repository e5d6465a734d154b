#pragma once
// A temporary folder per test and a platform configured inside it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/PlatformHost.h"
#include "support/TempDir.h"

namespace platformtest {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The shared temporary folder (tests/support/TempDir.h).
using TempDir = testsupport::TempDir;

// Configures the platform with install and data folders in a temporary folder
// and a test clock that only moves when told.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir / "install");
        m_config.installDir = m_dir / "install";
        m_config.dataDir = m_dir / "data";
        platform::SetClock([this] { return m_now; });
        configure();
    }
    void TearDown() override
    {
        platform::Shutdown();
        platform::SetClock(nullptr);
    }
    void configure()
    {
        std::string error;
        ASSERT_TRUE(platform::Configure(m_config, error)) << error;
    }
    void advanceMs(std::int64_t ms) { m_now += ms * 1000000; }

    TempDir m_dir;
    platform::Config m_config;
    std::int64_t m_now = 1000000000;
};

} // namespace platformtest
