// Every tracing letter of both locales, read from the one source its art is
// made from: the tracer finds the strokes the source gives, a trace that
// follows the letter's strokes completes it, and a trace of another letter
// does not.

#include "game/minigames/strokeby/StrokeTracer.h"
#include "lib/SourceText.h"
#include "lib/StrokeSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tracing_letters_test {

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

// The school model, stroke by stroke: each stroke as the points it passes
// through in order ("x y, x y, ..."), strokes parted by "|". The pen stays
// down where the model goes on: b, h, m, n, p and r go down the stem, back
// up it and over; the capital G goes round, up and in along its bar. Round
// letters start at the top right and go against the clock.
struct ModelLetter {
    const char* letter; // "us upper a"; a uk letter not listed is the us one
    const char* strokes;
};
const ModelLetter kSchoolModel[] = {
    {"us upper a", "60 15, 28 115 | 60 15, 92 115 | 40 80, 80 80"},
    {"us upper b", "32 15, 32 115 | 32 15, 58 15, 80 40, 58 65, 88 90, 62 115, 32 115"},
    {"us upper c", "83 30, 27 65, 83 100"},
    {"us upper d", "32 15, 32 115 | 32 15, 50 15, 90 65, 50 115, 32 115"},
    {"us upper e", "32 15, 32 115 | 32 15, 88 15 | 32 65, 80 65 | 32 115, 88 115"},
    {"us upper f", "32 15, 32 115 | 32 15, 88 15 | 32 65, 80 65"},
    {"us upper g", "83 30, 27 65, 60 115, 90 86, 93 65, 64 65"},
    {"us upper h", "30 15, 30 115 | 90 15, 90 115 | 30 65, 90 65"},
    {"us upper i", "60 15, 60 115 | 42 15, 78 15 | 42 115, 78 115"},
    {"us upper j", "80 15, 80 90, 60 115, 40 90"},
    {"us upper k", "32 15, 32 115 | 88 15, 32 70, 88 115"},
    {"us upper l", "32 15, 32 115, 85 115"},
    {"us upper m", "25 15, 25 115 | 25 15, 60 80, 95 15, 95 115"},
    {"us upper n", "28 15, 28 115 | 28 15, 92 115, 92 15"},
    {"us upper o", "60 15, 27 65, 60 115, 93 65, 60 15"},
    {"us upper p", "32 15, 32 115 | 32 15, 55 15, 80 40, 55 65, 32 65"},
    {"us upper q", "60 15, 27 65, 60 115, 93 65, 60 15 | 65 90, 92 120"},
    {"us upper r", "32 15, 32 115 | 32 15, 55 15, 80 40, 55 65, 32 65, 88 115"},
    {"us upper s", "84 28, 60 15, 32 40, 60 65, 88 90, 60 115, 36 102"},
    {"us upper t", "60 15, 60 115 | 28 15, 92 15"},
    {"us upper u", "28 15, 28 85, 60 115, 92 85, 92 15"},
    {"us upper v", "28 15, 60 115, 92 15"},
    {"us upper w", "22 15, 40 115, 60 45, 80 115, 98 15"},
    {"us upper x", "30 15, 90 115 | 90 15, 30 115"},
    {"us upper y", "30 15, 60 65 | 90 15, 60 65, 60 115"},
    {"us upper z", "30 15, 90 15, 30 115, 90 115"},
    {"us lower a", "76 72, 37 90, 60 115, 80 78, 83 65, 83 115"},
    {"us lower b", "37 15, 37 115, 37 90, 60 65, 83 90, 60 115, 38 99"},
    {"us lower c", "76 72, 37 90, 76 108"},
    {"us lower d", "76 72, 37 90, 60 115, 80 78, 83 15, 83 115"},
    {"us lower e", "38 90, 83 90, 60 65, 37 90, 60 115, 76 108"},
    {"us lower f", "78 23, 66 16, 52 30, 52 115 | 38 65, 72 65"},
    {"us lower g", "76 72, 37 90, 60 115, 80 78, 83 65, 83 126, 68 139, 55 132"},
    {"us lower h", "37 15, 37 115, 37 85, 60 65, 83 85, 83 115"},
    {"us lower i", "60 65, 60 115 | 60 42, 60 46"},
    {"us lower j", "68 65, 68 126, 55 139, 44 132 | 68 42, 68 46"},
    {"us lower k", "37 15, 37 115 | 80 65, 37 92, 82 115"},
    {"us lower l", "60 15, 60 115"},
    {"us lower m", "30 65, 30 115, 30 85, 45 65, 60 85, 60 115, 60 85, 75 65, 90 85, 90 115"},
    {"us lower n", "37 65, 37 115, 37 85, 60 65, 83 85, 83 115"},
    {"us lower o", "60 65, 37 90, 60 115, 83 90, 60 65"},
    {"us lower p", "37 65, 37 139, 37 90, 60 65, 83 90, 60 115, 38 99"},
    {"us lower q", "76 72, 37 90, 60 115, 80 78, 83 65, 83 139"},
    {"us lower r", "40 65, 40 115, 40 85, 60 67, 75 73"},
    {"us lower s", "77 71, 60 65, 40 77, 60 89, 80 102, 60 115, 43 108"},
    {"us lower t", "60 30, 60 115 | 42 65, 78 65"},
    {"us lower u", "37 65, 37 95, 60 115, 83 95, 83 65, 83 115"},
    {"us lower v", "37 65, 60 115, 83 65"},
    {"us lower w", "30 65, 45 115, 60 75, 75 115, 90 65"},
    {"us lower x", "37 65, 83 115 | 83 65, 37 115"},
    {"us lower y", "37 65, 60 115 | 83 65, 51 139"},
    {"us lower z", "37 65, 83 65, 37 115, 83 115"},
    // The UK capital G is one movement too, which the machine splits where
    // the bar begins; the small l and t end in a flick.
    {"uk upper g", "83 30, 27 65, 60 115, 93 65 | 86 65, 64 65"},
    {"uk lower l", "60 15, 60 103, 72 115, 80 114"},
    {"uk lower t", "55 30, 55 103, 67 115, 75 114 | 40 65, 74 65"},
};

