// The content pipeline's tools: name patterns and the content check, and the
// resource archive source's frame strips and several sources.

#include "../dslib/data/DataFixtures.h"

#include "dslib/data/RdtResourceFactory.h"
#include "lib/ContentCheck.h"
#include "lib/PngImage.h"
#include "lib/RdtSource.h"
#include "lib/SourceText.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace content_tools_test {

using writer::Bytes;

namespace {

// Checks the content name lists and the resource archive sources, partly by calling the writer
// library and partly by running the built contentcheck program. Sources are passed as text
// together with a file name, and a rejected one must raise a SourceError whose message starts with
// that name and the line number. errorOf turns the exception into a string, so one comparison
// covers both the wrong place and no error at all. The fixture tests put pictures, lists and
// archives in a temporary folder first, because the parser, the program and the resource factory
// read them from there.
std::string tool(const char* name)
{
    return std::string(GLYPHMILL_BINARY_DIR) + "/tools/" + name;
}

// Returns the message of the SourceError, or "accepted" when nothing was thrown, so that a source
// wrongly let through fails the prefix comparison with a readable word. Exceptions of other types
// pass through and fail the test by themselves.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const writer::SourceError& e) {
        return e.what();
    }
    return "accepted";
}

// Adds nothing to the base fixture; it gives these tests their own suite name and the temporary
// folder `dir`.
class ContentToolsTest : public datatest::DataServicesTest {};

} // namespace

TEST(ContentNames, PatternsExpandEveryGroup)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The last group varies fastest, so {a,b}_{1-2} gives a_1, a_2, b_1, b_2. Number ranges count
    // by value and not by character, which is how {8-11} reaches two digits. {=1} repeats the
    // choice of the first group and {=2} that of the second: with q and 0 chosen,
    // {p,q}{0-1}/{=2}{=1} gives q0/0q.
    const Case cases[] = {
        {"tools/broken", {"tools/broken"}},
        {"a/{x,yy}", {"a/x", "a/yy"}},
        {"{A-C}.ogg", {"A.ogg", "B.ogg", "C.ogg"}},
        {"n_{8-11}", {"n_8", "n_9", "n_10", "n_11"}},
        {"{a,b}_{1-2}", {"a_1", "a_2", "b_1", "b_2"}},
        {"letters/{a-c}/upper_{=1}", {"letters/a/upper_a", "letters/b/upper_b", "letters/c/upper_c"}},
        {"{p,q}{0-1}/{=2}{=1}", {"p0/0p", "p1/1p", "q0/0q", "q1/1q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(writer::expandNamePattern(c.pattern, "n.txt", 3), c.names);
    }
    // Unclosed and unopened braces, ranges that run backwards or mix cases, an empty alternative,
    // and references to a group that has not been chosen before them.
    for (const char* bad : {"a/{x", "a}", "{C-A}", "{a-C}", "{x,,y}", "{=1}", "{a,b}{=2}", "{5-2}", "x}{a,b}"}) {
        SCOPED_TRACE(bad);
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The 3 is the line number handed in above, which must come back in the message.
        EXPECT_EQ(errorOf([&] { writer::expandNamePattern(bad, "n.txt", 3); }).rfind("n.txt:3:", 0), 0u);
    }
}

TEST(ContentNames, ListsAndAllowListsReportTheirBadLines)
{
    struct Case {
        const char* text;
        const char* where;
    };
    const Case names[] = {
        {"sprite glyphs M a\nsprite glyphs M\n", "n.txt:2:"},
        {"picture glyphs M a\n", "n.txt:1:"},
        {"sound music M a.ogg\n\nsound music M {a,b}.ogg\n", "n.txt:3:"},
        {"file x M {a-\n", "n.txt:1:"},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf([&] { writer::readContentNames(c.text, "n.txt"); }).rfind(c.where, 0), 0u);
    }
    EXPECT_EQ(errorOf([] { writer::readContentAllowList("# ok\narea x\nregion y\n", "a.txt"); }).rfind("a.txt:3:", 0),
              0u);
    EXPECT_NO_THROW(writer::readContentNames("sprite a M x\nsound a M x\n", "n.txt")) << "kinds keep names apart";
}

