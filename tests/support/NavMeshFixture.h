#pragma once
// Navigation meshes as OBJ text, for the tests and the bench: a grid of
// square cells, one face per cell, wound the way the mesh expects.

#include <string>
#include <vector>

namespace testsupport {

// rows[z][x] is the cell from (x, z) to (x + 1, z + 1), in units of `cell`:
// '.' land, '~' water, '#' a vertical (wall) face, anything else no face.
// Faces follow row by row, each row from x 0 upward. A grid of more than
// 65,536 vertices, which no mesh file can hold, throws std::length_error.
std::string gridObj(const std::vector<std::string>& rows, double cell = 1.0);

// A width x depth grid of land cells with wall cells in every other column
// except one gap per wall (alternately at the far and near side), so that a
// walk from one corner to the other winds through every column.
std::vector<std::string> mazeRows(int width, int depth);

} // namespace testsupport
