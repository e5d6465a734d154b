// The outside assets the data is made from (data/licences/assets.txt): every
// one ships its licence texts in the install folder's licences/, and the
// credits roll and the README name it with its licences. A font file in the
// install, a font family the art names, or the speech synthesiser that says
// the voices, with no asset to cover it, fails.

#include "BuiltData.h"
#include "BuiltStrings.h"
#include "dslib/ui/Credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace outside_asset_licences_test {

namespace {

namespace fs = std::filesystem;

struct Licence {
    std::string file, name;
};

struct Asset {
    std::string name;
    std::vector<std::string> packages, files, families;
    std::vector<Licence> licences;
};

std::string sourceDir()
{
    return GLYPHMILL_SOURCE_DIR;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words after a line's key, as one string.
std::string rest(std::istringstream& words)
{
    std::string text;
    std::getline(words >> std::ws, text);
    return text;
}

std::vector<Asset> readAssets()
{
    std::vector<Asset> assets;
    std::ifstream in(sourceDir() + "/data/licences/assets.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key == "asset") {
            assets.push_back({});
            assets.back().name = rest(words);
            continue;
        }
        if (assets.empty()) {
            ADD_FAILURE() << "a line before the first asset: " << line;
            continue;
        }
        Asset& a = assets.back();
        if (key == "package")
            a.packages.push_back(rest(words));
        else if (key == "file")
            a.files.push_back(rest(words));
        else if (key == "family")
            a.families.push_back(rest(words));
        else if (key == "licence") {
            Licence l;
            words >> l.file;
            l.name = rest(words);
            EXPECT_FALSE(l.name.empty()) << line;
            a.licences.push_back(l);
        } else if (key != "makes")
            ADD_FAILURE() << "unknown key: " << line;
    }
    return assets;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class OutsideAssetLicences : public datatest::BuiltStringTables {
protected:
    void SetUp() override
    {
        datatest::BuiltStringTables::SetUp();
        assets = readAssets();
        ASSERT_GE(assets.size(), 3u) << "the fonts, the pictures' font and the synthesiser";
    }

    // The whole credits roll as the install has it, its lines joined by spaces.
    std::string creditsText()
    {
        std::vector<dslib::CreditsRecord> records;
        EXPECT_TRUE(dslib::CreditsFile::load("csv/credits.dat", records));
        std::string text;
        for (const dslib::CreditsRecord& r : records) {
            const std::wstring wide = strings.get(r.id, "Credits", -1);
            for (wchar_t c : wide)
                text += c == L'\n' ? ' ' : char(c);
            text += ' ';
        }
        return text;
    }

    std::vector<Asset> assets;
};

TEST_F(OutsideAssetLicences, EveryAssetsLicencesAreInstalledBesideTheData)
{
    ASSERT_TRUE(datatest::builtData());
    for (const Asset& a : assets) {
        SCOPED_TRACE(a.name);
        EXPECT_FALSE(a.packages.empty()) << "the Debian package it comes from";
        ASSERT_FALSE(a.licences.empty()) << "an asset with no licence";
        for (const Licence& l : a.licences) {
            SCOPED_TRACE(l.file);
            const fs::path installed = fs::path(datatest::installDir()) / "licences" / l.file;
            ASSERT_TRUE(fs::exists(installed)) << "not installed";
            const std::string text = readFile(installed);
            EXPECT_GT(text.size(), 500u) << "a licence text, not a pointer to one";
            EXPECT_EQ(text, readFile(sourceDir() + "/data/licences/" + l.file));
        }
    }
}

// The word pictures' note (art/pictures/LICENSE) is installed as the README
// says, and it names every drawing of that folder made here: the cards and
// each SVG a picture is drawn from, whatever pictures.txt uses.
TEST_F(OutsideAssetLicences, TheWordPicturesNoteIsInstalledAndNamesEveryDrawingMadeHere)
{
    ASSERT_TRUE(datatest::builtData());
    const fs::path folder = sourceDir() + "/data/art/pictures";
    const std::string note = readFile(folder / "LICENSE");
    ASSERT_GT(note.size(), 500u);
    const fs::path installed = fs::path(datatest::installDir()) / "licences" / "word-pictures.txt";
    EXPECT_TRUE(fs::exists(installed)) << "not installed";
    EXPECT_EQ(readFile(installed), note);
    EXPECT_TRUE(contains(readFile(sourceDir() + "/README.md"), "word-pictures.txt")) << "the README names the note";

    int drawings = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!contains(name, ".svg")) continue;
        ++drawings;
        EXPECT_TRUE(contains(note, name)) << name << " is drawn here but the note does not say so";
    }
    std::ifstream table(folder / "pictures.txt");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::string name, kind, file;
        if (words >> name >> kind >> file && kind == "svg") {
            EXPECT_TRUE(fs::exists(folder / file)) << line;
            EXPECT_TRUE(contains(note, file)) << name << " is drawn here (" << file << ") but the note does not say so";
        }
    }
    EXPECT_GE(drawings, 2) << "the drawings were found";

    // And it names exactly the drawings the installed cards were made from,
    // their card's template among them: a drawing no card uses any more is
    // neither in the folder nor named.
    std::set<std::string> used;
    std::ifstream sources(GLYPHMILL_PICTURE_SOURCES);
    ASSERT_TRUE(sources) << GLYPHMILL_PICTURE_SOURCES;
    while (std::getline(sources, line)) {
        std::istringstream words(line);
        std::string name, kind, file;
        if (!(words >> name >> kind)) continue;
        if (name == "card") // the template every card is framed by
            used.insert(fs::path(kind).filename().string());
        else if (words >> file && kind == "svg")
            used.insert(fs::path(file).filename().string());
    }
    ASSERT_FALSE(used.empty()) << "the list of what each card was made from is read";
    std::set<std::string> named;
    const std::regex svgName("[A-Za-z0-9_-]+\\.svg(\\.in)?");
    for (auto it = std::sregex_iterator(note.begin(), note.end(), svgName); it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    EXPECT_EQ(named, used) << "the note names the drawings of the installed cards, no more and no fewer";
}

