#pragma once

// A rope or piece of cloth as point masses joined by distance constraints,
// drawn as lines in screen space (x and y of a point are pixels, 20.12). Each
// update accelerates every point by one constant force, integrates with
// position Verlet, then relaxes the constraints a fixed number of times while
// holding the pinned point at the object's position.
//
// Built as a line, as a ribbon (a strip of squares with both diagonals and a
// point at each end) or from a model text file in a small Wavefront OBJ
// subset, read through the resource manager as "<name>.obj":
//   "v" + two separators, then x, y and z separated by single spaces: a point
//       (every line starting with 'v' adds one; missing numbers read as 0);
//   "f" + single spaces and 1-based point numbers (atoi: "7/3/2" is 7): a face,
//       whose edges become constraints at their current length;
//   anything else: ignored.
// Edges naming points that do not exist (yet) add nothing; a missing or empty
// file adds nothing. Reading stops at the data's end or its first zero byte.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Object.h"
#include "dslib/core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dslib {

class ClothSim : public Object {
public:
    struct ClothVertex {
        basic_uVector<int> position;
        basic_uVector<int> previous;
        basic_uVector<int> acceleration;
    };
    struct Constraint {
        int a;
        int b;
        X<int, 12u> rest;
    };
    enum ClothType { CLOTH_LINE = 0, CLOTH_RIBBON = 1, CLOTH_MODEL = 2 };

    ClothSim(unsigned iterations, const basic_uVector<int>& force);
    ~ClothSim() override;

    void initialize(ClothType type);
    // Both need count >= 2 (a smaller count builds nothing).
    void createLine(const basic_sVector<int>& start, const basic_sVector<int>& end, unsigned count, X<int, 12u> rest);
    void createRibbon(const basic_sVector<int>& start, const basic_sVector<int>& end, unsigned count,
                      X<int, 12u> width);
    // Adds the points and edges of "<name>.obj"; face numbers count from the
    // cloth's first point.
    void loadModel(const std::string& name);
    // The same from text already in memory (the file's bytes).
    void loadModelText(const char* text, std::size_t size);
    void initToPosition(const basic_sVector<int>& position);

    void update() override;
    void render() override;
    void accumulateForces();
    void verlet();
    virtual void satisfyConstraints();
    bool hasConstraint(int a, int b) const;
    void drawLine(int a, int b) const;

    const std::vector<ClothVertex>& getPoints() const { return m_points; }
    const std::list<Constraint>& getConstraints() const { return m_constraints; }
    std::vector<ClothVertex>& points() { return m_points; }
    int getPinnedPoint() const { return m_pinned; }

    static const basic_sVector<int> ms_defaultPosVector;

private:
    void clearAll();
    void addPoint(const basic_uVector<int>& position, const basic_uVector<int>& acceleration);
    // Adds a constraint unless one already joins the two points or an index
    // is out of range.
    void addConstraint(int a, int b, X<int, 12u> rest);
    void addEdge(int a, int b);

    std::vector<ClothVertex> m_points;
    std::list<Constraint> m_constraints;
    std::set<std::pair<int, int>> m_joined; // (lower, higher) index of every constraint
    basic_uVector<int> m_force;
    [[maybe_unused]] std::int32_t m_unusedScale = 0x1000000;
    unsigned m_iterations;
    int m_pinned = 0;
};

} // namespace dslib
