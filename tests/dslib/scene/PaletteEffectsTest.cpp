/*
 * Checks the effects that turn a run of palette colours round, on a sprite's own colour table and
 * on a palette resource, against a clock moved by hand. The colours are letters, so a turned run
 * reads as a string such as "EBCD". A test queues an effect, gives it one pass to start, then
 * moves g_now on and either runs another pass or fires the vblank handler, and reads the letters
 * back. The tick source is static state shared by all effects, so the fixture swaps it before a
 * test queues anything and puts the real one back at the end.
 */
#include "SceneTestBase.h"

#include "dslib/core/Interrupts.h"
#include "dslib/data/PltResourceData.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"
#include "dslib/scene/effects/PaletteEffects.h"
#include "port/Tick.h"

#include <string>
#include <vector>

namespace palette_effects_test {

using namespace scenetest;
using dslib::PaletteEffectClock;

namespace {

std::uint64_t g_now = 0;
std::uint64_t fakeClock()
{
    return g_now;
}
constexpr std::uint64_t MS = 1000; // ticks per millisecond

// A sprite of the hardware kind over a colour table of letters A, B, C, ...
class PaletteSprite : public dslib::Sprite {
public:
    explicit PaletteSprite(Type type = TYPE_NONE, std::uint16_t startBytes = 0) : Sprite(type)
    {
        for (unsigned i = 0; i < 8; ++i)
            colours[i] = static_cast<std::uint16_t>('A' + i);
        // Hands over the member array itself, so what an effect does to the table shows in run().
        // It stands in the body because the base class is constructed before the array is filled.
        setColorTable(colours, 8, startBytes);
    }
    void render(const Vec&, int) override {}
    std::string run(unsigned first, unsigned last) const
    {
        std::string out;
        for (unsigned i = first; i <= last; ++i)
            out += static_cast<char>(colours[i]);
        return out;
    }
    std::uint16_t colours[8];
};

class PaletteEffectsTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_now = 1'000'000;
        PaletteEffectClock::ms_tickSource = &fakeClock;
        sprite = new PaletteSprite;
        target.adoptSprite(sprite);
    }
    void TearDown() override
    {
        // Effects go first, while the sprite, its table and the fake clock they work with are
        // still in place.
        target.clearEffects(nullptr);
        PaletteEffectClock::ms_tickSource = &OS_GetTick;
        SceneTest::TearDown();
    }
    // One interval later, one pass of the effect list; answers colours 1..4.
    std::string tick(std::uint64_t ms = 10)
    {
        // Time moves before the pass: 10 ms adds 10'000 ticks, exactly one step of an effect with
        // interval 10.
        g_now += ms * MS;
        pass(target);
        return sprite->run(1, 4);
    }
    dslib::SpriteObject target;
    PaletteSprite* sprite = nullptr;
};

TEST_F(PaletteEffectsTest, RotateAndPingPongSequences)
{
    target.pushEffect(new dslib::OamPalRotateEffect(1, 4, 10, 0, 0xFFFFFFFF, false));
    pass(target); // joins the list; no time has passed
    EXPECT_EQ(sprite->run(1, 4), "BCDE");
    EXPECT_EQ(tick(), "EBCD");
    EXPECT_EQ(tick(), "DEBC");
    target.clearEffects(nullptr);
    EXPECT_EQ(sprite->run(1, 4), "BCDE") << "removing the effect restores the saved colours";

    target.pushEffect(new dslib::OamPalPingPongEffect(true, 1, 4, 10, 0, 0xFFFFFFFF, false));
    pass(target);
    // The run is shifted by 1, 2, 3, then back by 2, 1, 0, and out again by 1. Neither end is held
    // for two ticks.
    const char* expected[] = {"EBCD", "DEBC", "CDEB", "DEBC", "EBCD", "BCDE", "EBCD"};
    for (const char* e : expected)
        EXPECT_EQ(tick(), e);
    // The colours on both sides of the run must not take part in the turn.
    EXPECT_EQ(sprite->colours[0], 'A');
    EXPECT_EQ(sprite->colours[5], 'F');
}

TEST_F(PaletteEffectsTest, ALongPauseMakesAtMostFourSteps)
{
    target.pushEffect(new dslib::OamPalRotateEffect(0, 7, 10, 0, 0xFFFFFFFF, false));
    pass(target);
    g_now += 100 * MS; // ten intervals
    pass(target);
    // Four steps turn ABCDEFGH into EFGHABCD; all ten would have given a shift of 10 mod 8 = 2,
    // GHABCDEF.
    EXPECT_EQ(sprite->run(0, 7), "EFGHABCD");
}

TEST_F(PaletteEffectsTest, TheFrameHookStepsInsteadOfTheEffectList)
{
    target.pushEffect(new dslib::OamPalRotateEffect(1, 4, 10, 0, 0xFFFFFFFF, true));
    pass(target);
    EXPECT_EQ(tick(), "BCDE") << "run does nothing with the hook";
    g_now += 10 * MS;
    dslib::Interrupts::vblankHandler();
    EXPECT_EQ(sprite->run(1, 4), "DEBC") << "both intervals since the hook's last step";
    target.clearEffects(nullptr);
    // Time has to pass before this vblank, or an effect still hooked in would have no step to make
    // and the check would prove nothing.
    g_now += 10 * MS;
    dslib::Interrupts::vblankHandler();
    EXPECT_EQ(sprite->run(1, 4), "BCDE") << "the hook left with the effect";
}

