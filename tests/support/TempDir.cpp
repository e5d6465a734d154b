/*
 * Creates a uniquely named folder, writes test files into it and deletes it on destruction.
 * Failures are reported to the running test through gtest instead of being thrown by the checks
 * here.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

std::filesystem::path writeBytes(const std::filesystem::path& full, const char* data, std::size_t size)
{
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    // A failed write marks the test as failed but lets it run on, and the path is returned all the
    // same.
    EXPECT_TRUE(out.good()) << "cannot write " << full;
    return full;
}

} // namespace

TempDir::TempDir(const std::string& prefix)
{
    // mkdtemp replaces the X characters in place, so it needs a writable string of our own.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (const char* made = mkdtemp(pattern.data()))
        m_path = made;
    else
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
{
    // An absolute path would replace m_path in the join, so relative must really be relative.
    return writeBytes(m_path / relative, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& text) const
{
    return writeBytes(m_path / relative, text.data(), text.size());
}

} // namespace testsupport
