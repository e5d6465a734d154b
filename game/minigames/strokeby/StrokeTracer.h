#pragma once
// How the tracing machine judges a child's stylus against a letter's strokes.
//
// A letter is a list of reference points (20.12 screen positions, one per
// frame of the filling letter's art). Two consecutive points 25 px or more
// apart mean the pen was lifted: a new stroke starts there. Strokes are traced
// in order, each from its first point to its last. The stylus must go down
// near the stroke's start mark; while it moves, the progress jumps forward to
// the reference point nearest to it, searching along the current stroke only
// and never past a sharp bend, so the colour follows the stylus and never
// runs ahead. Straying from the stroke, wandering 25 px without progress, or
// lifting the stylus fails the stroke. Lenient tracing widens every tolerance
// by 5 px, keeps the progress after a failure and does not count a lift.
//
// The tracer only decides; its owner shows the frames and marks and plays the
// sounds through Hooks. Nothing here draws or plays, so the rules can be
// checked on synthetic points.

#include <cstdint>
#include <vector>

#include "dslib/core/Vector.h"

namespace game {

class StrokeTracer {
public:
    using Point = dslib::basic_sVector<int>;

    enum FailureType : std::uint32_t { LIFT_FORGIVEN = 0, OFF_PATH = 1, LIFTED = 2 };

    // What the owner does for the tracer. Every hook may be left as it is.
    class Hooks {
    public:
        virtual ~Hooks() = default;
        // The filling letter shows this frame.
        virtual void showFrame(unsigned /*frame*/) {}
        // The start mark shows at point (a new stroke, or where to resume).
        virtual void showStartMark(const Point& /*point*/) {}
        // A stroke was set up: its index, and where it ends (the end mark).
        virtual void strokeSetUp(unsigned /*stroke*/, const Point& /*end*/) {}
        // The stylus went down on the start mark: marks and demonstrations go.
        virtual void penWentDown() {}
        // The current stroke's last point was reached. The owner starts the
        // next stroke, a tutorial, or ends the letter (lastStroke: the letter's
        // last point was reached).
        virtual void strokeFinished(bool /*lastStroke*/) {}
        // The third counted failure since the last run (failures is back at 0).
        virtual void failureRun(FailureType /*type*/) {}
        // The writing sound: keep it going (on) or stop it.
        virtual void writingSound(bool /*on*/) {}
    };

    // Tolerances in 20.12 pixels.
    static constexpr std::int32_t NEAR = fx::fromPixels(15);
    static constexpr std::int32_t START = fx::fromPixels(25);
    static constexpr std::int32_t WANDER = fx::fromPixels(25);
    static constexpr std::int32_t STROKE_GAP = fx::fromPixels(25);
    static constexpr std::int32_t LENIENT_ADJUSTMENT = fx::fromPixels(5);
    // The search stops at a segment turning away by more than about 101.5
    // degrees (dot product of unit directions below -0.2).
    static constexpr std::int32_t BEND = -819;
    // The frame where the UK capital G's bar begins, drawn on from its arc
    // without a lift.
    static constexpr unsigned UK_G_SPLIT_FRAME = 21;

    explicit StrokeTracer(Hooks* hooks = nullptr) : hooks(hooks ? hooks : &s_noHooks) {}

    void setHooks(Hooks* h) { hooks = h ? h : &s_noHooks; }

    // The first point of every stroke, ascending, starting with 0 (empty for
    // no points). splitAtUkG adds UK_G_SPLIT_FRAME whatever its distance.
    static std::vector<std::uint32_t> findStrokeStarts(const std::vector<Point>& points, bool splitAtUkG);

    // A new letter: its points and strokes; the progress, the strokes and the
    // failures start again. The first stroke is not set up yet.
    void setLetter(std::vector<Point> points, bool splitAtUkG);

    // Sets up stroke strokeCounter (start and end marks); false, with nothing
    // changed, when no stroke is left.
    bool startNewStroke();

    // One input snapshot while tracing: the touch point, whether the stylus
    // touches now and touched in the previous frame, and how far it moved.
    void touch(const Point& pos, bool down, bool held, const Point& delta);

    // Moves the progress forward to the reference point nearest the touch;
    // true when it moved. A touch near no point of the stroke fails it.
    bool advanceToFrameClosestTo(const Point& pos);
    void strokeFailed(FailureType type);

    std::int32_t getLevelAdjustment() const { return strict ? 0 : LENIENT_ADJUSTMENT; }
    // -1 (as unsigned) without points, like the art it mirrors.
    std::uint32_t getMaxFrameIndex() const { return static_cast<std::uint32_t>(refPoints.size()) - 1; }
    std::uint32_t getMaxStrokeIndex() const { return static_cast<std::uint32_t>(strokeStarts.size()) - 1; }

    // The state, named as the machine shows it (read freely; the owner sets
    // strict, and strokeCounter when a failure run sends the tutorial back).
    std::uint32_t strict = 1;
    std::uint32_t penDown = 0;
    std::uint32_t currentFrame = 0;
    std::uint32_t strokeCounter = 0;
    std::uint32_t strokeFirstFrame = 0;
    std::uint32_t strokeLastFrame = 0;
    Point targetPoint;
    std::int32_t travelled = 0;
    std::vector<Point> refPoints;
    std::vector<std::uint32_t> strokeStarts;
    std::int32_t failures = 0;

    // 20.12 distance, rounded down.
    static std::int32_t distance(const Point& a, const Point& b);

private:
    void progressed();

    Hooks* hooks;
    static inline Hooks s_noHooks;
};

} // namespace game
