// Finding files by name: normalised and localised candidates, the order of the
// sources, archive registration and refused paths.

#include "DataFixtures.h"

#include "dslib/data/RamFile.h"
#include "lib/ArchiveWriter.h"

#include <gtest/gtest.h>

namespace file_man_test {

using namespace dslib;
using datatest::bytesOf;
using writer::Bytes;

namespace {

std::string contents(const Ref<File>& f)
{
    if (!f || !f->open("")) return "<none>";
    Bytes b = datatest::readAll(*f);
    f->close();
    return std::string(b.begin(), b.end());
}

// Builds an archive image in memory from path and text pairs. Tests write it to disk or register
// it as a RAM file.
Bytes archiveOf(std::initializer_list<std::pair<const char*, const char*>> members, bool compress = false)
{
    writer::ArchiveWriter w;
    for (auto& [path, text] : members)
        w.add(path, bytesOf(text), compress);
    return w.build();
}

} // namespace

// Normalising lowers the case and adds a leading slash only where there is none, so "//x" keeps
// both of its slashes.
TEST(FileManPathTest, NormalisesAndBuildsTheTwoCandidates)
{
    EXPECT_EQ(normalizePath("UI/Panels/Pause"), "/ui/panels/pause");
    EXPECT_EQ(normalizePath("/ui/panels/pause"), "/ui/panels/pause");
    EXPECT_EQ(normalizePath("//x"), "//x");
    EXPECT_EQ(normalizePath(""), "/");
    // An empty path yields no candidates at all. The second argument in these calls is the path's
    // length.
    EXPECT_TRUE(getNormalizedPaths("", 0).empty());
    // Without a localisation the language folder is empty: both candidates equal.
    EXPECT_EQ(getNormalizedPaths("a.txt", 5), (std::vector<std::string>{"/a.txt", "/a.txt"}));
}

class FileManTest : public datatest::DataServicesTest {};

TEST_F(FileManTest, CandidatesCarryTheLanguageFolderOnlyOnceCached)
{
    const char* p = "Strings/GameStrings.st2";
    EXPECT_EQ(getNormalizedPaths(p, 23),
              (std::vector<std::string>{"/strings/gamestrings.st2", "/strings/gamestrings.st2"}));
    // Until this call the language folder is empty. Afterwards "english/" goes in just before the
    // file name, not at the front of the path, and that candidate comes first.
    cacheEnglish();
    EXPECT_EQ(getNormalizedPaths(p, 23),
              (std::vector<std::string>{"/strings/english/gamestrings.st2", "/strings/gamestrings.st2"}));
    EXPECT_EQ(getNormalizedPaths("x", 1), (std::vector<std::string>{"/english/x", "/x"}));
}

TEST_F(FileManTest, FindsAMemberByEitherSpellingAndPrefersTheLocalisedOne)
{
    Bytes arc = archiveOf({{"strings/gamestrings.st2", "plain"},
                           {"ui/buttons/english/confirm", "localised"},
                           {"ui/buttons/confirm", "fallback"},
                           {"ui/buttons/cancel", "cancel"}});
    dir.write("fs.arc", arc);
    cacheEnglish();
    ASSERT_TRUE(fileMan->registerArchive("/fs.arc", false));
    // The archive has no strings/english/ member, so the first candidate misses and the plain path
    // is found. For the confirm button below both exist, and the localised one wins.
    EXPECT_EQ(contents(fileMan->get("/Strings/GameStrings.st2")), "plain");
    EXPECT_EQ(contents(fileMan->get("strings/gamestrings.st2")), "plain");
    EXPECT_EQ(contents(fileMan->get("UI/Buttons/Confirm")), "localised");
    EXPECT_EQ(contents(fileMan->get("ui/buttons/cancel")), "cancel");
    EXPECT_FALSE(fileMan->get(""));
    EXPECT_FALSE(fileMan->get("nowhere"));
    // The odd starting value shows that a failed getSize leaves the caller's variable untouched.
    std::uint32_t size = 77;
    EXPECT_FALSE(fileMan->getSize("nowhere", size));
    EXPECT_EQ(size, 77u);
    EXPECT_TRUE(fileMan->getSize("ui/buttons/cancel", size));
    EXPECT_EQ(size, 6u);
    EXPECT_TRUE(fileMan->has("UI/BUTTONS/CANCEL"));
}

// Adds one source at a time, each holding the same name, and checks which one answers. The sources
// are then removed to see the lower ones return.
TEST_F(FileManTest, RamFileBeforeRamArchiveBeforeDiskArchiveBeforeDisk)
{
    dir.write("item", bytesOf("disk"));
    dir.write("z.arc", archiveOf({{"item", "disk archive"}, {"other", "z"}}));
    dir.write("b.arc", archiveOf({{"item", "disk archive b"}}));
    Bytes ramArc = archiveOf({{"item", "ram archive"}});
    Bytes ramArc2 = archiveOf({{"item", "ram archive 2"}});
    const std::string ramFile = "ram file";

    EXPECT_EQ(contents(fileMan->get("item")), "disk");
    ASSERT_TRUE(fileMan->registerArchive("z.arc", false));
    EXPECT_EQ(contents(fileMan->get("item")), "disk archive");
    // b.arc is registered after z.arc yet answers first, because its path sorts lower. x.arc and
    // y.arc repeat this for RAM-backed archives.
    ASSERT_TRUE(fileMan->registerArchive("b.arc", false));
    EXPECT_EQ(contents(fileMan->get("item")), "disk archive b") << "archives in path order";
    // An archive in RAM takes two steps: its bytes are registered as a RAM file, then that path is
    // registered as an archive.
    ASSERT_TRUE(fileMan->registerRamFile("/mem/y.arc", ramArc.data(), static_cast<std::uint32_t>(ramArc.size())));
    ASSERT_TRUE(fileMan->registerRamFile("/mem/x.arc", ramArc2.data(), static_cast<std::uint32_t>(ramArc2.size())));
    ASSERT_TRUE(fileMan->registerArchive("/mem/y.arc", true));
    EXPECT_EQ(contents(fileMan->get("item")), "ram archive") << "RAM-backed before disk-backed";
    ASSERT_TRUE(fileMan->registerArchive("/mem/x.arc", false));
    EXPECT_EQ(contents(fileMan->get("item")), "ram archive 2");
    // "ITEM" and "/item" normalise to the same path, so the second registration is refused.
    ASSERT_TRUE(fileMan->registerRamFile("ITEM", ramFile.data(), static_cast<std::uint32_t>(ramFile.size())));
    EXPECT_EQ(contents(fileMan->get("item")), "ram file");
    EXPECT_FALSE(fileMan->registerRamFile("/item", ramFile.data(), 3)) << "hash already registered";

    EXPECT_TRUE(fileMan->unregisterRamFile("item"));
    EXPECT_TRUE(fileMan->unregisterArchive("mem/x.arc"));
    EXPECT_TRUE(fileMan->unregisterArchive("/mem/y.arc"));
    EXPECT_FALSE(fileMan->unregisterArchive("/mem/y.arc"));
    // With the RAM file and both RAM archives gone, the disk archives answer again. They were not
    // unregistered, so b.arc still hides the loose disk file.
    EXPECT_EQ(contents(fileMan->get("item")), "disk archive b");
    EXPECT_EQ(fileMan->get("other")->getTypeFlags(), 5u);
}

TEST_F(FileManTest, RegistrationIsRefusedTwiceAndOnABadCrc)
{
    Bytes arc = archiveOf({{"m", "member"}});
    dir.write("fs.arc", arc);
    // fs.arc was written before this byte is flipped, so only bad.arc carries the damage.
    arc[5] ^= 0xFF;
    dir.write("bad.arc", arc);
    EXPECT_TRUE(fileMan->registerArchive("/fs.arc", false));
    // The differing case normalises to the path already registered.
    EXPECT_FALSE(fileMan->registerArchive("/FS.ARC", false));
    EXPECT_TRUE(fileMan->unregisterArchive("/fs.arc"));
    EXPECT_FALSE(fileMan->unregisterArchive("/fs.arc")) << "only one was registered";
    EXPECT_FALSE(fileMan->registerArchive("/bad.arc", true));
    EXPECT_FALSE(fileMan->unregisterArchive("/bad.arc")) << "left in neither registry";
    EXPECT_FALSE(fileMan->registerArchive("/absent.arc", false));
}

TEST_F(FileManTest, PathsThatCouldLeaveTheInstallFolderAreRefused)
{
    dir.write("inside/secret", bytesOf("x"));
    dir.write("ok", bytesOf("fine"));
    // Together with the "../" below, this climbs out of the temporary folder and back in to a file
    // that exists. The refusal therefore comes from the path's form and not from a missing file.
    const std::string outside = dir.path().filename().string() + "/ok";
    // The explicit length 4 keeps the embedded zero byte in the string. Without it the path would
    // end at "ok", which is a file that can be found.
    for (std::string path : {std::string("inside/../ok"), std::string("../") + outside, std::string("//ok"),
                             std::string("inside\\..\\ok"), std::string("ok\0x", 4), std::string("..")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fileMan->get(path));
        EXPECT_FALSE(fileMan->has(path));
    }
    // A single dot and an ordinary subfolder stay inside the folder, so both are accepted.
    EXPECT_TRUE(fileMan->get("./ok"));
    EXPECT_TRUE(fileMan->get("inside/secret"));
}

TEST_F(FileManTest, AutoUncompressWrapsFoundFiles)
{
    Bytes packed = writer::packMember(bytesOf("unpacked text"), true);
    dir.write("p.bin", packed);
    // Wrapping is wanted for both lookups below, so the scope object has to live until the end of
    // the test.
    FileMan::ScopedAutoUncompress scope;
    Ref<File> f = fileMan->get("p.bin");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getTypeFlags() & File::kTypeCompressed, File::kTypeCompressed);
    EXPECT_EQ(contents(f), "unpacked text");
    std::uint32_t size = 0;
    EXPECT_TRUE(fileMan->getSize("p.bin", size));
    // 13 is the length of "unpacked text", so the size reported is that of the unpacked contents.
    EXPECT_EQ(size, 13u);
}

