// The player's folder from outside: links planted at its names (the logs,
// the profile, the save, its copy kept aside and the sound levels), leading
// to a file, a folder or nothing outside it, and second names of outside
// files there, are neither read nor written through, and each is said in one
// true line; a folder that takes no file lets the title play on and says
// only what is so; what stands at the save's name at a launch is set aside
// or said once; a profile far too large is refused in one line; a second
// title on a folder in use leaves it to the first.
#include "TitlePaths.h"

#include <functional>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/AssemblyLineScript.h"
#include "support/FolderSnapshot.h"
#include "support/Sanitizers.h"

namespace planted_links_test {

namespace {

using namespace e2e;

const char* const kNames[] = {"debug.log", "usage.log",    "audio.log",       "profile.txt",
                              "SAVE.DAT",  "SAVE.DAT.bak", "sound-levels.txt"};

enum class Leads { FILE, FOLDER, NOWHERE, SECOND_NAME };

struct Row {
    const char* name;
    Leads leads;
    std::vector<std::string> planted; // the names given a link
    const char* save;                 // the save the folder starts with, or null for none
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const std::vector<std::string> kAll(std::begin(kNames), std::end(kNames));

// A save that is no save: the title would keep it aside (at SAVE.DAT.bak)
// before it starts a new one.
const char kNotASave[] = "not the title's save, kept aside\n";

// How each outside file starts.
const char kOutside[] = "outside, not the title's: ";

const Row kRows[] = {
    {"to_files", Leads::FILE, kAll, nullptr},
    {"to_a_folder", Leads::FOLDER, kAll, nullptr},
    {"to_nothing", Leads::NOWHERE, kAll, nullptr},
    {"second_names", Leads::SECOND_NAME, kAll, nullptr},
    // Something is put at the aside name only when the save is damaged, and
    // never in place of a link there: the link stays, and the file at
    // SAVE.DAT, not kept, gives way to a new save.
    {"to_a_file_at_the_copy_kept_aside", Leads::FILE, {"SAVE.DAT.bak"}, kNotASave},
};

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What stands outside the folder, to be found again as it was.
struct Outside {
    std::string bytes;
    mode_t mode = 0;
    bool exists = false;
};

Outside look(const fs::path& path)
{
    Outside o;
    struct stat st;
    o.exists = lstat(path.c_str(), &st) == 0;
    if (!o.exists) return o;
    o.mode = st.st_mode;
    if (S_ISREG(st.st_mode)) o.bytes = contents(path);
    if (S_ISDIR(st.st_mode))
        for (const fs::directory_entry& e : fs::directory_iterator(path))
            o.bytes += e.path().filename().string() + "\n";
    return o;
}

int linesNaming(const std::vector<std::string>& lines, const std::string& path)
{
    int n = 0;
    for (const std::string& l : lines) {
        const std::size_t at = l.find(path);
        n += at != std::string::npos && at + path.size() < l.size() &&
             (l[at + path.size()] == ' ' || l[at + path.size()] == ':');
    }
    return n;
}

class PlantedLinks : public ::testing::TestWithParam<Row> {
protected:
    testsupport::TempDir m_folder{"glyphmill-planted-links"};
};

TEST_P(PlantedLinks, NothingOutsideIsReadOrWrittenAndEachLinkIsSaidOnce)
{
    const Row& row = GetParam();
    const fs::path data = m_folder.path() / "data", outside = m_folder.path() / "outside";
    fs::create_directories(data);
    fs::create_directories(outside / "folder");
    if (row.save) std::ofstream(data / "SAVE.DAT", std::ios::binary) << row.save;

    std::map<std::string, fs::path> target;
    for (const std::string& name : row.planted) {
        switch (row.leads) {
        case Leads::FILE:
        case Leads::SECOND_NAME:
            target[name] = outside / name;
            std::ofstream(target[name], std::ios::binary) << kOutside << name << "\n";
            // Bits a copy must not take: set-user-id, set-group-id, and
            // rights the folder's files do not have.
            ASSERT_EQ(0, chmod(target[name].c_str(), 06757));
            break;
        case Leads::FOLDER: target[name] = outside / "folder"; break;
        case Leads::NOWHERE: target[name] = outside / ("missing-" + name); break;
        }
        if (row.leads == Leads::SECOND_NAME)
            fs::create_hard_link(target[name], data / name);
        else
            fs::create_symlink(target[name], data / name);
    }
    std::map<std::string, Outside> before;
    for (const auto& [name, path] : target)
        before[name] = look(path);

    const int frames = 150;
    const HostRun run = runCommand(
        appHostCommand({"--fast", "--frames", std::to_string(frames), "--data-dir", data.string(), "--screenshot-every",
                        std::to_string(frames), "--screenshot-dir", (m_folder.path() / "shots").string()}));
    ASSERT_EQ(0, run.status) << run.output;

    // The title played to its last refresh and kept its save.
    EXPECT_TRUE(fs::exists(m_folder.path() / "shots" / "frame_000150.png")) << run.output;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "SAVE.DAT"))) << run.output;
    EXPECT_EQ(1332u, fs::file_size(data / "SAVE.DAT")) << "a fresh save of the title's own";
    if (row.save) {
        EXPECT_TRUE(fs::is_symlink(data / "SAVE.DAT.bak")) << "the link aside is left as it is";
    }

