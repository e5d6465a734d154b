// The tracing rules on synthetic points: how strokes are split, how the
// progress follows the stylus, and when and how a stroke fails.

#include "game/minigames/strokeby/StrokeTracer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stroke_tracer_test {

namespace {

using game::StrokeTracer;
using Point = StrokeTracer::Point;

// Drives the stroke tracer with made-up points and stylus samples, without a screen or a real
// letter. Point runs are built in whole pixels and joined into letters; a harness feeds them to a
// tracer and turns down, move and lift into its touch calls, while a recorder notes what the
// tracer reports through its hooks. The recorder also calls back into the tracer to begin the next
// stroke, so one touch can end a stroke and set up another. Each test then compares the tracer's
// public state and the recorded calls.
Point px(int x, int y)
{
    // The raw coordinates carry 12 fraction bits, so one pixel is 4096 raw units.
    return Point::fromRaw(x << 12, y << 12);
}

// A straight run of points from (x0, y) to the right, step px apart.
std::vector<Point> row(int x0, int y, int count, int step = 7)
{
    std::vector<Point> out;
    for (int i = 0; i < count; ++i)
        out.push_back(px(x0 + i * step, y));
    return out;
}

std::vector<Point> join(std::vector<Point> a, const std::vector<Point>& b)
{
    // The first run was taken by value, so appending leaves the caller's points as they were.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Recorder : StrokeTracer::Hooks {
    std::vector<unsigned> frames;
    std::vector<Point> startMarks;
    int finished = 0;
    int letterDone = 0;
    std::vector<StrokeTracer::FailureType> runs;
    // Not owned; it must be set before a stroke can finish, because strokeFinished calls through
    // it.
    StrokeTracer* tracer = nullptr;
    // When false, the end of a stroke leaves the next startNewStroke to the test.
    bool autoNextStroke = true;

    void showFrame(unsigned f) override { frames.push_back(f); }
    void showStartMark(const Point& p) override { startMarks.push_back(p); }
    void strokeFinished(bool last) override
    {
        // Counts the last stroke as well, so a letter of two strokes ends with finished at 2 and
        // letterDone at 1.
        ++finished;
        if (last)
            ++letterDone;
        else if (autoNextStroke)
            tracer->startNewStroke();
    }
    void failureRun(StrokeTracer::FailureType type) override { runs.push_back(type); }
};

// The tracer and the recorder point at each other inside this object, so a copy would still refer
// to the original's members.
struct Traced {
    StrokeTracer tracer;
    Recorder rec;
    // The latest stylus position: move measures its delta from it and lift reports it again.
    Point last;
    explicit Traced(std::vector<Point> points, bool strict = true, bool ukG = false)
    {
        // Both links are made before startNewStroke, so that the first stroke's start mark is
        // recorded too.
        rec.tracer = &tracer;
        tracer.setHooks(&rec);
        tracer.strict = strict ? 1 : 0;
        tracer.setLetter(std::move(points), ukG);
        tracer.startNewStroke();
    }
    void down(const Point& p)
    {
        // The two flags are touching now and touching before; a fresh touch has no previous
        // position, so its delta is zero.
        tracer.touch(p, true, false, Point());
        last = p;
    }
    void move(const Point& p)
    {
        // The delta has to be taken before last is overwritten, or each move would have length
        // zero and wandering would never add up.
        tracer.touch(p, true, true, p - last);
        last = p;
    }
    void lift() { tracer.touch(last, false, true, Point()); }
};

TEST(StrokeTracerTest, StrokesSplitWhereThePenJumpsAndInTheUkCapitalG)
{
    // The first run of three ends at x 14, so the second starts at 39 or 38 to give a gap of
    // exactly 25 or 24 px. A run of 21 points ends at index 20, so the UK split at 21 has no point
    // to start from.
    const struct {
        const char* name;
        std::vector<Point> points;
        bool ukG;
        std::vector<std::uint32_t> starts;
    } cases[] = {
        {"no points", {}, false, {}},
        {"one stroke", row(0, 0, 5), false, {0}},
        {"a 25 px jump lifts the pen", join(row(0, 0, 3), row(14 + 25, 0, 3)), false, {0, 3}},
        {"a 24 px step does not", join(row(0, 0, 3), row(14 + 24, 0, 3)), false, {0}},
        {"the jump is measured in any direction", join(row(0, 0, 3), row(14, 25, 2)), false, {0, 3}},
        {"UK capital G splits at 21 without a gap", row(0, 0, 30, 2), true, {0, 21}},
        {"US capital G does not", row(0, 0, 30, 2), false, {0}},
        {"UK G too short to reach 21", row(0, 0, 21, 2), true, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrokeTracer::findStrokeStarts(c.points, c.ukG), c.starts);
    }
}

TEST(StrokeTracerTest, AStrokeIsSetUpWithItsMarksAndTheLastOneLeavesNothingToStart)
{
    // The constructor has already started the first stroke, points 0 to 3, so the counter stands
    // at 1 before the test makes its own call.
    Traced t(join(row(0, 0, 4), row(100, 50, 3)));
    EXPECT_EQ(t.tracer.strokeFirstFrame, 0u);
    EXPECT_EQ(t.tracer.strokeLastFrame, 3u);
    EXPECT_EQ(t.tracer.strokeCounter, 1u);
    ASSERT_TRUE(t.tracer.startNewStroke());
    EXPECT_EQ(t.tracer.strokeFirstFrame, 4u);
    EXPECT_EQ(t.tracer.strokeLastFrame, 6u);
    EXPECT_EQ(t.rec.startMarks.back(), px(100, 50));
    // With no stroke left the call returns false and does not advance the counter.
    EXPECT_FALSE(t.tracer.startNewStroke());
    EXPECT_EQ(t.tracer.strokeCounter, 2u);
}

TEST(StrokeTracerTest, TheStylusMustGoDownOnTheStartMark)
{
    const struct {
        const char* name;
        bool strict;
        int dx;
        bool accepted;
    } cases[] = {
        {"strict, 25 px away", true, 25, true},
        {"strict, 26 px away", true, 26, false},
        {"lenient, 30 px away", false, 30, true},
        {"lenient, 31 px away", false, 31, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t(row(100, 100, 10), c.strict);
        t.down(px(100 - c.dx, 100));
        EXPECT_EQ(t.tracer.penDown, c.accepted ? 1u : 0u);
        EXPECT_EQ(t.tracer.currentFrame, c.accepted ? 1u : 0u) << "going down reaches the first point";
        // x 114 is point 2. From 25 px left of the mark this is a 39 px move, yet it is no
        // failure, because it makes progress.
        t.move(px(100 + 14, 100));
        EXPECT_EQ(t.tracer.currentFrame, c.accepted ? 2u : 0u) << "a stylus put down away from the mark does nothing";
        EXPECT_EQ(t.tracer.failures, 0);
    }
}

TEST(StrokeTracerTest, ProgressFollowsTheStylusForwardOnlyAndTiesGoToTheLaterPoint)
{
    Traced t(row(100, 100, 10));
    t.down(px(100, 100));
    t.move(px(128, 103)); // nearest: point 4 at x 128
    EXPECT_EQ(t.tracer.currentFrame, 4u);
    // The target is the point after the one reached: point 5 at 100 + 5 * 7.
    EXPECT_EQ(t.tracer.targetPoint, px(135, 100));
    t.move(px(114, 100)); // backwards: points behind are never searched
    EXPECT_EQ(t.tracer.currentFrame, 4u);
    EXPECT_EQ(t.rec.frames.back(), 4u) << "the colour stays where it was";
    t.move(px(138, 100)); // 3 px from 135, 4 px from 142
    EXPECT_EQ(t.tracer.currentFrame, 5u);
    t.move(px(153, 100)); // 4 px after point 7, 3 px before point 8
    EXPECT_EQ(t.tracer.currentFrame, 8u);
    // Points 8 px apart put a whole pixel exactly midway between two of them, which the 7 px
    // spacing cannot do.
    Traced tie(row(100, 100, 10, 8));
    tie.down(px(100, 100));
    tie.move(px(112, 100)); // 4 px from point 1 (108) and from point 2 (116)
    EXPECT_EQ(tie.tracer.currentFrame, 2u);
}

TEST(StrokeTracerTest, TheSearchStopsAtASharpBend)
{
    // Right along y 100 to x 156, then back left along y 106: the return leg
    // passes within 6 px of the way out.
    std::vector<Point> points = row(100, 100, 9);
    // The way back takes indices 9 to 16, with x 156 at 9, 149 at 10 and 107 at 16.
    for (int i = 0; i < 8; ++i)
        points.push_back(px(156 - i * 7, 106));
    Traced t(points);
    t.down(px(100, 100));
    // Point 16 is 2 px away and point 1 is 4 px away, so a search for the nearest point over the
    // whole stroke would jump to the end.
    t.move(px(107, 104)); // near point 1 on the way out and points 16, 15 on the way back
    EXPECT_EQ(t.tracer.currentFrame, 1u);
    for (int x = 114; x <= 156; x += 7)
        t.move(px(x, 100));
    EXPECT_EQ(t.tracer.currentFrame, 8u);
    t.move(px(149, 106));
    EXPECT_EQ(t.tracer.currentFrame, 10u) << "through the bend the search goes on along the way back";
}

TEST(StrokeTracerTest, FailuresAndWhatTheyCost)
{
    // From (128, 100), a stray to y 122 moves 22 px, under the strict wandering limit of 25, and
    // fails once. A stray to y 130 moves 30 px and breaks both rules in a single touch.
    const struct {
        const char* name;
        bool strict;
        int strayY; // 0: lift instead
        int failures;
        unsigned frameAfter;
        Point resume;
    } cases[] = {
        {"strict lift wipes the stroke", true, 0, 1, 0, px(100, 100)},
        {"lenient lift is forgiven and keeps the progress", false, 0, 0, 4, px(128, 100)},
        {"strict stray off the path", true, 122, 1, 0, px(100, 100)},
        {"lenient stray keeps the progress", false, 122, 1, 4, px(128, 100)},
        {"a far stray also counts as wandering", true, 130, 2, 0, px(100, 100)},
        {"lenient: 18 px off is near enough", false, 118, 0, 4, px(135, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t(row(100, 100, 10), c.strict);
        t.down(px(100, 100));
        // Four moves of 7 px make 28 px, over the strict limit of 25, without a failure: progress
        // starts the wandering count again.
        for (int x = 107; x <= 128; x += 7)
            t.move(px(x, 100));
        ASSERT_EQ(t.tracer.currentFrame, 4u);
        if (c.strayY == 0)
            t.lift();
        else
            t.move(px(128, c.strayY));
        EXPECT_EQ(t.tracer.failures, c.failures);
        // A tolerated stray leaves the stroke running, so there is no resume to check. A forgiven
        // lift also has no failures but does end the touch, so it goes on to the checks below.
        if (c.failures == 0 && c.strayY != 0) continue;
        EXPECT_EQ(t.tracer.penDown, 0u);
        EXPECT_EQ(t.tracer.currentFrame, c.frameAfter);
        EXPECT_EQ(t.rec.startMarks.back(), c.resume) << "the start mark shows where to go on";
        t.move(px(135, 100));
        EXPECT_EQ(t.tracer.currentFrame, c.frameAfter) << "a stylus still down after a failure does nothing";
        // The stylus must leave the screen first; only a new touch on the mark takes up the stroke
        // again.
        t.lift();
        t.down(c.resume);
        EXPECT_EQ(t.tracer.penDown, 1u) << "going down again on the mark resumes";
    }
}

TEST(StrokeTracerTest, WanderingWithoutProgressFailsAt25PxOr30WhenLenient)
{
    for (const bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        const int limit = strict ? 25 : 30;
        Traced t(row(100, 100, 10), strict);
        t.down(px(100, 100));
        // Within tolerance of the first point only: up and down around it.
        int moved = 0;
        int y = 100;
        // Stops one 5 px move short of the limit: at 20 px when strict, at 25 px when lenient.
        while (moved + 5 < limit) {
            y = (y == 100) ? 95 : 100;
            t.move(px(100, y));
            moved += 5;
        }
        EXPECT_EQ(t.tracer.failures, 0) << "after " << moved << " px";
        EXPECT_EQ(t.tracer.currentFrame, 1u);
        // This move brings the total to exactly 25 or 30 px, so reaching the limit is already a
        // failure.
        t.move(px(100, y == 100 ? 95 : 100));
        EXPECT_EQ(t.tracer.failures, 1) << "after " << moved + 5 << " px";
    }
}

TEST(StrokeTracerTest, EveryThirdCountedFailureIsARun)
{
    Traced t(row(100, 100, 10));
    // Seven strict lifts give runs at the third and the sixth; the count restarts after each run,
    // which leaves 1 for the seventh.
    for (int i = 1; i <= 7; ++i) {
        t.down(px(100, 100));
        t.lift();
    }
    ASSERT_EQ(t.rec.runs.size(), 2u);
    EXPECT_EQ(t.rec.runs[0], StrokeTracer::LIFTED);
    EXPECT_EQ(t.tracer.failures, 1);

    Traced lenient(row(100, 100, 10), false);
    for (int i = 1; i <= 5; ++i) {
        // A lenient lift keeps the progress, so the stylus goes down where the tracer now expects
        // it and not at a fixed point.
        lenient.down(lenient.tracer.targetPoint);
        lenient.lift();
    }
    EXPECT_TRUE(lenient.rec.runs.empty()) << "forgiven lifts are not counted";
}

TEST(StrokeTracerTest, ATwoPointStrokeIsFinishedByGoingDownOnItsMark)
{
    // The second stroke has only points 5 and 6, at x 100 and 104 on y 160.
    Traced t(join(row(100, 100, 5), row(100, 160, 2, 4)));
    t.rec.autoNextStroke = true;
    t.down(px(100, 100));
    for (int x = 107; x <= 128; x += 7)
        t.move(px(x, 100));
    t.lift();
    EXPECT_EQ(t.rec.finished, 1);
    EXPECT_EQ(t.tracer.strokeFirstFrame, 5u);
    // Going down 1 px beside the mark already reaches the stroke's second and last point, so the
    // letter is done without a move or a lift.
    t.down(px(101, 160));
    EXPECT_EQ(t.rec.letterDone, 1);
}

} // namespace

} // namespace stroke_tracer_test
