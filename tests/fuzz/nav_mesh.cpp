// A navigation mesh on any OBJ-like text: loading (faces, neighbours,
// islands, wall tree, grid), then look-ups, a jump point, a route and a
// collision pass over what was accepted.

#include "dslib/threed/nav/NavMesh.h"

#include <cstdlib>

namespace fuzz_nav_mesh {

namespace {

struct Owner : dslib::NavMeshCollidable {
    void onCollision(const dslib::basic_uVector<int>&, X<int, 12u>, int) override {}
    void onAvoidance(const dslib::basic_uVector<int>&) override {}
    int getCollisionType() override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    dslib::NavMesh mesh(text, text + size);
    const auto& vertices = mesh.getVertices();
    for (const dslib::NavMeshFace* f : mesh.getFaces())
        for (std::uint16_t i : f->vertexIndices)
            if (i >= vertices.size()) std::abort(); // a face naming a vertex that is not there
    if (vertices.empty()) return 0;
    const dslib::basic_uVector<int> a = vertices.front();
    const dslib::basic_uVector<int> b = vertices[vertices.size() / 2];
    mesh.faceContainingPoint(a);
    mesh.createJumpPoint(a, 90 * 4096, dslib::JumpPoint::FORWARD, dslib::NavMeshFace::LAND, dslib::NavMeshFace::LAND);
    std::list<dslib::NavPath*>* paths = nullptr;
    std::list<dslib::JumpPoint*>* jumps = nullptr;
    mesh.findPath(a, b, X<int, 12u>::fromRaw(1024), paths, jumps);
    for (dslib::NavPath* p : *paths)
        delete p;
    delete paths;
    delete jumps;
    Owner owner, other;
    mesh.createCollisionCircle(&owner, a, X<int, 12u>::fromRaw(4096), 8192)
        ->setDirection(static_cast<unsigned short>(size));
    mesh.createCollisionCircle(&other, b, X<int, 12u>::fromRaw(4096), 0);
    mesh.checkCollisions();
    mesh.checkAvoidance();
    return 0;
}

} // namespace fuzz_nav_mesh
