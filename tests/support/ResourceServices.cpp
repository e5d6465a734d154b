#include "support/ResourceServices.h"

#include "dslib/core/Memory.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "support/TextFixtures.h"

#include <cctype>

namespace testsupport {

ResourceServices::ResourceServices(bool files) : m_files(files)
{
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
    m_previous = theDSLib;
    theDSLib = &m_table;
    reset();
}

ResourceServices::~ResourceServices()
{
    delete m_table.resourceManager;
    m_table.resourceManager = nullptr;
    theDSLib = m_previous;
}

void ResourceServices::serve(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Cached under the normalised name the resource manager looks up.
    std::string name = "/";
    for (char c : path)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_table.resourceManager->add(name, dslib::ResourceRef<dslib::ResourceData, 0>(binaryResource(bytes)));
}

void ResourceServices::reset()
{
    delete m_table.resourceManager;
    m_table.resourceManager = new dslib::ResourceManager();
    if (m_files) m_table.resourceManager->appendLoader(new dslib::FileResourceFactory());
}

} // namespace testsupport