    const mode_t mask = umask(0);
    umask(mask);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::istringstream in(run.output);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }();
    for (const std::string& name : row.planted) {
        SCOPED_TRACE(name);
        const Outside after = look(target[name]);
        EXPECT_EQ(before[name].exists, after.exists);
        EXPECT_EQ(before[name].mode, after.mode);
        EXPECT_EQ(before[name].bytes, after.bytes) << "changed outside the folder";
        // Either the link (or the second name) stands, untouched, or a plain
        // file of the folder, holding nothing of outside, took its place.
        struct stat st, outsideSt;
        ASSERT_EQ(0, lstat((data / name).c_str(), &st));
        const bool secondName = row.leads == Leads::SECOND_NAME && lstat(target[name].c_str(), &outsideSt) == 0 &&
                                outsideSt.st_ino == st.st_ino;
        if (S_ISLNK(st.st_mode)) {
            EXPECT_EQ(target[name], fs::read_symlink(data / name));
        } else if (!secondName) {
            EXPECT_EQ(st.st_mode, S_IFREG | (0666 & ~mask)) << std::oct << st.st_mode;
            EXPECT_EQ(1u, st.st_nlink);
            EXPECT_EQ(std::string::npos, contents(data / name).find(kOutside)) << "read from outside";
        }
        // One line for each link: its own, or, where the save was no save,
        // the line that says it is not kept, the link aside being left as it
        // is.
        EXPECT_EQ(1, linesNaming(lines, (data / name).string())) << run.output;
    }
    if (row.save) {
        const fs::path save = data / "SAVE.DAT", aside = data / "SAVE.DAT.bak";
        EXPECT_EQ(1, count(lines, save.string() + ": not a save of this title (" +
                                      std::to_string(sizeof kNotASave - 1) + " bytes); " + aside.string() +
                                      " is a link, which is not followed, and is left as it is, so this file is not "
                                      "kept, and a new save takes its place"))
            << run.output;
        EXPECT_EQ(0, count(lines, aside.string() + ": a link")) << "said once, by that line: " << run.output;
    }
    const char* said = row.leads == Leads::SECOND_NAME ? "a file with other names" : "a link";
    EXPECT_EQ(row.planted.size(), std::size_t(count(lines, said))) << "one line each: " << run.output;
}

