// The title over damaged data, each a scripted headless run of apphost: a menu
// layout taken out of a copy of the built data, and an unreadable save. The
// title names what it could not read in one line and keeps playing.
#include "TitlePaths.h"

#include <sstream>

#include "lib/Bytes.h"

namespace damaged_data_test {

namespace {

using namespace e2e;

// A copy of the built install folder whose packed archive lacks one layout:
// the archive's index loses that member's entry, every other member keeps
// its bytes.
fs::path installWithout(const fs::path& folder, const std::string& layout)
{
    const fs::path install = folder / "install";
    fs::copy(GLYPHMILL_INSTALL_DATA_DIR, install, fs::copy_options::recursive);
    const writer::Bytes arc = writer::readFile((install / "fs.arc").string());
    const std::uint32_t hash = writer::crc32(writer::normalizePath("json/" + layout + ".json"));
    const std::uint32_t count = writer::getU32(arc, 0);
    writer::Bytes index, members(arc.begin() + 4 + 16 * std::size_t(count), arc.end() - 4);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + 16 * std::size_t(i);
        if (writer::getU32(arc, at) == hash) continue;
        writer::putU32(index, writer::getU32(arc, at));
        writer::putU32(index, writer::getU32(arc, at + 4) - 16); // the index is one entry shorter
        writer::putU32(index, writer::getU32(arc, at + 8));
        writer::putU32(index, writer::getU32(arc, at + 12));
        ++kept;
    }
    EXPECT_EQ(kept + 1, count) << "json/" << layout << ".json is in the built data";
    writer::Bytes out;
    writer::putU32(out, kept);
    writer::putBytes(out, index);
    writer::putBytes(out, members);
    writer::putU32(out, writer::crc32(out.data(), out.size()));
    writer::writeFile((install / "fs.arc").string(), out);
    return install;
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
    fs::copy_file(storySeenSave(), run.data() / "SAVE.DAT");
    run.extra = {"--install-dir", installWithout(run.dir, "Title").string()};
    run.script = kSkipIntroScript;
    run.frames = kSkipTitleMenuShown + kToHub + 200;
    run.every = run.frames;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::istringstream in(run.result.output);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }();
    EXPECT_EQ(1, count(lines, "Layout json/Title.json cannot be read: no such file")) << run.result.output;
    EXPECT_EQ(1, count(lines, "cannot be read")) << "only the missing file is named";
    EXPECT_NE(-1, find(lines, "back to the hub")) << run.result.output;
    EXPECT_NE(-1, firstStart(run.audio(), "Global_Mus_Factory")) << "the hub's music";
}

// A save file cut to its 12-byte header: the child is told in the title's
// own words (the tables are loaded by then), and the game starts afresh.
TEST_F(DamagedData, AnUnreadableSaveGivesTheChildsNoticeInItsOwnWords)
{
    ScriptedRun run = makeRun("header-only-save");
    const writer::Bytes save = writer::readFile(storySeenSave().string());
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

} // namespace

} // namespace damaged_data_test
