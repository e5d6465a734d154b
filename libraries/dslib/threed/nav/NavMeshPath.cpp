// Walks within an island, jump points between islands, and the route that
// joins them.

#include "dslib/threed/nav/NavMesh.h"

#include "dslib/core/SinCosTable.h"
#include "dslib/threed/nav/NavMath.h"

#include <utility>

namespace dslib {

// Stands for "no crossing". A real result of intersectSegments has y 0, so the y of one unit here
// cannot be taken for one, whatever its x and z are.
const basic_uVector<int> NO_INTERSECTION = basic_uVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE);

namespace {

bool isNone(const basic_uVector<int>& v)
{
    return v == NO_INTERSECTION;
}

} // namespace

basic_uVector<int> NavMesh::perpXZ(const basic_uVector<int>& v)
{
    return navmath::vec(-navmath::rz(v), 0, navmath::rx(v));
}

// Solves a0 + u1 * t = b0 + u2 * s in XZ. Dotting with the perpendicular of one direction removes
// that direction's unknown, and t and s share one denominator. For a from (0, 0) to (4, 0) and b
// from (2, -1) to (2, 1) the denominator is -1, t is 2 and s is 1, which gives (2, 0).
basic_uVector<int> NavMesh::intersectSegments(basic_uVector<int> a0, basic_uVector<int> a1, basic_uVector<int> b0,
                                              basic_uVector<int> b1)
{
    a0 = navmath::flatY(a0);
    a1 = navmath::flatY(a1);
    b0 = navmath::flatY(b0);
    b1 = navmath::flatY(b1);
    const navmath::Vec da = a1 - a0, db = b1 - b0;
    const navmath::Vec u1 = navmath::normalised(da), u2 = navmath::normalised(db);
    const navmath::Vec w = b0 - a0;
    const navmath::Vec q = perpXZ(u2);
    const std::int64_t denominator = navmath::dot(u1, q);
    // Parallel or zero-length segments: no crossing (and nothing to divide by).
    if (denominator == 0) return NO_INTERSECTION;
    const std::int64_t inv = fx::div64(fx::ONE, denominator);
    const std::int64_t t = fx::mul64(navmath::dot(q, w), inv);
    const std::int64_t s = fx::mul64(navmath::dot(perpXZ(u1), w), inv);
    const std::int64_t len1 = navmath::length(da), len2 = navmath::length(db);
    // t and s are distances along unit directions, so they compare directly with the lengths. A
    // crossing exactly at the start of either segment does not count, one at its end does.
    if (t <= len1 && s <= len2 && t > 0 && s > 0)
        return navmath::vec(navmath::rx(a0) + fx::mulRounded64(navmath::rx(u1), t), 0,
                            navmath::rz(a0) + fx::mulRounded64(navmath::rz(u1), t));
    return NO_INTERSECTION;
}

