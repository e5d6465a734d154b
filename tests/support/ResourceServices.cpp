/*
 * Feeds byte buffers and, if asked, real files to the engine through a resource manager that the
 * scope owns and reset replaces.
 */
#include "support/ResourceServices.h"

#include "dslib/core/Memory.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "support/TextFixtures.h"

#include <cctype>

namespace testsupport {

ResourceServices::ResourceServices(bool files) : m_files(files)
{
    // An earlier fixture may have set up the heaps, so this happens only when there are none.
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
    reset();
}

ResourceServices::~ResourceServices() = default;

void ResourceServices::serve(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Cached under the normalised name the resource manager looks up.
    std::string name = "/";
    // "Data/A.bin" is cached as "/data/a.bin".
    for (char c : path)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_table.resourceManager->add(name, dslib::ResourceRef<dslib::ResourceData, 0>(binaryResource(bytes)));
}

void ResourceServices::reset()
{
    // make destroys the earlier manager, so the file loader has to be appended to each new one.
    dslib::ResourceManager& manager = m_scope.make(&dslib::GlobalTable::resourceManager);
    if (m_files) manager.appendLoader(new dslib::FileResourceFactory());
}

} // namespace testsupport
