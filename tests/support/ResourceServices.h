#pragma once
// A service table whose resource manager serves data files to the readers
// that ask for them by name (curriculum tables, navigation meshes): bytes
// given here are cached under their path, as the resource manager looks them
// up; with files on, anything the file manager finds is served too. The table
// is installed as the engine's for the fixture's life.

#include "dslib/core/GlobalTable.h"
#include "support/ServiceScope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class ResourceServices {
public:
    explicit ResourceServices(bool files = false);
    ~ResourceServices();
    ResourceServices(const ResourceServices&) = delete;
    ResourceServices& operator=(const ResourceServices&) = delete;

    // Serves a copy of the bytes at `path` (e.g. "mgdata/Thumpwick.wordInfo").
    void serve(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // Forgets every table served or loaded so far.
    void reset();

private:
    dslib::GlobalTable m_table;
    ServiceScope m_scope{m_table};
    bool m_files;
};

} // namespace testsupport
