#pragma once
// A cubic Bezier path over caller-owned points, and its cached form.

#include <map>

#include "dslib/core/Math.h"
#include "dslib/core/Vector.h"

namespace dslib {

class Bezier4Path {
public:
    Bezier4Path(const BezierPoint* points, int count);
    virtual ~Bezier4Path() = default;

    virtual int getNumSections() const { return 0; }
    // The path's start: every path has no sections, so the parameter is not
    // used. A path without points gives the zero vector.
    virtual basic_sVector<int> operator()(int t);

protected:
    const BezierPoint* m_points;
    int m_count;
    int m_sections;
    X<int, 12u> m_step;
};

class CachedBezier4Path : public Bezier4Path {
public:
    CachedBezier4Path(const BezierPoint* points, int count);
    basic_sVector<int> operator()(int t) override;
    void clearCache() { m_cache.clear(); }

private:
    std::map<int, basic_sVector<int>> m_cache;
};

} // namespace dslib
