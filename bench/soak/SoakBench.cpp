// An hour of play: apphost runs the built title headless on the refresh clock
// (--fast) for 216,000 refreshes, driven by an input script made from a seed.
//
// A short first launch comes before the hour: the opening story, the title
// menu, and the hub, where Bront's introduction starts. That introduction
// leads the child through the whole first assembly line, with the hub's back
// button off until the line is done, which random play never finishes; so
// the hour starts from that first launch's save with the line's introduction
// marked done by the end-to-end tests' save maker (every machine's tutorial,
// the hub's walking lesson, the first letter), as a child who has played it.
//
// The hour's script mixes scripted visits that reach every screen (the title
// menu, the hub, each machine through the debug menu, the alphabet book
// through its door in the hub, badges, micromods, options, credits) with
// random touches, drags and keys in between; the menus' buttons are found by
// name in the built layouts, and their boxes by the size of their art in the
// built sprite archive. Random touches keep off the buttons that leave the
// screen being visited, and a visit whose screen was left during its random
// play all the same fails the run, naming the screen. While it runs, a library
// preloaded into apphost (RunCounts.cpp) samples its memory every 600
// refreshes (the allocator's bytes in use and those it holds, and the
// resident size) and counts the sleeps and the frames presented. At the end
// the program checks and prints:
// both runs ended normally, no error line in their output and no sound
// refused, every screen reached and none of the menus left by the random
// touches meant to stay on it, memory without a trend of growth from the
// first time every screen was visited to the end, no sleep and no refresh
// without a frame in the fast runs, and a second launch reads the save (the
// story heard is skipped, no error).
//
//   bench_soak [--frames N] [--seed S] [--dir DIR] [--plant-leak BYTES] [--plant-mapped-leak BYTES]
//
// DIR (default: a fresh folder under /tmp) keeps the script, the logs, the
// pictures (one every ten seconds of play), the memory samples and apphost's
// output. --plant-leak makes apphost leak BYTES through the allocator for
// every frame of the hour, --plant-mapped-leak BYTES in pages it maps for
// itself, outside the allocator, to show that the memory verdicts catch a
// leak of that size.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../Verdict.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/Archive.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"
#include "port/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 60;
constexpr int kShotEvery = 600;
constexpr double kRefreshesPerHour = 60.0 * 60.0 * kRate;
// The growth allowed in an hour of play, in MiB (2^20 bytes, as the samples
// are read): each as many times above the widest trend that clean runs of
// many seeds measured, pinned and free, as below the smallest leak it must
// catch (docs/PERFORMANCE.md, "Soak: allowances from the noise"). The
// allocator's bytes in use: clean runs within 0.20, a leak of 8 bytes a
// frame 1.65 (1,728,000 bytes); 0.6 is about three times either. The
// resident size outside the allocator: clean runs within 0.22, pages mapped
// for 19 bytes a frame 3.91; 0.9 is about four times either.
constexpr double kAllowedHeapGrowthPerHour = 0.6;
constexpr double kAllowedOutsideGrowthPerHour = 0.9;
// The fewest samples after every screen was visited that a trend is read from.
constexpr std::size_t kFewestSettledSamples = 10;

// A point on the screen, in pixels.
struct Point {
    int x = 0, y = 0;
};

// A rectangle on the screen, in pixels: [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The size of a button's art (its "up" picture, frame 0) in the built sprite
// archive, read through the engine's own resource loader.
class Art {
public:
    explicit Art(const fs::path& install)
    {
        if (!fs::exists(install / "game.rdt")) {
            m_error = "no game.rdt in " + install.string();
            return;
        }
        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        DSLIBI_InitFS((install.string() + "/").c_str());
        m_previous = theDSLib->fileMan;
        theDSLib->fileMan = &m_fileMan;
        m_factory = std::make_unique<dslib::RdtResourceFactory>("/Game.rdt");
        if (!m_factory->hasIndex()) m_error = "the built sprite archive has no index";
    }
    ~Art()
    {
        m_factory.reset();
        if (m_previous || theDSLib->fileMan == &m_fileMan) theDSLib->fileMan = m_previous;
    }
    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;

    // The box of the button whose art is `resource` placed at `at`: its up
    // picture's frame 0, from the frame's origin; missing (and why in error())
    // when the archive has no such picture.
    std::optional<Box> box(const std::string& resource, Point at)
    {
        if (!m_error.empty()) return std::nullopt;
        const std::string name = resource + "_up";
        dslib::ResourceRef<dslib::SpriteResourceData, 1> sprite(
            m_factory->create(dslib::normalizePath(name)).getLoader());
        dslib::SpriteResourceData* data = sprite.get();
        const dslib::SpriteResourceData::FrameInfo* frame = data ? data->getFrameGeometry(0) : nullptr;
        if (!frame) {
            m_error = "no picture " + name + " in the built sprite archive";
            return std::nullopt;
        }
        const int x = at.x + frame->origin.x.toInt(), y = at.y + frame->origin.y.toInt();
        return Box{x, y, x + frame->displaySize.x.toInt(), y + frame->displaySize.y.toInt()};
    }
    const std::string& error() const { return m_error; }

private:
    dslib::FileMan m_fileMan;
    dslib::FileMan* m_previous = nullptr;
    std::unique_ptr<dslib::RdtResourceFactory> m_factory;
    std::string m_error;
};