TEST(ContentNames, OnlyMainRoadNamesOutsideTheAllowListFail)
{
    // The second column is the area and the third the road. Missing names on roads M and M1 count
    // as failures here, while a missing one on road L is only listed.
    const auto names = writer::readContentNames("sprite glyphs M     g/{a,b}\n"
                                                "sound  voices M1    v.ogg\n"
                                                "sound  voices UK    zed.ogg\n"
                                                "file   levels M     l.blob\n"
                                                "file   tables L     t.dat\n"
                                                "sprite hud    M     h/{1-2}\n",
                                                "n.txt");
    // Three ways to be excused are covered: l.blob by its area, h/1 and h/2 by a name pattern that
    // is expanded like those in the list, and t.dat by its road alone.
    const auto allowed = writer::readContentAllowList("area levels\narea done\nname h/{1-2}\n", "a.txt");
    const std::set<std::string> present = {"g/a", "zed.ogg"};
    const writer::ContentReport r =
        writer::checkContent(names, allowed, [&](const writer::ContentName& n) { return present.count(n.name) > 0; });
    std::vector<std::string> missing, failures;
    for (const auto& n : r.missing)
        missing.push_back(n.name);
    for (const auto& n : r.failures)
        failures.push_back(n.name + "@" + std::to_string(n.line));
    EXPECT_EQ(missing, (std::vector<std::string>{"g/b", "v.ogg", "l.blob", "t.dat", "h/1", "h/2"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"g/b@1", "v.ogg@2"}));
    EXPECT_EQ(r.areas.at("glyphs").total, 2);
    EXPECT_EQ(r.areas.at("glyphs").missing, 1);
    EXPECT_TRUE(r.completeAllowedAreas.empty()) << "'done' names nothing; 'levels' still misses its file";

    // With everything present, an area that is still on the allow list is reported as complete.
    // "done" stays out because no name belongs to it.
    const writer::ContentReport all =
        writer::checkContent(names, allowed, [](const writer::ContentName&) { return true; });
    EXPECT_TRUE(all.failures.empty());
    EXPECT_EQ(all.completeAllowedAreas, std::vector<std::string>{"levels"});
}

TEST_F(ContentToolsTest, ContentCheckFindsSpritesFilesAndSoundsAsTheTitleDoes)
{
    writer::writePng((dir.path() / "p.png").string(), 1, 1, Bytes{1, 2, 3, 255});
    // The sprite is stored with a capital in its path and asked for in lower case below, so the
    // check must find it regardless of case.
    writer::RdtSourceResult r =
        writer::parseRdtSource("sprite objects/Letters/upper_a\nframe p.png\n", "g.txt", dir.path().string());
    dir.write("install/game.rdt", r.writer.build(r.form));
    // The sounds hold a single byte and still count as present. One lies in the audio folder and
    // the other directly in the install folder.
    dir.write("install/audio/Global_Nar_Ltr_A.ogg", Bytes{1});
    dir.write("install/Music_ZORVA_A.ogg", Bytes{1});
    dir.write("install/json/title.json", Bytes{'{', '}'});
    const std::string names = (dir.path() / "names.txt").string(), allowed = (dir.path() / "allowed.txt").string(),
                      report = (dir.path() / "missing.txt").string();
    dir.write("names.txt", datatest::bytesOf("sprite glyphs M  objects/letters/upper_{a,b}\n"
                                             "sound  voices M  {Global_Nar_Ltr_A,Music_ZORVA_A}.ogg\n"
                                             "sound  voices UK Global_Nar_Ltr_Zed.ogg\n"
                                             "file   layouts M json/{Title,Hud}.json\n"));
    dir.write("allowed.txt", datatest::bytesOf("area layouts\n"));
    // The arguments are the name list, the allow list, the install folder and the path of the
    // report to write.
    const std::string command =
        tool("contentcheck") + " " + names + " " + allowed + " " + (dir.path() / "install").string() + " " + report;
    testsupport::CommandRun run = testsupport::runCommand(command);
    std::string out = run.output;
    // Only upper_b causes the failing status: the UK sound is off the main road and the layouts
    // are allowed.
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(out.find("names.txt:1: main-road sprite 'objects/letters/upper_b' (glyphs) is missing"),
              std::string::npos)
        << out;
    // The patterns expand to 2 + 2 + 1 + 2 = 7 names, of which upper_b, the Zed sound and Hud.json
    // are absent.
    EXPECT_NE(out.find("3 of 7 names missing"), std::string::npos) << out;
    // The comparison starts after the first line of the report. Without a line break, find gives
    // npos, and adding 1 wraps to 0, so the whole text would be compared.
    EXPECT_EQ(writer::readTextFile(report).substr(writer::readTextFile(report).find('\n') + 1),
              "sprite glyphs M objects/letters/upper_b\n"
              "sound voices UK Global_Nar_Ltr_Zed.ogg\n"
              "file layouts M json/Hud.json\n")
        << "json/Title.json is found lower-cased; the sound in the install folder itself counts";

    // The same command runs again with names that are all present. The status must become 0, yet
    // the allow list entry that is no longer needed is still pointed out.
    dir.write("names.txt",
              datatest::bytesOf("sprite glyphs M objects/letters/upper_a\nfile layouts M json/Title.json\n"));
    run = testsupport::runCommand(command);
    out = run.output;
    EXPECT_EQ(run.status, 0) << out;
    EXPECT_NE(out.find("layouts is complete: remove 'area layouts'"), std::string::npos) << out;
}

