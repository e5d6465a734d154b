/*
 * Runs a sample screen whose background picture can be swapped for one from a downloaded package
 * and back again. Enter builds the pictures and registers the input queues, and Exit takes them
 * down. In between, Update reads touches and keys and then draws; a touch ended on a button comes
 * back through the callback given to the touch loop and replaces the texture of the one background
 * picture. Suspending affects just the queues, so the pictures are still there on resume.
 */
#include "OdMicroModState.h"

#include <filesystem>
#include <string>

#include "SampleFrame.h"
#include "app/BaseUtils.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "app/CSystemData.h"
#include "title/CMetaInfo.h"
#include "title/CMicroDownloads.h"
#include "title/CSystem.h"

OdMicroModState* OdMicroModState::mState = nullptr;

OdMicroModState::OdMicroModState() : mDebug(1024)
{}

OdMicroModState::~OdMicroModState() = default;

void OdMicroModState::Enter(void*)
{
    mDebug.SetDebugLevel(4);
    mDebug.DebugOut(4, "[OdMicroModState] MicroMod STARTED\n\n");
    const Glib::ustring font = samples::prepareInput();
    samples::TitleBar bar = samples::makeTitleBar("Ondrix Sample Project - MicroMods", font);
    mTitleBar = bar.bar;
    mTitle = bar.title;
    mVersion = bar.version;
    const Glib::ustring normal = samples::titleFile("images/buttonSmall.png");
    const Glib::ustring high = samples::titleFile("images/buttonSmallHigh.png");
    const Glib::ustring grey = samples::titleFile("images/buttonSmallGrey.png");
    // The array index is what the touch loop hands to buttonSelected, so these two must stay in
    // the order of its switch.
    mButtons[0].createButton(normal, high, grey, "Get MM BG", 5, 195, 70, 20, 1);
    mButtons[1].createButton(normal, high, grey, "Reset BG", 105, 195, 70, 20, 1);
    mBackground = samples::addPicture("images/bg_microMod.png", 0, 0, 0);
    samples::listen(&mTouchQueue, mButtonQueue);
}

int OdMicroModState::DoKeyEventLoop()
{
    return samples::keyLoop(mButtonQueue, mDebug, "OdMicroModState", nullptr);
}

int OdMicroModState::DoTouchEventLoop()
{
    return samples::touchLoop(mTouchQueue, mDebug, "OdMicroModState", mButtons, BUTTON_COUNT,
                              [this](int index) { buttonSelected(index); });
}

void OdMicroModState::buttonSelected(int index)
{
    mDebug.DebugOut(4, "[OdMicroModState] button %d selected\n", index);
    switch (index) {
    case 0:
        mDebug.DebugOut(4, "[OdMicroModState] MicroMod\n");
        getMicroMod();
        break;
    case 1:
        mDebug.DebugOut(4, "[OdMicroModState] Default\n");
        resetBG();
        break;
    default: mDebug.DebugOut(4, "[OdMicroModState] Button is not registered...FIXIT!!!\n"); break;
    }
}

// Resolves both paths, then walks them side by side. With root "/data/p/", the package
// "/data/p/../q" becomes "/data/q" and fails at "q" against "p", while "/data/p/m1" matches all of
// root and has "m1" left over. A path that cannot be resolved counts as outside.
bool OdMicroModState::insideRoot(const Glib::ustring& packagePath, const Glib::ustring& root)
{
    auto resolve = [](const Glib::ustring& path, std::filesystem::path& out) {
        std::error_code error;
        // weakly_canonical follows links in the part that exists and tidies the rest by its text,
        // so a missing folder still gets a path; the error argument makes it report a file system
        // failure instead of throwing.
        out = std::filesystem::weakly_canonical(std::string(path), error);
        // A folder path's trailing separator would count as a component.
        if (!out.has_filename()) out = out.parent_path();
        return !error && !out.empty();
    };
    std::filesystem::path base, package;
    if (!resolve(root, base) || !resolve(packagePath, package)) return false;
    // Compare whole components, so "/data2" is not taken for a child of "/data".
    auto p = package.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p)
        if (p == package.end() || *b != *p) return false;
    // Something must be left after root's last component: root itself is refused.
    return p != package.end();
}

void OdMicroModState::getMicroMod()
{
    mDebug.DebugOut(4, "[OdMicroModState] getMicroMod\n");
    const tPlayerID player = PXM::CSystem().GetCurrentPlayerID();
    const Glib::ustring root = CSystemData::Instance()->GetBasePath();
    // The first package that passes the checks wins, so the list's order decides between several
    // of type 0.
    for (const Glib::ustring& package : PXM::CMicroDownloads().get(player)) {
        const Glib::ustring meta = package + "/meta.inf";
        mDebug.DebugOut(4, "\tMDL Path %s\n", meta.c_str());
        // The profile lists the folders; a folder reaching outside the
        // player's data (by "..", an absolute path or a link) is not read.
        if (!insideRoot(package, root)) {
            mDebug.DebugOut(4, "\tMDL outside the download folder, skipped\n");
            continue;
        }
        if (!BaseUtils::FileExists(meta)) continue;
        mDebug.DebugOut(4, "\tFound MDL meta.inf\n");
        const int type = PXM::CMetaInfo(package).GetMDLType();
        mDebug.DebugOut(4, "MDL Type is %d\n", type);
        if (type == 0) {
            // The billboard itself stays the same, so Exit can still remove it from the draw
            // manager.
            mBackground->loadTexture(package + "/bg_mdl0.png", nullptr);
            return;
        }
    }
    mDebug.DebugOut(4, "\tMDL not found!!!\n");
}

void OdMicroModState::resetBG()
{
    mDebug.DebugOut(4, "[OdMicroModState] resetBG\n");
    mBackground->loadTexture(samples::titleFile("images/bg_microMod.png"), nullptr);
}

void OdMicroModState::Update(CGameStateHandler*)
{
    CGraphics2D::Instance()->clearBuffer();
    DoTouchEventLoop();
    // A home press has already asked for the picker, so the frame ends here without drawing or
    // swapping the buffer.
    if (DoKeyEventLoop() == 1) return;
    CDrawManager::Instance()->drawAll();
    // makeText does not add its texts to the draw manager, so they are drawn by hand, after the
    // pictures.
    mTitle->draw(nullptr);
    mVersion->draw(nullptr);
    for (const OdButton& button : mButtons)
        button.captionText()->draw(nullptr);
    CGraphics2D::Instance()->swapBuffer();
}

void OdMicroModState::Exit()
{
    CDrawManager* manager = CDrawManager::Instance();
    manager->remove(mTitleBar);
    for (OdButton& button : mButtons)
        button.removePictures();
    manager->remove(mBackground);
    manager->deleteAll();
    samples::stopListening(&mTouchQueue, mButtonQueue);
}

void OdMicroModState::Suspend()
{
    samples::suspend(mDebug, "OdMicroModState", &mTouchQueue, mButtonQueue);
}

void OdMicroModState::Resume()
{
    samples::resume(mDebug, "OdMicroModState", &mTouchQueue, mButtonQueue);
}
