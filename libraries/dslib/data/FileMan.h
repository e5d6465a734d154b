#pragma once
// Placeholder until the file manager lands; replaced by the real one.
#include "dslib/core/Ref.h"
#include "dslib/data/File.h"
#include <cctype>
#include <map>
#include <string>
#include <string_view>
namespace dslib {
class FileMan {
public:
    Ref<File> get(std::string_view path) const
    {
        auto f = m_files.find(norm(path));
        return f == m_files.end() ? Ref<File>() : Ref<File>(new File(f->second.first, f->second.second));
    }
    bool has(std::string_view path) const { return m_files.count(norm(path)) != 0; }
    bool getSize(std::string_view path, std::uint32_t& size) const
    {
        auto f = m_files.find(norm(path));
        if (f == m_files.end())
            return false;
        size = f->second.second;
        return true;
    }
    bool registerRamFile(std::string_view path, const void* data, std::uint32_t size)
    {
        return m_files.emplace(norm(path), std::make_pair(data, size)).second;
    }
private:
    static std::string norm(std::string_view p)
    {
        std::string s = "/";
        for (char c : p.substr(p.size() && p[0] == '/' ? 1 : 0))
            s += char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::map<std::string, std::pair<const void*, std::uint32_t>> m_files;
};
} // namespace dslib
