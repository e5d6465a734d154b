#pragma once
// Installs a service table as the engine's (`theDSLib`) for as long as the
// scope lives. Services made through the scope are its own: when it goes it
// destroys them, the newest first, empties their slots and puts the table
// that was installed before back. Slots filled any other way are left as
// they are.

#include "dslib/core/GlobalTable.h"

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

class ServiceScope {
public:
    explicit ServiceScope(dslib::GlobalTable& table);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

    // Makes a service of its slot's class in that slot (e.g.
    // `make(&dslib::GlobalTable::camera2D)`), owned by the scope; a service
    // the scope made in that slot before is destroyed first.
    template <class T, class... Args>
    T& make(T* dslib::GlobalTable::*slot, Args&&... args)
    {
        T*& held = m_table.*slot;
        destroy(&held);
        T* service = new T(std::forward<Args>(args)...);
        held = service;
        m_owned.push_back({&held, [&held, service] {
                               delete service;
                               if (held == service) held = nullptr;
                           }});
        return *service;
    }
    // The 2D world's services: camera, space partition (128-pixel cells),
    // vector and object collision.
    void makeWorld2D();

private:
    struct Owned {
        const void* slot;
        std::function<void()> destroy;
    };
    void destroy(const void* slot);

    dslib::GlobalTable& m_table;
    dslib::GlobalTable* m_previous;
    std::vector<Owned> m_owned;
};

} // namespace testsupport