// The buttons of the built layouts, found by their names in the packed
// archive the title reads its layouts from: a button that moves in a layout
// moves here too. A button is tapped a little inside its top left corner (a
// layout places its sprite's corner; every button of these menus is larger
// than twice the inset).
class Layouts {
public:
    explicit Layouts(const fs::path& archive)
    {
        std::ifstream in(archive, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (m_bytes.empty()) m_error = "cannot read " + archive.string();
    }

    // The tap point of the button `name` of the layout `layout`; missing
    // (and why in error()) when the built data has no such button.
    std::optional<Point> button(const std::string& layout, const std::string& name)
    {
        const std::optional<Point> at = corner(layout, name);
        if (!at) return std::nullopt;
        return Point{at->x + kInset, at->y + kInset};
    }

    // The box the button `name` of the layout `layout` covers, by the size
    // of its art; missing (and why in error()) when the built data has no
    // such button or picture.
    std::optional<Box> box(const std::string& layout, const std::string& name, Art& art)
    {
        const std::optional<Point> at = corner(layout, name);
        if (!at) return std::nullopt;
        std::smatch m;
        if (!std::regex_search(m_object, m, std::regex("\"resource\"\\s*:\\s*\"([^\"]+)\""))) {
            m_error = "the button " + name + " of the layout " + layout + " names no art";
            return std::nullopt;
        }
        const std::optional<Box> b = art.box(m[1], *at);
        if (!b) m_error = art.error();
        return b;
    }
    const std::string& error() const { return m_error; }

private:
    static constexpr int kInset = 10;

    // The position of the object named `name` in the layout, its text up to
    // its end or its first nested object kept in m_object.
    std::optional<Point> corner(const std::string& layout, const std::string& name)
    {
        const std::string text = member("/json/" + layout + ".json");
        if (text.empty()) {
            m_error = "no layout " + layout + " in the built archive";
            return std::nullopt;
        }
        // The object named so, up to its end or its first nested object (no
        // object nests inside a button before its position and art).
        const std::regex pattern("\\{[^{}]*\"name\"\\s*:\\s*\"" + name + "\"[^{}]*");
        std::smatch m;
        if (!std::regex_search(text, m, pattern)) {
            m_error = "no button " + name + " in the layout " + layout;
            return std::nullopt;
        }
        m_object = m.str();
        if (!std::regex_search(m_object, m, std::regex("\"position\"\\s*:\\s*\\[\\s*(-?\\d+)\\s*,\\s*(-?\\d+)"))) {
            m_error = "the button " + name + " of the layout " + layout + " has no position";
            return std::nullopt;
        }
        return Point{std::stoi(m[1]), std::stoi(m[2])};
    }

    std::string member(const std::string& path) const
    {
        if (m_bytes.empty()) return {};
        dslib::RamFile file(m_bytes.data(), std::uint32_t(m_bytes.size()));
        dslib::Archive archive(&file);
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        Ref<dslib::File> f = archive.get(lower, dslib::Archive::getFileHash(lower));
        if (!f || !f->open("")) return {};
        std::string text(f->getLength(), '\0');
        if (f->readRaw(text.data(), std::uint32_t(text.size())) != text.size()) return {};
        return text;
    }

    std::vector<char> m_bytes;
    std::string m_object;
    std::string m_error;
};

// Where the title's buttons are, read from the built layouts by name, and
// the boxes of the buttons that leave each screen visited with random
// touches, which those touches keep off.
struct Buttons {
    Point start, badges, micromods, options, credits, debug; // the title menu
    Point pagedBack;                                         // the badges' and micromods' back
    Point optionsBack;                                       // the options' back
    Point debugBack, nextMachine, startMachine;              // the debug menu
    Point hubBack;                                           // the hub's own back button
    // The ways out of each screen played at random: the badges' and
    // micromods' back, the options' back, the debug menu's back and its
    // machine start, the book's and its letter pop-up's back, and in the hub
    // and the machines the bar's back (the exit question) and select.
    std::vector<Box> pagedOut, optionsOut, debugOut, bookOut, playOut;

    // False, with the reason printed, when a button is not in the built data.
    bool read(Layouts& layouts, Art& art)
    {
        const struct {
            Point* to;
            const char* layout;
            const char* name;
        } wanted[] = {
            {&start, "Title", "btnStart"},
            {&badges, "Title", "button_badges"},
            {&micromods, "Title", "button_micromods"},
            {&options, "Title", "button_options"},
            {&credits, "Title", "button_credits"},
            {&debug, "Title", "button_debug"},
            {&pagedBack, "BadgesMenu", "back"},
            {&optionsBack, "Options", "back"},
            {&debugBack, "Debug", "back"},
            {&nextMachine, "Debug", "nextMachine"},
            {&startMachine, "Debug", "startMachine"},
            {&hubBack, "Hud", "back"},
        };
        for (const auto& w : wanted) {
            const std::optional<Point> p = layouts.button(w.layout, w.name);
            if (!p) {
                std::fprintf(stderr, "bench_soak: %s\n", layouts.error().c_str());
                return false;
            }
            *w.to = *p;
        }
        const struct {
            std::vector<Box>* to;
            const char* layout;
            const char* name;
        } ways[] = {
            {&pagedOut, "BadgesMenu", "back"},
            {&pagedOut, "MicromodsMenu", "back"},
            {&optionsOut, "Options", "back"},
            {&debugOut, "Debug", "back"},
            {&debugOut, "Debug", "startMachine"},
            {&bookOut, "AlphabetBook", "back"},
            {&bookOut, "AlphabetBook_PopUp", "back"},
            {&playOut, "Hud", "back"},
            {&playOut, "Hud", "select"},
        };
        for (const auto& w : ways) {
            const std::optional<Box> box = layouts.box(w.layout, w.name, art);
            if (!box) {
                std::fprintf(stderr, "bench_soak: %s\n", layouts.error().c_str());
                return false;
            }
            // A margin round the art: a tap on its edge may still press it.
            w.to->push_back(Box{box->x0 - kMargin, box->y0 - kMargin, box->x1 + kMargin, box->y1 + kMargin});
        }
        // The micromods' back button stands where the badges' does.
        const std::optional<Point> micromodsBack = layouts.button("MicromodsMenu", "back");
        if (!micromodsBack || micromodsBack->x != pagedBack.x || micromodsBack->y != pagedBack.y) {
            std::fprintf(stderr, "bench_soak: the micromods' back button is not where the badges' is\n");
            return false;
        }
        return true;
    }

private:
    static constexpr int kMargin = 3;
};

// Where things that no layout places are: the refreshes of the first
// launch's story and of a later launch's (skipped by a tap), the hub's exit
// question (a dialog the title draws), and the way to the book's door (the
// pen held high on the hub's left walks the companion across the hub's seam
// to the door, which then stands above him).
constexpr int kBrontTap = 420, kTitleMenuShown = 3800, kFirstLaunchFrames = kTitleMenuShown + 900;
constexpr int kSkipTap = 420, kSkipTitleMenuShown = 600, kSecondLaunchFrames = 900;
// The exit questions, the hub's (leave for the title menu) and the title
// menu's (leave the title), both with their buttons here: leave, and stay.
constexpr int kLeaveX = 190, kLeaveY = 163;
constexpr int kStayX = 130, kStayY = 163;
constexpr int kWalkLeftX = 10, kWalkY = 60, kWalkToBook = 140;
constexpr int kBookDoorX = 145, kBookDoorY = 125;
// What the first launch taps: Bront, who asks for a tap before his story.
constexpr int kStoryTapX = 200, kStoryTapY = 170;
// The save the hour starts from, on top of the first launch's: the first
// assembly line's introduction played (every machine's tutorial, the hub's
// walking lesson, the line's first letter learned).
constexpr const char* kLineIntroDone[] = {"tutorials", "walk", "letters=1"};

// The input script, built refresh by refresh.
class Script {
public:
    explicit Script(unsigned seed) : m_rng(seed) {}