// Sends a probe from position along the heading and puts the landing beyond the edge it crosses.
// Nothing is stored, and the caller is not told, when position is on no face or the probe finds no
// usable edge.
void NavMesh::createJumpPoint(const basic_uVector<int>& position, int angle, JumpPoint::Direction direction,
                              NavMeshFace::TerrainType from, NavMeshFace::TerrainType to)
{
    NavMeshFace* face = faceContainingPoint(position);
    if (!face) return;
    bool failed = false;
    const navmath::Vec start =
        navmath::vec(navmath::rx(position), getHeightOfFace(face, failed), navmath::rz(position));
    // Degrees (20.12) to the sine table's 4096 steps per turn, wrapping as the
    // 64-bit product does.
    const std::uint64_t product =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(angle)) * ((std::uint64_t(182) << 32) + 190887435u) +
        (std::uint64_t(1) << 43);
    // 90 degrees gives index 1024. The factor is slightly low, and the half step added above keeps
    // this from truncating to 1023. The mask brings negative angles into the table: -90 degrees
    // gives 3072.
    const unsigned index = static_cast<unsigned>(product >> 48) & 0xFFF;
    const std::int64_t sine = SinCosTable16[index * 2], cosine = SinCosTable16[index * 2 + 1];
    // Sine goes to x and cosine to z because heading 0 points along +z. 409600 is 100 units in
    // 20.12, the reach of the probe.
    const navmath::Vec probe =
        navmath::vec(navmath::rx(position) + fx::mulRounded64(sine, 409600), navmath::ry(position),
                     navmath::rz(position) + fx::mulRounded64(cosine, 409600));

    // The first edge of f, in edge order, that passes `accept` and that the
    // probe crosses; x receives the crossing.
    auto firstCrossed = [&](const NavMeshFace* f, auto accept, navmath::Vec& x) -> const NavMeshEdge* {
        for (const NavMeshEdge* e : f->edges) {
            if (!accept(e)) continue;
            x = intersectSegments(position, probe, vertexOf(e->firstVertex), vertexOf(e->secondVertex));
            if (!isNone(x)) return e;
        }
        return nullptr;
    };
    std::uint8_t island = face->island;
    navmath::Vec x;
    const NavMeshEdge* crossed = firstCrossed(
        face, [](const NavMeshEdge*) { return true; }, x);
    // The probe leaves the face nowhere within its length: no landing.
    if (!crossed) return;
    navmath::Vec landing =
        navmath::vec(2 * navmath::rx(x) - navmath::rx(position), 2 * navmath::ry(x) - navmath::ry(position),
                     2 * navmath::rz(x) - navmath::rz(position));
    const NavMeshFace* n = crossed->neighbour;
    if (n && n->terrain != NavMeshFace::VERTICAL) {
        island = n->island;
    } else if (n) {
        // A wall face in between is crossed whole: the probe must leave it by an edge to another
        // face that is no wall, and the landing lies as far past that edge as the start was before
        // the wall. From x 0, entering at x 2 and leaving at x 5, it is at x 7.
        navmath::Vec x2;
        const NavMeshEdge* far = firstCrossed(
            n,
            [face](const NavMeshEdge* e) {
                const NavMeshFace* m = e->neighbour;
                return m && m != face && m->terrain != NavMeshFace::VERTICAL;
            },
            x2);
        // A wall whose far side the probe never reaches: no landing.
        if (!far) return;
        landing = navmath::vec(navmath::rx(x2) + navmath::rx(x) - navmath::rx(position),
                               getHeightOfFace(far->neighbour, failed),
                               navmath::rz(x2) + navmath::rz(x) - navmath::rz(position));
        island = far->neighbour->island;
    }
    face->jumpPoints.emplace_back(start, angle, direction, from, to, landing);
    // The link keeps the address of the element just added, so the jump point has to stay in the
    // face's list for as long as the graph refers to it.
    m_jumpGraph[face->island].emplace_back(&face->jumpPoints.back(), island);
}

int NavMesh::findPath(const basic_uVector<int>& start, const basic_uVector<int>& goal, X<int, 12u> radius,
                      std::list<NavPath*>*& paths, std::list<JumpPoint*>*& jumps)
{
    const NavMeshFace* fs = faceContainingPoint(start);
    const NavMeshFace* fg = faceContainingPoint(goal);
    // Both out pointers are overwritten without freeing what they held. No pointer to the new
    // lists is kept here, so freeing them falls to the caller, after a failure too.
    paths = new std::list<NavPath*>();
    jumps = nullptr;
    if (!fs) return PATH_NO_START_FACE;
    if (!fg) return PATH_NO_GOAL_FACE;
    // A route is found only when every walk of it exists: a walk between
    // faces that no island joins (wall faces, islands past the 255th), or
    // from a landing off the island that its jump is filed under, is empty,
    // and then there is no route.
    const auto walked = [&]() {
        for (const NavPath* p : *paths)
            if (p->empty()) {
                for (NavPath* q : *paths)
                    delete q;
                paths->clear();
                return PATH_NO_JUMPS;
            }
        return PATH_FOUND;
    };
    if (fs->island == fg->island) {
        paths->push_back(findPathHelper(start, goal, radius));
        return walked();
    }
    if (m_jumpGraph.empty()) return PATH_NO_JUMPS;
    jumps = getJumpPointPath(goal, fs->island, fg->island);
    if (jumps->empty()) return PATH_NO_JUMPS;
    navmath::Vec from = start;
    for (const JumpPoint* j : *jumps) {
        paths->push_back(findPathHelper(from, j->position, radius));
        from = j->landing;
    }
    paths->push_back(findPathHelper(from, goal, radius));
    return walked();
}

