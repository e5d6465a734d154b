/*
 * Cuts a letter's reference points into strokes and turns each stylus snapshot into progress, a
 * failure or a finished stroke. setLetter comes first, then startNewStroke for each stroke; touch
 * does the rest, with advanceToFrameClosestTo searching ahead, progressed moving the target on and
 * strokeFailed putting the pen back to a mark. They share penDown, which stays 1 from a hit on the
 * mark until a failure, a new stroke or a new letter.
 */
#include "game/minigames/strokeby/StrokeTracer.h"

#include <limits>
#include <utility>

namespace game {

namespace {

using Point = StrokeTracer::Point;

struct Unit {
    std::int64_t x = 0, y = 0, z = 0;
};

// Each component of b - a as a 20.12 quotient of the difference's length.
Unit unitDirection(const Point& a, const Point& b)
{
    const std::int64_t dx = std::int64_t(b.x.raw()) - a.x.raw();
    const std::int64_t dy = std::int64_t(b.y.raw()) - a.y.raw();
    const std::int64_t dz = std::int64_t(b.z.raw()) - a.z.raw();
    const std::int64_t len = StrokeTracer::distance(a, b);
    // Equal points have no direction. The zero unit gives a dot product of 0, which is above BEND
    // and so does not end the search.
    if (len == 0) return {};
    return {fx::div64(dx, len), fx::div64(dy, len), fx::div64(dz, len)};
}

std::int64_t dot(const Unit& a, const Unit& b)
{
    return fx::roundProduct64(a.x * b.x + a.y * b.y + a.z * b.z);
}

} // namespace

std::int32_t StrokeTracer::distance(const Point& a, const Point& b)
{
    const Point d = b - a;
    return d.getLen().raw();
}

std::vector<std::uint32_t> StrokeTracer::findStrokeStarts(const std::vector<Point>& points, bool splitAtUkG)
{
    std::vector<std::uint32_t> starts;
    if (points.empty()) return starts;
    starts.push_back(0);
    for (std::uint32_t j = 1; j < points.size(); ++j)
        if (distance(points[j - 1], points[j]) >= STROKE_GAP || (splitAtUkG && j == UK_G_SPLIT_FRAME))
            starts.push_back(j);
    return starts;
}

void StrokeTracer::setLetter(std::vector<Point> points, bool splitAtUkG)
{
    refPoints = std::move(points);
    strokeStarts = findStrokeStarts(refPoints, splitAtUkG);
    penDown = 0;
    currentFrame = 0;
    strokeCounter = 0;
    strokeFirstFrame = 0;
    strokeLastFrame = 0;
    travelled = 0;
    failures = 0;
    targetPoint = Point();
}

bool StrokeTracer::startNewStroke()
{
    const std::uint32_t s = strokeCounter;
    // With no strokes getMaxStrokeIndex wraps to the largest unsigned value, so the range test
    // alone would let the read through.
    if (strokeStarts.empty() || s > getMaxStrokeIndex()) return false;
    strokeFirstFrame = strokeStarts[s];
    // Starts 0 and 12 in a letter of 20 points make frames 0 to 11 the first stroke and 12 to 19
    // the second.
    strokeLastFrame = s < getMaxStrokeIndex() ? strokeStarts[s + 1] - 1 : getMaxFrameIndex();
    currentFrame = strokeFirstFrame;
    targetPoint = refPoints[strokeFirstFrame];
    hooks->showStartMark(targetPoint);
    hooks->strokeSetUp(s, refPoints[strokeLastFrame]);
    penDown = 0;
    // From here on strokeCounter is one more than the index of the stroke being traced; the hooks
    // above still see the old value.
    strokeCounter += 1;
    return true;
}

void StrokeTracer::touch(const Point& pos, bool down, bool held, const Point& delta)
{
    if (refPoints.empty()) return;
    const std::int32_t a = getLevelAdjustment();
    if (!down) {
        if (held && penDown == 1) strokeFailed(strict ? LIFTED : LIFT_FORGIVEN);
        hooks->writingSound(false);
        return;
    }
    if (!held && penDown == 0) {
        // The stylus goes down: only on the start mark.
        if (distance(pos, targetPoint) > START + a) {
            hooks->writingSound(false);
            return;
        }
        penDown = 1;
        // The stylus already stands on the first point, so progress begins at the second. A resume
        // further along keeps its frame.
        if (currentFrame == strokeFirstFrame) currentFrame += 1;
        hooks->penWentDown();
        hooks->showFrame(currentFrame);
        progressed();
        return;
    }
    if (penDown == 0) {
        // Down away from the mark, or still down after a failure: lift first.
        hooks->writingSound(false);
        return;
    }
    if (advanceToFrameClosestTo(pos)) {
        progressed();
        return;
    }
    // A failed search leaves travelled as it was, so this same event may
    // count a second failure.
    travelled += delta.getLen().raw();
    // In raw units this means 25 px or more, 30 when lenient.
    if (travelled > WANDER - 1 + a) {
        strokeFailed(OFF_PATH);
        hooks->writingSound(false);
    } else
        hooks->writingSound(true);
}

void StrokeTracer::progressed()
{
    if (currentFrame != strokeLastFrame) {
        targetPoint = refPoints[currentFrame + 1];
        travelled = 0;
        hooks->writingSound(true);
        return;
    }
    hooks->strokeFinished(currentFrame == getMaxFrameIndex());
    hooks->writingSound(false);
}

bool StrokeTracer::advanceToFrameClosestTo(const Point& pos)
{
    if (currentFrame == strokeLastFrame) return false;
    const Point& here = refPoints[currentFrame];
    if (here == targetPoint) {
        // The art repeats a point: step over it.
        currentFrame += 1;
        return true;
    }
    const std::int32_t near = NEAR + getLevelAdjustment();
    constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t best = NONE;
    std::int32_t bestDistance = std::numeric_limits<std::int32_t>::max();
    const std::int32_t d = distance(here, pos);
    if (d <= near) {
        best = currentFrame;
        bestDistance = d;
    }
    const Unit u = unitDirection(here, targetPoint);
    bool moved = false;
    // With the current point at 0, points every 5 px and the stylus at 12, the distances run 12,
    // 7, 2, 3, so the point at 10 wins. On a tie the later point wins.
    for (std::uint32_t j = currentFrame + 1; j <= strokeLastFrame; ++j) {
        if (refPoints[j] == refPoints[j - 1]) continue;
        // Each segment is compared with the first one ahead, u, not with its neighbour, so a curve
        // that turns slowly also ends the search once it has turned far enough.
        if (dot(unitDirection(refPoints[j - 1], refPoints[j]), u) < BEND) break;
        const std::int32_t dj = distance(refPoints[j], pos);
        if (dj <= near && dj <= bestDistance) {
            best = j;
            bestDistance = dj;
            moved = true;
        }
    }
    if (best == NONE) {
        strokeFailed(OFF_PATH);
        return false;
    }
    if (!moved) return false;
    currentFrame = best;
    hooks->showFrame(best);
    return true;
}

void StrokeTracer::strokeFailed(FailureType type)
{
    if (type != LIFT_FORGIVEN) failures += 1;
    if (strict == 1) {
        // The stroke's colour is wiped: it is traced again from its start.
        currentFrame = strokeFirstFrame;
        hooks->showFrame(currentFrame);
    }
    if (currentFrame < refPoints.size()) targetPoint = refPoints[currentFrame];
    hooks->showStartMark(targetPoint);
    penDown = 0;
    // A new stroke does not clear failures, so misses on different strokes of a letter add up to a
    // run.
    if (failures > 2) {
        failures = 0;
        hooks->failureRun(type);
    }
}

} // namespace game