TEST_F(OutsideAssetLicences, TheCreditsAndTheReadmeNameEveryAssetAndItsLicences)
{
    const std::string credits = creditsText();
    const std::string readme = readFile(sourceDir() + "/README.md");
    const std::string heading = "## Outside assets and their licences\n";
    const std::size_t start = readme.find(heading);
    ASSERT_NE(start, std::string::npos) << "README section \"" << heading << "\"";
    const std::size_t end = readme.find("\n## ", start + heading.size());
    const std::string section = readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (const Asset& a : assets) {
        SCOPED_TRACE(a.name);
        EXPECT_TRUE(contains(credits, a.name)) << "the credits name the asset";
        EXPECT_TRUE(contains(section, a.name)) << "the README names the asset";
        for (const std::string& p : a.packages)
            EXPECT_TRUE(contains(section, p)) << "the README names its package " << p;
        for (const Licence& l : a.licences) {
            EXPECT_TRUE(contains(credits, l.name)) << "the credits name the licence " << l.name;
            EXPECT_TRUE(contains(section, l.file)) << "the README names the licence file " << l.file;
        }
    }
}

TEST_F(OutsideAssetLicences, EveryFontAndTheSynthesiserBelongToAnAsset)
{
    ASSERT_TRUE(datatest::builtData());
    // Font files copied into the install: each a copy of an asset's file.
    int fonts = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(datatest::installDir())) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!e.is_regular_file() || (ext != ".ttf" && ext != ".otf" && ext != ".ttc")) continue;
        ++fonts;
        const std::string bytes = readFile(e.path());
        bool covered = false;
        for (const Asset& a : assets)
            for (const std::string& f : a.files)
                covered |= fs::exists(f) && readFile(f) == bytes;
        EXPECT_TRUE(covered) << e.path() << " is a copy of no asset's file";
    }
    EXPECT_GE(fonts, 1) << "the sample screens' font is installed";

    // Font families the art names, in its drawings and its build rules.
    const std::regex family(R"re(font-family=\\?["']([^"'\\]+)|--font=([A-Za-z ]+?) [0-9]+)re");
    int named = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sourceDir() + "/data")) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        const bool art = name.size() > 4 && (name.rfind(".svg") == name.size() - 4 || contains(name, ".svg.in") ||
                                             name.rfind(".cmake") == name.size() - 6);
        if (!art) continue;
        const std::string text = readFile(e.path());
        for (std::sregex_iterator m(text.begin(), text.end(), family), none; m != none; ++m) {
            const std::string f = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
            ++named;
            bool covered = false;
            for (const Asset& a : assets)
                covered |= std::find(a.families.begin(), a.families.end(), f) != a.families.end();
            EXPECT_TRUE(covered) << e.path() << " names the font \"" << f << "\" of no asset";
        }
    }
    EXPECT_GT(named, 10) << "the drawings' fonts were found";

    // Every voice is said by the speech synthesiser, from its voice data.
    bool synthesiser = false;
    for (const Asset& a : assets)
        synthesiser |= std::find(a.packages.begin(), a.packages.end(), "espeak-ng-data") != a.packages.end();
    EXPECT_TRUE(synthesiser) << "the synthesiser's voice data has no asset";
}

} // namespace

} // namespace outside_asset_licences_test
