#pragma once
// Placeholder until the platform layer lands its atomic file calls: writes go
// to a temporary file beside the target, renamed over it on close.
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
namespace placeholder_atomic {
inline std::map<FILE*, std::string>& pending() { static std::map<FILE*, std::string> m; return m; }
}
inline FILE* fopenAtomic(const char* path, const char* mode)
{
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), mode);
    if (f) placeholder_atomic::pending()[f] = path;
    return f;
}
inline int fcloseAtomic(FILE* f)
{
    auto it = placeholder_atomic::pending().find(f);
    if (it == placeholder_atomic::pending().end()) return std::fclose(f);
    std::string path = it->second;
    placeholder_atomic::pending().erase(it);
    std::fflush(f);
    fsync(fileno(f));
    int r = std::fclose(f);
    if (r != 0) { std::remove((path + ".tmp").c_str()); return r; }
    return std::rename((path + ".tmp").c_str(), path.c_str());
}
