// The test programs' main: GoogleTest's, plus one option.
//
//   --isolated   runs every test (of --gtest_filter, when given) in a process
//                of its own, forked from this one before any test ran, one
//                after another; a test that passes only after another one ran
//                first fails there. Each child reports only its failures; at
//                the end the program names every test that failed, crashed or
//                ended the process early, and fails when one did.
//
// Starting a test program (loading its libraries) costs many times more than
// most tests, and on a virtual machine the starts queue behind each other;
// forking the loaded program costs little.
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// GoogleTest's pattern syntax: '*' any text, '?' one character.
bool matchesPattern(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool matchesAny(std::string_view patterns, std::string_view name)
{
    while (!patterns.empty()) {
        const size_t colon = patterns.find(':');
        if (matchesPattern(patterns.substr(0, colon), name))
            return true;
        patterns = colon == std::string_view::npos ? std::string_view() : patterns.substr(colon + 1);
    }
    return false;
}

// "POSITIVE[-NEGATIVE]", each a ':'-separated list of patterns.
bool selected(const std::string& filter, const std::string& name)
{
    const size_t dash = filter.find('-');
    const std::string_view all(filter);
    const std::string_view positive = all.substr(0, dash);
    const std::string_view negative = dash == std::string::npos ? std::string_view() : all.substr(dash + 1);
    return matchesAny(positive.empty() ? "*" : positive, name) && !matchesAny(negative, name);
}

// The paths of the shared libraries this process has loaded.
std::vector<std::string> loadedLibraries()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

// Loads the libraries that drawing brings (the GL driver and its shader
// compiler), as a child that made a GL context names them. Loading and
// relocating them took most of a drawing test's time; the test children
// forked afterwards find them loaded. Each child still makes its own display
// and context: nothing is set up but the libraries.
void preloadDrawingLibraries()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t probe = fork();
    if (probe == 0) {
        close(fds[0]);
        std::string list;
        {
            testsupport::GlContext gl(1, 1);
            for (const std::string& path : loadedLibraries())
                list += path + "\n";
        }
        for (size_t done = 0; done < list.size();) {
            const ssize_t n = write(fds[1], list.data() + done, list.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string list;
    char buffer[4096];
    for (ssize_t n; probe > 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        list.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (probe > 0)
        waitpid(probe, nullptr, 0);
    const std::vector<std::string> before = loadedLibraries();
    const std::set<std::string> loaded(before.begin(), before.end());
    for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string path = list.substr(at, end - at);
        if (!loaded.count(path))
            dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
}

int runIsolated()
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    std::vector<std::string> names;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& info = *suite.GetTestInfo(j);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            if (selected(filter, name))
                names.push_back(name);
        }
    }

    if (!getenv("XX_NO_PRELOAD")) preloadDrawingLibraries();
    std::vector<std::string> failed;
    for (const std::string& name : names) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            GTEST_FLAG_SET(filter, name);
            GTEST_FLAG_SET(brief, true);
            std::exit(RUN_ALL_TESTS());
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                std::perror("waitpid");
                return 1;
            }
        }
        if (WIFSIGNALED(status))
            failed.push_back(name + " (ended by signal " + std::to_string(WTERMSIG(status)) + ": " +
                             strsignal(WTERMSIG(status)) + ")");
        else if (WEXITSTATUS(status) != 0)
            failed.push_back(name);
    }

    std::printf("%zu tests, each in a process of its own: ", names.size());
    if (failed.empty()) {
        std::printf("all passed\n");
        return 0;
    }
    std::printf("%zu failed\n", failed.size());
    for (const std::string& name : failed)
        std::printf("  FAILED %s\n", name.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--isolated") == 0)
            return runIsolated();
    return RUN_ALL_TESTS();
}
