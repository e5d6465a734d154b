#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes. Tests put their real files here, never in the
// source tree. The name is made by mkdtemp, so parallel test programs (and
// parallel runs of one program) never share a folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    // The folder is named "<prefix>-XXXXXX"; a failure to make it fails the
    // current test and leaves path() empty.
    explicit TempDir(const std::string& prefix = "glyphmill");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder's path as a string, for the APIs that take one.
    std::string str() const { return m_path.string(); }
    // A path inside the folder, as a string.
    std::string operator/(const std::string& relative) const { return (m_path / relative).string(); }

    // Writes a file under the folder, creating the folders on its way; answers
    // its full path.
    std::filesystem::path write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
