#include "dslib/render/FontByName.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "port/Print.h"

#include <string>

namespace dslib {

FontOverlay::FontRef fontByName(const char* name)
{
    if (!name || !theDSLib || !theDSLib->resourceManager) return {};
    // Loading it tells what it is: a name that a sprite (or anything but a
    // whole file) answers to is no font, and its data must not be read as one.
    // Every label asks by name; the name goes through one buffer kept from
    // call to call (the manager never asks for a font while it finds one).
    static std::string lookUp;
    FontOverlay::FontRef font(theDSLib->resourceManager->getNonSafe(lookUp.assign(name)));
    const ResourceLoader* loader = font.getLoader();
    const ResourceData* data = loader ? loader->getData() : nullptr;
    if (loader && (!data || data->getType() != ResourceData::kBinary)) {
        OSi_Printf("fontByName: '%s' is not a font file\n", name);
        return {};
    }
    return font;
}

} // namespace dslib
