/*
 * Runs a scripted cutscene inside a small engine built by hand. Set-up fills the global table with
 * services and then makes the art and the drawing surface; frame passes a pen position through
 * input, cutscene, object tree, wiper and vblank before it draws. The script notes which segment
 * ran on which frame, and runUntil steps frames until that record holds the wanted segment.
 * Tear-down ends the cutscene first, while the services it works with still exist, and puts the
 * static state back.
 */
#include "CutsceneFixture.h"

#include "dslib/core/Interrupts.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/Sound.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/Screens.h"
#include "dslib/render/TilesetManager.h"
#include "dslib/render/Wiper.h"
#include "dslib/ui/QuestionDialog.h"
#include "lib/IbitWriter.h"
#include "support/TextFixtures.h"

namespace cutscenetest {

using namespace dslib;

void ScriptedCutscene::update()
{
    // Frames on which the cutscene is held back count too, and the first update is frame 1.
    ++frame;
    if (!preUpdate()) return;
    // Recorded before the call, since the function may move on to another segment. An index past
    // the last function is recorded too, which is how a test sees the segment after its last one.
    ran.emplace_back(segment(), frame);
    if (segment() < m_segments.size()) m_segments[segment()](*this);
    postUpdate();
}

int ScriptedCutscene::ranAt(unsigned s) const
{
    for (const auto& r : ran)
        if (r.first == s) return r.second;
    return -1;
}

void CutsceneTest::SetUp()
{
    RootObject::ms_frameTime = 1;
    Interrupts::removeAllVBlankHandlers();
    QuestionDialog::ms_dialogsOnScreen = 0;
    services.emplace(table);
    // Kept for TearDown, because the pointer is static and outlives the test.
    previousTargets = Object::ms_pRenderTargets;
    services->make(&GlobalTable::fileMan);
    services->make(&GlobalTable::background);
    services->make(&GlobalTable::bgManager);
    services->make(&GlobalTable::tilesetManager);
    services->make(&GlobalTable::screens).init(SCREENS_ONE_FULL, 0);
    // Objects are drawn straight from the tree, not through the screens' cameras.
    Object::ms_pRenderTargets = nullptr;
    pen = new ScriptedPen();
    services->make(&GlobalTable::input).registerInputSource(Ref<InputSource>(pen));
    services->make(&GlobalTable::sound);
    services->make(&GlobalTable::wiper);
    ASSERT_TRUE(table.bgManager->init(BGSpec(SCREEN_CHOICE_1, BGSpec::PRESET_TILED),
                                      BGSpec(SCREEN_CHOICE_0, BGSpec::PRESET_TILED)));
    library = std::make_unique<testsupport::SpriteLibrary>();
    library->addFont("fonts/test", testsupport::makeTestFont());
    testsupport::SpriteFrameSpec white;
    white.width = white.height = 1;
    library->add("ui/coverPixel", {white});
    testsupport::SpriteFrameSpec prompt;
    prompt.rgba = 0x20A0F0FF;
    library->add("prompt", {prompt});
    scene = std::make_unique<testsupport::DrawingScene>(256, 192);
    if (!scene->ok()) GTEST_SKIP() << scene->gl.error();
}

void CutsceneTest::TearDown()
{
    cutscene.reset();
    scene.reset();
    library.reset();
    services.reset();
    Object::ms_pRenderTargets = previousTargets;
    QuestionDialog::ms_dialogsOnScreen = 0;
    Interrupts::removeAllVBlankHandlers();
}

// The new cutscene is built before the old one is destroyed, so on a second call both exist for a
// moment.
ScriptedCutscene& CutsceneTest::start(std::vector<ScriptedCutscene::Segment> segments, int tapSound)
{
    cutscene = std::make_unique<ScriptedCutscene>(std::move(segments), tapSound);
    return *cutscene;
}

Object& CutsceneTest::root()
{
    return *table.screens->getTopRoot();
}

void CutsceneTest::frame(int x, int y)
{
    pen->next = {x, y};
    table.input->update();
    if (cutscene) cutscene->update();
    root().updateTree();
    table.wiper->postFrame();
    Interrupts::vblankHandler();
    scene->begin();
    std::vector<Object*> queue;
    root().renderTree(0, queue);
    for (auto it = queue.rbegin(); it != queue.rend(); ++it)
        (*it)->render();
    scene->commandBuffer->endCommandBuffer();
}

void CutsceneTest::runUntil(unsigned segment, int limit)
{
    // Draws no frame if the segment has run already.
    for (int i = 0; i < limit && cutscene->ranAt(segment) < 0; ++i)
        frame();
    ASSERT_GE(cutscene->ranAt(segment), 0) << "segment " << segment << " never ran";
}

void CutsceneTest::addBackground(const std::string& name, unsigned width)
{
    writer::RgbaImage picture(width, 32);
    // A list keeps the earlier buffers where they are when another is added, so the registered
    // pointers stay good until the fixture is destroyed.
    files.push_back(writer::buildIbit(picture));
    ASSERT_TRUE(
        table.fileMan->registerRamFile(name + ".ibit", files.back().data(), std::uint32_t(files.back().size())));
}

unsigned CutsceneTest::backgroundWidth(unsigned layer)
{
    const BGLayer* l = table.bgManager->getLayer(layer);
    return l ? l->getImageWidth() : 0;
}

} // namespace cutscenetest
