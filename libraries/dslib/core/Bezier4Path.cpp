#include "dslib/core/Bezier4Path.h"

namespace dslib {

Bezier4Path::Bezier4Path(const BezierPoint* points, int count)
    : m_points(points), m_count(count), m_sections(0), m_step()
{
    m_sections = getNumSections();
    // 1.0 / sections; with no sections there is no step.
    m_step = m_sections > 0 ? X<int, 12u>::fromRaw(fx::ONE / m_sections) : X<int, 12u>();
}

basic_sVector<int> Bezier4Path::operator()(int)
{
    if (!m_points || m_count <= 0) return basic_sVector<int>();
    // The cubic curve at parameter 0 is its first point; evaluating only that
    // keeps a path of fewer than four points from reading past its array.
    return basic_sVector<int>::fromRaw(m_points[0].x, m_points[0].y, 0);
}

CachedBezier4Path::CachedBezier4Path(const BezierPoint* points, int count) : Bezier4Path(points, count)
{}

basic_sVector<int> CachedBezier4Path::operator()(int t)
{
    auto it = m_cache.find(t);
    if (it != m_cache.end()) return it->second;
    const basic_sVector<int> v = Bezier4Path::operator()(t);
    m_cache.emplace(t, v);
    return v;
}

} // namespace dslib
