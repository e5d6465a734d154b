#pragma once
// How every bench judges its goals. Times on a shared machine wander with the
// neighbours' load, so a goal is judged by instructions: the bench runs itself
// again under callgrind with "--count N", doing N rounds of its counted work
// (each side in a function of its own, marked [[gnu::noipa]] so that it is
// neither inlined nor folded into a twin of the same code, and called inside
// counted()), and the goal's figure is the ratio of those functions'
// inclusive instruction counts per unit of work. Counts do not drift with the
// load, so three runs in a row give the same verdict. Every goal prints what
// it is, its figure and how the figure was taken, and "met" or "not met"; a
// goal whose figure is missing (its own measurement filtered out, no
// valgrind, the counted run failed) is not met, and the bench exits 1.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GLYPHMILL_BENCH_TOGGLES_INSTRUMENTATION 1
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#define GLYPHMILL_BENCH_TOGGLES_INSTRUMENTATION 0
#endif

extern char** environ;

namespace benchsupport {

// Runs the counted work of "--count" with callgrind's instrumentation on. The
// rest of the run (setting up, warming up, the GL driver compiling its
// shaders) goes uninstrumented, which under callgrind is many times faster.
template <typename Work>
void counted(Work&& work)
{
    CALLGRIND_START_INSTRUMENTATION;
    work();
    CALLGRIND_STOP_INSTRUMENTATION;
}

// Runs the counted work of "--count" on steady frames. A GL driver compiles
// each drawing state on its first use, which costs many frames' worth of
// work, more or less by what the machine's shader cache holds; and a side
// whose sprites fade or move uses new states in later frames, so one frame
// to warm up is not enough. So the work is first rehearsed, uncounted, on a
// twin made the same way (`make()` gives a fresh side, already past its
// first frame): the counted frames then meet no state the driver has not
// compiled, and their count is the same with the cache full, empty or off.
template <typename Make, typename Work>
void countedSteady(Make&& make, Work&& work)
{
    {
        auto rehearsal = make();
        work(*rehearsal);
    }
    auto side = make();
    counted([&] { work(*side); });
}

// The N of "--count N" when the program was started so (argv[1] and argv[2]),
// else 0. Benches handle it before anything else in main.
inline int countArgument(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "--count") return 0;
    const int n = std::atoi(argv[2]);
    return n > 0 ? n : 1;
}

// Starts a program, its output going to `out` (nowhere when empty) and its
// errors after it when `withErrors` (else nowhere); -1 when it could not
// start.
inline pid_t startProgram(const std::vector<std::string>& command, const std::string& out = "", bool withErrors = false)
{
    std::vector<char*> args;
    for (const std::string& a : command)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const bool started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? child : -1;
}

