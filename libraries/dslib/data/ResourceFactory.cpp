/*
 * Gives factories that cannot list their names do-nothing defaults, and serves files by wrapping
 * each one found in a binary loader.
 */
#include "dslib/data/ResourceFactory.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/FileMan.h"

namespace dslib {

std::uint32_t ResourceFactory::ms_contentChanges = 0;

ResourceFactory::~ResourceFactory() = default;

void ResourceFactory::getResourceList(std::vector<std::string>&)
{}

unsigned ResourceFactory::visitNamesMatchingPrefixHelper(const std::string&, VirtualVoidFunctorBase&)
{
    return 0;
}

ResourceRef<ResourceData, 0> FileResourceFactory::create(const std::string& name)
{
    FileMan* fm = theDSLib->fileMan;
    if (!fm) return {};
    Ref<File> file = fm->getNormalized(name);
    // An empty handle makes the manager try its next factory, and the plain path after the
    // localised one.
    if (!file) return {};
    return ResourceRef<ResourceData, 0>(new BinaryResourceLoader(file, 4, -1));
}

} // namespace dslib
