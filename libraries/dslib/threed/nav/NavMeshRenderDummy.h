#pragma once
// A scene object that draws a navigation mesh's debug overlay once per render
// pass: the mesh's edges and jump points, then every registered path. Neither
// the mesh nor the paths are owned.

#include "dslib/core/Object.h"
#include "dslib/threed/nav/NavMesh.h"

#include <list>

namespace dslib {

class NavMeshRenderDummy : public Object {
public:
    explicit NavMeshRenderDummy(NavMesh* mesh) : m_mesh(mesh) {}
    ~NavMeshRenderDummy() override;

    // The same path may be added twice; it is then drawn twice.
    void addPath(const NavPath* path) { m_paths.push_back(path); }
    // Removes every entry of this path.
    void removePath(const NavPath* path) { m_paths.remove(path); }

    void update() override {}
    void render() override;

    // Set directly by the user.
    bool m_drawMesh = false;
    bool m_drawPaths = false;

private:
    NavMesh* m_mesh;
    std::list<const NavPath*> m_paths;
};

} // namespace dslib
