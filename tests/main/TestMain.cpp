// The test programs' main: GoogleTest's, plus one option.
//
//   --isolated   runs every test (of --gtest_filter, when given) in a process
//                of its own, forked from this one before any test ran, one
//                after another; a test that passes only after another one ran
//                first fails there. Each child reports only its failures; at
//                the end the program names every test that failed, crashed or
//                ended the process early, and fails when one did; it also
//                names the tests that skipped themselves. With
//                GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX set, it
//                runs every TOTAL-th test from INDEX on, so that a long
//                program's tests can run in several parallel parts.
//
// Loading a test program's libraries costs more than most of its tests; a
// forked child starts with them loaded.
//
// A run in which a test skipped itself (GTEST_SKIP: no GL driver, no built
// data) and none failed exits with kSkipped, which CTest is told means
// "skipped", so that a skip is never counted as a pass.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The exit of a run in which a test skipped and none failed (CTest's
// SKIP_RETURN_CODE, tests/CMakeLists.txt); also what a child of --isolated
// exits with when its test skipped.
constexpr int kSkipped = 77;

// RUN_ALL_TESTS, with a skip told apart from a pass.
int runAllTests()
{
    const int result = RUN_ALL_TESTS();
    if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return kSkipped;
    return result;
}

// Why the tests of this run skipped (a brief run does not say).
void printSkipReasons()
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestResult& result = *suite.GetTestInfo(j)->result();
            for (int k = 0; k < result.total_part_count(); ++k)
                if (result.GetTestPartResult(k).skipped())
                    std::printf("%s.%s skipped: %s\n", suite.name(), suite.GetTestInfo(j)->name(),
                                result.GetTestPartResult(k).message());
        }
    }
    std::fflush(stdout);
}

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
        if (matchesPattern(patterns.substr(0, colon), name)) return true;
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

int runIsolated()
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    const char* totalText = std::getenv("GTEST_TOTAL_SHARDS");
    const char* indexText = std::getenv("GTEST_SHARD_INDEX");
    const int total = totalText ? std::max(1, std::atoi(totalText)) : 1;
    const int index = indexText ? std::atoi(indexText) : 0;
    if (index < 0 || index >= total) {
        std::fprintf(stderr, "GTEST_SHARD_INDEX %d is not a part of %d\n", index, total);
        return 1;
    }
    // The children run one test each, whichever part this is.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    std::vector<std::string> names;
    int counted = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& info = *suite.GetTestInfo(j);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            if (selected(filter, name) && counted++ % total == index) names.push_back(name);
        }
    }

    // GoogleTest makes this file when a run starts and removes it when the run
    // ends: a child that leaves it ended the process in the middle of its test.
    const char* tmp = std::getenv("TMPDIR");
    const std::string unfinished =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/glyphmill-isolated-" + std::to_string(getpid());
    std::vector<std::string> failed, skipped;
    for (const std::string& name : names) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            setenv("TEST_PREMATURE_EXIT_FILE", unfinished.c_str(), 1);
            GTEST_FLAG_SET(filter, name);
            GTEST_FLAG_SET(brief, true);
            const int result = runAllTests();
            if (result == kSkipped) printSkipReasons();
            std::exit(result);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                std::perror("waitpid");
                return 1;
            }
        }
        const bool ended = std::remove(unfinished.c_str()) == 0;
        if (WIFSIGNALED(status))
            failed.push_back(name + " (ended by signal " + std::to_string(WTERMSIG(status)) + ": " +
                             strsignal(WTERMSIG(status)) + ")");
        else if (ended)
            failed.push_back(name + " (the process ended before the test did)");
        else if (WEXITSTATUS(status) == kSkipped)
            skipped.push_back(name);
        else if (WEXITSTATUS(status) != 0)
            failed.push_back(name);
    }

    std::printf("%zu tests, each in a process of its own: %zu passed, %zu failed, %zu skipped\n", names.size(),
                names.size() - failed.size() - skipped.size(), failed.size(), skipped.size());
    for (const std::string& name : failed)
        std::printf("  FAILED %s\n", name.c_str());
    for (const std::string& name : skipped)
        std::printf("  SKIPPED %s\n", name.c_str());
    return !failed.empty() ? 1 : !skipped.empty() ? kSkipped : 0;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--isolated") == 0) return runIsolated();
    return runAllTests();
}