    int at() const { return m_at; }
    void wait(int frames) { m_at += frames; }
    std::string text() const { return m_out.str(); }

    void tap(Point p, int after = 30) { tap(p.x, p.y, after); }
    void tap(int x, int y, int after = 30)
    {
        line("down " + std::to_string(x) + " " + std::to_string(y));
        m_at += 4;
        line("up");
        m_at += after;
    }
    // The pen held still at (x, y) for `frames` refreshes.
    void hold(int x, int y, int frames, int after)
    {
        line("down " + std::to_string(x) + " " + std::to_string(y));
        m_at += frames;
        line("up");
        m_at += after;
    }
    void key(const std::string& name, int hold = 6, int after = 20)
    {
        line("buttons " + name);
        m_at += hold;
        line("buttons none");
        m_at += after;
    }

    // Random touches, drags and keys for `frames` refreshes. The home key is
    // never pressed at random (on the title menu it asks to leave, in the
    // story it leaves), and touches keep off the boxes of `keepOff`, the
    // buttons that would leave the screen (`keys` off: touches only, for the
    // menus).
    void random(int frames, bool keys, const std::vector<Box>& keepOff)
    {
        m_keepOff = &keepOff;
        static const char* const kKeys[] = {"up", "down", "left", "right", "a",      "b",
                                            "l",  "r",    "hint", "extra", "a+left", "a+right"};
        const int end = m_at + frames;
        while (m_at < end) {
            const int kind = pick(0, keys ? 9 : 5);
            if (kind <= 3) {
                auto [x, y] = point();
                tap(x, y, pick(5, 90));
            } else if (kind <= 5) {
                auto [x, y] = point();
                line("down " + std::to_string(x) + " " + std::to_string(y));
                const int steps = pick(3, 30);
                for (int i = 0; i < steps; ++i) {
                    m_at += pick(1, 4);
                    x = std::clamp(x + pick(-12, 12), 0, 319);
                    y = std::clamp(y + pick(-12, 12), 0, 239);
                    if (offLimits(x, y)) break;
                    line("move " + std::to_string(x) + " " + std::to_string(y));
                }
                m_at += 2;
                line("up");
                m_at += pick(5, 60);
            } else if (kind <= 7) {
                key(kKeys[pick(0, int(std::size(kKeys)) - 1)], pick(2, 120), pick(5, 60));
            } else {
                m_at += pick(30, 240); // a pause: the screen plays on
            }
        }
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

private:
    bool offLimits(int x, int y) const
    {
        return std::any_of(m_keepOff->begin(), m_keepOff->end(), [&](const Box& b) { return b.contains(x, y); });
    }
    std::pair<int, int> point()
    {
        for (;;) {
            const int x = pick(0, 319), y = pick(0, 239);
            if (!offLimits(x, y)) return {x, y};
        }
    }
    void line(const std::string& what) { m_out << m_at << " " << what << "\n"; }

    std::mt19937 m_rng;
    std::ostringstream m_out;
    int m_at = 1;
    const std::vector<Box>* m_keepOff = nullptr;
};

// From a machine, the hub, the book, the hub's exit question or the title
// menu back to the title menu: a tap that would start the hub if this were
// the title menu, home until the hub shows, "stay", then the hub's back button
// and "leave", twice. A home pressed on the title menu (its start tap having
// started nothing) asks to leave the title, and "leave" there would end the
// run: so "stay" comes after the last home, closing whichever question is
// open (both questions' stay buttons stand in the same place; on the title
// menu without a question the tap lands on nothing), and no home follows it;
// on the title menu the back and "leave" taps then land on nothing too.
void backToTitleMenu(Script& s, const Buttons& b)
{
    s.tap(b.start, 240);
    s.key("home", 6, 300);
    s.key("home", 6, 300);
    s.tap(kStayX, kStayY, 150);
    for (int i = 0; i < 2; ++i) {
        s.tap(b.hubBack, 150);
        s.tap(kLeaveX, kLeaveY, 300);
    }
}

// The machines in the order the debug menu steps through them, with the
// activity each writes in the usage log.
const std::pair<const char*, const char*> kMachines[] = {
    {"Vaultrix", "VX"}, {"Pinwhirl", "PW"}, {"Strokeby", "SB"}, {"Thumpwick", "TW"}};

enum class Visit { Hub, Machine, Book, Badges, Micromods, Options, Credits, DebugMenu };

// A stretch of random play meant to stay on one screen: refreshes [from, to).
struct Stay {
    std::string screen;
    int from = 0, to = 0;
};

// The script of a run, the visits it plans, the stretches of random play
// that must not leave their screen, and the refresh by which it has visited
// every screen once (memory has taken its working size by then).
std::string makeScript(unsigned seed, int frames, const Buttons& b, std::map<std::string, int>& planned,
                       std::vector<Stay>& stays, int& settledAt)
{
    Script s(seed);
    // A later launch: the splash, the story skipped by a tap, the menu.
    s.wait(kSkipTap - 1);
    s.tap(160, 120);
    s.wait(kSkipTitleMenuShown - s.at());
    const Visit order[] = {Visit::Hub,     Visit::Machine,   Visit::Badges,  Visit::Machine,
                           Visit::Book,    Visit::Machine,   Visit::Options, Visit::Micromods,
                           Visit::Machine, Visit::DebugMenu, Visit::Credits};
    // Random touches on a screen that must stay on it.
    auto stay = [&](const char* screen, int frames, const std::vector<Box>& keepOff) {
        const int from = s.at();
        s.random(frames, false, keepOff);
        stays.push_back(Stay{screen, from, s.at()});
    };
    auto visitAt = [&](int n) { return order[n % std::size(order)]; };
    int machine = 0;
    const int everyScreenVisited = int(std::size(order));
    settledAt = frames;
    for (int n = 0; s.at() < frames - 4000; ++n) {
        if (n == everyScreenVisited) settledAt = s.at();
        const int play = s.pick(20, 60) * kRate;
        switch (visitAt(n)) {
        case Visit::Hub:
            ++planned["hub"];
            s.tap(b.start, 400);
            s.random(play, true, b.playOut);
            backToTitleMenu(s, b);
            break;
        case Visit::Machine:
            ++planned[kMachines[machine].first];
            s.tap(b.debug, 90);
            for (int i = 0; i < machine; ++i)
                s.tap(b.nextMachine, 30);
            s.tap(b.startMachine, 300);
            s.random(play, true, b.playOut);
            backToTitleMenu(s, b);
            machine = (machine + 1) % 4;
            break;
        case Visit::Book:
            // The hub, then along to the left, across the hub's seam, to the
            // book's door.
            ++planned["book"];
            s.tap(b.start, 300);
            s.hold(kWalkLeftX, kWalkY, kWalkToBook, 120);
            s.tap(kBookDoorX, kBookDoorY, 400);
            stay("alphabet book", play / 2, b.bookOut);
            backToTitleMenu(s, b);
            break;
        case Visit::Badges:
        case Visit::Micromods:
        case Visit::DebugMenu: {
            const Visit v = visitAt(n);
            ++planned[v == Visit::Badges ? "badges" : v == Visit::Micromods ? "micromods" : "debug menu"];
            if (v == Visit::Badges) s.tap(b.badges, 260);
            if (v == Visit::Micromods) s.tap(b.micromods, 260);
            if (v == Visit::DebugMenu) s.tap(b.debug, 90);
            if (v == Visit::DebugMenu)
                stay("debug menu", play / 2, b.debugOut);
            else
                stay(v == Visit::Badges ? "badges" : "micromods", play / 2, b.pagedOut);
            // A pop-up may be open: back twice (on the title menu the second
            // lands on nothing).
            const Point back = v == Visit::DebugMenu ? b.debugBack : b.pagedBack;
            s.tap(back, 120);
            s.tap(back, 200);
            break;
        }
        case Visit::Options:
            // The title menu's options: the music's and the voices' loudness
            // stepped at random, then back to the title menu.
            ++planned["options"];
            s.tap(b.options, 200);
            stay("options", play / 4, b.optionsOut);
            s.tap(b.optionsBack, 200);
            break;
        case Visit::Credits:
            ++planned["credits"];
            s.tap(b.credits, 600);
            s.tap(160, 120, 240);
            break;
        }
    }
    return s.text();
}

// The refresh of the last picture written so far.
int lastShot(const fs::path& shots)
{
    int last = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(shots, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("frame_", 0) == 0) last = std::max(last, std::atoi(name.c_str() + 6));
    }
    return last;
}

struct Run {
    int status = -1;
    bool signalled = false;
    double seconds = 0;
};

// This program's environment with `extra` ("NAME=VALUE") added.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(extra.begin(), extra.end(),
                         [&](const std::string& x) { return x.compare(0, name.size() + 1, name + "=") == 0; }))
            out.push_back(entry);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

