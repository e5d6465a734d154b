#include "dslib/render/FontByName.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"

namespace dslib {

FontOverlay::FontRef fontByName(const char* name)
{
    if (!name || !theDSLib || !theDSLib->resourceManager)
        return {};
    return FontOverlay::FontRef(theDSLib->resourceManager->getNonSafe(name));
}

} // namespace dslib
