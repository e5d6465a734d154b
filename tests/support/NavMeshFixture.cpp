/*
 * Turns rows of characters into OBJ text and makes maze layouts in the same form. gridObj writes
 * all grid corners first, then one four-cornered face per terrain cell; the rows from mazeRows can
 * be passed straight to it.
 */
#include "support/NavMeshFixture.h"

#include <cstdio>
#include <stdexcept>

namespace testsupport {

std::string gridObj(const std::vector<std::string>& rows, double cell)
{
    std::size_t width = 0;
    for (const std::string& r : rows)
        width = r.size() > width ? r.size() : width;
    // A mesh file indexes its vertices in 16 bits.
    const std::size_t vertices = (rows.size() + 1) * (width + 1);
    // A grid of 255 by 255 cells has 256 * 256 = 65,536 vertices and just fits.
    if (vertices > 65536)
        throw std::length_error("gridObj: " + std::to_string(vertices) +
                                " vertices, more than the 65,536 a mesh file can index");
    std::string out = "# grid mesh\n";
    char line[128];
    for (std::size_t z = 0; z <= rows.size(); ++z)
        for (std::size_t x = 0; x <= width; ++x) {
            std::snprintf(line, sizeof line, "v  %g 0 %g\n", double(x) * cell, double(z) * cell);
            out += line;
        }
    // OBJ counts vertices from 1. In a grid 2 cells wide, each vertex row has 3 entries, so cell
    // (0, 0) becomes the face 1 4 5 2.
    auto vertex = [&](std::size_t x, std::size_t z) { return z * (width + 1) + x + 1; };
    // Matches no cell character, so the first face is always preceded by its material; later ones
    // only when the terrain changes.
    char terrain = 0;
    for (std::size_t z = 0; z < rows.size(); ++z)
        for (std::size_t x = 0; x < rows[z].size(); ++x) {
            const char c = rows[z][x];
            if (c != '.' && c != '~' && c != '#') continue;
            if (c != terrain) {
                out += c == '.' ? "usemtl land\n" : c == '~' ? "usemtl water\n" : "usemtl vert\n";
                terrain = c;
            }
            std::snprintf(line, sizeof line, "f %zu %zu %zu %zu\n", vertex(x, z), vertex(x, z + 1),
                          vertex(x + 1, z + 1), vertex(x + 1, z));
            out += line;
        }
    return out;
}

std::vector<std::string> mazeRows(int width, int depth)
{
    std::vector<std::string> rows(static_cast<std::size_t>(depth), std::string(static_cast<std::size_t>(width), '.'));
    for (int x = 1, n = 0; x < width - 1; x += 2, ++n)
        for (int z = 0; z < depth; ++z) {
            // With width 5 and depth 3, the wall at x 1 opens at z 2 and the wall at x 3 at z 0.
            const bool gap = n % 2 == 0 ? z == depth - 1 : z == 0;
            // gridObj makes no face for a blank, so the wall is a hole in the mesh.
            if (!gap) rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = ' ';
        }
    return rows;
}

} // namespace testsupport