Run runProgram(const std::vector<std::string>& args, const fs::path& output,
               const std::vector<std::string>& extraEnvironment = {})
{
    Run run;
    const std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) return run;
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.signalled = WIFSIGNALED(raw);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// A line of the output that reports a fault.
bool isErrorLine(std::string l)
{
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"error", "fail", "cannot", "can't", "missing", "invalid", "assert", "abort", "sanitizer",
                             "leak", "segv", "corrupt", "not found", "warning"})
        if (l.find(word) != std::string::npos) return true;
    return false;
}

int count(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.find(text) != std::string::npos;
    return n;
}

int soundStarts(const std::vector<std::string>& audio, const std::string& sound)
{
    int n = 0;
    for (const std::string& l : audio)
        n += l.find("\"event\":\"start\"") != std::string::npos && l.find("/" + sound + ".") != std::string::npos;
    return n;
}

// The refresh a line of the audio or usage log was written in, numbered as
// the input script numbers them: the first refresh is 1. Under --fast the
// logs' time is the refresh clock's reading, which advances after each
// refresh ends, so a line written in refresh N reads (N - 1) / 60 s: the
// refreshes run before it, not its own number. Counted so, the sound of a
// tap made at the first refresh after a stretch of random touches falls one
// refresh inside that stretch. The time is written to the millisecond
// (0.983 for refresh 60, after 59 refreshes of 16.667 ms), within a
// thirtieth of a refresh of the exact multiple, so it is rounded to the
// nearest refresh; flooring it would drop one whenever the printed time
// rounds down.
int refreshOf(const std::string& line)
{
    const std::size_t at = line.find("\"time\":");
    if (at == std::string::npos) return -1;
    const long before = std::lround(std::strtod(line.c_str() + at + 7, nullptr) * kRate);
    return int(before) + 1;
}