// Waits for a started program: true when it exited with 0.
inline bool exitedCleanly(pid_t child)
{
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program to its end, its output going nowhere (or to `out` when
// given); true when it exited with 0.
inline bool runQuietly(const std::vector<std::string>& command, const std::string& out = "")
{
    return exitedCleanly(startProgram(command, out));
}

// The inclusive instruction counts of this program's functions in one run of
// "PROGRAM --count N" under callgrind, taken when first asked for (so a run
// with nothing to judge does not wait for it).
class InstructionCounts {
public:
    InstructionCounts(const char* self, int rounds) : m_self(self), m_rounds(rounds) {}

    int rounds() const { return m_rounds; }

    // The inclusive count of the function named `name` (unqualified, as it
    // is declared); nothing, and why in error(), when there is none.
    std::optional<double> of(const std::string& name)
    {
        take();
        const std::string key = ":" + name + "(";
        for (const auto& [count, line] : m_lines)
            if (line.find(key) != std::string::npos) return count;
        if (m_error.empty()) m_error = "callgrind did not count " + name;
        return std::nullopt;
    }
    const std::string& error() const { return m_error; }

private:
    void take()
    {
        if (m_taken) return;
        m_taken = true;
        char outName[] = "/tmp/glyphmill-bench-callgrind-XXXXXX";
        const int fd = mkstemp(outName);
        if (fd < 0) {
            m_error = "no temporary file for callgrind";
            return;
        }
        close(fd);
        std::printf("counting instructions: %s --count %d under callgrind\n", m_self.c_str(), m_rounds);
        std::fflush(stdout);
        const std::string out = outName, annotated = out + ".txt";
        // Without callgrind's header the counted work cannot switch the
        // instrumentation on, so it is on from the start.
        const std::string atStart = GLYPHMILL_BENCH_TOGGLES_INSTRUMENTATION ? "no" : "yes";
        if (!runQuietly({"valgrind", "--tool=callgrind", "--instr-atstart=" + atStart, "--callgrind-out-file=" + out,
                         m_self, "--count", std::to_string(m_rounds)}))
            m_error = "the counted run under callgrind failed (is valgrind installed?)";
        else if (!runQuietly({"callgrind_annotate", "--inclusive=yes", "--threshold=100", "--auto=no", out}, annotated))
            m_error = "callgrind_annotate failed";
        else
            read(annotated);
        std::remove(out.c_str());
        std::remove(annotated.c_str());
    }

    // callgrind_annotate's lines: "1,234,567 (12.34%)  file:function(args) [object]".
    void read(const std::string& path)
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::size_t i = line.find_first_not_of(' ');
            if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[i]))) continue;
            std::string digits;
            for (; i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ','); ++i)
                if (line[i] != ',') digits += line[i];
            m_lines.emplace_back(std::strtod(digits.c_str(), nullptr), line.substr(i));
        }
    }

    std::string m_self;
    int m_rounds;
    bool m_taken = false;
    std::vector<std::pair<double, std::string>> m_lines;
    std::string m_error;
};

// The first refresh of the window a dump's line names ("Client Request:
// frames FIRST+N"); 0 on other lines.
inline int windowNamed(const std::string& line)
{
    const std::size_t at = line.find("Client Request: frames ");
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 23);
}

// One dump's instructions: all of them, and those run inside each object
// (a library or program, by the name callgrind gives it), and the first
// refresh of the window it counts (0 when it names none).
struct DumpCount {
    int first = 0;
    std::string trigger; // what made callgrind write it ("Client Request: NAME", "Program termination")
    double total = 0;
    std::map<std::string, double> byObject;

    // Those of the objects whose name holds `part` (a versioned library is
    // matched by its stem: "libLLVM").
    double inObjects(const std::string& part) const
    {
        double sum = 0;
        for (const auto& [name, ir] : byObject)
            if (name.find(part) != std::string::npos) sum += ir;
        return sum;
    }
};

// Reads a callgrind dump. Cost lines belong to the function named last, in
// the object named last by "ob="; the line after a "calls=" line is the
// inclusive cost of a call, counted where it is spent, so it is skipped.
// Names are given once as "(id) name" and later by "(id)" alone.
inline DumpCount readDump(const std::filesystem::path& file)
{
    DumpCount count;
    std::ifstream in(file);
    std::map<std::string, std::string> objects;
    double* object = nullptr;
    bool callCost = false;
    const auto named = [&](const std::string& field) {
        const std::size_t close = field.find(')');
        if (field.empty() || field[0] != '(' || close == std::string::npos) return field;
        const std::string id = field.substr(0, close + 1);
        if (close + 1 < field.size()) objects[id] = field.substr(close + 2);
        return objects[id];
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const char c = line[0];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*') {
            if (callCost) {
                callCost = false;
                continue;
            }
            std::istringstream fields(line);
            std::string position;
            double ir = 0;
            if (fields >> position >> ir) {
                count.total += ir;
                if (object) *object += ir;
            }
        } else if (line.rfind("calls=", 0) == 0) {
            callCost = true;
        } else if (line.rfind("ob=", 0) == 0) {
            object = &count.byObject[named(line.substr(3))];
        } else if (line.rfind("cob=", 0) == 0) {
            named(line.substr(4));
        } else {
            if (line.rfind("desc: Trigger: ", 0) == 0) count.trigger = line.substr(15);
            if (const int window = windowNamed(line)) count.first = window;
        }
    }
    return count;
}

