/*
 * Turns the stroke source into reference points for each letter, and those points into SVG art and
 * sprite source text. Each stroke line is expanded to a dense path, sampled at equal spacing,
 * rounded and checked before it joins the current letter. The generators draw and place boxes from
 * these same points, one frame per point, so frame i, its strip position and its box all depend on
 * the point order. They find joined strokes again from the distance between points, which is why
 * the parser enforces STROKE_GAP so strictly.
 */
#include "lib/StrokeSource.h"

#include "lib/SourceText.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>

namespace writer {

namespace {

constexpr double PI = 3.14159265358979323846;
// The tracing machine's rule: a jump this long (pixels) lifts the pen.
constexpr double STROKE_GAP = 25;
// The one stroke that goes on without a lift, where the machine splits it.
constexpr unsigned JOIN_FRAME = 21;

// Unrounded position, so that a point is rounded only once, after sampling.
struct P {
    double x, y;
};

double dist(const P& a, const P& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The path of one stroke as a dense polyline.
std::vector<P> strokePath(const std::vector<std::string>& w, std::size_t first, const std::string& file, int n)
{
    std::vector<P> path;
    std::size_t i = first;
    // Takes the next word and moves i on, so the order of the calls decides which value is which.
    auto number = [&]() {
        if (i >= w.size()) throw SourceError(file, n, "a stroke command lacks a number");
        return parseNumber(w[i++], file, n);
    };
    while (i < w.size()) {
        const std::string cmd = w[i++];
        if (cmd == "M") {
            if (!path.empty()) throw SourceError(file, n, "'M' only starts a stroke");
            // Declarators in one declaration are evaluated left to right, which ensures x is read
            // before y. The arc below relies on the same rule.
            const double x = number(), y = number();
            path.push_back({x, y});
        } else if (cmd == "L") {
            if (path.empty()) throw SourceError(file, n, "'L' before the stroke has started");
            const double x = number(), y = number();
            path.push_back({x, y});
        } else if (cmd == "A") {
            const double cx = number(), cy = number(), rx = number(), ry = number(), a0 = number(), a1 = number();
            // About one piece per degree and at least 8, so a quarter circle is cut into 90 pieces
            // and a tiny arc still bends.
            const int pieces = std::max(8, static_cast<int>(std::fabs(a1 - a0)));
            // Includes both ends, giving pieces + 1 points. If the path has already begun, the
            // step to the first of them is a straight line.
            for (int k = 0; k <= pieces; ++k) {
                const double a = (a0 + (a1 - a0) * k / pieces) * PI / 180;
                path.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
            }
        } else
            throw SourceError(file, n, "unknown stroke command '" + cmd + "' (M, L or A)");
    }
    if (path.empty()) throw SourceError(file, n, "an empty stroke");
    return path;
}

// Points at equal spacing along the path: count of them, or as many as the
// step asks (at least two).
std::vector<StrokePoint> sample(const std::vector<P>& path, double step, unsigned count)
{
    double length = 0;
    for (std::size_t k = 1; k < path.size(); ++k)
        length += dist(path[k - 1], path[k]);
    // Rounds the number of gaps up, so the spacing does not exceed the step: a length of 20 with
    // step 7 gives 3 gaps, thus 4 points 6.67 apart. A path without length still asks for two.
    if (count == 0) count = std::max(2u, static_cast<unsigned>(std::ceil(length / step)) + 1);
    std::vector<StrokePoint> out;
    std::size_t seg = 1;
    double segStart = 0;
    for (unsigned k = 0; k < count; ++k) {
        const double at = count > 1 ? length * k / (count - 1) : 0;
        // The distance only grows with k, so the walk goes on from the segment reached last. It
        // stops at the final segment even if rounding puts the target slightly past the end.
        while (seg + 1 < path.size() && segStart + dist(path[seg - 1], path[seg]) < at) {
            segStart += dist(path[seg - 1], path[seg]);
            ++seg;
        }
        P p = path[0];
        if (path.size() > 1) {
            const double len = dist(path[seg - 1], path[seg]);
            // Guards against repeated path points, whose segment has no length to divide by, and
            // keeps rounding from overshooting the segment.
            const double t = len > 0 ? std::min(1.0, (at - segStart) / len) : 0;
            p = {path[seg - 1].x + (path[seg].x - path[seg - 1].x) * t,
                 path[seg - 1].y + (path[seg].y - path[seg - 1].y) * t};
        }
        const StrokePoint q{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
        // Only a direct repeat is dropped, so a path that crosses itself keeps both visits. The
        // result can hold fewer points than count, which callers must check.
        if (out.empty() || !(out.back() == q)) out.push_back(q);
    }
    return out;
}

double pointGap(const StrokePoint& a, const StrokePoint& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

TracingLetterSet parseStrokeSource(const std::string& text, const std::string& file)
{
    TracingLetterSet set;
    // Uses the same index as the letters, to catch letters given twice and find those left out.
    std::array<bool, 104> given{};
    TracingLetter* current = nullptr;
    // Runs when the next letter starts and once more after the last line. It blames the line where
    // the letter began; the null before the first letter is ignored.
    auto finish = [&](TracingLetter* l) {
        if (l && l->strokeStarts.empty()) throw SourceError(file, l->line, "a letter without strokes");
    };
    for (const SourceLine& line : readSourceLines(text, file)) {
        const auto& w = line.words;
        const int n = line.number;
        if (w[0] == "frame") {
            if (w.size() != 6 || w[3] != "center") throw SourceError(file, n, "expected 'frame W H center X Y'");
            // The size is read before the center because it sets the center's upper limits.
            set.frameWidth = static_cast<int>(parseInteger(w[1], 8, 1024, file, n));
            set.frameHeight = static_cast<int>(parseInteger(w[2], 8, 1024, file, n));
            set.centerX = static_cast<int>(parseInteger(w[4], 0, set.frameWidth, file, n));
            set.centerY = static_cast<int>(parseInteger(w[5], 0, set.frameHeight, file, n));
        } else if (w[0] == "step") {
            if (w.size() != 2) throw SourceError(file, n, "expected 'step PIXELS'");
            // Takes effect for the strokes that follow, since each is sampled as its line is read.
            set.step = parseNumber(w[1], file, n);
            // Points spaced at the gap or wider would count as pen lifts within a stroke.
            if (!(set.step >= 1 && set.step < STROKE_GAP))
                throw SourceError(file, n, "the step must be 1 to 24 pixels");
        } else if (w[0] == "letter") {
            finish(current);
            if (w.size() != 4 || (w[1] != "us" && w[1] != "uk") || (w[2] != "upper" && w[2] != "lower") ||
                w[3].size() != 1 || w[3][0] < 'a' || w[3][0] > 'z')
                throw SourceError(file, n, "expected 'letter us|uk upper|lower a-z'");
            const unsigned index = TracingLetterSet::indexOf(w[1] == "uk", w[2] == "upper", w[3][0]);
            if (given[index]) throw SourceError(file, n, "letter given twice");
            given[index] = true;
            // Points into the fixed array inside set, so it stays valid while other letters are
            // filled in.
            current = &set.letters[index];
            *current = TracingLetter{w[1] == "uk", w[2] == "upper", w[3][0], {}, {}, n};
        } else if (w[0] == "stroke") {
            if (!current) throw SourceError(file, n, "a stroke before any letter");
            std::size_t i = 1;
            unsigned count = 0;
            bool join = false;
            // The options have a fixed order, "points N" before "join"; the path commands start at
            // the word after them.
            if (i + 1 < w.size() && w[i] == "points") {
                count = static_cast<unsigned>(parseInteger(w[i + 1], 2, 1000, file, n));
                i += 2;
            }
            if (i < w.size() && w[i] == "join") {
                join = true;
                ++i;
            }
            // A count of 0 leaves the number of points to the step.
            std::vector<StrokePoint> pts = sample(strokePath(w, i, file, n), set.step, count);
            if (join) {
                // Compares rounded points, so the two strokes must meet on the same pixel.
                if (current->points.empty() || !(pts.front() == current->points.back()))
                    throw SourceError(file, n, "a joined stroke starts where the stroke before it ends");
                // The shared point is already stored as the end of the previous stroke; keeping it
                // would give two frames for one place.
                pts.erase(pts.begin());
                // The size is tested before the new points are added, so the joined stroke begins
                // at index 21. The strokes before it must yield exactly 21 points after repeats
                // are dropped.
                if (!current->uk || !current->upper || current->name != 'g' || current->points.size() != JOIN_FRAME)
                    throw SourceError(file, n, "only the UK capital G goes on without a lift, at point 21");
            }
            // Comes after the shared point is removed, so a joined stroke must add two points of
            // its own.
            if (pts.size() < 2) throw SourceError(file, n, "a stroke needs at least two points");
            // Catches a "points" count that is too low: 3 points on a 100 px line lie 50 px apart.
            // Rounding can also widen a gap that was just under the limit.
            for (std::size_t k = 1; k < pts.size(); ++k)
                if (pointGap(pts[k - 1], pts[k]) >= STROKE_GAP)
                    throw SourceError(file, n, "points of one stroke lie 25 px or more apart");
            // A nearer start would look like a stroke that goes on, and strokesUpTo would draw a
            // line across the lift.
            if (!join && !current->points.empty() && pointGap(current->points.back(), pts.front()) < STROKE_GAP)
                throw SourceError(file, n, "a stroke must start 25 px or more from the end of the one before");
            for (const StrokePoint& p : pts)
                if (p.x < 0 || p.y < 0 || p.x >= set.frameWidth || p.y >= set.frameHeight)
                    throw SourceError(file, n, "a point lies outside the frame");
            // Taken before the points are added, so it is the index of this stroke's first point.
            current->strokeStarts.push_back(static_cast<unsigned>(current->points.size()));
            current->points.insert(current->points.end(), pts.begin(), pts.end());
        } else
            throw SourceError(file, n, "unknown line '" + w[0] + "'");
    }
    finish(current);
    // The first 52 slots are the us letters, upper case before lower. Slot 30 is 26 + 4, the lower
    // case 'e'. A missing letter has no line to name, so the error gives 0.
    for (unsigned i = 0; i < 52; ++i)
        if (!given[i]) {
            const char name = static_cast<char>('a' + i % 26);
            throw SourceError(file, 0, std::string("no us ") + (i < 26 ? "upper " : "lower ") + name);
        }
    for (unsigned i = 52; i < 104; ++i)
        if (!given[i]) {
            // Needs the check above first, so that the us letter 52 slots earlier is known to
            // exist. Only the locale changes, which gives the copy its own sprite path; its line
            // stays that of the us letter.
            set.letters[i] = set.letters[i - 52];
            set.letters[i].uk = true;
        }
    return set;
}

// The letter is both a folder and part of the file name: a disabled us lower b ends in
// "b/lower_b_disabled".
std::string tracingSpriteName(const TracingLetter& letter, bool disabled)
{
    std::string name = "minigames/Strokeby/letters/";
    if (letter.uk) name += "en-gb/";
    name += letter.name;
    name += letter.upper ? "/upper_" : "/lower_";
    name += letter.name;
    if (disabled) name += "_disabled";
    return name;
}

namespace {

constexpr const char* PAINT_COLOURS[] = {"#e53e3e", "#dd6b20", "#38a169", "#3182ce", "#805ad5", "#d53f8c"};
constexpr int PAINT_WIDTH = 12;
constexpr int GREY_WIDTH = 16;

// Polylines of the strokes up to point last (all points when last is past the end).
std::string strokesUpTo(const TracingLetter& letter, std::size_t last, const char* colour, int width)
{
    std::ostringstream out;
    for (std::size_t s = 0; s < letter.strokeStarts.size(); ++s) {
        const std::size_t begin = letter.strokeStarts[s];
        const std::size_t end = s + 1 < letter.strokeStarts.size() ? letter.strokeStarts[s + 1] : letter.points.size();
        // Strokes are stored in drawing order, so once one starts after last, the rest do too.
        if (begin > last) break;
        // The last point itself is drawn, hence the + 1; the stroke's own end limits it when last
        // lies further on.
        const std::size_t stop = std::min(end, last + 1);
        // A joined stroke continues from the point before it.
        const std::size_t from =
            (s > 0 && pointGap(letter.points[begin - 1], letter.points[begin]) < STROKE_GAP) ? begin - 1 : begin;
        out << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width
            << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
        for (std::size_t k = from; k < stop; ++k)
            out << letter.points[k].x << ',' << letter.points[k].y << ' ';
        // A polyline with one point draws nothing. Repeating the point makes a line of no length,
        // which the round caps turn into a dot.
        if (stop - from == 1) out << letter.points[from].x << ',' << letter.points[from].y;
        out << "\"/>\n";
    }
    return out.str();
}

// A point or box parameter as the engine reads it: whole pixels, each a
// little-endian 32-bit word. (mkrdt's "point" and "box" store 20.12 values,
// which the sprites' readers would take for pixels.)
std::string rawWords(std::initializer_list<int> values)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int v : values) {
        // The unsigned form makes the shifts well defined for negative values: a box around a
        // point at x = 0 starts at -1 and is written as ffffffff. 55 becomes 37000000.
        const auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) {
            const unsigned byte = (u >> (8 * b)) & 0xff;
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

} // namespace

std::string tracingPaintSvg(const TracingLetterSet& set, const TracingLetter& letter)
{
    const std::size_t frames = letter.points.size();
    // Goes by the letter alone, so upper and lower case and both locales match: 'h' is 7, and 7 %
    // 6 picks the second colour.
    const char* colour = PAINT_COLOURS[(letter.name - 'a') % 6];
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << set.frameWidth * frames << "\" height=\""
        << set.frameHeight << "\">\n";
    // Each frame draws the letter again from its first point, so it stands alone. With a width of
    // 110, frame 3 starts at x = 330.
    for (std::size_t i = 0; i < frames; ++i)
        out << "<g transform=\"translate(" << set.frameWidth * i << ",0)\">\n"
            << strokesUpTo(letter, i, colour, PAINT_WIDTH) << "</g>\n";
    out << "</svg>\n";
    return out.str();
}

// Passing the number of points as last draws every stroke in full. The thin white line comes
// second so that it lies on top of the grey.
std::string tracingDisabledSvg(const TracingLetterSet& set, const TracingLetter& letter)
{
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << set.frameWidth << "\" height=\"" << set.frameHeight
        << "\">\n"
        << strokesUpTo(letter, letter.points.size(), "#b4b4b4", GREY_WIDTH)
        << strokesUpTo(letter, letter.points.size(), "#ffffff", 2) << "</svg>\n";
    return out.str();
}

std::string tracingRdtSource(const TracingLetterSet& set, const TracingLetter& letter, const std::string& paintPng,
                             const std::string& disabledPng)
{
    std::ostringstream out;
    out << "sprite " << tracingSpriteName(letter, false) << "\nformat rgba4444\n";
    // The part offsets must match the translate steps in tracingPaintSvg, or frames would be cut
    // across two drawings.
    for (std::size_t i = 0; i < letter.points.size(); ++i)
        out << "frame " << paintPng << " part " << set.frameWidth * i << " 0 " << set.frameWidth << ' '
            << set.frameHeight << "\n";
    // Two words of 4 bytes each; both sprites use this line, so they share one pivot.
    const std::string center = "param center raw 4 " + rawWords({set.centerX, set.centerY}) + " key -1 -1\n";
    out << center;
    // A 2 px box (x, y, width, height) around each point: its centre is the point itself.
    for (std::size_t i = 0; i < letter.points.size(); ++i)
        out << "param vulnerablebox raw 5 " << rawWords({letter.points[i].x - 1, letter.points[i].y - 1, 2, 2})
            << " key " << i << " 0\n";
    // The disabled sprite has a single frame that uses its whole PNG, so it needs no part and gets
    // no boxes.
    out << "sprite " << tracingSpriteName(letter, true) << "\nformat rgba4444\n"
        << "frame " << disabledPng << "\n"
        << center;
    return out.str();
}

} // namespace writer
