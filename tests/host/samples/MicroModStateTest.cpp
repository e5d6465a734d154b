// The add-on viewer walks the player's packages in profile order, takes the
// first of type 0, and never reads a package outside the player's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SampleFixture.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "app/PlatformHost.h"
#include "platform/PlatformFixture.h"
#include "samples/OdMicroModState.h"

namespace micro_mod_state_test {

namespace {

// Each test lays out its package folders first and then calls profile(), which configures the
// platform with the list already on disk.
class MicroModState : public samplestest::SampleTest {
protected:
    // A null meta leaves the folder without a meta.inf; the picture is written either way, so a
    // missing picture can't be why a package is passed over.
    void package(const std::string& folder, const char* meta)
    {
        std::filesystem::create_directories(folder);
        if (meta) platformtest::writeFile(folder + "/meta.inf", meta);
        platformtest::writeFile(folder + "/bg_mdl0.png", "not read here");
    }
    // Writes one download line per entry in the given order, which is the order the viewer walks.
    void profile(const std::vector<std::string>& downloads)
    {
        std::string text;
        for (const std::string& d : downloads)
            text += "download = " + d + "\n";
        platformtest::writeFile(m_config.dataDir + "/profile.txt", text);
        configure();
    }
    std::string ownBackground() { return m_config.installDir + "/images/bg_microMod.png"; }
};

TEST_F(MicroModState, FirstPackageOfTypeZeroInsideTheDataFolderSuppliesTheBackground)
{
    const std::string data = m_config.dataDir;
    package(data + "/noMeta", nullptr);
    package(data + "/typeOne", "product_id = 1\nmdl_type = 1\n");
    package(m_dir / "outside", "product_id = 1\nmdl_type = 0\n");
    package(data + "/typeZero", "product_id = 1\nmdl_type = 0\n");
    package(data + "/later", "product_id = 1\nmdl_type = 0\n");
    // The outside package is listed by a relative and by a full path, both ahead of typeZero. Its
    // type is 0 too, so taking it through either entry would change the path checked below.
    profile({"noMeta", "typeOne", "../outside", m_dir / "outside", "typeZero", "later"});

    OdMicroModState state;
    state.Enter(nullptr);
    // Entering alone leaves the title's own picture up, although a usable package is listed.
    EXPECT_EQ(std::string(state.background()->getPath()), ownBackground());
    // Released on "Get MM BG": touch y counts from the top (240 - 205).
    platform::PostTouch(false, 20, 35);
    state.Update(nullptr);
    EXPECT_EQ(std::string(state.background()->getPath()), data + "/typeZero/bg_mdl0.png");
    state.buttonSelected(1);
    EXPECT_EQ(std::string(state.background()->getPath()), ownBackground());
    state.Exit();
    // The draw manager is a singleton that outlives the state, so Exit must leave none of the
    // state's elements in it.
    EXPECT_TRUE(CDrawManager::Instance()->elements().empty());
}

TEST_F(MicroModState, NoUsablePackageLeavesTheBackgroundAlone)
{
    package(m_dir / "outside", "product_id = 1\nmdl_type = 0\n");
    // The trace shows 0 for the empty list and 1 for the list holding only the outside package.
    for (const std::vector<std::string>& downloads :
         {std::vector<std::string>{}, std::vector<std::string>{"../outside"}}) {
        SCOPED_TRACE(downloads.size());
        profile(downloads);
        OdMicroModState state;
        state.Enter(nullptr);
        state.getMicroMod();
        EXPECT_EQ(std::string(state.background()->getPath()), ownBackground());
        state.Exit();
    }
}

TEST(MicroModRoot, PackagesMustLieBelowTheRoot)
{
    struct Case {
        const char* path;
        bool inside;
    };
    // "/srv/data2/pkg" shares the root's letters but not its closing slash, and the root itself is
    // no package. "/srv/data/../x" starts with the whole root yet resolves to "/srv/x", so
    // comparing prefixes alone would wrongly accept it.
    for (const Case& c :
         {Case{"/srv/data/pkg", true}, Case{"/srv/data/a/b", true}, Case{"/srv/data", false}, Case{"/srv/data/", false},
          Case{"/srv/data2/pkg", false}, Case{"/srv/data/../x", false}, Case{"/etc", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OdMicroModState::insideRoot(c.path, "/srv/data/"), c.inside);
    }
}

} // namespace

} // namespace micro_mod_state_test
