/*
 * Swaps the engine's table pointer and keeps a list of owned services, in creation order, that
 * drives their destruction.
 */
#include "support/ServiceScope.h"

#include "dslib/world/Camera2D.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"

namespace testsupport {

ServiceScope::ServiceScope(dslib::GlobalTable& table) : m_table(table), m_previous(theDSLib)
{
    theDSLib = &m_table;
}

void ServiceScope::makeWorld2D()
{
    make(&dslib::GlobalTable::camera2D);
    make(&dslib::GlobalTable::spacePartition, 128, 128);
    make(&dslib::GlobalTable::vectorCollision);
    make(&dslib::GlobalTable::objectCollision);
}

void ServiceScope::destroy(const void* slot)
{
    // Erasing invalidates the iterator, so the loop returns at once; a slot the scope does not own
    // is left untouched.
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
        if (it->slot != slot) continue;
        it->destroy();
        m_owned.erase(it);
        return;
    }
}

ServiceScope::~ServiceScope()
{
    // Services go while their table is still installed, so their destructors can still reach it
    // through theDSLib.
    while (!m_owned.empty()) {
        m_owned.back().destroy();
        m_owned.pop_back();
    }
    theDSLib = m_previous;
}

} // namespace testsupport
