/*
 * Checks that the player's profile file reaches the title's objects and comes back to disk, and
 * that the system data, display and package information answer from the configured folders. The
 * path is the same in most profile tests: text is written to a file, configure() reads it into the
 * one current profile, and short-lived objects such as CPlayerProfile and CCyo then read or change
 * that shared state. The file must therefore be written before configure(), and calling
 * configure() again stands for a restart that keeps only what reached the disk. Tests of damaged,
 * foreign or locked files compare both the printed line and the bytes left behind. The last test
 * sends random text through parsing and formatting.
 */
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/BaseUtils.h"
#include "app/CMilestones.h"
#include "app/CSystemData.h"
#include "app/OwnFile.h"
#include "app/Profile.h"
#include "devices/CDisplayKSV.h"
#include "title/CCyo.h"
#include "title/CMetaInfo.h"
#include "title/CMicroDownloads.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

namespace profile_test {

using platformtest::readFile;
using platformtest::writeFile;

namespace {

class Profile : public platformtest::PlatformTest {
protected:
    // Names a profile outside the data folder and loads it. SetUp has already configured the
    // platform once without it, so this second configure() is what replaces the defaults with the
    // text.
    void useProfile(const std::string& text)
    {
        m_config.profilePath = m_dir / "profile.txt";
        writeFile(m_config.profilePath, text);
        configure();
    }
};

TEST_F(Profile, AnAbsentFileGivesTheDefaults)
{
    PXM::CSystem system;
    EXPECT_EQ(system.GetCurrentPlayerID(), 1);
    EXPECT_EQ(system.GetLocale(), "en-us");
    EXPECT_FALSE(system.AreCheatsEnabled());
    PXM::CPlayerProfile profile(1);
    EXPECT_EQ(profile.GetGrade(), 1);
    EXPECT_EQ(profile.GetBadges(), 0u);
    // Neither bound defaults to -9, so a call that left one of them unset would show up in the
    // checks below.
    tGradeRange range{-9, -9};
    CPlayerProfile2(1).GetGradeRange(range);
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(range.high, 2);
    EXPECT_TRUE(PXM::CMicroDownloads().get(1).empty());
    EXPECT_FALSE(PXM::CCyo(0).IsLoaded());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data/profile.txt")) << "reading writes nothing";
}

TEST_F(Profile, TheFileSetsPlayerLocaleGradeCheatsAndLists)
{
    useProfile("# test player\n"
               "player = 3\nname = Ada\nlocale = en-gb\ngrade = 0\ngrade_range = -1 1\ncheats = on\n"
               "badge = 9\nbadge = 12\nmilestone = K.RF.1\n"
               "download = /packs/one\ndownload = packs/two\n");
    PXM::CSystem system;
    EXPECT_EQ(system.GetCurrentPlayerID(), 3);
    EXPECT_EQ(CSystemData::Instance()->GetCurrentPlayerID(), 3);
    EXPECT_EQ(system.GetLocale(), "en-gb");
    EXPECT_TRUE(system.AreCheatsEnabled());
    PXM::CPlayerProfile profile(3);
    EXPECT_EQ(profile.GetName(), "Ada");
    EXPECT_EQ(profile.GetGrade(), 0);
    EXPECT_EQ(profile.GetBadgeList(), (std::vector<U32>{9, 12}));
    tGradeRange range{};
    CPlayerProfile2(3).GetGradeRange(range);
    EXPECT_EQ(range.low, -1);
    EXPECT_EQ(range.high, 1);
    // A download path that starts with a slash stays as written, while a relative one is taken
    // from the data folder: "packs/two" becomes data/packs/two.
    EXPECT_EQ(PXM::CMicroDownloads().get(3), (std::vector<Glib::ustring>{"/packs/one", m_dir / "data/packs/two"}));
    EXPECT_TRUE(PXM::CMicroDownloads().get(2).empty()) << "another player has none";
    EXPECT_EQ(PXM::CPlayerProfile(2).GetBadges(), 0u);
}

TEST_F(Profile, BadgesAndMilestonesAreWrittenBackAndReadAgain)
{
    useProfile("player = 2\ngrade = 1\nmilestone = M1\n");
    PXM::CPlayerProfile(2).AddBadge(10);
    PXM::CPlayerProfile(2).AddBadge(10); // once
    PXM::CPlayerProfile(5).AddBadge(11); // not the current player: ignored
    // M1 is already in the file, so adding it again must not store a second copy: the single
    // Remove then takes it away entirely. Removing an unknown code changes nothing. A code with a
    // line break is not kept, since the file holds one entry to a line. M2 alone remains, both now
    // and after the file is read again.
    CMilestones::Instance()->Add("M2");
    CMilestones::Instance()->Add("M1");
    CMilestones::Instance()->Remove("M1");
    CMilestones::Instance()->Remove("unknown");
    CMilestones::Instance()->Add("bad\ncode");
    EXPECT_EQ(CMilestones::Instance()->GetMatch({"M1", "M2", "M3"}), (std::vector<Glib::ustring>{"M2"}));

    configure(); // a fresh start reads the file back
    EXPECT_EQ(PXM::CPlayerProfile(2).GetBadgeList(), (std::vector<U32>{10}));
    EXPECT_EQ(CMilestones::Instance()->Get(), (std::vector<Glib::ustring>{"M2"}));
    EXPECT_TRUE(CMilestones::Instance()->GetMatch({"M1"}).empty());
    EXPECT_EQ(PXM::CSystem().GetCurrentPlayerID(), 2);
}

TEST_F(Profile, CreateYourOwnItemsKeepTheirStatus)
{
    // A number at the end of an item is its status and the words before it are its value: "big cat
    // 1" gives the value "big cat" and status 1, so a value may contain spaces.
    useProfile("cyo_id = 77\ncyo_repeat = 2\ncyo_item = apple\ncyo_item = big cat 1\n");
    PXM::CCyo cyo(0);
    ASSERT_TRUE(cyo.IsLoaded());
    EXPECT_EQ(cyo.GetID(), 77);
    EXPECT_EQ(cyo.size(), 2u);
    EXPECT_EQ(cyo.GetCompletionParameters(), 2);
    EXPECT_EQ(cyo.GetStatus(1), 1);
    // GetItem hands over an object that the caller must delete, hence the unique_ptr. An index
    // past the last item gives null.
    std::unique_ptr<PXM::CCyoItem> item(cyo.GetItem(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue(), "big cat");
    EXPECT_EQ(cyo.GetItem(2), nullptr);
    // The item is destroyed at the end of this statement, so the status survives only if SetStatus
    // passes it on to the profile and its file. The configure() that follows proves that it did.
    std::unique_ptr<PXM::CCyoItem>(cyo.GetItem(0))->SetStatus(1);
    configure();
    EXPECT_EQ(PXM::CCyo(0).GetStatus(0), 1);
}

TEST_F(Profile, AnUnreadableLineIsNamedOnceByFileAndLineAndTheRestStillStarts)
{
    const std::string tail = "; the defaults stand for what could not be read, and the file is left as it is\n";
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"grade 2\n", ":1: expected \"key = value\""},
        {"\nplayer = 0\n", ":2: player must be a number from 1"},
        {"grade = two\n", ":1: grade must be a number from -2 to 12"},
        {"grade_range = 3 1\n", ":1: grade_range must be two grades, lowest first"},
        {"cheats = maybe\n", ":1: cheats must be on or off"},
        {"colour = red\n", ":1: unknown key \"colour\""},
        {"badge = -3\n", ":1: badge must be a number"},
        {"milestone =\n", ":1: milestone must not be empty"},
        {"grade = 99\nbadge = x\ncolour = red\n",
         ":1: grade must be a number from -2 to 12 (and 2 more unreadable lines)"},
        // The file's bytes never reach the terminal raw.
        {"\x1b]0;owned\x07\x1b[2J\xc3\xa9\\ = 1\n", ":1: unknown key \"\\x1B]0;owned\\x07\\x1B[2J\\xC3\\xA9\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = m_dir / "bad.txt";
        writeFile(path, c.text);
        platform::Config config = m_config;
        config.profilePath = path;
        std::string error;
        testing::internal::CaptureStderr();
        const bool configured = platform::Configure(config, error);
        // The whole output is compared, so a second message would fail here as surely as a wrong
        // one. Configure still has to succeed, because an unreadable line must not keep a title
        // from starting.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "profile: " + path + c.line + tail);
        EXPECT_TRUE(configured) << error;
    }
}

TEST_F(Profile, ADamagedFileGivesTheDefaultsForWhatCannotBeReadAndIsNeverWrittenOver)
{
    std::string noise(600, '\0');
    std::uint32_t seed = 7;
    // A fixed seed makes the same noise on each run. The shift by 23 leaves the top 9 bits of the
    // 32-bit state, which vary better than the low ones, and the conversion to char keeps 8 of
    // them.
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 23);
    // One bad line costs only its own value: grade 99 lies outside -2 to 12 and falls back to 1,
    // while the name and badge 3 around it are kept.
    struct Case {
        const char* name;
        std::string text;
        int grade;
        const char* player;
        std::vector<U32> badges;
    } cases[] = {
        {"a grade out of range", "name = Ada\ngrade = 99\nbadge = 3\n", 1, "Ada", {3}},
        {"random bytes", noise, 1, "Player", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        useProfile(c.text);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.rfind("profile: " + m_config.profilePath + ":", 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        PXM::CPlayerProfile profile(1);
        EXPECT_EQ(profile.GetGrade(), c.grade);
        EXPECT_EQ(profile.GetName(), c.player);
        EXPECT_EQ(profile.GetBadgeList(), c.badges);
        EXPECT_EQ(PXM::CSystem().GetLocale(), "en-us");
        // A badge earned now holds for the run; the file stays as the parent left it.
        profile.AddBadge(20);
        CMilestones::Instance()->Add("M9");
        EXPECT_TRUE(profile.HasBadge(20));
        // Compares the file byte for byte after two changes in memory. Writing the profile back
        // would drop the lines that could not be read, and with them the chance to mend them.
        EXPECT_EQ(readFile(m_config.profilePath), c.text);
    }
}

// What is no profile of the player's own is not read: a file larger than any
// profile (1 GB, sparse; read whole it once cost gigabytes), in the folder or
// named on the command line, and a second name of a file outside the folder.
// One line says which and why, and the defaults stand. The file too large is
// left for whoever mends it; the second name gives way to the title's own
// profile at the first change, of the rights a new file of the folder gets,
// and the outside file stays as it was.
TEST_F(Profile, WhatIsNoProfileOfThePlayersOwnIsNotReadAndIsSaidInOneLine)
{
    // The mask can be read only by setting it, so the second call puts the old one back at once.
    // It is needed below to work out the rights of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    constexpr std::uintmax_t kLarge = std::uintmax_t(1) << 30;
    const std::string own = m_dir / "data/profile.txt", named = m_dir / "named.txt", outside = m_dir / "outside.txt";
    const struct {
        const char* name;
        bool own;
        bool secondName;
        const char* said;
    } cases[] = {
        {"a file in the folder larger than a profile", true, false,
         ":0: larger than a profile can be (more than 1048576 bytes), so it is not read; the defaults stand for "
         "what could not be read, and the file is left as it is"},
        {"a named file larger than a profile", false, false,
         ":0: larger than a profile can be (more than 1048576 bytes), so it is not read; the defaults stand for "
         "what could not be read, and the file is left as it is"},
        {"a second name of an outside file", true, true,
         " is a file with other names, which is not read; the defaults stand, and a profile of the title's own "
         "takes its place when one changes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.own ? own : named;
        // The folder's profile has to go before each case: the first case leaves a large file
        // there, which the named case must not find, and create_hard_link fails on a name that
        // exists. Removing a file that is not there is no error.
        std::filesystem::remove(own);
        std::filesystem::remove(outside);
        const std::string text = "name = Ada\nbadge = 5\n";
        if (c.secondName) {
            writeFile(outside, text);
            ASSERT_EQ(chmod(outside.c_str(), 06757), 0);
            std::filesystem::create_hard_link(outside, path);
        } else {
            writeFile(path, text);
            // Growing the file keeps the text at its start and adds a hole after it. The name and
            // badge are thus there to be found, and the default name checked below shows that not
            // even the first lines were used.
            std::filesystem::resize_file(path, kLarge);
        }
        // An empty path selects profile.txt in the data folder.
        m_config.profilePath = c.own ? "" : named;
        testing::internal::CaptureStderr();
        configure();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "profile: " + path + c.said + "\n");
        PXM::CPlayerProfile profile(1);
        EXPECT_EQ(profile.GetName(), "Player");
        EXPECT_TRUE(profile.GetBadgeList().empty());

        // This change is what triggers a write, so the file is examined only after it.
        profile.AddBadge(20);
        EXPECT_TRUE(profile.HasBadge(20));
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        if (c.secondName) {
            EXPECT_EQ(readFile(outside), text);
            EXPECT_EQ(std::filesystem::status(outside).permissions(), std::filesystem::perms(06757));
            // One link means that the name now leads to a new file and no longer shares the
            // outside one. The new file takes its rights from the mask and not from the file it
            // replaced: with a mask of 022 it gets 0644, not 06757.
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << st.st_mode;
            EXPECT_NE(readFile(path).find("badge = 20"), std::string::npos);
        } else {
            EXPECT_EQ(std::uintmax_t(st.st_size), kLarge) << "left as it is";
        }
    }
}

// A profile write killed part way leaves its temporary beside the profile,
// which the next start clears. A start in a folder another title holds
// clears nothing there, opens none of the folder's logs and writes no
// profile: what changes holds for the run.
TEST_F(Profile, AStartClearsAKilledWriteUnlessAnotherTitleHoldsTheFolder)
{
    for (const bool inUse : {false, true}) {
        SCOPED_TRACE(inUse ? "in use" : "free");
        // A folder of each case's own: a claim holds for the run.
        const std::string data = m_dir / (inUse ? "held" : "free"), own = data + "/profile.txt",
                          stale = own + ".tmpAbC123";
        m_config.dataDir = data;
        std::filesystem::create_directories(data);
        writeFile(own, "badge = 3\n");
        writeFile(stale, "half a profile");
        // Another title: another hold on the folder.
        const int other = open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // The folder is opened in both cases but locked only in one, since an open descriptor
        // alone claims nothing. A flock belongs to the open that took it, so this lock keeps out
        // the platform's own open even within one process.
        if (inUse) {
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        testing::internal::CaptureStderr();
        configure();
        const std::string said = testing::internal::GetCapturedStderr();
        // The notice about the folder is the only line allowed when it is in use, and a free
        // folder prints nothing, not even about the temporary it clears.
        EXPECT_EQ(said.find("is in use by another title") != std::string::npos, inUse) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), inUse ? 1 : 0) << said;
        EXPECT_EQ(std::filesystem::exists(stale), inUse);
        EXPECT_EQ(std::filesystem::exists(data + "/usage.log"), !inUse);
        EXPECT_EQ(std::filesystem::exists(data + "/audio.log"), !inUse);

        PXM::CPlayerProfile profile(1);
        profile.AddBadge(20);
        EXPECT_EQ(profile.GetBadgeList(), (std::vector<U32>{3, 20}));
        // In both cases memory holds badges 3 and 20. On disk, a free folder has the newly
        // formatted profile, while one in use still has the single line written above.
        EXPECT_EQ(readFile(own), inUse ? "badge = 3\n" : platform::CurrentProfile().Format());
        close(other);
    }
}

TEST_F(Profile, FormatReadsBackToTheSameProfile)
{
    platform::Profile p;
    std::string error;
    ASSERT_TRUE(p.Parse("player = 4\nname = Bo\nbadge = 1\ncyo_item = x y 0\n", "p", error)) << error;
    platform::Profile q;
    ASSERT_TRUE(q.Parse(p.Format(), "q", error)) << error;
    // Comparing the two formatted texts covers each field that Format writes, without listing them
    // here. A field that it left out would go unnoticed, so the item's value is checked on its
    // own.
    EXPECT_EQ(q.Format(), p.Format());
    EXPECT_EQ(q.cyoItems.at(0).value, "x y");
}

// A repeat count alone does not make a set, so hasCyo stays false. Format must write the count
// regardless of that flag, or the first write of the profile would lose it.
TEST_F(Profile, ARepeatCountWithoutACreateYourOwnSetSurvivesTheWriteBack)
{
    platform::Profile p;
    std::string error;
    ASSERT_TRUE(p.Parse("name = Bo\ncyo_repeat = 4\n", "p", error)) << error;
    ASSERT_FALSE(p.hasCyo);
    platform::Profile q;
    ASSERT_TRUE(q.Parse(p.Format(), "q", error)) << error;
    EXPECT_EQ(q.cyoRepeat, 4);
    EXPECT_FALSE(q.hasCyo);
}

class SystemData : public platformtest::PlatformTest {};

TEST_F(SystemData, PathsEndInASeparatorAndLookUpsSearchTheirFolders)
{
    CSystemData* sd = CSystemData::Instance();
    EXPECT_EQ(sd->GetCurrentTitlePath(), m_dir / "install/");
    Glib::ustring local = sd->GetLocalDataPath(sd->GetCurrentPlayerID(), sd->GetCurrentGamePackageID());
    EXPECT_EQ(local, m_dir / "data/");
    // A player or package other than the current one gets a folder under players/. Each dot and
    // slash of the package name becomes an underscore, so the six characters of "../../" turn into
    // six underscores and the path cannot climb out. The folder exists once the call returns.
    Glib::ustring other = sd->GetLocalDataPath(7, "../../etc");
    EXPECT_EQ(other, m_dir / "data/players/7/______etc/");
    EXPECT_TRUE(std::filesystem::is_directory(other.raw()));
    for (Glib::ustring p : {sd->GetBasePath(), sd->GetRootPath(), sd->GetCartPath(), sd->GetProgramFilesPath(),
                            sd->GetBaseTutorialPath()})
        EXPECT_EQ(p.raw().back(), '/') << p;

    std::filesystem::create_directories(m_dir / "install/audio");
    std::filesystem::create_directories(m_dir / "install/art/ui");
    std::filesystem::create_directories(m_dir / "data/system/fonts");
    writeFile(m_dir / "install/audio/a.ogg", "x");
    writeFile(m_dir / "install/b.ogg", "x");
    writeFile(m_dir / "install/art/ui/home.png", "x");
    writeFile(m_dir / "data/system/fonts/f.ttf", "x");
    // From install/audio, "../../secret.ogg" leads exactly here. Because the file exists, the
    // empty answer below shows that the name was refused and not merely missed.
    writeFile(m_dir / "secret.ogg", "x");
    EXPECT_EQ(sd->FindAudio("a.ogg"), m_dir / "install/audio/a.ogg");
    EXPECT_EQ(sd->FindAudio("b.ogg"), m_dir / "install/b.ogg");
    // A leading slash does not make the name absolute; it is still looked up under the art folder.
    EXPECT_EQ(sd->FindArt("/ui/home.png"), m_dir / "install/art/ui/home.png");
    EXPECT_EQ(sd->FindFont("f.ttf"), m_dir / "data/system/fonts/f.ttf");
    EXPECT_EQ(sd->FindAudio("missing.ogg"), "");
    EXPECT_EQ(sd->FindAudio("../../secret.ogg"), "") << "names stay inside the search folders";
    EXPECT_EQ(sd->FindAudio("audio"), "") << "a folder is not a file";
    EXPECT_TRUE(BaseUtils::FileExists(m_dir / "install/b.ogg"));
    EXPECT_FALSE(BaseUtils::FileExists(m_dir / "install"));
    EXPECT_EQ(BaseUtils::itoa(-12), "-12");
}

// A locale's own recordings come first (audio/en-gb/ on a UK device); other
// names, other locales and a locale that is not a plain tag fall back to audio/.
TEST_F(SystemData, AudioOfTheDevicesLocaleComesFirst)
{
    CSystemData* sd = CSystemData::Instance();
    std::filesystem::create_directories(m_dir / "install/audio/en-gb");
    writeFile(m_dir / "install/audio/a.ogg", "x");
    writeFile(m_dir / "install/audio/b.ogg", "x");
    writeFile(m_dir / "install/audio/en-gb/a.ogg", "x");
    // This copy catches a locale of ".." used as a folder name: audio/../a.ogg would be this file,
    // whereas the expected answer is the one in audio/. It also shows that audio/ is searched
    // before the install folder itself.
    writeFile(m_dir / "install/a.ogg", "x");
    struct Case {
        const char* locale;
        const char* name;
        std::string want;
    };
    const Case cases[] = {
        {"en-gb", "a.ogg", m_dir / "install/audio/en-gb/a.ogg"},
        {"en-gb", "b.ogg", m_dir / "install/audio/b.ogg"},
        {"en-us", "a.ogg", m_dir / "install/audio/a.ogg"},
        {"..", "a.ogg", m_dir / "install/audio/a.ogg"},
        {"", "a.ogg", m_dir / "install/audio/a.ogg"},
    };
    const std::string saved = platform::CurrentProfile().locale;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.name);
        // The locale is changed directly in the current profile with no new configure(), so
        // FindAudio has to look at it on each call and must not remember an earlier one.
        platform::CurrentProfile().locale = c.locale;
        EXPECT_EQ(sd->FindAudio(c.name), c.want);
    }
    platform::CurrentProfile().locale = saved;
}

