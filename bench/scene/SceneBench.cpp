// CPU per animated sprite object per frame (tree update with animation
// stepping and effects, then render submission into the command buffer and
// the drawing) against a plain sprite loop drawing the same pictures: as many
// billboard sprites, each given straight the frame, opacity and place its
// object shows in the same frame (recorded beforehand from a twin of the
// objects), and submitted into the command buffer. Both sides so draw the
// same pixels, which the bench checks by reading both back. Prints the ratio
// per object for N = 100 and N = 1,000, and how the cost per object grows
// from one N to the other; the goal (at most 1.5) is judged by the ratio of
// the instructions run in the bench program itself (the engine's code, linked
// in statically), without the GL driver's: the driver's work for the same
// pixels is the same on both sides, and is done on the counted thread or on
// the driver's own threads depending on how many cores the process may use,
// so leaving it out counts the same work whatever the cores. The ratio of the
// whole frames (the driver's drawing on this thread too) is printed beside it.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "support/SceneFixtures.h"

#include "../CountedFrames.h"
#include "../PlainQuads.h"
#include "../RatioReporter.h"
#include "../Verdict.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Scene {
    testsupport::DrawingScene drawing{320, 240};
    dslib::ResourceRef<dslib::ResourceData, 0> sprite;
    Scene()
    {
        std::vector<testsupport::SpriteFrameSpec> frames(3);
        for (auto& f : frames) {
            f.width = f.height = 16;
            f.duration = 2;
        }
        frames[1].rgba = 0xC0C0C0FF;
        sprite = testsupport::makeSprite(frames);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

dslib::basic_sVector<int> placeOf(int i)
{
    return dslib::basic_sVector<int>::fromRaw((i * 37 % 300) * 4096, (i * 53 % 220) * 4096, 0);
}

void frameStart(Scene& s)
{
    s.drawing.gl.setPixelProjection();
    statecache_InitGLESCache();
    s.drawing.commandBuffer->beginCommandBuffer();
}

void frameEnd(Scene& s)
{
    s.drawing.commandBuffer->endCommandBuffer();
    glFinish();
}

// Sprite objects in a tree, each looping its animation with an endless bob
// and an endless opacity pulse; per frame: update walk, then render.
class ObjectsSide {
public:
    explicit ObjectsSide(int n)
    {
        Scene& s = scene();
        dslib::RootObject::ms_frameTime = 1;
        for (int i = 0; i < n; ++i) {
            auto* o = new dslib::NewSpriteObject(s.sprite);
            o->setPosition(placeOf(i));
            o->playAnim(true, false);
            o->pushEffect(new dslib::MoveSineYEffect(dslib::basic_uVector<int>::fromRaw(0, 8192, 0), true, 0,
                                                     dslib::EffectObject::NEVER_ENDS, 1024, std::uint16_t(i * 97)));
            o->pushEffect(new dslib::FadePulseEffect(512, 1024, 3072));
            o->setFlags(o->getFlags() | dslib::Object::FLAG_OWNED);
            m_root.add(o);
            m_objects.push_back(o);
        }
    }
    void frame()
    {
        Scene& s = scene();
        frameStart(s);
        m_root.updateTree();
        for (dslib::NewSpriteObject* o : m_objects)
            o->render();
        frameEnd(s);
    }
    // A frame's update alone, for recording what the objects show.
    void update() { m_root.updateTree(); }
    const std::vector<dslib::NewSpriteObject*>& objects() const { return m_objects; }

private:
    dslib::Object m_root;
    std::vector<dslib::NewSpriteObject*> m_objects;
};

// What one object's sprite shows in one frame.
struct Shown {
    dslib::basic_sVector<int> position;
    std::int16_t frame;
    std::int16_t opacity;
    std::uint16_t colour;
};

// Frames recorded for the plain loop, replayed in turn: a whole period of
// the objects' motion (their animation of 6 frames, bob of 64 and pulse of
// 128), so that a timed run of any length draws what the objects draw.
constexpr int kRecordedFrames = 384;

// The plain sprite loop: the sprites alone, each set straight to what its
// object shows in the frame (recorded from a twin of the objects side, made
// and played the same way) and submitted. No tree, no effects, no animation
// stepping: the difference from the objects side is the scene's own work.
class SpriteLoopSide {
public:
    explicit SpriteLoopSide(int n)
    {
        Scene& s = scene();
        s.sprite.getLoader()->load();
        dslib::ResourceRef<dslib::SpriteResourceData, 0> res(s.sprite);
        ObjectsSide twin(n);
        for (dslib::NewSpriteObject* o : twin.objects()) {
            auto sprite = std::make_unique<dslib::BillboardNewSprite>(res);
            // The drawing state that stays as the object made it.
            const dslib::BillboardNewSprite& made = *o->getSprite();
            sprite->m_size = made.m_size;
            sprite->m_rotation = made.m_rotation;
            sprite->m_pivot = made.m_pivot;
            sprite->m_scale = made.m_scale;
            sprite->m_flags = made.m_flags;
            sprite->m_opaque = made.m_opaque;
            sprite->m_batched = made.m_batched;
            m_sprites.push_back(std::move(sprite));
        }
        m_shown.reserve(std::size_t(n) * kRecordedFrames);
        for (int f = 0; f < kRecordedFrames; ++f) {
            twin.update();
            for (const dslib::NewSpriteObject* o : twin.objects()) {
                const dslib::BillboardNewSprite& sprite = *o->getSprite();
                m_shown.push_back(
                    Shown{o->getAbsPosition(), std::int16_t(sprite.getFrame()), sprite.m_opacity, sprite.m_colour});
            }
        }
    }
    ~SpriteLoopSide()
    {
        m_sprites.clear();
        scene().sprite.getLoader()->unload();
    }
    void frame()
    {
        Scene& s = scene();
        frameStart(s);
        const Shown* shown = &m_shown[std::size_t(m_frame) * m_sprites.size()];
        for (std::size_t i = 0; i < m_sprites.size(); ++i) {
            dslib::BillboardNewSprite& sprite = *m_sprites[i];
            sprite.setFrame(shown[i].frame);
            sprite.m_opacity = shown[i].opacity;
            sprite.m_colour = shown[i].colour;
            sprite.render(shown[i].position, dslib::Camera3D::ms_renderDepth);
        }
        frameEnd(s);
        m_frame = (m_frame + 1) % kRecordedFrames;
    }

private:
    std::vector<std::unique_ptr<dslib::BillboardNewSprite>> m_sprites;
    std::vector<Shown> m_shown; // kRecordedFrames frames of every sprite
    int m_frame = 0;
};

// The frames, of the first `frames`, in which the two sides' pictures differ
// (each frame drawn on a cleared screen and read back).
int framesDrawnDifferently(int n, int frames)
{
    Scene& s = scene();
    ObjectsSide objects(n);
    SpriteLoopSide loop(n);
    int differ = 0;
    for (int f = 0; f < frames; ++f) {
        s.drawing.gl.clear(0, 0, 0);
        objects.frame();
        const testsupport::Image a = s.drawing.gl.readPixels();
        s.drawing.gl.clear(0, 0, 0);
        loop.frame();
        differ += a.rgba != s.drawing.gl.readPixels().rgba;
    }
    return differ;
}

void BM_SceneObjects(benchmark::State& state)
{
    benchsupport::timeFrames<ObjectsSide>(state);
}
void BM_SpriteLoop(benchmark::State& state)
{
    benchsupport::timeFrames<SpriteLoopSide>(state);
}

BENCHMARK(BM_SceneObjects)->Arg(100)->Arg(1000);
BENCHMARK(BM_SpriteLoop)->Arg(100)->Arg(1000);

// The counted work of "--count": steady frames of each side
// (CountedFrames.h), each side's counts in a dump section of its own.
template <int N>
void countSize(int frames)
{
    auto objects = [] {
        auto side = std::make_unique<ObjectsSide>(N);
        side->frame();
        return side;
    };
    benchsupport::countSteadyFrames<ObjectsSide, N>(objects, frames);
    benchsupport::OwnInstructionCounts::dumpSection(("objectFrames<" + std::to_string(N) + ">").c_str());
    auto spriteLoop = [] {
        auto side = std::make_unique<SpriteLoopSide>(N);
        side->frame();
        return side;
    };
    benchsupport::countSteadyFrames<SpriteLoopSide, N>(spriteLoop, frames);
    benchsupport::OwnInstructionCounts::dumpSection(("spriteLoopFrames<" + std::to_string(N) + ">").c_str());
}

} // namespace