// What a run waited and presented, as the preloaded counter (RunCounts.cpp)
// wrote it at apphost's exit; missing when it wrote nothing.
struct RunCounts {
    long sleeps = 0, presents = 0;
    // Memory every 600 frames presented, by the frame (a refresh, in a run
    // that presents one each refresh), in KiB: the allocator's bytes in use,
    // those it holds from the system, and the resident size.
    struct Sample {
        int at;
        long inUse, held, resident;
    };
    std::vector<Sample> memory;

    // One of the samples' figures by refresh, or what the resident size is
    // beyond the allocator's holding; the samples whose resident size could
    // not be read are left out of those two.
    std::vector<std::pair<int, long>> series(long Sample::*figure) const
    {
        std::vector<std::pair<int, long>> out;
        for (const Sample& m : memory)
            if (figure != &Sample::resident || m.resident >= 0) out.push_back({m.at, m.*figure});
        return out;
    }
    std::vector<std::pair<int, long>> outsideTheAllocator() const
    {
        std::vector<std::pair<int, long>> out;
        for (const Sample& m : memory)
            if (m.resident >= 0) out.push_back({m.at, m.resident - m.held});
        return out;
    }
};

// The environment that preloads the counter into a run, its counts going to
// `counts`, and `leak` bytes leaked per frame presented through the
// allocator and `mappedLeak` in pages mapped outside it.
std::vector<std::string> countingEnvironment(const fs::path& counts, long leak = 0, long mappedLeak = 0)
{
    std::string preload = RUN_COUNTS;
    if (const char* more = std::getenv("LD_PRELOAD"); more && *more) preload += std::string(":") + more;
    std::vector<std::string> environment = {"LD_PRELOAD=" + preload, "GLYPHMILL_RUN_COUNTS=" + counts.string()};
    if (leak > 0) environment.push_back("GLYPHMILL_PLANTED_LEAK=" + std::to_string(leak));
    if (mappedLeak > 0) environment.push_back("GLYPHMILL_PLANTED_MAPPED_LEAK=" + std::to_string(mappedLeak));
    return environment;
}

std::optional<RunCounts> readRunCounts(const fs::path& counts)
{
    std::ifstream in(counts);
    RunCounts c;
    std::string sleeps, presents;
    if (!(in >> sleeps >> c.sleeps >> presents >> c.presents) || sleeps != "sleeps" || presents != "presents")
        return std::nullopt;
    std::string memory;
    long frame = 0;
    unsigned long long inUse = 0, held = 0;
    long long resident = 0;
    while (in >> memory >> frame >> inUse >> held >> resident && memory == "memory")
        c.memory.push_back(
            {int(frame), long(inUse / 1024), long(held / 1024), resident < 0 ? -1 : long(resident / 1024)});
    return c;
}

// Memory growth as a trend over the run, robust to where single samples
// fall: the median of the slopes between every two samples taken at
// different refreshes (the Theil-Sen estimate), in MiB per hour of play
// (216,000 refreshes). The resident size wanders by several MiB as screens
// come and go and the allocator keeps or returns memory, so the difference
// of a first and a last sample moves by as much from seed to seed; a leak
// climbs through all of them.