// A greedy walk with backtracking: straight at the goal where possible, else through the open edge
// nearest to it, else back to the last face that had a choice. Each round enters an unvisited face
// or uses up a decision, so the loop ends. An empty path means that there is no walk.
NavPath* NavMesh::findPathHelper(const basic_uVector<int>& start, const basic_uVector<int>& goal, X<int, 12u> radius)
{
    NavMeshFace* fs = faceContainingPoint(start);
    NavMeshFace* fg = faceContainingPoint(goal);
    NavPath* result = new NavPath();
    if (!fs || !fg || fs->island != fg->island) return result;
    if (fs == fg) {
        result->push_back(start);
        result->push_back(goal);
        return result;
    }
    // Where the walk entered a face: on the line from the last point to the
    // goal when it came straight, else the last point itself. A leg toward a
    // point on another edge starts there, so no leg cuts across the faces
    // that the straight line passed through.
    struct Decision {
        NavMeshFace* face;
        std::size_t points;
        navmath::Vec entry;
    };
    std::vector<Decision> decisions;
    // findPath runs several walks in a row, and marks left by the one before would close faces to
    // this one.
    resetVisitedFaces();
    result->push_back(start);
    NavMeshFace* current = fs;
    navmath::Vec entry = start;
    auto open = [&](const NavMeshEdge* e, const NavMeshFace* f) {
        return e->neighbour && !e->neighbour->visited && e->neighbour->terrain == f->terrain;
    };
    for (;;) {
        current->visited = 1;
        int openEdges = 0;
        for (const NavMeshEdge* e : current->edges)
            openEdges += open(e, current) ? 1 : 0;
        // With two or more open edges at least one remains after the next move, so the face is
        // worth returning to. The size is taken before this face adds points, so that a return
        // drops them.
        if (openEdges >= 2) decisions.push_back({current, result->size(), entry});

        // Straight toward the goal while the line stays on faces of this terrain.
        const NavMeshEdge* straight = nullptr;
        navmath::Vec crossing;
        for (const NavMeshEdge* e : current->edges) {
            // The line still starts at the last stored point, which may lie several faces back, so
            // it can also cross the edge it came in by. Skipping visited neighbours leaves the way
            // out.
            if (e->neighbour && e->neighbour->visited) continue;
            crossing = intersectSegments(result->back(), goal, vertexOf(e->firstVertex), vertexOf(e->secondVertex));
            if (!isNone(crossing)) {
                straight = e;
                break;
            }
        }
        if (straight && straight->neighbour && straight->neighbour->terrain == current->terrain) {
            current = straight->neighbour;
            bool failed = false;
            entry = navmath::vec(navmath::rx(crossing), getHeightOfFace(current, failed), navmath::rz(crossing));
        } else {
            // Best edge: the open edge end, kept `radius` in from the corner,
            // nearest the goal.
            const NavMeshEdge* best = nullptr;
            navmath::Vec bestPoint;
            std::uint32_t bestScore = 0;
            for (const NavMeshEdge* e : current->edges) {
                if (!open(e, current)) continue;
                const navmath::Vec& v0 = vertexOf(e->firstVertex);
                const navmath::Vec& v1 = vertexOf(e->secondVertex);
                const navmath::Vec o = navmath::scaled(navmath::normalised(v1 - v0), radius.raw());
                // An edge from x 0 to x 10 with radius 1 offers x 1 and x 9; for a goal at x 12
                // the second wins. On a tie the first one found stays.
                for (const navmath::Vec& candidate : {v0 + o, v1 - o}) {
                    const std::uint32_t score = navmath::distance(candidate, goal);
                    if (!best || score < bestScore) {
                        best = e;
                        bestPoint = candidate;
                        bestScore = score;
                    }
                }
            }
            if (best) {
                // After a straight run the entry is not stored yet and becomes a corner here.
                // After a turn it already is the last point and would be doubled.
                if (!(entry == result->back())) result->push_back(entry);
                result->push_back(bestPoint);
                current = best->neighbour;
                entry = bestPoint;
            } else if (!decisions.empty()) {
                const Decision d = decisions.back();
                decisions.pop_back();
                result->resize(d.points);
                current = d.face;
                entry = d.entry;
            } else {
                result->clear();
                return result;
            }
        }
        if (current == fg) {
            result->push_back(goal);
            return result;
        }
    }
}