// The goal's figure for one size: the engine's instructions per object of
// the objects side over the plain loop's, from the same counted run.
benchsupport::Figure ownRatio(benchsupport::OwnInstructionCounts& counts, int n)
{
    const std::string ours = "objectFrames<" + std::to_string(n) + ">";
    const std::string plain = "spriteLoopFrames<" + std::to_string(n) + ">";
    const std::optional<double> a = counts.of(ours), b = counts.of(plain);
    const std::optional<double> wholeA = counts.wholeOf(ours), wholeB = counts.wholeOf(plain);
    if (!a || !b || !wholeA || !wholeB || *a <= 0 || *b <= 0) return benchsupport::Figure::missing(counts.error());
    const double units = double(n) * counts.rounds();
    char how[512];
    std::snprintf(how, sizeof how,
                  "instructions per object run in the bench program itself (the engine), counted by callgrind: %s "
                  "%.0f, %s %.0f; whole frames with the GL driver's drawing: %.0f and %.0f, ratio %.3f",
                  ours.c_str(), *a / units, plain.c_str(), *b / units, *wholeA / units, *wholeB / units,
                  *wholeA / *wholeB);
    return {*a / *b, how};
}

int main(int argc, char** argv)
{
    // Rasterise on this thread, whatever cores the process may use, so that
    // the timed frames hold their drawing too and the whole frames printed
    // beside the goal come out the same pinned to one core or free.
    setenv("LP_NUM_THREADS", "0", 1);
    if (const int frames = benchsupport::countArgument(argc, argv)) {
        if (!scene().drawing.ok()) return 1;
        countSize<100>(frames);
        countSize<1000>(frames);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (!scene().drawing.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", scene().drawing.gl.error().c_str());
        return 1;
    }
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double perObject[2] = {0, 0};
    int k = 0;
    for (const char* n : {"100", "1000"}) {
        const auto plain = reporter.cpu.find(std::string("BM_SpriteLoop/") + n);
        const auto ours = reporter.cpu.find(std::string("BM_SceneObjects/") + n);
        if (ours != reporter.cpu.end()) perObject[k] = ours->second / std::stod(n);
        ++k;
        if (plain != reporter.cpu.end() && ours != reporter.cpu.end())
            std::printf("N=%s: scene objects / plain sprite loop, CPU time per object (for information) = %.2f\n", n,
                        ours->second / plain->second);
    }
    if (perObject[0] > 0 && perObject[1] > 0)
        std::printf("cost per object at N=1000 / at N=100 = %.2f (1.0 is linear growth)\n",
                    perObject[1] / perObject[0]);
    // The verdict goes by instructions, which do not drift with the load.
    constexpr int kFrames = 5;
    benchsupport::OwnInstructionCounts counts(argv[0], kFrames);
    benchsupport::Verdicts verdicts;
    // The ratio compares like with like only while both sides draw the same.
    constexpr int kCompared = 2 * 64 + 8;
    for (int n : {100, 1000}) {
        char how[128];
        std::snprintf(how, sizeof how, "the first %d frames of each side, each read back and compared", kCompared);
        verdicts.judge("N=" + std::to_string(n) + ": frames the plain sprite loop draws unlike the scene objects",
                       benchsupport::Verdicts::AT_MOST, 0,
                       benchsupport::Figure{double(framesDrawnDifferently(n, kCompared)), how});
    }
    for (int n : {100, 1000}) {
        const std::string size = std::to_string(n);
        verdicts.judge("N=" + size + ": scene objects / plain sprite loop, the engine's instructions per object",
                       benchsupport::Verdicts::AT_MOST, 1.5,
                       benchsupport::whenRan(reporter.cpu, {"BM_SceneObjects/" + size, "BM_SpriteLoop/" + size},
                                             [&] { return ownRatio(counts, n); }));
    }
    benchmark::Shutdown();
    return verdicts.exitCode();
}