std::optional<double> medianSlope(const std::vector<std::pair<int, long>>& samples)
{
    std::vector<double> slopes;
    slopes.reserve(samples.size() * samples.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        for (std::size_t j = i + 1; j < samples.size(); ++j)
            if (samples[j].first != samples[i].first)
                slopes.push_back(double(samples[j].second - samples[i].second) / (samples[j].first - samples[i].first));
    if (slopes.empty()) return std::nullopt;
    const auto middle = slopes.begin() + slopes.size() / 2;
    std::nth_element(slopes.begin(), middle, slopes.end());
    double median = *middle;
    if (slopes.size() % 2 == 0) median = (median + *std::max_element(slopes.begin(), middle)) / 2;
    return median * kRefreshesPerHour / 1024.0;
}

// The least-squares slope of the same samples, in MiB per hour of play (for
// information beside the median one).
double leastSquaresSlope(const std::vector<std::pair<int, long>>& samples)
{
    double mx = 0, my = 0;
    for (const auto& [at, kb] : samples)
        mx += at, my += double(kb);
    mx /= double(samples.size());
    my /= double(samples.size());
    double sxy = 0, sxx = 0;
    for (const auto& [at, kb] : samples)
        sxy += (at - mx) * (double(kb) - my), sxx += (at - mx) * (at - mx);
    return sxx > 0 ? sxy / sxx * kRefreshesPerHour / 1024.0 : 0;
}

// The figure of memory growth: the trend of `samples` (KiB by refresh) from
// `settledAt` on, in MiB per hour of play, with the first, last and highest
// samples of that stretch for information.
benchsupport::Figure trend(const std::vector<std::pair<int, long>>& samples, int settledAt, const std::string& what)
{
    std::vector<std::pair<int, long>> settled;
    long highest = 0;
    for (const auto& [at, kb] : samples)
        if (at >= settledAt) {
            settled.push_back({at, kb});
            highest = std::max(highest, kb);
        }
    const std::optional<double> slope = settled.size() >= kFewestSettledSamples ? medianSlope(settled) : std::nullopt;
    if (!slope)
        return benchsupport::Figure::missing(what + ": " + std::to_string(settled.size()) +
                                             " samples after every screen was visited, fewer than " +
                                             std::to_string(kFewestSettledSamples));
    char how[512];
    std::snprintf(how, sizeof how,
                  "%s: the median of the slopes between every two of %zu samples from refresh %d to %d (Theil-Sen); "
                  "least squares %.3f; %.1f MiB once every screen was visited, %.1f MiB at the end, %.1f MiB at most",
                  what.c_str(), settled.size(), settled.front().first, settled.back().first, leastSquaresSlope(settled),
                  settled.front().second / 1024.0, settled.back().second / 1024.0, highest / 1024.0);
    return {*slope, how};
}

// What the logs show of a screen being entered: a sound it starts with, or a
// machine's activity starting.
struct Arrival {
    int refresh;
    std::string screen;
};

std::vector<Arrival> arrivals(const std::vector<std::string>& audio, const std::vector<std::string>& usage)
{
    static const std::pair<const char*, const char*> kSounds[] = {
        {"Start_Nar_Begin", "title menu"},     {"Global_Mus_Factory", "hub"},
        {"AB_Nar_Welcome_1", "alphabet book"}, {"AB_Nar_Visit_1", "alphabet book"},
        {"Badges_Nar_Welcome_1", "badges"},    {"Micromods_Nar_Welcome_1", "micromods"},
        {"Start_Nar_Options", "options"},      {"Credits_Klomper_People", "credits"},
    };
    std::vector<Arrival> out;
    for (const std::string& l : audio)
        if (l.find("\"event\":\"start\"") != std::string::npos)
            for (const auto& [sound, screen] : kSounds)
                if (l.find("/" + std::string(sound) + ".") != std::string::npos) out.push_back({refreshOf(l), screen});
    for (const std::string& l : usage)
        if (l.find("\"record\":\"ActivityStart\"") != std::string::npos)
            for (const auto& [machine, activity] : kMachines)
                if (l.find("\"activity\":\"" + std::string(activity) + "\"") != std::string::npos)
                    out.push_back({refreshOf(l), machine});
    return out;
}

int errorLines(const fs::path& output, const char* what)
{
    int errors = 0;
    for (const std::string& l : readLines(output))
        if (isErrorLine(l) && ++errors <= 20) std::printf("  %s: %s\n", what, l.c_str());
    return errors;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 216000;
    unsigned seed = 59;
    long plantedLeak = 0, plantedMappedLeak = 0;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--plant-leak")
            plantedLeak = std::max(0L, std::atol(argv[i + 1]));
        else if (a == "--plant-mapped-leak")
            plantedMappedLeak = std::max(0L, std::atol(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: bench_soak [--frames N] [--seed S] [--dir DIR] [--plant-leak BYTES] "
                                 "[--plant-mapped-leak BYTES]\n");
            return 2;
        }
    }
    if (frames < kSkipTitleMenuShown + 5000) {
        std::fprintf(stderr, "bench_soak: at least %d frames\n", kSkipTitleMenuShown + 5000);
        return 2;
    }
    if (dir.empty()) {
        char tmpl[] = "/tmp/glyphmill-soak-XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        dir = tmpl;
    }
    const fs::path data = dir / "data", shots = dir / "shots", firstDir = dir / "first";
    fs::create_directories(data);
    fs::create_directories(shots);
    fs::create_directories(firstDir);
    for (const auto& e : fs::directory_iterator(shots))
        fs::remove(e.path());
    for (const fs::path& f :
         {dir / "usage.log", dir / "audio.log", data / "SAVE.DAT", firstDir / "usage.log", firstDir / "audio.log",
          dir / "counts.txt", firstDir / "counts.txt", dir / "second" / "counts.txt"})
        fs::remove(f);

    Layouts layouts(fs::path(INSTALL_DIR) / "fs.arc");
    Buttons buttons;
    {
        Art art(INSTALL_DIR);
        if (!buttons.read(layouts, art)) return 1;
    }
    std::printf("random touches keep off (x0,y0)-(x1,y1):");
    for (const auto& [what, boxes] :
         {std::pair<const char*, const std::vector<Box>*>{"badges, micromods", &buttons.pagedOut},
          {"options", &buttons.optionsOut},
          {"debug menu", &buttons.debugOut},
          {"alphabet book", &buttons.bookOut},
          {"hub and machines", &buttons.playOut}}) {
        std::printf(" %s", what);
        for (const Box& box : *boxes)
            std::printf(" (%d,%d)-(%d,%d)", box.x0, box.y0, box.x1, box.y1);
        std::printf(";");
    }
    std::printf("\n");
    std::map<std::string, int> planned;
    std::vector<Stay> stays;
    int settledAt = 0;
    std::ofstream(dir / "input.txt") << makeScript(seed, frames, buttons, planned, stays, settledAt);
    std::ofstream(dir / "profile.txt") << "cheats = on\n";

    // apphost's command line for a run in `folder` (the logs and pictures
    // there, the player's folder shared).
    auto command = [&](const fs::path& folder, const fs::path& pictures, int every, int count) {
        return std::vector<std::string>{APPHOST,
                                        "--fast",
                                        "--frames",
                                        std::to_string(count),
                                        "--data-dir",
                                        data.string(),
                                        "--profile",
                                        (dir / "profile.txt").string(),
                                        "--input",
                                        (folder / "input.txt").string(),
                                        "--usage-log",
                                        (folder / "usage.log").string(),
                                        "--audio-log",
                                        (folder / "audio.log").string(),
                                        "--screenshot-dir",
                                        pictures.string(),
                                        "--screenshot-every",
                                        std::to_string(every)};
    };
    const std::vector<std::string> args = command(dir, shots, kShotEvery, frames);

    std::printf("soak: %d frames (%.1f min of play), seed %u, folder %s\n", frames, frames / 3600.0, seed, dir.c_str());
    std::fflush(stdout);
    bool ok = true;

    // The first launch, on a fresh save: Bront's tap, the story, the title
    // menu, and the hub, where Bront's introduction starts.
    std::ofstream(firstDir / "input.txt")
        << kBrontTap << " down " << kStoryTapX << " " << kStoryTapY << "\n"
        << kBrontTap + 4 << " up\n"
        << kTitleMenuShown << " down " << buttons.start.x << " " << buttons.start.y << "\n"
        << kTitleMenuShown + 4 << " up\n";
    const Run launch = runProgram(command(firstDir, firstDir, 1000000, kFirstLaunchFrames), firstDir / "output.txt",
                                  countingEnvironment(firstDir / "counts.txt"));
    const std::vector<std::string> firstAudio = readLines(firstDir / "audio.log");
    const int firstErrors = errorLines(firstDir / "output.txt", "first launch");
    const int firstRefused = count(firstAudio, "\"event\":\"refused\"");
    const int story = soundStarts(firstAudio, "Intro_Finish_NubboFennetKlom_8");
    const int firstMenu = soundStarts(firstAudio, "Start_Nar_Begin");
    const int hubIntro = soundStarts(firstAudio, "Factory_Bront_Tut_1");
    std::printf("first launch: status %d, %.1f s wall, %d error lines, %d sounds refused; the story %s, the title "
                "menu %s, Bront's introduction in the hub %s\n",
                launch.status, launch.seconds, firstErrors, firstRefused, story ? "heard" : "NOT HEARD",
                firstMenu ? "shown" : "NOT SHOWN", hubIntro ? "started" : "NOT STARTED");
    if (launch.status != 0 || launch.signalled || firstErrors || firstRefused || !story || !firstMenu || !hubIntro)
        ok = false;

    // The hour's save: the first launch's, with the line's introduction done.
    std::vector<std::string> makeSave = {MAKESAVE, data.string(), "--profile", (dir / "profile.txt").string()};
    makeSave.insert(makeSave.end(), std::begin(kLineIntroDone), std::end(kLineIntroDone));
    const Run made = runProgram(makeSave, dir / "makesave.txt");
    if (made.status != 0 || made.signalled) {
        std::printf("save maker: status %d (see %s)\nsoak: FAIL\n", made.status, (dir / "makesave.txt").c_str());
        return 1;
    }

    for (const auto& [bytes, where] : {std::pair<long, const char*>{plantedLeak, "through the allocator"},
                                       {plantedMappedLeak, "in pages mapped outside the allocator"}})
        if (bytes > 0)
            std::printf("a leak planted in apphost for this run's hour, %s: %ld bytes per frame presented (%.3f MiB "
                        "an hour)\n",
                        where, bytes, bytes * kRefreshesPerHour / (1024.0 * 1024.0));
    const Run run =
        runProgram(args, dir / "output.txt", countingEnvironment(dir / "counts.txt", plantedLeak, plantedMappedLeak));
    const int reached = std::max(lastShot(shots), 0);
    std::printf("run: status %d%s, %.1f s wall, last picture at refresh %d, %.0f refreshes/s\n", run.status,
                run.signalled ? " (killed by a signal)" : "", run.seconds, reached, reached / run.seconds);
    if (run.status != 0 || run.signalled || reached < frames - kShotEvery) ok = false;

    const int errors = errorLines(dir / "output.txt", "output");
    // A sound the title asked for that could not be played is a fault too.
    const int refused = count(readLines(dir / "audio.log"), "\"event\":\"refused\"");
    std::printf("error lines: %d; sounds refused: %d\n", errors, refused);
    if (errors || refused) ok = false;

    // Memory, sampled inside apphost every 600 refreshes from the first
    // sample once the script has visited every screen (the title has then
    // loaded each screen's data once and the allocator holds its working
    // size) to the end, judged by its trend (medianSlope), in two parts that
    // a leak grows and little else does. The bytes the allocator has handed
    // out and not had back: a leak through it. And apphost's resident size
    // less the bytes the allocator holds from the system: a leak outside it
    // (pages the GL driver or a library maps for itself). The resident size
    // whole moves with the pages the allocator keeps as it pleases (its
    // trend wandered by some MiB an hour from seed to seed with no growth in
    // use), so it is shown, not judged.
    benchsupport::Verdicts verdicts;
    const std::optional<RunCounts> hourCounts = readRunCounts(dir / "counts.txt");
    benchsupport::Figure heapGrowth = benchsupport::Figure::missing("the hour wrote no counts");
    benchsupport::Figure outsideGrowth = heapGrowth;
    if (hourCounts) {
        std::ofstream csv(dir / "memory.csv");
        csv << "refresh,in_use_kb,held_kb,resident_kb\n";
        for (const RunCounts::Sample& m : hourCounts->memory)
            csv << m.at << "," << m.inUse << "," << m.held << "," << m.resident << "\n";
        heapGrowth = trend(hourCounts->series(&RunCounts::Sample::inUse), settledAt,
                           "the C library allocator's bytes in use (mallinfo2) in apphost");
        outsideGrowth = trend(hourCounts->outsideTheAllocator(), settledAt,
                              "apphost's resident size (/proc/self/statm) less the bytes its allocator holds "
                              "(mallinfo2: arenas and blocks of their own)");
        const benchsupport::Figure whole =
            trend(hourCounts->series(&RunCounts::Sample::resident), settledAt, "the resident size");
        const benchsupport::Figure held =
            trend(hourCounts->series(&RunCounts::Sample::held), settledAt, "the allocator's holding");
        char shown[160];
        std::snprintf(shown, sizeof shown,
                      "; for information, the trend of the resident size whole %.3f and of the bytes the "
                      "allocator holds %.3f",
                      whole.value.value_or(NAN), held.value.value_or(NAN));
        outsideGrowth.how += shown;
    }
    if (!verdicts.judge(
            "the allocator's bytes in use: growth from every screen visited to the end, MiB per hour of play",
            benchsupport::Verdicts::AT_MOST, kAllowedHeapGrowthPerHour, heapGrowth))
        ok = false;
    if (!verdicts.judge("apphost's resident size outside the allocator: growth from every screen visited to the end, "
                        "MiB per hour of play",
                        benchsupport::Verdicts::AT_MOST, kAllowedOutsideGrowthPerHour, outsideGrowth))
        ok = false;

    // Which screens the run reached, from its logs, against the scripted
    // visits that mean to reach them: each screen at least once, and at least
    // as often as the script means to (random play may add visits: it walks
    // into a machine's door in the hub, or taps a menu's button). Every
    // scripted visit starts at the title menu; a machine or the book is
    // reached through the hub; the debug menu is checked by the machines.
    const std::vector<std::string> usage = readLines(dir / "usage.log");
    const std::vector<std::string> audio = readLines(dir / "audio.log");
    int visits = 0;
    for (const auto& [name, n] : planned)
        visits += n;
    struct Screen {
        std::string name;
        int reached, planned;
    };
    std::vector<Screen> screens = {
        {"intro", story, 1},
        {"title menu", firstMenu + soundStarts(audio, "Start_Nar_Begin"), 1 + visits},
        {"hub", hubIntro + soundStarts(audio, "Global_Mus_Factory"), 1 + planned["hub"] + planned["book"]},
    };
    for (const auto& [name, activity] : kMachines)
        screens.push_back({name, count(usage, "\"activity\":\"" + std::string(activity) + "\""), planned[name]});
    // The book welcomes on its first visit, and says hello again on each later one.
    screens.push_back({"alphabet book", soundStarts(audio, "AB_Nar_Welcome_1") + soundStarts(audio, "AB_Nar_Visit_1"),
                       planned["book"]});
    screens.push_back({"badges", soundStarts(audio, "Badges_Nar_Welcome_1"), planned["badges"]});
    screens.push_back({"micromods", soundStarts(audio, "Micromods_Nar_Welcome_1"), planned["micromods"]});
    screens.push_back({"options", soundStarts(audio, "Start_Nar_Options"), planned["options"]});
    screens.push_back({"credits", soundStarts(audio, "Credits_Klomper_People"), planned["credits"]});
    std::printf("screens reached (times reached / scripted visits):");
    for (const Screen& screen : screens) {
        const bool reached = screen.reached > 0 && screen.reached >= screen.planned;
        std::printf(" %s %d/%d%s;", screen.name.c_str(), screen.reached, screen.planned, reached ? "" : " NOT REACHED");
        if (!reached) ok = false;
    }
    // The random touches of a menu keep off its ways out: a screen entered
    // while they play means one was taken all the same, and the scripted
    // taps after it land on another screen than they were meant for.
    int left = 0;
    const std::vector<Arrival> entered = arrivals(audio, usage);
    for (const Stay& stay : stays)
        for (const Arrival& a : entered)
            if (a.refresh >= stay.from && a.refresh < stay.to && a.screen != stay.screen && ++left <= 20)
                std::printf("\nLEFT the %s: its random touches (refreshes %d-%d) reached the %s at refresh %d",
                            stay.screen.c_str(), stay.from, stay.to, a.screen.c_str(), a.refresh);
    if (left) ok = false;
    std::printf("\nrandom touches that had to stay on their screen: %zu stretches, %d left it\n", stays.size(), left);
    std::printf("scripted visits:");
    for (const auto& [name, n] : planned)
        std::printf(" %s %d;", name.c_str(), n);
    std::printf("\nusage records: %d answers, %d activities, %d title exits\n",
                count(usage, "\"record\":\"CorrectAnswer\"") + count(usage, "\"record\":\"WrongAnswer\""),
                count(usage, "\"record\":\"ActivityStart\""), count(usage, "\"record\":\"TitleExit\""));

    // The save: a second launch reads it (the story, heard once, is skipped
    // by a tap) without an error line.
    const bool saved = fs::exists(data / "SAVE.DAT");
    fs::create_directories(dir / "second");
    std::ofstream(dir / "second" / "input.txt") << kBrontTap << " down 160 120\n" << kBrontTap + 4 << " up\n";
    const std::vector<std::string> again = command(dir / "second", dir / "second", 1000000, kSecondLaunchFrames);
    const Run second =
        runProgram(again, dir / "second" / "output.txt", countingEnvironment(dir / "second" / "counts.txt"));
    const std::vector<std::string> secondAudio = readLines(dir / "second" / "audio.log");
    const int secondErrors = errorLines(dir / "second" / "output.txt", "second launch");
    const bool skipped =
        soundStarts(secondAudio, "Intro_Bront_1") > 0 && soundStarts(secondAudio, "Intro_Bront_2") == 0;
    const bool saveOk = saved && second.status == 0 && secondErrors == 0 && skipped;
    std::printf("save: %s; second launch status %d, %d error lines, the story %s\n", saved ? "written" : "MISSING",
                second.status, secondErrors, skipped ? "skipped (the save was read)" : "NOT SKIPPED");
    if (!saveOk) ok = false;

    // The three runs keep time by refreshes: none may wait on the wall clock,
    // neither sleeping nor skipping a refresh for the title's frame pacing.
    struct Counted {
        const char* run;
        fs::path counts;
        int refreshes;
    };
    const Counted counted[] = {{"first launch", firstDir / "counts.txt", kFirstLaunchFrames},
                               {"hour", dir / "counts.txt", frames},
                               {"second launch", dir / "second" / "counts.txt", kSecondLaunchFrames}};
    std::string sleptHow = "sleeps counted in apphost (nanosleep, clock_nanosleep, usleep, sleep):",
                unpresentedHow = "refreshes run less frames presented (eglSwapBuffers) in apphost:";
    std::optional<double> slept = 0, unpresented = 0;
    for (const Counted& c : counted) {
        const std::optional<RunCounts> n = readRunCounts(c.counts);
        if (!n) {
            slept = unpresented = std::nullopt;
            sleptHow = unpresentedHow = "the " + std::string(c.run) + " wrote no counts (" + c.counts.string() + ")";
            break;
        }
        *slept += double(n->sleeps);
        *unpresented += double(c.refreshes - n->presents);
        sleptHow += " " + std::string(c.run) + " " + std::to_string(n->sleeps) + ";";
        unpresentedHow +=
            " " + std::string(c.run) + " " + std::to_string(c.refreshes) + " - " + std::to_string(n->presents) + ";";
    }
    if (!verdicts.judge("sleeps in the fast runs", benchsupport::Verdicts::AT_MOST, 0, {slept, sleptHow})) ok = false;
    if (!verdicts.judge("refreshes of the fast runs that presented no frame (frame pacing waits)",
                        benchsupport::Verdicts::AT_MOST, 0, {unpresented, unpresentedHow}))
        ok = false;

    std::printf("soak: %s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
