// Every tracing letter of both locales, read from the one source its art is
// made from: the tracer finds the strokes the source gives, a trace that
// follows the letter's strokes completes it, and a trace of another letter
// does not.

#include "game/minigames/StrokeTracer.h"
#include "lib/SourceText.h"
#include "lib/StrokeSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::StrokeTracer;
using Point = StrokeTracer::Point;

const writer::TracingLetterSet& letters()
{
    static const writer::TracingLetterSet set = [] {
        const std::string path = GLYPHMILL_SOURCE_DIR "/data/art/strokes/letters.txt";
        return writer::parseStrokeSource(writer::readTextFile(path), path);
    }();
    return set;
}

// Where the machine's layout puts the letter's pivot.
constexpr int LETTER_X = 110, LETTER_Y = 100;

std::vector<Point> screenPoints(const writer::TracingLetterSet& set, const writer::TracingLetter& l)
{
    std::vector<Point> out;
    for (const writer::StrokePoint& p : l.points)
        out.push_back(Point::fromRaw((LETTER_X + p.x - set.centerX) << 12, (LETTER_Y + p.y - set.centerY) << 12));
    return out;
}

struct Completion : StrokeTracer::Hooks {
    StrokeTracer* tracer = nullptr;
    bool done = false;
    void strokeFinished(bool last) override
    {
        if (last)
            done = true;
        else
            tracer->startNewStroke();
    }
};

std::string label(const writer::TracingLetter& l)
{
    return std::string(l.uk ? "uk " : "us ") + (l.upper ? "upper " : "lower ") + l.name;
}

// Traces target with the stylus following the strokes of drawn, point by
// point, lifting between strokes; true when target was completed.
bool trace(const writer::TracingLetter& target, const writer::TracingLetter& drawn, bool strict)
{
    const writer::TracingLetterSet& set = letters();
    StrokeTracer tracer;
    Completion hooks;
    hooks.tracer = &tracer;
    tracer.setHooks(&hooks);
    tracer.strict = strict ? 1 : 0;
    tracer.setLetter(screenPoints(set, target), target.uk && target.upper && target.name == 'g');
    tracer.startNewStroke();
    const std::vector<Point> pen = screenPoints(set, drawn);
    for (std::size_t s = 0; s < drawn.strokeStarts.size(); ++s) {
        const std::size_t begin = drawn.strokeStarts[s];
        const std::size_t end = s + 1 < drawn.strokeStarts.size() ? drawn.strokeStarts[s + 1] : pen.size();
        tracer.touch(pen[begin], true, false, Point());
        for (std::size_t k = begin + 1; k < end; ++k)
            tracer.touch(pen[k], true, true, pen[k] - pen[k - 1]);
        tracer.touch(pen[end - 1], false, true, Point());
    }
    return hooks.done;
}

TEST(TracingLettersTest, TheTracerFindsTheStrokesOfTheSource)
{
    const writer::TracingLetterSet& set = letters();
    for (const writer::TracingLetter& l : set.letters) {
        SCOPED_TRACE(label(l));
        const bool ukG = l.uk && l.upper && l.name == 'g';
        const std::vector<std::uint32_t> starts = StrokeTracer::findStrokeStarts(screenPoints(set, l), ukG);
        EXPECT_EQ(starts, std::vector<std::uint32_t>(l.strokeStarts.begin(), l.strokeStarts.end()));
    }
    EXPECT_EQ(set.get(true, true, 'g').strokeStarts.size(), 2u);
    EXPECT_EQ(set.get(true, true, 'g').strokeStarts[1], StrokeTracer::UK_G_SPLIT_FRAME);
}

TEST(TracingLettersTest, FollowingALettersStrokesCompletesItAndAnotherLetterDoesNot)
{
    const writer::TracingLetterSet& set = letters();
    for (const writer::TracingLetter& l : set.letters) {
        SCOPED_TRACE(label(l));
        EXPECT_TRUE(trace(l, l, true)) << "strict";
        EXPECT_TRUE(trace(l, l, false)) << "lenient";
        // The next letter of the same case and locale. A small d's bowl draws
        // all of a c, and a j's stem and dot lie on an i's: those two traces
        // complete the letter, as they would on paper.
        const writer::TracingLetter& other = set.get(l.uk, l.upper, static_cast<char>('a' + (l.name - 'a' + 1) % 26));
        const bool contains = !l.upper && (l.name == 'c' || l.name == 'i');
        EXPECT_EQ(trace(l, other, true), contains) << "traced as " << label(other);
        const writer::TracingLetter& otherCase = set.get(l.uk, !l.upper, l.name);
        EXPECT_FALSE(trace(l, otherCase, true)) << "traced as " << label(otherCase);
    }
}

TEST(TracingLettersTest, TheUkLettersDifferOnlyWhereTheirHandwritingDoes)
{
    const writer::TracingLetterSet& set = letters();
    std::vector<std::string> differ;
    for (unsigned i = 0; i < 52; ++i)
        if (set.letters[i].points != set.letters[i + 52].points) differ.push_back(label(set.letters[i + 52]));
    EXPECT_EQ(differ, (std::vector<std::string>{"uk upper g", "uk lower l", "uk lower t"}));
}

TEST(TracingLettersTest, BadSourcesNameTheirLine)
{
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"unknown command", "letter us upper a\nstroke M 1 1 Q 2 2\n", ":2: unknown stroke command"},
        {"strokes too close", "letter us upper a\nstroke M 10 10 L 10 40\nstroke M 10 50 L 40 50\n",
         ":3: a stroke must start"},
        {"one-point stroke", "letter us upper a\nstroke M 10 10 L 10 10\n", ":2: a stroke needs at least two points"},
        {"join elsewhere", "letter us upper a\nstroke M 10 10 L 10 40\nstroke join M 10 40 L 40 40\n",
         ":3: only the UK capital G"},
        {"outside the frame", "letter us upper a\nstroke M 10 10 L 10 400\n", ":2: a point lies outside"},
        {"missing letters", "letter us upper a\nstroke M 10 10 L 10 40\n", "no us upper b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writer::parseStrokeSource(c.text, "x.txt");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace
