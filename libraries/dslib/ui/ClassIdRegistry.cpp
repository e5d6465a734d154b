#include "dslib/ui/ClassIdRegistry.h"

#include "port/Print.h"

namespace dslib {

int ClassIdRegistry::add(const char* className)
{
    names.push_back(className);
    const int id = nextUnused++;
    // A class that took an id without its name (or the reverse) shifts every
    // later name against its id.
    if (static_cast<std::size_t>(id) != names.size()) OSi_Printf("%s", outOfSync);
    return id;
}

const char* ClassIdRegistry::nameOf(int id) const
{
    if (id == 0) return baseName;
    if (id >= 1 && static_cast<std::size_t>(id) <= names.size()) return names[static_cast<std::size_t>(id) - 1];
    return outOfRange;
}

} // namespace dslib
