#pragma once
// Meshes for the navigation tests: OBJ text in memory or from the test data.

#include "dslib/threed/nav/NavMesh.h"
#include "lib/Bytes.h"
#include "support/GlContext.h"
#include "support/NavMeshFixture.h"

#include <memory>
#include <string>

namespace navtest {

using Vec = dslib::basic_uVector<int>;

inline Vec at(double x, double z, double y = 0)
{
    return Vec::fromRaw(static_cast<int>(x * 4096), static_cast<int>(y * 4096), static_cast<int>(z * 4096));
}

inline std::unique_ptr<dslib::NavMesh> meshOf(const std::string& text)
{
    return std::make_unique<dslib::NavMesh>(text.data(), text.data() + text.size());
}

inline std::unique_ptr<dslib::NavMesh> meshFile(const std::string& name)
{
    const writer::Bytes bytes = writer::readFile(testsupport::sourcePath("dslib/threed/nav/data/" + name));
    return meshOf(std::string(bytes.begin(), bytes.end()));
}

} // namespace navtest