TEST_F(ContentToolsTest, FramesCutFromAStripEqualFramesOfTheirOwn)
{
    // A 4x2 strip of two 2x2 frames, and the same frames as pictures of their own.
    Bytes strip, left, right;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each of the eight pixels differs from the others, so a cut at the wrong column or
            // row changes the result. The pixel at (3, 1), for example, is 180, 200, 7, 252.
            const Bytes px = {std::uint8_t(x * 60), std::uint8_t(y * 200), 7, std::uint8_t(255 - x)};
            strip.insert(strip.end(), px.begin(), px.end());
            Bytes& half = x < 2 ? left : right;
            half.insert(half.end(), px.begin(), px.end());
        }
    writer::writePng((dir.path() / "strip.png").string(), 4, 2, strip);
    writer::writePng((dir.path() / "left.png").string(), 2, 2, left);
    writer::writePng((dir.path() / "right.png").string(), 2, 2, right);
    auto build = [&](const std::string& frames) {
        writer::RdtSourceResult r =
            writer::parseRdtSource("sprite s\nformat rgba8888\n" + frames, "s.txt", dir.path().string());
        return r.writer.build(r.form);
    };
    // Whole archives are compared byte for byte, which covers the durations and the order of
    // frames as well as the pixels. The numbers after "part" are x, y, width and height.
    EXPECT_EQ(build("frame strip.png part 0 0 2 2 duration 8\nframe strip.png part 2 0 2 2\n"),
              build("frame left.png duration 8\nframe right.png\n"));
    // Starting at column 3 with a width of 2 needs five columns, and the strip has four. The next
    // check refuses a width of zero.
    EXPECT_EQ(errorOf([&] { build("frame strip.png part 3 0 2 2\n"); }).rfind("s.txt:3:", 0), 0u)
        << "a part outside the picture";
    EXPECT_EQ(errorOf([&] { build("frame strip.png part 0 0 0 2\n"); }).rfind("s.txt:3:", 0), 0u);
}

TEST_F(ContentToolsTest, SeveralSourcesMakeOneArchive)
{
    std::filesystem::create_directories(dir.path() / "a");
    std::filesystem::create_directories(dir.path() / "b");
    // Both folders hold a p.png with different contents, as each source must resolve its pictures
    // against the folder passed with it.
    writer::writePng((dir.path() / "a/p.png").string(), 1, 1, Bytes{255, 0, 0, 255});
    writer::writePng((dir.path() / "b/p.png").string(), 2, 1, Bytes{0, 255, 0, 255, 0, 0, 255, 255});
    writer::RdtSourceResult r;
    writer::parseRdtSourceInto(r, "index tree\nsprite one\nframe p.png\n", "a.txt", (dir.path() / "a").string());
    // Repeating "index tree" is accepted because it agrees with the form that `r` already has from
    // the first source.
    writer::parseRdtSourceInto(r, "index tree\nsprite two\nframe p.png\n", "b.txt", (dir.path() / "b").string());
    dir.write("game.rdt", r.writer.build(r.form));
    dslib::RdtResourceFactory factory("/game.rdt");
    // The second argument is the length of the name including its slash, and 0 is the result for a
    // name that is not found.
    EXPECT_NE(factory.findResource("/one", 4), 0u);
    EXPECT_NE(factory.findResource("/two", 4), 0u);

    // ONE clashes with the sprite "one" from a.txt, so names are compared across sources and
    // without regard to case. The error names the later source.
    EXPECT_EQ(errorOf([&] {
                  writer::parseRdtSourceInto(r, "\nsprite ONE\nframe p.png\n", "c.txt", (dir.path() / "a").string());
              }).rfind("c.txt:2:", 0),
              0u)
        << "a name another source made";
    EXPECT_EQ(errorOf([&] {
                  writer::parseRdtSourceInto(r, "index hash\n", "d.txt", dir.path().string());
              }).rfind("d.txt:1:", 0),
              0u)
        << "another index form";
}

} // namespace content_tools_test