using Stroke = std::vector<writer::StrokePoint>;

std::vector<Stroke> parseModel(const std::string& text)
{
    std::vector<Stroke> strokes(1);
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "|") {
            strokes.emplace_back();
            continue;
        }
        writer::StrokePoint p;
        p.x = std::stoi(word);
        in >> word;
        p.y = std::stoi(word);
        strokes.back().push_back(p);
    }
    return strokes;
}

// Whether the stroke starts at the first model point, ends at the last and
// passes every one between in order, each within tolerance.
bool follows(const Stroke& drawn, const Stroke& model)
{
    constexpr double kTolerance = 5;
    auto near = [](const writer::StrokePoint& a, const writer::StrokePoint& b) {
        return std::hypot(a.x - b.x, a.y - b.y) <= kTolerance;
    };
    if (drawn.empty() || !near(drawn.front(), model.front()) || !near(drawn.back(), model.back())) return false;
    std::size_t next = 0;
    for (const writer::StrokePoint& p : drawn)
        if (next < model.size() && near(p, model[next])) ++next;
    return next == model.size();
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

TEST(TracingLettersTest, EveryLetterIsWrittenAsTheSchoolModelWritesIt)
{
    const writer::TracingLetterSet& set = letters();
    for (const writer::TracingLetter& l : set.letters) {
        SCOPED_TRACE(label(l));
        const ModelLetter* model = nullptr;
        for (const std::string& name : {label(l), "us" + label(l).substr(2)})
            for (const ModelLetter& m : kSchoolModel)
                if (!model && name == m.letter) model = &m;
        ASSERT_NE(model, nullptr);
        const std::vector<Stroke> strokes = parseModel(model->strokes);
        ASSERT_EQ(l.strokeStarts.size(), strokes.size()) << "pen lifts";
        for (std::size_t s = 0; s < strokes.size(); ++s) {
            const auto begin = l.points.begin() + l.strokeStarts[s];
            const auto end = s + 1 < strokes.size() ? l.points.begin() + l.strokeStarts[s + 1] : l.points.end();
            EXPECT_TRUE(follows(Stroke(begin, end), strokes[s])) << "stroke " << s + 1 << " against " << model->strokes;
        }
    }
}

// The grey letter's strokes are the widest: with their round ends they stay
// clear of the frame's outer rows and columns, so no letter is cut (the
// painted letter draws the same points with thinner strokes).
TEST(TracingLettersTest, EveryLetterFitsItsFrame)
{
    const writer::TracingLetterSet& set = letters();
    for (const writer::TracingLetter& l : set.letters) {
        SCOPED_TRACE(label(l));
        int width = 0;
        for (const std::string& svg : {writer::tracingDisabledSvg(set, l), writer::tracingPaintSvg(set, l)}) {
            const std::string key = "stroke-width=\"";
            for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1))
                width = std::max(width, std::stoi(svg.substr(at + key.size())));
        }
        ASSERT_GT(width, 0);
        const double reach = width / 2.0 + 1; // the stroke's half width and its anti-aliased rim
        for (const writer::StrokePoint& p : l.points) {
            EXPECT_GE(p.x - reach, 1) << p.x << "," << p.y;
            EXPECT_GE(p.y - reach, 1) << p.x << "," << p.y;
            EXPECT_LE(p.x + reach, set.frameWidth - 1) << p.x << "," << p.y;
            EXPECT_LE(p.y + reach, set.frameHeight - 1) << p.x << "," << p.y;
        }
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

} // namespace tracing_letters_test