INSTANTIATE_TEST_SUITE_P(PlayersFolder, PlantedLinks, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A later launch into a folder that takes no file (its rights say so; the
// superuser, whom they do not stop, runs the title as the unprivileged user
// "nobody"), played from the hub onto the assembly line, which saves on the
// way. The load went well and no new game starts: no failed save gives the
// title's output the load-error notice, and standard error, where the
// title's other warnings go, says once that progress is not being kept.
TEST(UnwritableFolder, FailedSavesSayOnceThatProgressIsNotKeptAndNeverThatTheLoadFailed)
{
    using namespace testsupport::line;
    testsupport::TempDir folder("glyphmill-unwritable");
    const fs::path dir = folder.path(), data = dir / "data", shots = dir / "shots";
    fs::create_directories(data);
    fs::create_directories(shots);
    const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(data.string()) + " story tutorials walk");
    ASSERT_EQ(0, made.status) << made.output;
    std::string as;
    if (geteuid() == 0) {
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
        for (const fs::path& open : {dir, shots})
            fs::permissions(open, fs::perms::all);
    }
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(dir / "input.txt") << toTheHub() + tapAt(kBrontAt, kBront) + tapAt(kTickAt, kTick) +
                                            catchingMachine();
    const int frames = 3700; // the first machine's results
    // Standard error apart from standard output.
    const HostRun run =
        runCommand("( " + as +
                   appHostCommand({"--fast", "--frames", std::to_string(frames), "--data-dir", data.string(), "--input",
                                   (dir / "input.txt").string(), "--usage-log", (dir / "usage.log").string(),
                                   "--audio-log", (dir / "audio.log").string(), "--screenshot-every",
                                   std::to_string(frames), "--screenshot-dir", shots.string()}) +
                   " 2> " + quote((dir / "stderr.txt").string()) + " )");
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add); // for the folder's removal
    ASSERT_EQ(0, run.status) << run.output;
    const std::string err = contents(dir / "stderr.txt");
    char last[32];
    std::snprintf(last, sizeof last, "frame_%06d.png", frames);
    EXPECT_TRUE(fs::exists(shots / last)) << "played to its end";

    EXPECT_GE(occurrences(run.output, "Backup: write failed"), 2u) << "saves were tried: " << run.output;
    EXPECT_EQ(0u, occurrences(run.output + err, "could not be loaded")) << run.output << err;
    EXPECT_EQ(1u, occurrences(err, "progress is not being kept")) << err;
    EXPECT_EQ(0u, occurrences(run.output, "progress is not being kept")) << run.output;
}

// A shell command run to its end with its two streams kept apart, and the
// most resident memory it held (the largest of it and what it ran), in KiB.
struct ApartRun {
    int status = -1;
    long peakKiB = 0;
    std::string out, err;
};

