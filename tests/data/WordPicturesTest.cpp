// The word pictures of the built data: every name the word machine and the
// ball machine ask for (the curriculum's words and pictures, the tutorial's
// "rat" and the fallback "pig") has a picture of its own in the resource
// archive, and no picture was drawn from anything that carries text.

#include "BuiltData.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"
#include "game/progress/ImageInfoTable.h"
#include "game/progress/WordInfoTable.h"
#include "port/Files.h"
#include "support/ResourceServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace word_pictures_test {

namespace {

using dslib::ResourceRef;
using dslib::SpriteResourceData;

constexpr std::uint32_t kRgba8888 = 3;

class WordPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(datatest::builtData());
        if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        DSLIBI_InitFS((datatest::installDir() + "/").c_str());
        previous = theDSLib->fileMan;
        theDSLib->fileMan = &fileMan;
        ASSERT_TRUE(fileMan.registerArchive("/fs.arc", true));
        factory = std::make_unique<dslib::RdtResourceFactory>("/Game.rdt");
        ASSERT_TRUE(factory->hasIndex());
    }
    void TearDown() override
    {
        factory.reset();
        theDSLib->fileMan = previous;
    }

    // Every picture name the two machines can ask for, read from the built
    // tables as the machines read them.
    static std::set<std::string> askedFor()
    {
        std::set<std::string> names{"rat", "pig"};
        const game::WordInfoTable words(game::WordInfoTableID::THUMPWICK);
        for (std::uint32_t l = 0; l < words.getNumLevels(); ++l)
            for (std::uint32_t s = 0; s < words.getNumSubLevels(l); ++s)
                for (std::uint32_t i = 0; i < words.getNumWords(l, s); ++i)
                    names.insert(words.getWord(l, s, i));
        const game::ImageInfoTable images(game::ImageInfoTableID::PINWHIRL);
        for (std::uint32_t k = 0; k < 26; ++k)
            for (std::uint32_t i = 0; i < images.getNumImages(k); ++i)
                names.insert(images.getImage(k, i));
        return names;
    }

    dslib::FileMan fileMan;
    dslib::FileMan* previous = nullptr;
    std::unique_ptr<dslib::RdtResourceFactory> factory;
    testsupport::ResourceServices services{true};
};

TEST_F(WordPictures, EveryNameHasItsOwnPicture)
{
    const std::set<std::string> names = askedFor();
    ASSERT_GT(names.size(), 70u) << "the built tables are read";
    std::map<std::string, std::string> byPixels; // the decoded card -> its name
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ResourceRef<SpriteResourceData, 1> sprite(
            factory->create(dslib::normalizePath("minigames/shared/imageLibrary/" + name)).getLoader());
        ASSERT_NE(sprite.get(), nullptr) << "no picture";
        ASSERT_EQ(sprite->getFrameCount(), 1u);
        ASSERT_EQ(sprite->getFormat(), kRgba8888);
        std::unique_ptr<std::uint8_t[]> image(sprite->getDecompressedData(0));
        ASSERT_NE(image, nullptr);
        // Every card is the size the quiz's slots and the monitor are laid out for.
        EXPECT_EQ(sprite->getSize(0).x.toInt(), 46);
        EXPECT_EQ(sprite->getSize(0).y.toInt(), 46);
        const dslib::basic_sVector<int>& texture = sprite->getDataSize(0);
        const std::string pixels(reinterpret_cast<const char*>(image.get()),
                                 std::size_t(texture.x.toInt()) * std::size_t(texture.y.toInt()) * 4);
        const auto [at, added] = byPixels.emplace(pixels, name);
        EXPECT_TRUE(added) << "the same picture as \"" << at->second << "\"";
    }
}

// A code point that is a letter or digit, or a pictograph drawn with them
// (keycaps, enclosed letters, flags, signs that print a word).
bool carriesText(char32_t c)
{
    if (c == 0x200D || c == 0xFE0F) return false;  // joiner and emoji presentation
    if (c < 0x2000) return true;                   // Latin, Greek, Cyrillic and the other alphabets
    if (c == 0x20E3) return true;                  // keycap
    if (c >= 0x2100 && c <= 0x214F) return true;   // letterlike symbols
    if (c >= 0x2460 && c <= 0x24FF) return true;   // enclosed alphanumerics
    if (c >= 0x3000 && c <= 0xFFFF) return true;   // CJK, kana, Hangul, presentation forms
    if (c >= 0x1F100 && c <= 0x1F2FF) return true; // enclosed letters, flags, enclosed ideographs
    for (char32_t word : {0x1F3E7, 0x1F4AF, 0x1F51A, 0x1F51B, 0x1F51C, 0x1F51D, 0x1F51F, 0x1F520, 0x1F521, 0x1F522,
                          0x1F523, 0x1F524, 0x1F6BE}) // ATM, 100, END ON SOON TOP, 10, ABCD, 1234, WC
        if (c == word) return true;
    return false;
}

TEST(WordPictureSources, NoPictureIsDrawnFromTextAndNoTwoShareADrawing)
{
    struct Case {
        const char* name;
        char32_t codePoint;
        bool text;
    };
    const Case cases[] = {
        {"a letter", U'a', true},         {"a digit", U'7', true},
        {"a keycap", 0x20E3, true},       {"a flag's letter", 0x1F1FA, true},
        {"the ABCD sign", 0x1F520, true}, {"a kana", 0x3042, true},
        {"a rat", 0x1F400, false},        {"an astronaut's joiner", 0x200D, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(carriesText(c.codePoint), c.text);
    }

    std::ifstream in(GLYPHMILL_PICTURE_SOURCES);
    ASSERT_TRUE(in) << GLYPHMILL_PICTURE_SOURCES << ": build the demodata target first";
    std::set<std::string> drawings;
    int pictures = 0;
    bool card = false;
    std::string line;
    const auto noTextElement = [](const std::string& svgPath) {
        std::ifstream svg(svgPath);
        std::stringstream text;
        text << svg.rdbuf();
        EXPECT_FALSE(text.str().empty()) << svgPath;
        EXPECT_EQ(text.str().find("<text"), std::string::npos) << svgPath;
        EXPECT_EQ(text.str().find("<tspan"), std::string::npos) << svgPath;
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, kind, source;
        words >> name;
        if (name == "card") {
            words >> source;
            noTextElement(source);
            card = true;
            continue;
        }
        words >> kind >> source;
        SCOPED_TRACE(name);
        ++pictures;
        EXPECT_TRUE(drawings.insert(kind + " " + source).second) << "another picture shows the same " << source;
        if (kind == "svg") {
            noTextElement(source);
        } else {
            ASSERT_EQ(kind, "emoji");
            std::istringstream codes(source);
            std::string hex;
            while (std::getline(codes, hex, '+'))
                EXPECT_FALSE(carriesText(char32_t(std::stoul(hex, nullptr, 16)))) << "U+" << hex;
        }
    }
    EXPECT_TRUE(card) << "the card template is listed";
    EXPECT_GT(pictures, 70) << "the list of every picture is read";
}

} // namespace

} // namespace word_pictures_test
