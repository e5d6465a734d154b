#pragma once
// The run-time class ids of menu and hub classes: each class takes the next
// id (1, 2, ...) with its name while the library's static initialisers run,
// and the name of id n is element n - 1 of the family's name vector.

#include <cstddef>
#include <vector>

namespace dslib {

struct ClassIdRegistry {
    const char* baseName;   // the name of id 0
    const char* outOfRange; // the name of every other unknown id
    const char* outOfSync;  // printed when an id and the vector disagree
    std::vector<const char*> names;
    int nextUnused = 1;

    int add(const char* className);
    const char* nameOf(int id) const;
};

} // namespace dslib
