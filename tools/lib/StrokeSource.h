#pragma once

// The readable source of the tracing letters: every letter's strokes, in the
// order and direction a child learns to write them. One source gives both the
// letter art (a grey letter, and a letter that fills with colour frame by
// frame) and the reference points the tracing checks against, so the two
// cannot disagree.
//
//   frame 110 140 center 55 70     # frame size and pivot in pixels
//   step 7                         # spacing of the reference points
//   letter us upper a              # locale us or uk, upper or lower, a-z
//   stroke M 55 12 L 25 112        # one stroke: M x y, then L x y and
//   stroke M 55 12 L 85 112        #   A cx cy rx ry from to (an ellipse arc,
//   stroke M 36 78 L 74 78         #   degrees, 0 right, 90 down)
//   letter uk upper g
//   stroke points 21 A ...         # exactly 21 points for this stroke
//   stroke join M ... L ...        # goes on without a lift (UK capital G only)
//
// A uk letter not given is the us letter. An arc starts where the stroke
// stands (a line joins them when they differ); a stroke may start with an arc.
// Each stroke is sampled at equal spacing along its path (points rounded to
// whole pixels, a repeated point dropped). The checks: every stroke has at
// least two points, consecutive points of a stroke lie under 25 px apart, a
// stroke starts 25 px or more from the end of the one before (a join starts
// at point 21 and only in the UK capital G), and every letter of both locales
// is given.

#include <array>
#include <string>
#include <vector>

namespace writer {

struct StrokePoint {
    int x = 0, y = 0;
    friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

struct TracingLetter {
    bool uk = false;
    bool upper = true;
    char name = 'a';
    // All points in drawing order, strokes one after another.
    std::vector<StrokePoint> points;
    // Index of the first point of every stroke.
    std::vector<unsigned> strokeStarts;
    int line = 0;
};

struct TracingLetterSet {
    int frameWidth = 110, frameHeight = 140;
    int centerX = 55, centerY = 70;
    double step = 7;
    // Index: (uk ? 52 : 0) + (upper ? 0 : 26) + letter.
    std::array<TracingLetter, 104> letters;

    static unsigned indexOf(bool uk, bool upper, char name)
    {
        return (uk ? 52u : 0u) + (upper ? 0u : 26u) + static_cast<unsigned>(name - 'a');
    }
    const TracingLetter& get(bool uk, bool upper, char name) const { return letters[indexOf(uk, upper, name)]; }
};

// Throws SourceError naming the file and line.
TracingLetterSet parseStrokeSource(const std::string& text, const std::string& file);

// The sprite's resource name, e.g. "minigames/Strokeby/letters/en-gb/g/upper_g".
std::string tracingSpriteName(const TracingLetter& letter, bool disabled);

// An SVG strip of the filling letter: frame i (at x = i * frameWidth) shows
// the letter coloured up to point i.
std::string tracingPaintSvg(const TracingLetterSet& set, const TracingLetter& letter);
// The grey letter, one frame.
std::string tracingDisabledSvg(const TracingLetterSet& set, const TracingLetter& letter);
// The mkrdt source of both sprites of a letter, naming the two PNG strips;
// every frame of the filling letter carries a "vulnerablebox" centred on its
// point.
std::string tracingRdtSource(const TracingLetterSet& set, const TracingLetter& letter, const std::string& paintPng,
                             const std::string& disabledPng);

} // namespace writer