TEST(RamFileTest, ReadsWritesAndClonesTheCallersMemory)
{
    char mem[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    RamFile f(mem, 8);
    EXPECT_EQ(f.getTypeFlags(), 2u);
    ASSERT_TRUE(f.open(""));
    // Two bytes remain from position 6 of 8, so "XYZ" is cut to "XY", written straight into the
    // caller's array.
    f.setPosition(6, File::kOriginStart);
    EXPECT_EQ(f.writeRaw("XYZ", 3), 2u) << "writes stop at the end";
    EXPECT_EQ(std::string(mem, 8), "abcdefXY");
    // The clone starts closed even though the original is open, and after opening it points at the
    // same memory, not at a copy of it.
    std::unique_ptr<File> c(f.clone());
    EXPECT_FALSE(c->isOpen());
    ASSERT_TRUE(c->open(""));
    EXPECT_EQ(static_cast<const char*>(c->getData()), mem);
    // A null pointer counts as no file, even with a length of 4.
    RamFile none(nullptr, 4);
    EXPECT_FALSE(none.exists());
    EXPECT_FALSE(none.open(""));
}

TEST_F(FileManTest, LocalizationAcceptsOnlyLanguageZero)
{
    EXPECT_EQ(localization->getLanguage(), 0);
    EXPECT_EQ(localization->getSecondSetting(), 14);
    // The fixture creates the localisation before the string service, so the folder prefix stays
    // empty until the language is set again.
    EXPECT_STREQ(localization->getPathPrefix(), "") << "nothing cached before the string service existed";
    cacheEnglish();
    EXPECT_STREQ(localization->getPathPrefix(), "english/");
    EXPECT_STREQ(localization->getFileSuffix(), "_en");
    // No string table is loaded here, so the text is a placeholder naming the missing key.
    EXPECT_EQ(localization->getLoadErrorText(), L"Missing:LOAD_ERROR_TEXT");
    // A refused language changes neither the current number nor the cached folder prefix.
    EXPECT_FALSE(localization->setLanguage(1));
    EXPECT_EQ(localization->getLanguage(), 0);
    EXPECT_STREQ(localization->getPathPrefix(), "english/");
    EXPECT_EQ(localization->getLanguageString(8), L"");
    EXPECT_EQ(localization->getLanguageString(15), L"");
    EXPECT_EQ(localization->getLanguageString(1), L"Missing:LOCALIZATION_FRENCH");
}

} // namespace file_man_test