// The instructions of each counted section of one run of "PROGRAM --count
// N" under callgrind that ran inside the program itself (its own code and
// what is linked into it statically, the engine among it), not in the shared
// libraries it calls: the GL driver's work, on whichever thread and however
// many the driver runs, is left out. The counted work names each section by
// dumping callgrind's counts after it (dumpSection), taken when first asked
// for.
class OwnInstructionCounts {
public:
    OwnInstructionCounts(const char* self, int rounds) : m_self(self), m_rounds(rounds) {}

    int rounds() const { return m_rounds; }

    // The section's instructions inside the program; nothing, and why in
    // error(), when there is none.
    std::optional<double> of(const std::string& section)
    {
        take();
        const auto it = m_sections.find(section);
        if (it != m_sections.end()) return it->second.inObjects(m_program);
        if (m_error.empty()) m_error = "callgrind did not count " + section;
        return std::nullopt;
    }
    // All the section's instructions, the shared libraries' included.
    std::optional<double> wholeOf(const std::string& section)
    {
        take();
        const auto it = m_sections.find(section);
        if (it == m_sections.end()) return std::nullopt;
        return it->second.total;
    }
    const std::string& error() const { return m_error; }

    // Ends the section `name` of the counted work: its counts go to a dump of
    // their own.
    static void dumpSection(const char* name) { CALLGRIND_DUMP_STATS_AT(name); }

private:
    void take()
    {
        if (m_taken) return;
        m_taken = true;
        char dirName[] = "/tmp/glyphmill-bench-callgrind-XXXXXX";
        if (!mkdtemp(dirName)) {
            m_error = "no temporary folder for callgrind";
            return;
        }
        const std::filesystem::path dir = dirName;
        std::error_code ec;
        m_program = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
        if (m_program.empty()) m_program = std::filesystem::path(m_self).filename().string();
        std::printf("counting instructions: %s --count %d under callgrind\n", m_self.c_str(), m_rounds);
        std::fflush(stdout);
        if (!GLYPHMILL_BENCH_TOGGLES_INSTRUMENTATION)
            m_error = "built without callgrind's header, the counted work cannot name its sections";
        else if (!runQuietly({"valgrind", "--tool=callgrind", "--instr-atstart=no",
                              "--callgrind-out-file=" + (dir / "counts").string(), m_self, "--count",
                              std::to_string(m_rounds)}))
            m_error = "the counted run under callgrind failed (is valgrind installed?)";
        else
            for (int part = 1; std::filesystem::exists(dir / ("counts." + std::to_string(part))); ++part) {
                DumpCount count = readDump(dir / ("counts." + std::to_string(part)));
                const std::string request = "Client Request: ";
                if (count.trigger.rfind(request, 0) == 0)
                    m_sections[count.trigger.substr(request.size())] = std::move(count);
            }
        std::filesystem::remove_all(dir, ec);
    }

    std::string m_self;
    int m_rounds;
    bool m_taken = false;
    std::string m_program;
    std::map<std::string, DumpCount> m_sections;
    std::string m_error;
};

// A goal's figure: a value and how it was taken, or why it is missing.
struct Figure {
    std::optional<double> value;
    std::string how;

    static Figure missing(const std::string& why) { return {std::nullopt, why}; }
};