ApartRun runApart(const std::string& command, const fs::path& dir)
{
    ApartRun r;
    const std::string full =
        command + " > " + quote((dir / "stdout.txt").string()) + " 2> " + quote((dir / "stderr.txt").string());
    const char* argv[] = {"sh", "-c", full.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return r;
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKiB = usage.ru_maxrss;
    r.out = contents(dir / "stdout.txt");
    r.err = contents(dir / "stderr.txt");
    return r;
}

// What stands at SAVE.DAT at a launch, and what the title makes of it. A save
// larger than a save can be, or one of junk, is moved aside whole and the new
// player's save takes its place, as in an empty folder, with no more memory
// (within 20 MB) than there; standard error says so in one line. A folder or
// a pipe there is no save device, and nothing there in a folder that takes
// no file cannot become one: each is said in one line on standard error,
// nothing of it on the title's output, and the child is told of a failed load
// only where there was something to load.
TEST(SaveAtLaunch, WhatStandsThereIsSetAsideOrSaidOnceAndOnlyALoadThatFailedIsTold)
{
    enum Outcome { NEW_SAVE, SET_ASIDE, NO_DEVICE };
    struct Row {
        const char* name;
        std::function<void(const fs::path& save)> plant;
        Outcome outcome;
        bool readOnly;
        bool notice; // the child's load-error notice, on the title's output
    };
    std::string junk(5000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i)
        junk[i] = char(i * 131 + 7);
    const Row rows[] = {
        {"nothing", [](const fs::path&) {}, NEW_SAVE, false, false},
        {"300 MB",
         [](const fs::path& save) {
             std::ofstream{save};
             fs::resize_file(save, std::uintmax_t(300) << 20);
         },
         SET_ASIDE, false, true},
        {"5,000 junk bytes", [&](const fs::path& save) { std::ofstream(save, std::ios::binary) << junk; }, SET_ASIDE,
         false, true},
        {"a folder", [](const fs::path& save) { fs::create_directory(save); }, NO_DEVICE, false, true},
        {"a pipe", [](const fs::path& save) { ASSERT_EQ(0, mkfifo(save.c_str(), 0600)); }, NO_DEVICE, false, true},
        {"nothing, in a folder that takes no file", [](const fs::path&) {}, NO_DEVICE, true, false},
    };
    const auto sizeOf = [](const fs::path& path) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        return error ? std::uintmax_t(0) : size;
    };
    std::string fresh; // what a first launch in an empty folder saves
    long emptyPeakKiB = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir folder("glyphmill-save-at-launch");
        const fs::path data = folder.path() / "data", save = data / "SAVE.DAT";
        fs::create_directories(data);
        row.plant(save);
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = row.outcome == SET_ASIDE && fs::file_size(save) < (1u << 20) ? contents(save) : "";
        const std::uintmax_t size = row.outcome == SET_ASIDE ? fs::file_size(save) : 0;
        std::string as;
        if (row.readOnly) {
            if (geteuid() == 0) {
                as = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
                fs::permissions(folder.path(), fs::perms::all);
            }
            fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        const ApartRun run =
            runApart(as + appHostCommand({"--fast", "--frames", "60", "--data-dir", data.string()}), folder.path());
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
        ASSERT_EQ(0, run.status) << run.out << run.err;

        std::vector<std::string> said; // the lines of standard error about the save
        {
            std::istringstream in(run.err);
            for (std::string l; std::getline(in, l);)
                if (l.find(save.string()) != std::string::npos) said.push_back(l);
        }
        EXPECT_EQ(row.outcome == NEW_SAVE ? 0u : 1u, said.size()) << run.err;
        const std::string line = said.empty() ? "" : said[0];
        EXPECT_EQ(row.notice, run.out.find("Your progress could not be loaded.") != std::string::npos) << run.out;
        for (const char* notKept : {"will not be kept", "not being kept"})
            EXPECT_EQ(std::string::npos, run.out.find(notKept)) << "said on standard error only: " << run.out;
        switch (row.outcome) {
        case NEW_SAVE:
            fresh = contents(save);
            EXPECT_EQ(1332u, fresh.size());
            emptyPeakKiB = run.peakKiB;
            break;
        case SET_ASIDE:
            EXPECT_EQ(fresh.size(), sizeOf(save)) << "a save's size";
            EXPECT_TRUE(sizeOf(save) == fresh.size() && contents(save) == fresh) << "the new player's save";
            EXPECT_EQ(size, sizeOf(data / "SAVE.DAT.bak")) << "kept whole";
            if (!before.empty()) {
                EXPECT_EQ(before, contents(data / "SAVE.DAT.bak"));
            }
            EXPECT_NE(std::string::npos, line.find("moved to " + (data / "SAVE.DAT.bak").string())) << line;
            EXPECT_LE(run.peakKiB, emptyPeakKiB + 20 * 1024)
                << "KiB, against " << emptyPeakKiB << " in an empty folder";
            break;
        case NO_DEVICE:
            EXPECT_EQ(row.readOnly, !fs::exists(fs::symlink_status(save)));
            EXPECT_NE(std::string::npos, line.find("the child's progress is not being kept")) << line;
            break;
        }
    }
}

