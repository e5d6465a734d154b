/*
 * Draws the mesh overlay and then the paths, each behind its own switch, if there is a mesh.
 */
#include "dslib/threed/nav/NavMeshRenderDummy.h"

namespace dslib {

NavMeshRenderDummy::~NavMeshRenderDummy() = default;

void NavMeshRenderDummy::render()
{
    if (!m_mesh) return;
    if (m_drawMesh) m_mesh->drawOverlay();
    if (m_drawPaths)
        for (const NavPath* path : m_paths)
            m_mesh->drawPathOverlay(path);
}

} // namespace dslib
