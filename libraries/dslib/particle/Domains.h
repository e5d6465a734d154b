#pragma once
// The shape domains particles are placed and valued from, and that filter the
// actions: points, segments, boxes, discs, a half space and unions, some of
// them bound to a vector, a box or a scene object that lives elsewhere and is
// read on every call (it must outlive the domain).
//
// Random points come from dslib::particle::random(). Each generate() draws a
// fixed number of values (none for points and half spaces, one for segments
// and unions, two for discs, three for boxes), which fixes the order of the
// random sequence a new particle consumes.
//
// Shapes without a direction (a segment whose ends are equal, a disc or half
// space with a zero normal) keep a zero direction instead of dividing by
// zero: they generate their start or centre.

#include "dslib/core/Box.h"
#include "dslib/particle/ParticleSystem.h"

#include <vector>

namespace dslib {
class Object;
}

namespace dslib::particle {

using Box3 = basic_uBox<int>;

class Point : public Domain {
public:
    Point(int x, int y, int z) : m_point(Vec3::fromRaw(x, y, z)) {}
    explicit Point(const Vec3& p) : m_point(p) {}
    // Each call makes a new domain: (0, 0, 0) for Zero and False, (4096, 0, 0) for One and True.
    static Ref<Domain> Zero();
    static Ref<Domain> False();
    static Ref<Domain> One();
    static Ref<Domain> True();

    bool contains(const Vec3& p) const override { return p == m_point; }
    Vec3 pointNearest(const Vec3&) const override { return m_point; }
    Vec3 generate() const override { return m_point; }
    void draw() const override;
    int size() const override { return 0; }
    int dimensions() const override { return 0; }

private:
    Vec3 m_point;
};

class BoundPoint : public Domain {
public:
    explicit BoundPoint(Vec3& p) : m_point(p) {}
    bool contains(const Vec3& p) const override { return p == m_point; }
    Vec3 pointNearest(const Vec3&) const override { return m_point; }
    Vec3 generate() const override { return m_point; }
    void draw() const override;
    int size() const override { return 0; }
    int dimensions() const override { return 0; }

private:
    const Vec3& m_point;
};

class LineSegment : public Domain {
public:
    // From (a, 0, 0) to (b, 0, 0): one-dimensional random numbers in [a, b).
    LineSegment(int a, int b);
    LineSegment(int x0, int y0, int x1, int y1);
    LineSegment(int x0, int y0, int z0, int x1, int y1, int z1);
    LineSegment(const Vec3& from, const Vec3& to);

    void setPosition(int x0, int y0, int x1, int y1);
    // Uses the x and y of both points.
    void setPosition(basic_sVector<int> from, basic_sVector<int> to);
    void setPosition(int x0, int y0, int z0, int x1, int y1, int z1);

    bool contains(const Vec3& p) const override;
    Vec3 pointNearest(const Vec3& p) const override;
    // start + direction * (random mod length): the far end is never reached.
    Vec3 generate() const override;
    void draw() const override;
    int size() const override { return m_length; }
    int dimensions() const override { return 1; }

private:
    void set(const Vec3& from, const Vec3& to);

    Vec3 m_start;
    Vec3 m_direction; // unit; zero when the ends are equal
    int m_length;
};

class AABox : public Domain {
public:
    // Centre and half extents from the corners (arithmetic shifts).
    explicit AABox(const Box3& box);
    bool contains(const Vec3& p) const override;
    Vec3 pointNearest(const Vec3& p) const override;
    Vec3 generate() const override;
    void draw() const override;
    int size() const override;
    int dimensions() const override;

private:
    Vec3 m_center;
    Vec3 m_halfExtents;
};

class BoundAABox : public Domain {
public:
    explicit BoundAABox(const Box3& box) : m_box(box) {}
    bool contains(const Vec3& p) const override;
    Vec3 pointNearest(const Vec3& p) const override;
    Vec3 generate() const override;
    void draw() const override;
    int size() const override;
    int dimensions() const override;

private:
    const Box3& m_box;
};

// The absolute bounding box of a scene object, read at every call.
class BoundObject : public Domain {
public:
    explicit BoundObject(const Object& object) : m_object(object) {}
    bool contains(const Vec3& p) const override;
    Vec3 pointNearest(const Vec3& p) const override;
    Vec3 generate() const override;
    void draw() const override;
    int size() const override;
    int dimensions() const override;

private:
    Box3 box() const;
    const Object& m_object;
};

// A flat ring (a full disc when the inner radius is 0, a circle when the two
// radii are equal) about a centre, in the plane of a normal.
class Disc : public Domain {
public:
    Disc(const Vec3& center, const Vec3& normal, int outer, int inner);
    void setCenter(const Vec3& c) { m_center = c; }
    void resizeOuterRadius(int r);
    void resizeInnerRadius(int r);

    bool contains(const Vec3& p) const override;
    // Clamps the distance from the centre into [inner, outer] along the same
    // ray; the exact centre of a ring goes to the inner radius along u.
    Vec3 pointNearest(const Vec3& p) const override;
    Vec3 generate() const override;
    void draw() const override;
    int size() const override;
    int dimensions() const override;

    // The plane's axes, for tests and debug views.
    const Vec3& normal() const { return m_shape.normal; }
    const Vec3& u() const { return m_shape.u; }
    const Vec3& v() const { return m_shape.v; }

    struct Shape {
        Vec3 normal, u, v;
        int outer, outerSquared, inner, innerSquared;
        Shape(const Vec3& normal, int outer, int inner);
        void setOuter(int r);
        void setInner(int r);
        bool contains(const Vec3& center, const Vec3& p) const;
        Vec3 pointNearest(const Vec3& center, const Vec3& p) const;
        Vec3 generate(const Vec3& center) const;
        int size() const;
        int dimensions() const { return outerSquared == innerSquared ? 1 : 2; }
    };

private:
    Vec3 m_center;
    Shape m_shape;
};

class BoundDisc : public Domain {
public:
    BoundDisc(Vec3& center, const Vec3& normal, int outer, int inner) : m_center(center), m_shape(normal, outer, inner)
    {}
    bool contains(const Vec3& p) const override { return m_shape.contains(m_center, p); }
    Vec3 pointNearest(const Vec3& p) const override { return m_shape.pointNearest(m_center, p); }
    Vec3 generate() const override { return m_shape.generate(m_center); }
    void draw() const override;
    int size() const override { return m_shape.size(); }
    int dimensions() const override { return m_shape.dimensions(); }

private:
    const Vec3& m_center;
    Disc::Shape m_shape;
};

// The side of a plane the normal points to, the plane included.
class HalfSpace : public Domain {
public:
    HalfSpace(const Vec3& point, const Vec3& normal);
    bool contains(const Vec3& p) const override;
    // A point inside is its own nearest point; one outside is projected onto the plane.
    Vec3 pointNearest(const Vec3& p) const override;
    Vec3 generate() const override { return m_point; }
    void draw() const override;
    int size() const override { return 0; }
    int dimensions() const override { return 3; }

private:
    Vec3 m_point;
    Vec3 m_normal;
    int m_offset;
};

// Members are added by filling m_members directly.
class Union : public Domain {
public:
    Union() = default;
    bool contains(const Vec3& p) const override;
    Vec3 pointNearest(const Vec3& p) const override;
    // Picks a member with a chance weighted by its size (a size of 0 counts as 4096).
    Vec3 generate() const override;
    void draw() const override {}
    int size() const override;
    int dimensions() const override;

    std::vector<Ref<Domain>> m_members;
};

} // namespace dslib::particle
