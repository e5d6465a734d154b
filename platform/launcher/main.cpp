// apphost, the program: opens the application manager, libapphost.so beside
// this program (host/AppHost.cpp), and runs it.
//
// The manager and everything it needs (the platform library, glibmm and the
// libraries it brings, the GL libraries, the C++ library) are opened here
// with RTLD_LOCAL instead of being linked into the program. Every library a
// program links joins the global scope that each later symbol look-up walks
// first, and the GL driver, opened while the title starts, looks up tens of
// thousands of symbols: a program that links nothing but the C library keeps
// each of those look-ups short. For that the program uses the C library
// only. (The manager moves the two GL libraries, small ones, into the global
// scope afterwards, for the GL tools that look for them there.)
//
// A manager cut short would end the program inside dlopen: it is checked
// first (WholeLibrary.h).
#include "WholeLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

const char kManager[] = "libapphost.so";

} // namespace

int main(int argc, char** argv)
{
    char path[PATH_MAX + sizeof kManager];
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    char* slash = n > 0 && n < PATH_MAX ? static_cast<char*>(memrchr(path, '/', size_t(n))) : nullptr;
    if (!slash) {
        fputs("apphost: cannot find the folder of its own program\n", stderr);
        return 1;
    }
    memcpy(slash + 1, kManager, sizeof kManager);
    char why[PATH_MAX + 200];
    if (!launcher::HoldsWholeLibrary(path, why, sizeof why)) {
        fprintf(stderr, "apphost: %s\n", why);
        return 1;
    }
    void* manager = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!manager) {
        fprintf(stderr, "apphost: cannot load the application manager: %s\n", dlerror());
        return 1;
    }
    using MainFunc = int (*)(int, char**);
    auto run = reinterpret_cast<MainFunc>(dlsym(manager, "GlyphmillAppHostMain"));
    if (!run) {
        fprintf(stderr, "apphost: the application manager %s has no GlyphmillAppHostMain\n", path);
        return 1;
    }
    return run(argc, argv);
}