// Dijkstra's search with jumps as nodes. A link's cost is the distance travelled to its take-off,
// counted from the link nearest to point, for which findPath passes the goal. Walks between jumps
// count as straight lines. The list is new, and empty when no chain of jumps reaches toIsland.
std::list<JumpPoint*>* NavMesh::getJumpPointPath(const basic_uVector<int>& point, std::uint8_t fromIsland,
                                                 std::uint8_t toIsland)
{
    std::list<JumpPoint*>* result = new std::list<JumpPoint*>();
    const auto fromList = m_jumpGraph.find(fromIsland);
    if (fromIsland == 0 || toIsland == 0 || fromList == m_jumpGraph.end() || fromList->second.empty()) return result;
    resetVisitedJumpPoints();

    JumpPointLink* startLink = nullptr;
    std::uint32_t nearest = 0;
    for (JumpPointLink& link : fromList->second) {
        const std::uint32_t d = navmath::distance(link.point->position, point);
        if (!startLink || d < nearest) {
            startLink = &link;
            nearest = d;
        }
    }
    std::vector<JumpPointLink*> openSet;
    for (auto& entry : m_jumpGraph)
        for (JumpPointLink& link : entry.second)
            openSet.push_back(&link);
    struct Reached {
        std::int64_t cost = JumpPointLink::UNREACHED;
        JumpPointLink* link = nullptr;
    };
    Reached islands[256];
    startLink->cost = 0;

    while (!openSet.empty()) {
        std::size_t pick = 0;
        for (std::size_t i = 1; i < openSet.size(); ++i)
            if (openSet[i]->cost < openSet[pick]->cost) pick = i;
        JumpPointLink* link = openSet[pick];
        if (link->cost == JumpPointLink::UNREACHED) break;
        openSet.erase(openSet.begin() + static_cast<std::ptrdiff_t>(pick));
        const JumpPoint* j = link->point;
        const std::int64_t total = std::int64_t(link->cost) + navmath::distance(j->position, j->landing);
        // Recorded before the onward links are looked up, so an island without jumps of its own
        // can still be the destination.
        if (total < islands[link->island].cost) {
            islands[link->island].cost = total;
            islands[link->island].link = link;
        }
        const auto landed = m_jumpGraph.find(link->island);
        if (landed == m_jumpGraph.end()) continue;
        for (JumpPointLink& next : landed->second) {
            // A link of cost 0 with a jump of 4 and a walk of 3 offers the next link cost 7; if
            // that one jumps 5, its island is reached at 12.
            const std::int64_t cost = total + navmath::distance(j->landing, next.point->position);
            if (cost < next.cost) {
                // A cost below next.cost is at most UNREACHED - 1, so the 64-bit sum fits the int
                // and a reached link stays distinct from an unreached one.
                next.cost = static_cast<int>(std::min<std::int64_t>(cost, JumpPointLink::UNREACHED - 1));
                next.previous = link;
            }
        }
    }
    // Costs only fall along previous links, so the chain cannot loop.
    for (const JumpPointLink* link = islands[toIsland].link; link; link = link->previous)
        result->push_front(link->point);
    return result;
}

void NavMesh::resetVisitedJumpPoints()
{
    // The cost and previous fields live in the graph's links and outlast a search, so stale values
    // would spoil the next one, and two searches cannot use the graph at once.
    for (auto& entry : m_jumpGraph)
        for (JumpPointLink& link : entry.second) {
            link.cost = JumpPointLink::UNREACHED;
            link.previous = nullptr;
        }
}

} // namespace dslib