// A profile.txt of 1 GB (sparse) is no profile: refused in one line, the
// defaults stand, and the title starts and plays, within an address space
// of 2.5 GB (read whole, the file alone once took 4 GB of it and the title
// never started). The sanitizers' run-time reserves far more address space
// than that for itself, so under them the run goes without the limit.
TEST(OversizedProfile, IsRefusedInOneLineAndTheTitlePlaysInASmallAddressSpace)
{
    testsupport::TempDir folder("glyphmill-large-profile");
    const fs::path dir = folder.path(), data = dir / "data", profile = data / "profile.txt";
    constexpr std::uintmax_t kLarge = std::uintmax_t(1) << 30;
    fs::create_directories(data);
    std::ofstream(profile) << "cheats = on\n";
    fs::resize_file(profile, kLarge);
#if defined(GLYPHMILL_TEST_ASAN)
    const std::string limit;
#else
    const std::string limit = "ulimit -v " + std::to_string(5 << 19) + " && "; // KiB
#endif
    const int frames = 60;
    const HostRun run = runCommand(
        "( " + limit +
        appHostCommand({"--fast", "--frames", std::to_string(frames), "--data-dir", data.string(), "--screenshot-every",
                        std::to_string(frames), "--screenshot-dir", (dir / "shots").string()}) +
        " 2> " + quote((dir / "stderr.txt").string()) + " )");
    const std::string err = contents(dir / "stderr.txt");
    ASSERT_EQ(0, run.status) << run.output << err;
    EXPECT_TRUE(fs::exists(dir / "shots" / "frame_000060.png")) << "played to its end";
    EXPECT_EQ("profile: " + profile.string() +
                  ":0: larger than a profile can be (more than 1048576 bytes), so it is not read; the defaults stand "
                  "for what could not be read, and the file is left as it is\n",
              err);
    EXPECT_EQ(kLarge, fs::file_size(profile)) << "left as it is";
}

struct HeldRow {
    const char* name;
    void (*plant)(const fs::path& data, const std::string& save);
};

void PrintTo(const HeldRow& row, std::ostream* out)
{
    *out << row.name;
}

void plantFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const HeldRow kHeldRows[] = {
    {"nothing", [](const fs::path&, const std::string&) {}},
    {"a_save", [](const fs::path& data, const std::string& save) { plantFile(data / "SAVE.DAT", save); }},
    {"a_damaged_save",
     [](const fs::path& data, const std::string& save) {
         std::string damaged = save;
         damaged[1024 + 100] ^= 0x40;
         plantFile(data / "SAVE.DAT", damaged);
     }},
    {"junk", [](const fs::path& data, const std::string&) { plantFile(data / "SAVE.DAT", std::string(5000, 'j')); }},
    {"junk_beside_a_save_kept_aside",
     [](const fs::path& data, const std::string& save) {
         plantFile(data / "SAVE.DAT", std::string(5000, 'j'));
         plantFile(data / "SAVE.DAT.bak", save);
     }},
    {"more_than_a_save",
     [](const fs::path& data, const std::string&) {
         plantFile(data / "SAVE.DAT", "x");
         fs::resize_file(data / "SAVE.DAT", std::uintmax_t(300) << 20);
     }},
    {"a_folder", [](const fs::path& data, const std::string&) { fs::create_directory(data / "SAVE.DAT"); }},
    {"a_link",
     [](const fs::path& data, const std::string& save) {
         plantFile(data / "elsewhere", save);
         fs::create_symlink(data / "elsewhere", data / "SAVE.DAT");
     }},
};

class HeldFolder : public ::testing::TestWithParam<HeldRow> {
protected:
    testsupport::TempDir m_folder{"glyphmill-held-folder"};
};

