// The title over damaged data, each a scripted headless run of apphost over a
// damaged copy of the built data (a menu layout, the string tables, fonts, a
// curriculum table, the meta information, a background picture, a sprite, the
// sound length table) or with an unreadable save. The title names what it
// could not read in one line and keeps playing.
#include "TitlePaths.h"

#include <cstdlib>
#include <random>
#include <sstream>

#include <sys/stat.h>

#include "lib/Bytes.h"
#include "support/DataReads.h"

namespace damaged_data_test {

namespace {

using namespace e2e;

// A copy of the built install folder in `folder`/install.
fs::path copyInstall(const fs::path& folder)
{
    const fs::path install = folder / "install";
    fs::copy(GLYPHMILL_INSTALL_DATA_DIR, install, fs::copy_options::recursive);
    return install;
}

// The unpacked bytes of one member of an install folder's packed archive;
// empty when it has no such member.
writer::Bytes memberOf(const fs::path& install, const std::string& path)
{
    const writer::Bytes arc = writer::readFile((install / "fs.arc").string());
    const std::uint32_t hash = writer::crc32(writer::normalizePath(path));
    const std::uint32_t count = writer::getU32(arc, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + 16 * std::size_t(i);
        if (writer::getU32(arc, at) != hash) continue;
        const std::uint32_t offset = writer::getU32(arc, at + 4);
        const std::int32_t size = std::int32_t(writer::getU32(arc, at + 8));
        const std::uint32_t unpacked = writer::getU32(arc, at + 12);
        writer::Bytes stored(arc.begin() + offset, arc.begin() + offset + std::abs(size));
        if (size >= 0) return stored;
        writer::Bytes out;
        EXPECT_TRUE(testsupport::readCompressedMember(stored, unpacked, &out)) << path;
        out.resize(unpacked);
        return out;
    }
    ADD_FAILURE() << path << " is not in the built data";
    return {};
}

// Rewrites an install folder's packed archive with one member dropped (no
// replacement) or stored as the given bytes; every other member keeps its
// bytes.
void replaceMember(const fs::path& install, const std::string& path, const writer::Bytes* replacement)
{
    const writer::Bytes arc = writer::readFile((install / "fs.arc").string());
    const std::uint32_t hash = writer::crc32(writer::normalizePath(path));
    const std::uint32_t count = writer::getU32(arc, 0);
    struct Member {
        std::uint32_t hash, size, unpacked;
        writer::Bytes stored;
    };
    std::vector<Member> members;
    bool found = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + 16 * std::size_t(i);
        Member m{writer::getU32(arc, at), writer::getU32(arc, at + 8), writer::getU32(arc, at + 12), {}};
        const std::uint32_t offset = writer::getU32(arc, at + 4);
        m.stored.assign(arc.begin() + offset, arc.begin() + offset + std::abs(std::int32_t(m.size)));
        if (m.hash == hash) {
            found = true;
            if (!replacement) continue;
            m.stored = *replacement;
            m.size = m.unpacked = std::uint32_t(replacement->size());
        }
        members.push_back(std::move(m));
    }
    EXPECT_TRUE(found) << path << " is in the built data";
    writer::Bytes out;
    writer::putU32(out, std::uint32_t(members.size()));
    std::uint32_t offset = std::uint32_t(4 + 16 * members.size());
    for (const Member& m : members) {
        writer::putU32(out, m.hash);
        writer::putU32(out, offset);
        writer::putU32(out, m.size);
        writer::putU32(out, m.unpacked);
        offset += std::uint32_t(m.stored.size());
    }
    for (const Member& m : members)
        writer::putBytes(out, m.stored);
    writer::putU32(out, writer::crc32(out.data(), out.size()));
    writer::writeFile((install / "fs.arc").string(), out);
}

// A copy of the built install folder whose packed archive lacks one layout.
fs::path installWithout(const fs::path& folder, const std::string& layout)
{
    const fs::path install = copyInstall(folder);
    replaceMember(install, "json/" + layout + ".json", nullptr);
    return install;
}

// The file offset of a named block of a resource archive, found through the
// archive's tree of name fragments (the index the data build writes); 0 when
// absent.
std::uint32_t blockOf(const writer::Bytes& rdt, const std::string& name)
{
    constexpr std::uint32_t kIndexAt = 17;
    const std::uint32_t end = kIndexAt + writer::getU32(rdt, 11);
    std::string rest = name + '\0';
    for (std::uint32_t pos = kIndexAt; pos < end && pos < rdt.size();) {
        const std::uint32_t count = rdt[pos++];
        bool taken = false;
        for (std::uint32_t c = 0; c < count && !taken; ++c) {
            std::string label;
            while (pos < end && (rdt[pos] & 0x80))
                label += char(rdt[pos++] & 0x7F);
            label += char(rdt[pos++]);
            const std::uint32_t value = writer::getU32(rdt, pos);
            pos += 4;
            if (rest.compare(0, label.size(), label) != 0) continue;
            taken = true;
            rest.erase(0, label.size());
            if (label.back() == '\0') return value;
            pos = value;
        }
        if (!taken) return 0;
    }
    return 0;
}

// Overwrites the stored form of a sprite's first frame, after its header
// word, with up to 200 random bytes.
void damageFirstFrame(const fs::path& install, const std::string& sprite)
{
    writer::Bytes rdt = writer::readFile((install / "game.rdt").string());
    const std::uint32_t block = blockOf(rdt, sprite);
    ASSERT_NE(0u, block) << sprite << " is in the built data";
    // Block head: u16 tag, u32 length, u32 type, u16 parameter count A, A
    // offsets, u16 record count B, B record offsets ([2] is frame 0).
    const std::uint32_t params = rdt[block + 10] | rdt[block + 11] << 8;
    const std::uint32_t records = block + 12 + 4 * params + 2;
    const std::uint32_t frame = writer::getU32(rdt, records + 8);
    const std::uint32_t length = writer::getU32(rdt, frame + 2);
    ASSERT_GT(length, 8u) << sprite;
    std::mt19937 random(92);
    for (std::uint32_t i = 4; i < length && i < 204; ++i)
        rdt[frame + 6 + i] = std::uint8_t(random());
    writer::writeFile((install / "game.rdt").string(), rdt);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// A save of a player who has heard the story, written by the title's save
// manager (a tap skips the story) rather than by a run through the story.
void storySeen(const ScriptedRun& run)
{
    const HostRun made = runCommand(quote(MAKESAVE_PATH) + " " + quote(run.data().string()) + " story");
    ASSERT_EQ(0, made.status) << made.output;
}

class DamagedData : public ::testing::Test {
protected:
    ScriptedRun makeRun(const std::string& name)
    {
        ScriptedRun run;
        run.dir = m_folder.path() / name;
        fs::create_directories(run.data());
        return run;
    }

    testsupport::TempDir m_folder{"glyphmill-damaged-data"};
};

// Without the title menu's layout the menu cannot be shown: the title says
// which file it lacks and goes on to the hub, whose music starts, instead of
// waiting on an empty screen.
TEST_F(DamagedData, AMissingMenuLayoutIsNamedAndTheTitleMovesOnToTheHub)
{
    ScriptedRun run = makeRun("no-title-menu");
    storySeen(run);
    ASSERT_FALSE(HasFatalFailure());
    run.extra = {"--install-dir", installWithout(run.dir, "Title").string()};
    run.script = kSkipIntroScript;
    run.frames = kSkipTitleMenuShown + kToHub + 200;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> lines = linesOf(run.result.output);
    EXPECT_EQ(1, count(lines, "Layout json/Title.json cannot be read: no such file")) << run.result.output;
    EXPECT_EQ(1, count(lines, "cannot be read")) << "only the missing file is named";
    EXPECT_NE(-1, find(lines, "back to the hub")) << run.result.output;
    EXPECT_NE(-1, firstStart(run.audio(), "Global_Mus_Factory")) << "the hub's music";
}

// A save file cut to its 12-byte header: the notice (on the debug output) is
// in the title's own words, as the tables are loaded by then, and the game
// starts afresh.
TEST_F(DamagedData, AnUnreadableSaveGivesItsNoticeInTheTitlesOwnWords)
{
    ScriptedRun run = makeRun("header-only-save");
    storySeen(run);
    ASSERT_FALSE(HasFatalFailure());
    const writer::Bytes save = writer::readFile((run.data() / "SAVE.DAT").string());
    writer::writeFile((run.data() / "SAVE.DAT").string(), writer::Bytes(save.begin(), save.begin() + 12));
    run.frames = 120;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;
    EXPECT_NE(std::string::npos, run.result.output.find("Your progress could not be loaded.")) << run.result.output;
    EXPECT_EQ(std::string::npos, run.result.output.find("Missing:")) << run.result.output;
    EXPECT_EQ(writer::readFile((run.data() / "SAVE.DAT.bak").string()), writer::Bytes(save.begin(), save.begin() + 12))
        << "the damaged file is kept aside";
}

// Each damaged file of the built data is named in one line of the output,
// and the title goes on: it runs to its last refresh and reaches a sound
// that comes after the damage. Each damage is a case of its own, so that the
// runs go side by side.
struct Damage {
    const char* name;
    void (*damage)(const fs::path& install, ScriptedRun& run);
    std::vector<std::string> lines; // each once
    const char* sound;              // started after the damage was met
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

// A later launch that opens the debug menu and starts its first machine.
void toAMachine(ScriptedRun& run)
{
    storySeen(run);
    run.profile = "cheats = on\n";
    const int debugAt = kSkipTitleMenuShown, machineAt = debugAt + kToDebug;
    run.script = kSkipIntroScript + tap(debugAt, kDebugX, kDebugY) + tap(machineAt, kStartMachineX, kStartMachineY);
    run.frames = machineAt + kToMachine;
}

void halve(const fs::path& install, const std::string& member)
{
    writer::Bytes bytes = memberOf(install, member);
    bytes.resize(bytes.size() / 2);
    replaceMember(install, member, &bytes);
}

const Damage kDamages[] = {
    {"TitleStringsRemoved",
     [](const fs::path& install, ScriptedRun&) { replaceMember(install, "strings/GameStrings.st2", nullptr); },
     {"Strings: /strings/GameStrings.st2: no such file"},
     "Intro_Bront_1"},
    {"TitleStringsCutInHalf",
     [](const fs::path& install, ScriptedRun&) { halve(install, "strings/GameStrings.st2"); },
     {"Strings: /strings/GameStrings.st2: cut short"},
     "Intro_Bront_1"},
    {"MenuFontRemoved",
     [](const fs::path& install, ScriptedRun&) { fs::remove(install / "fonts" / "MobuPropBold.ttf"); },
     {"system data: no font MobuPropBold.ttf"},
     "Intro_Bront_1"},
    {"BallMachinePictureTableRemoved",
     [](const fs::path& install, ScriptedRun& run) {
         replaceMember(install, "mgdata/PinwhirlImages.imageInfo", nullptr);
         toAMachine(run);
     },
     {"curriculum table mgdata/PinwhirlImages.imageInfo is missing"},
     "VX_Music"},
    {"RandomBytesForTheMetaInformation",
     [](const fs::path& install, ScriptedRun&) {
         std::mt19937 random(84);
         writer::Bytes bytes(300);
         for (std::uint8_t& b : bytes)
             b = std::uint8_t(random());
         writer::writeFile((install / "meta.inf").string(), bytes);
     },
     {"/meta.inf", "the usage log names product 0"},
     "Intro_Bront_1"},
    {"HalfTheOpeningPicture",
     [](const fs::path& install, ScriptedRun&) { halve(install, "bg/cutscenes/gameintro/licensorlogo_top.ibit"); },
     {"FAILED! bad bitmap bg/cutscenes/GameIntro/LicensorLogo_top.ibit: 131104 bytes hold fewer than the "
      "262208 the texture needs"},
     "Intro_Bront_1"},
    {"OpeningLinesLengthsFalseInTheSoundLengthTable",
     [](const fs::path& install, ScriptedRun& run) {
         // Each line gets the size and time of its copied file, so that
         // the table is believed; only the opening lines' lengths lie.
         const fs::path folder = install / "audio", table = folder / "sound-lengths.txt";
         const writer::Bytes bytes = writer::readFile(table.string());
         std::string text;
         for (const std::string& line : linesOf(std::string(bytes.begin(), bytes.end()))) {
             struct stat st {};
             const std::size_t tab = line.find('\t');
             if (tab == std::string::npos || ::stat((folder / line.substr(0, tab)).c_str(), &st) != 0) {
                 text += line + "\n";
                 continue;
             }
             const std::string name = line.substr(0, tab);
             text += name + "\t" + std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "\t" +
                     std::to_string(st.st_mtim.tv_nsec) + "\t" +
                     (name.rfind("Intro_", 0) == 0 ? std::string("9000000000000000000")
                                                   : line.substr(line.rfind('\t') + 1)) +
                     "\n";
         }
         writer::writeFile(table.string(), text);
         run.script = kFirstLaunchScript;
         run.frames = 900;
     },
     {"sound-lengths.txt is ignored"},
     "Intro_Fennet_3"},
    {"TitleMenuButtonPictureDamaged",
     [](const fs::path& install, ScriptedRun& run) {
         damageFirstFrame(install, "ui/title/credits_up");
         storySeen(run);
         run.script = kSkipIntroScript;
         run.frames = kSkipTitleMenuShown + 200;
     },
     {"/Game.rdt: sprite 'ui/title/credits_up' is damaged"},
     "Global_Mus_UI"},
    {"CreditsBodyFontRemoved",
     [](const fs::path& install, ScriptedRun& run) {
         replaceMember(install, "fonts/BigUI.fnt", nullptr);
         storySeen(run);
         run.script = kSkipIntroScript + tap(kSkipTitleMenuShown, kCreditsX, kCreditsY);
         run.frames = kSkipTitleMenuShown + 900;
     },
     {"no font \"/fonts/BigUI.fnt\""},
     "Credits_Klomper_People"},
    {"DamagedSaveAndNoSaveStrings",
     [](const fs::path& install, ScriptedRun& run) {
         replaceMember(install, "strings/savegamestrings.st2", nullptr);
         storySeen(run);
         const writer::Bytes save = writer::readFile((run.data() / "SAVE.DAT").string());
         writer::writeFile((run.data() / "SAVE.DAT").string(), writer::Bytes(save.begin(), save.begin() + 12));
     },
     {"Strings: /strings/savegamestrings.st2: no such file", "Your progress could not be loaded."},
     "Intro_Bront_1"},
};

class DamagedFile : public ::testing::TestWithParam<Damage> {
protected:
    testsupport::TempDir m_folder{"glyphmill-damaged-file"};
};

TEST_P(DamagedFile, IsNamedInOneLineAndTheTitleGoesOn)
{
    const Damage& c = GetParam();
    ScriptedRun run;
    run.dir = m_folder.path();
    fs::create_directories(run.data());
    const fs::path install = copyInstall(run.dir);
    run.frames = 300;
    c.damage(install, run);
    if (HasFatalFailure()) return;
    run.every = run.frames;
    run.extra = {"--install-dir", install.string()};
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;
    const std::vector<std::string> lines = linesOf(run.result.output);
    for (const std::string& line : c.lines)
        EXPECT_EQ(1, count(lines, line)) << line << "\n" << run.result.output;
    EXPECT_EQ(std::string::npos, run.result.output.find("Missing:")) << run.result.output;
    EXPECT_FALSE(run.shot(run.frames).empty()) << "the last refresh was drawn";
    EXPECT_NE(-1, firstStart(run.audio(), c.sound)) << c.sound;
}

INSTANTIATE_TEST_SUITE_P(Each, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace

} // namespace damaged_data_test