// The ratio of two functions' instructions per unit of work: ours over the
// reference's (`inverse` turns it round, for goals on rates).
inline Figure instructionRatio(InstructionCounts& counts, const std::string& ours, double oursUnits,
                               const std::string& reference, double referenceUnits, const char* unit,
                               bool inverse = false)
{
    const std::optional<double> a = counts.of(ours), b = counts.of(reference);
    if (!a || !b || *a <= 0 || *b <= 0) return Figure::missing(counts.error());
    const double perA = *a / oursUnits, perB = *b / referenceUnits;
    char how[512];
    std::snprintf(how, sizeof how, "instructions per %s counted by callgrind: %s %.*f, %s %.*f", unit, ours.c_str(),
                  perA < 100 ? 2 : 0, perA, reference.c_str(), perB < 100 ? 2 : 0, perB);
    return {inverse ? perB / perA : perA / perB, how};
}

// The growth of one function's instructions per round from one size to
// another: `small` and `large` are the names of the functions doing the same
// work at the two sizes.
inline Figure instructionGrowth(InstructionCounts& counts, const std::string& small, const std::string& large)
{
    const std::optional<double> a = counts.of(small), b = counts.of(large);
    if (!a || !b || *a <= 0 || *b <= 0) return Figure::missing(counts.error());
    char how[512];
    std::snprintf(how, sizeof how, "instructions per round counted by callgrind: %s %.0f, %s %.0f", small.c_str(),
                  *a / counts.rounds(), large.c_str(), *b / counts.rounds());
    return {*b / *a, how};
}

// A figure that rests on timed benchmarks of this run as well: missing when
// any of `names` did not run (filtered out, or it failed), else `figure()`.
template <typename Times, typename Make>
Figure whenRan(const Times& times, const std::vector<std::string>& names, Make figure)
{
    std::string missing;
    for (const std::string& name : names)
        if (times.find(name) == times.end()) missing += (missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) return Figure::missing("this run did not measure " + missing);
    return figure();
}

// Prints each goal with its figure and verdict; the bench exits with
// exitCode(), 1 when any goal was not met or had no figure.
class Verdicts {
public:
    enum Kind { AT_MOST, AT_LEAST };

    bool judge(const std::string& goal, Kind kind, double limit, const Figure& figure)
    {
        const bool met = figure.value && (kind == AT_MOST ? *figure.value <= limit : *figure.value >= limit);
        std::printf("goal: %s %s %.2f\n", goal.c_str(), kind == AT_MOST ? "at most" : "at least", limit);
        if (figure.value)
            std::printf("  figure: %.3f (%s)\n", *figure.value, figure.how.c_str());
        else
            std::printf("  figure: missing (%s)\n", figure.how.c_str());
        std::printf("  -> %s\n", met ? "met" : "not met");
        std::fflush(stdout);
        m_missed = m_missed || !met;
        m_judged = true;
        return met;
    }

    int exitCode() const { return m_missed || !m_judged ? 1 : 0; }

private:
    bool m_missed = false;
    bool m_judged = false;
};

// One goal per size for a bench that sets its own code beside a plain
// baseline doing the same work: for each size N, the timed benchmarks
// "<oursBench>/N" and "<plainBench>/N" must have run, and the figure is the
// instruction ratio of the counted functions per unit (N units a round).
struct SizePair {
    const char* n;
    std::string ours;
    std::string plain;
};

template <typename Times>
void judgeSizes(Verdicts& verdicts, InstructionCounts& counts, const Times& times, const std::string& oursBench,
                const std::string& plainBench, const std::string& what, double limit, const char* unit,
                std::initializer_list<SizePair> sizes)
{
    for (const SizePair& size : sizes) {
        const double units = std::stod(size.n) * counts.rounds();
        const std::vector<std::string> timed = {oursBench + "/" + size.n, plainBench + "/" + size.n};
        verdicts.judge(
            std::string("N=") + size.n + ": " + what + ", per " + unit, Verdicts::AT_MOST, limit,
            whenRan(times, timed, [&] { return instructionRatio(counts, size.ours, units, size.plain, units, unit); }));
    }
}

} // namespace benchsupport