TEST_F(SystemData, TheDisplayReportsTheScreenSize)
{
    // The temporary display object is gone by the time the figures are read, so the pointer must
    // lead to data that outlives it. Screen 0 is the only one asked for here that exists; index 1
    // gives null.
    const Corvane::Halvex::tDisplayScreenStats* stats = Corvane::Halvex::CDisplayKSV().GetScreenStats(0);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->height, 240);
    EXPECT_EQ(stats->width, 320);
    EXPECT_EQ(Corvane::Halvex::CDisplayKSV().GetScreenStats(1), nullptr);
}

TEST_F(SystemData, MetaInfoIsReadFromThePackageFolder)
{
    // A readable product_id decides whether the package is valid, and it may be given in hex. A
    // missing one, a word in place of the number, a line without "=" and an empty file each make
    // the package invalid, and the other getters are then not consulted.
    struct Case {
        const char* text;
        bool valid;
        U32 product;
        const char* part;
        int type;
    } cases[] = {
        {"product_id = 0x1234\npart_number = 555-1\npackage_version = 2.0\nmdl_type = 3\n", true, 0x1234, "555-1", 3},
        {"# no product\npart_number = 1\n", false, 0, "", 0},
        {"product_id = lots\n", false, 0, "", 0},
        {"product_id 5\n", false, 0, "", 0},
        {"", false, 0, "", 0},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same file, so a new CMetaInfo must read it afresh and not
        // reuse the previous answer.
        writeFile(m_dir / "install/meta.inf", c.text);
        PXM::CMetaInfo meta(m_dir / "install");
        EXPECT_EQ(meta.IsValid(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(meta.GetProductId(), c.product);
            EXPECT_EQ(meta.GetPartNumber(), c.part);
            EXPECT_EQ(meta.GetMDLType(), c.type);
        }
    }
    EXPECT_FALSE(PXM::CMetaInfo(m_dir / "nowhere").IsValid());
}

} // namespace

namespace {

TEST(ProfileText, RandomTextIsReadAsFarAsItCanBeAndWritesBackWhole)
{
    const std::string alphabet = "= \n#-0123456789playergradecheatsonbadgemilestonecyo_itemrange\t\r\x80";
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 100, ' ');
        for (char& c : text)
            c = alphabet[rng() % alphabet.size()];
        platform::Profile p;
        std::string error;
        // A failed Parse still leaves in the profile whatever lines it could read, unlike an input
        // script, which keeps nothing. The round therefore goes on after an error instead of
        // stopping here.
        if (!p.Parse(text, "r", error)) {
            EXPECT_EQ(error.rfind("r:", 0), 0u) << error;
        }
        // What was read, all of it or not, writes back to a file read whole.
        platform::Profile again;
        // Format may only write lines that Parse accepts, however odd the values it took in.
        // Otherwise a title could save a profile that its own next start reports as damaged.
        EXPECT_TRUE(again.Parse(p.Format(), "f", error)) << error;
    }
}

} // namespace

} // namespace profile_test
