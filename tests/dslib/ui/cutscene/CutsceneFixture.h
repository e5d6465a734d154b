#pragma once
// A small engine frame for cutscene tests: the screens in their one-screen
// layout, an input hub fed by a pen script, the numbered sound layer, the
// wiper, two background layers over files in memory, sprite art and the test
// font, and a GL surface the scene is drawn on every frame (text pages are
// only known once the text has been laid out by a draw).
//
// ScriptedCutscene runs one function per segment and records the frame on
// which each segment ran.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Object.h"
#include "dslib/core/Ref.h"
#include "dslib/ui/cutscene/CutsceneImpl.h"
#include "support/SceneFixtures.h"
#include "support/ScriptedPen.h"
#include "support/ServiceScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cutscenetest {

using Vec = dslib::basic_sVector<int>;
inline Vec px(int x, int y)
{
    return Vec::fromRaw(x * 4096, y * 4096, 0);
}

using testsupport::ScriptedPen;

class ScriptedCutscene : public dslib::CutsceneImpl {
public:
    using Segment = std::function<void(ScriptedCutscene&)>;
    explicit ScriptedCutscene(std::vector<Segment> segments, int tapSound = -1)
        : CutsceneImpl(1, "prompt", tapSound), m_segments(std::move(segments))
    {}
    void update() override;

    int frame = 0;
    // (segment, frame) for every segment run.
    std::vector<std::pair<unsigned, int>> ran;
    // The frame on which the segment first ran; -1 when it never did.
    int ranAt(unsigned segment) const;

private:
    std::vector<Segment> m_segments;
};

class CutsceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: the pen, the input hub's send, the cutscene's update, the
    // screen tree's update, the wiper, then the draw.
    void frame(int x = -1, int y = -1);
    // Frames with the pen up until the cutscene has run the segment (at most `limit`).
    void runUntil(unsigned segment, int limit = 400);
    ScriptedCutscene& start(std::vector<ScriptedCutscene::Segment> segments, int tapSound = -1);
    dslib::Object& root();
    // Loads a picture of that width into the install files as name.ibit.
    void addBackground(const std::string& name, unsigned width);
    // The picture width of the background layer (0 top, 1 bottom); 0 when none was set.
    unsigned backgroundWidth(unsigned layer);

    dslib::GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
    dslib::Object::RenderTargets* previousTargets = nullptr;
    std::unique_ptr<testsupport::DrawingScene> scene;
    std::unique_ptr<testsupport::SpriteLibrary> library;
    ScriptedPen* pen = nullptr;
    std::unique_ptr<ScriptedCutscene> cutscene;
    std::list<std::vector<std::uint8_t>> files;
};

} // namespace cutscenetest