// A title started on a folder another process holds (the lock the platform's
// claim takes, held by flock(1) while the title runs) leaves every file there
// as it found it, whatever lies at SAVE.DAT: nothing is moved aside, copied,
// replaced, made or cleared, standard error holds the claim's one line, and
// the title's output says nothing of the folder.
TEST_P(HeldFolder, LeavesEveryFileAsItFoundItAndSaysOneLine)
{
    const fs::path dir = m_folder.path(), data = dir / "data", made = dir / "made";
    fs::create_directories(data);
    fs::create_directories(made);
    const HostRun save = runCommand(quote(MAKESAVE_PATH) + " " + quote(made.string()) + " story tutorials walk");
    ASSERT_EQ(0, save.status) << save.output;
    GetParam().plant(data, contents(made / "SAVE.DAT"));
    const std::map<std::string, std::string> before = testsupport::folderSnapshot(data.string());
    const ApartRun run = runApart("flock --exclusive --nonblock --close " + quote(data.string()) + " " +
                                      appHostCommand({"--fast", "--frames", "120", "--data-dir", data.string()}),
                                  dir);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ("platform: the player's folder " + data.string() +
                  " is in use by another title: this one plays on, but writes and clears nothing there (its "
                  "progress, profile, sound levels and logs are not kept)\n",
              run.err);
    EXPECT_TRUE(before == testsupport::folderSnapshot(data.string())) << "every file as it was found";
    // Nor does the title's output say anything of the folder or of what lies
    // there.
    for (const char* said : {"Persistence:", "Backup:", "SAVE.DAT", "could not be loaded"})
        EXPECT_EQ(std::string::npos, run.out.find(said)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(PlayersFolder, HeldFolder, ::testing::ValuesIn(kHeldRows),
                         [](const ::testing::TestParamInfo<HeldRow>& info) { return std::string(info.param.name); });

// Two titles on one player's folder. The first plays from a later launch to
// the hub and onto the assembly line, saving on the way; the second, started
// while the first runs, is told in one line that the folder is in use, plays
// on to its end, and writes and clears nothing there: the first's saves all
// go through, its logs hold its records alone (the debug log is not made
// anew under it), and no write is left part way.
TEST(SecondTitle, OnAFolderInUseLeavesTheFirstsWritesWhole)
{
    using namespace testsupport::line;
    testsupport::TempDir folder("glyphmill-second-title");
    const fs::path dir = folder.path(), data = dir / "data";
    fs::create_directories(data);
    const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(data.string()) + " story tutorials walk");
    ASSERT_EQ(0, made.status) << made.output;
    const std::string before = contents(data / "SAVE.DAT");
    std::ofstream(dir / "input.txt") << toTheHub() + tapAt(kBrontAt, kBront) + tapAt(kTickAt, kTick);
    const int firstFrames = 2600, secondFrames = 200;
    const std::string first = appHostCommand({"--fast", "--frames", std::to_string(firstFrames), "--data-dir",
                                              data.string(), "--input", (dir / "input.txt").string()});
    const std::string second = appHostCommand({"--fast", "--frames", std::to_string(secondFrames), "--data-dir",
                                               data.string(), "--screenshot-every", std::to_string(secondFrames),
                                               "--screenshot-dir", (dir / "shots").string()});
    const auto at = [&](const char* name) { return quote((dir / name).string()); };
    // The second starts once the first has begun its debug log, and so holds
    // the folder.
    const HostRun both = runCommand(
        "( " + first + " > " + at("first.out") + " 2> " + at("first.err") + " & first=$!; while [ ! -s " +
        quote((data / "debug.log").string()) + " ] && kill -0 $first; do sleep 0.05; done; " + second + " > " +
        at("second.out") + " 2> " + at("second.err") + "; echo $? > " + at("second.status") + "; wait $first )");
    const std::string firstErr = contents(dir / "first.err"), secondErr = contents(dir / "second.err");
    ASSERT_EQ(0, both.status) << both.output << contents(dir / "first.out") << firstErr;
    EXPECT_EQ("0\n", contents(dir / "second.status")) << contents(dir / "second.out") << secondErr;
    char last[32];
    std::snprintf(last, sizeof last, "frame_%06d.png", secondFrames);
    EXPECT_TRUE(fs::exists(dir / "shots" / last)) << "the second played to its end";

    EXPECT_EQ("platform: the player's folder " + data.string() +
                  " is in use by another title: this one plays on, but writes and clears nothing there (its "
                  "progress, profile, sound levels and logs are not kept)\n",
              secondErr);
    EXPECT_EQ("", firstErr);
    EXPECT_EQ(0u, occurrences(contents(dir / "first.out"), "Backup:")) << "every save of the first went through";
    EXPECT_NE(before, contents(data / "SAVE.DAT")) << "the first's progress is kept";
    EXPECT_EQ(1332u, fs::file_size(data / "SAVE.DAT"));
    const std::vector<std::string> usage = readLines(data / "usage.log");
    EXPECT_EQ(1u, records(usage, "TitleStart").size()) << "the first's usage log holds its records alone";
    EXPECT_EQ(1u, records(usage, "TitleExit").size());
    const std::string debug = contents(data / "debug.log");
    EXPECT_EQ(std::string::npos, debug.find('\0')) << "the first's debug log was made anew under it";
    for (const fs::directory_entry& e : fs::directory_iterator(data))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();
}

} // namespace

} // namespace planted_links_test