TEST_F(PaletteEffectsTest, NothingChangesWhereThereIsNothingToTurn)
{
    const struct {
        const char* name;
        dslib::Sprite::Type type;
        unsigned first, last;
        unsigned short interval;
    } cases[] = {
        {"a billboard sprite", dslib::Sprite::TYPE_BILLBOARD, 1, 4, 10},
        {"an interval of 0", dslib::Sprite::TYPE_NONE, 1, 4, 0},
        {"first after last", dslib::Sprite::TYPE_NONE, 4, 1, 10},
        {"a run past the palette", dslib::Sprite::TYPE_NONE, 4, 200, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* other = new PaletteSprite(c.type);
        target.adoptSprite(other);
        // tick() reads the colours through this member, so it has to follow the sprite just
        // adopted.
        sprite = other;
        target.pushEffect(new dslib::OamPalRotateEffect(
            static_cast<unsigned char>(c.first), static_cast<unsigned char>(c.last), c.interval, 0, 0xFFFFFFFF, false));
        pass(target);
        EXPECT_EQ(tick(), "BCDE");
        target.clearEffects(nullptr);
        EXPECT_EQ(sprite->run(1, 4), "BCDE");
    }
    // A plain object is no sprite object.
    Probe plain;
    plain.pushEffect(new dslib::OamPalRotateEffect(1, 4, 10, 0, 0xFFFFFFFF, false));
    // Nothing is compared here: the effect finds no palette on this object, and the three passes
    // only have to return.
    pass(plain, 3);
}

TEST_F(PaletteEffectsTest, EqualFirstAndLastFinishOnTheSecondTick)
{
    // The duration of 500 is far off, so an end on the second tick can only come from the run of a
    // single colour.
    auto* effect = new dslib::OamPalRotateEffect(2, 2, 10, 0, 500, false);
    target.pushEffect(effect);
    pass(target);
    EXPECT_TRUE(effect->isAlive());
    tick();
    EXPECT_TRUE(effect->isAlive());
    tick();
    EXPECT_FALSE(effect->isAlive());
    EXPECT_EQ(sprite->run(1, 4), "BCDE");
}

TEST_F(PaletteEffectsTest, AnOddPaletteStartIsHonoured)
{
    // Starting one byte in, colour i straddles two table entries.
    auto* odd = new PaletteSprite(dslib::Sprite::TYPE_NONE, 1);
    target.adoptSprite(odd);
    std::uint8_t* bytes = odd->getPaletteBytes();
    // Eight entries are 16 bytes; from byte 1 on 15 are left, which hold 7 whole colours, or 14
    // bytes.
    ASSERT_EQ(odd->getPaletteSize(), 7u);
    std::vector<std::uint8_t> before(bytes, bytes + 14);
    target.pushEffect(new dslib::OamPalRotateEffect(0, 6, 10, 0, 0xFFFFFFFF, false));
    pass(target);
    g_now += 10 * MS;
    pass(target);
    // One step moves the last colour, bytes 12 and 13, to the front and pushes colour 0 up to byte
    // 2.
    EXPECT_EQ(bytes[0], before[12]);
    EXPECT_EQ(bytes[1], before[13]);
    EXPECT_EQ(bytes[2], before[0]);
    target.clearEffects(nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 14), before);
}

class FixedPalette : public dslib::ResourceLoader {
public:
    dslib::ResourceData* loadData() const override
    {
        auto* data = new dslib::PltResourceData;
        data->setColours(nullptr, 0, reinterpret_cast<const std::uint8_t*>(colours), sizeof colours);
        return data;
    }
    std::uint16_t colours[6] = {'A', 'B', 'C', 'D', 'E', 'F'};
};

TEST_F(PaletteEffectsTest, PaletteResourceRotationTurnsItsCopy)
{
    auto* loader = new FixedPalette;
    dslib::ResourceRef<dslib::PltResourceData, 0> ref(loader);
    Probe holder;
    {
        auto* effect = new dslib::PalRotateEffect(ref, 1, 4, 10, 0, 0xFFFFFFFF);
        // The effect holds one load of the resource from its construction on; the count is back at
        // 0 once the holder has cleared it.
        EXPECT_EQ(loader->getLoadCount(), 1);
        holder.pushEffect(effect);
        pass(holder);
        auto text = [&] {
            std::string s;
            for (std::uint16_t c : effect->getWorkingColours())
                s += static_cast<char>(c);
            return s;
        };
        EXPECT_EQ(text(), "BCDE");
        g_now += 10 * MS;
        pass(holder);
        EXPECT_EQ(text(), "EBCD");
        g_now += 20 * MS; // two steps at once
        pass(holder);
        EXPECT_EQ(text(), "CDEB");
        // No four-step limit applies here. Three steps are done already, and 1'000'001 more make
        // 1'000'004, a multiple of 4, so the run is back at BCDE; stopping after four would leave
        // CDEB.
        g_now += 10'000'010 * MS; // a million and one intervals
        pass(holder);
        EXPECT_EQ(text(), "BCDE");
        EXPECT_EQ(loader->colours[1], 'B') << "the resource's own colours stay";
        holder.clearEffects(nullptr);
    }
    EXPECT_EQ(loader->getLoadCount(), 0);

    // A run the palette does not hold is left alone.
    auto* outside = new dslib::PalRotateEffect(ref, 4, 9, 10, 0, 0xFFFFFFFF);
    holder.pushEffect(outside);
    pass(holder);
    g_now += 10 * MS;
    pass(holder);
    EXPECT_TRUE(outside->getWorkingColours().empty());
}

} // namespace

} // namespace palette_effects_test
