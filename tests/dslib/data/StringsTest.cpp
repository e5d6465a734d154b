// String tables written by the writer library and read through the file manager.

#include "DataFixtures.h"

#include "lib/St2Writer.h"

#include <gtest/gtest.h>

namespace strings_test {

using namespace dslib;
using writer::St2Language;
using writer::St2String;
using writer::St2Table;

namespace {

St2Language lang(const std::string& name, std::vector<St2String> strings)
{
    return St2Language{name, std::move(strings)};
}

St2String str(const std::string& name, const std::u16string& text)
{
    return St2String{name, text};
}

} // namespace

// Each table goes through the writer library into a real file below the fixture's folder, so a
// lookup here runs the whole way from disk, through parsing, to the search by id.
class StringsTest : public datatest::DataServicesTest {
protected:
    // substr(1) drops the leading slash of the normalised path, so "GameStrings" ends up as
    // strings/gamestrings.st2 relative to the fixture's folder.
    void writeTable(const std::string& name, const St2Table& table)
    {
        // Disk lookups use the normalised (lower-case) path.
        dir.write(writer::normalizePath("strings/" + name + ".st2").substr(1), writer::buildSt2(table));
    }
};

TEST_F(StringsTest, LooksStringsUpByNameAndIdWithMissingTexts)
{
    writeTable("GameStrings",
               St2Table{{lang("english", {str("Hello", u"Hi there"), str("WIDE", u"\u00e9t\u00e9 \u2713"),
                                          St2String{"GONE", std::nullopt}})}});
    // The three spellings must reach one record, so the id made from a name cannot depend on its
    // case.
    for (const char* name : {"Hello", "HELLO", "hello"})
        EXPECT_EQ(strings->get(name, "GameStrings", 0), L"Hi there") << name;
    EXPECT_EQ(strings->get("wide", "GameStrings", 0), L"\u00e9t\u00e9 \u2713");
    EXPECT_EQ(strings->get(Strings::getStrID("hello"), "GameStrings", 0), L"Hi there");
    EXPECT_EQ(strings->get("NOPE", "GameStrings", 0), L"Missing:NOPE");
    EXPECT_EQ(strings->get("", "GameStrings", 0), L"");
    // With only an id to go by, the missing text shows it in lower-case hexadecimal: 0x1A2B gives
    // "1a2b".
    EXPECT_EQ(strings->get(0x1A2Bu, "GameStrings", 0), L"Missing:1a2b");
    EXPECT_EQ(strings->get("GONE", "GameStrings", 0), L"Missing:GONE") << "a record of length 0 is absent";
    EXPECT_STREQ(strings->getStatic("hello", "GameStrings", 0), L"Hi there");
    // The static variant hands back a bare pointer, and its missing text does not carry the
    // requested name as the one from get() does.
    EXPECT_STREQ(strings->getStatic("nope", "GameStrings", 0), L"Missing:StaticString");
    EXPECT_FALSE(strings->exists(Strings::getStrID("GONE"), "GameStrings", 0));
    EXPECT_EQ(strings->get("Hello", "NoSuchTable", 0), L"Missing:Hello");
}

TEST_F(StringsTest, ParsedReferencesNameTheirTable)
{
    writeTable("GameStrings", St2Table{{lang("english", {str("TITLE", u"game")})}});
    writeTable("adhocstrings", St2Table{{lang("english", {str("TITLE", u"adhoc")})}});
    // The part before the colon picks the table and wins over the default passed as second
    // argument. Without a colon the default is searched.
    EXPECT_EQ(strings->getFromParsedFilename("adhocstrings:TITLE", "GameStrings", 0), L"adhoc");
    EXPECT_EQ(strings->getFromParsedFilename("TITLE", "GameStrings", 0), L"game");
    // With neither a prefix nor a default table there is nothing to search, and the result is
    // empty rather than a "Missing:" text.
    EXPECT_EQ(strings->getFromParsedFilename("TITLE", nullptr, 0), L"");
    EXPECT_STREQ(strings->getFromParsedFilenameStatic("adhocstrings:TITLE", nullptr, 0), L"adhoc");
}

TEST_F(StringsTest, PicksTheLanguageAndTreatsUnknownNamesAsEnglish)
{
    // "klingon" is not a known language name and so counts as id 0, the same as "english". Both
    // entries match a request for language 0, and the one listed first wins, which is why it reads
    // "unknown" and not "en".
    writeTable("t", St2Table{{lang("french", {str("A", u"fr")}), lang("klingon", {str("A", u"unknown")}),
                              lang("english", {str("A", u"en")}), lang("ukenglish", {str("A", u"uk")})}});
    EXPECT_EQ(strings->get("A", "t", 0), L"unknown");
    EXPECT_EQ(strings->get("A", "t", 1), L"fr");
    EXPECT_EQ(strings->get("A", "t", 13), L"uk");
    EXPECT_EQ(strings->get("A", "t", -1), L"unknown") << "-1 is the localisation's language (0)";
    EXPECT_EQ(strings->get("A", "t", 3), L"Missing:A");
    // The three are languages 0, 1 and 13. The request for -1 resolved to 0 and added nothing, and
    // language 3, which the file lacks, is not counted.
    EXPECT_EQ(strings->getLoadedCount(), 3u);
    EXPECT_EQ(Strings::getLanguageIdFromString("dutch"), 9);
    EXPECT_EQ(Strings::getLanguageIdFromString("nonsense"), 0);
    EXPECT_EQ(strings->getLanguageEnglishString(), "English");
}

TEST_F(StringsTest, PaddingRecordsAreNotCountedAndSuffixTablesAreTried)
{
    std::vector<St2String> many;
    for (int i = 0; i < 54; ++i)
        many.push_back(str("S" + std::to_string(i), u"x"));
    St2Table padded{{lang("english", many)}, 1}; // 2 blocks for 54 records, plus one
    writeTable("big", padded);
    Strings::StringFile* f = strings->loadAndGetFile("big", 0);
    ASSERT_NE(f, nullptr);
    // The count must stop at the real records although the index blocks have room for more. The
    // begin/end range has to agree with it, or a walk over the table would run into padding.
    EXPECT_EQ(f->count, 54u);
    EXPECT_EQ(strings->end("big", 0) - strings->begin("big", 0), 54);

    // "menu" does hold a record for K, but one without text. The search must therefore go on to
    // "menu_x" instead of stopping at the first matching id.
    writeTable("menu", St2Table{{lang("english", {St2String{"K", std::nullopt}})}});
    writeTable("menu_x", St2Table{{lang("english", {str("K", u"from suffix")})}});
    strings->addFileExtension("_x");
    // Adding the same suffix again must leave the lookup working.
    strings->addFileExtension("_x");
    EXPECT_EQ(strings->get("K", "menu", 0), L"from suffix");
}

TEST_F(StringsTest, TablesReloadAfterClearAndUnloadKeepsTheOthersInOrder)
{
    // A loaded table is held per name and language, so the reads below hold three: "a" in
    // languages 0 and 1, and "b" in 0. Unloading "a" for language 0 must leave the other two
    // findable.
    writeTable("a", St2Table{{lang("english", {str("K", u"one")}), lang("french", {str("K", u"un")})}});
    writeTable("b", St2Table{{lang("english", {str("K", u"b")})}});
    EXPECT_EQ(strings->get("K", "a", 0), L"one");
    EXPECT_EQ(strings->get("K", "a", 1), L"un");
    EXPECT_EQ(strings->get("K", "b", 0), L"b");
    strings->unload("a", 0);
    ASSERT_EQ(strings->getLoadedCount(), 2u);
    EXPECT_NE(strings->findFile("a", 1), nullptr);
    EXPECT_NE(strings->findFile("b", 0), nullptr);
    strings->clear();
    writeTable("a", St2Table{{lang("english", {str("K", u"changed")})}});
    EXPECT_EQ(strings->get("K", "a", 0), L"changed") << "loaded again from its file";
}

TEST_F(StringsTest, DamagedTablesFailTheirLoad)
{
    const writer::Bytes good = writer::buildSt2(St2Table{{lang("english", {str("K", u"text")})}});
    // The offsets fit this table of one language and one string: its language entry starts at byte
    // 512 and its index at 1024. Each case damages one field of an otherwise valid table, so a
    // failed load points at the check for that field.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"wrong version", 0, 0x0201},
        {"index offset beyond the file", 512 + 24, 0x7FFFFFF0},
        {"text offset beyond the file", 512 + 28, 0x7FFFFFF0},
        {"string offset outside the text", 1024 + 4, 0x10},
        {"string length beyond the text", 1024 + 8, 0xFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writer::Bytes b = good;
        writer::setU32(b, c.at, c.value);
        // The version and the string length are 16-bit fields, but setU32 has just overwritten
        // four bytes. This writes the value as 16 bits and puts the next two bytes back, low byte
        // first. For the length, bytes 1032 and 1033 hold 0xFFFE while 1034 and 1035 regain their
        // good values.
        if (c.at == 0 || c.at == 1024 + 8)
            writer::setU16(b, c.at, c.value), writer::setU16(b, c.at + 2, good[c.at + 2] | good[c.at + 3] << 8);
        dir.write("strings/bad.st2", b);
        // The cases share one table name, so whatever is held for it from the previous case has to
        // go before the new bytes are read.
        strings->clear();
        EXPECT_EQ(strings->loadAndGetFile("bad", 0), nullptr);
        EXPECT_EQ(strings->get("K", "bad", 0), L"Missing:K");
    }
    // 600 bytes end inside the language block that starts at 512, well before the index at 1024.
    dir.write("strings/bad.st2", writer::Bytes(good.begin(), good.begin() + 600));
    strings->clear();
    EXPECT_EQ(strings->loadAndGetFile("bad", 0), nullptr);
}

TEST_F(StringsTest, ATableWhoseIndexHasNoBlocksHoldsNoStrings)
{
    writer::Bytes b = writer::buildSt2(St2Table{{lang("english", {str("K", u"text")})}});
    // Unlike the damaged tables above, this one must still load: a zero block count is valid and
    // gives an empty range, not a null file.
    b[4] = 0; // index blocks
    dir.write("strings/noindex.st2", b);
    ASSERT_NE(strings->loadAndGetFile("noindex", 0), nullptr);
    EXPECT_EQ(strings->begin("noindex", 0), strings->end("noindex", 0));
    EXPECT_EQ(strings->get("K", "noindex", 0), L"Missing:K");
}

// Start-up caches the save-error texts before the archive holding their
// table is registered; the next caching reads them, and once found they stay
// cached while the language stays.
TEST_F(StringsTest, SaveErrorTextsMissingAtTheFirstCachingAreReadLater)
{
    cacheEnglish();
    EXPECT_EQ(localization->getLoadErrorText(), L"Missing:LOAD_ERROR_TEXT");
    const writer::Bytes table =
        writer::buildSt2(St2Table{{lang("english", {str("LOAD_ERROR_TEXT", u"Your game could not be loaded."),
                                                    str("CARD_ERROR_TEXT", u"Card trouble.")})}});
    ASSERT_TRUE(fileMan->registerRamFile("/strings/savegamestrings.st2", table.data(), std::uint32_t(table.size())));
    // A "Missing:" text from the first caching must not count as found, or this second call would
    // keep it.
    localization->cacheStrings();
    EXPECT_EQ(localization->getLoadErrorText(), L"Your game could not be loaded.");
    EXPECT_EQ(localization->getCardErrorText(), L"Card trouble.");

    // With both the loaded table and its file gone, the text can only come from the copy cached
    // earlier.
    strings->clear();
    fileMan->unregisterRamFile("/strings/savegamestrings.st2");
    localization->cacheStrings();
    EXPECT_EQ(localization->getLoadErrorText(), L"Your game could not be loaded.") << "found texts stay cached";
}

} // namespace strings_test
