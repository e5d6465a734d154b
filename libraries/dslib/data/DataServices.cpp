/*
 * Keeps four service pointers in file-local variables, each null until its setter runs and
 * replaced by a later call. Only pointers are stored and nothing here creates or deletes a
 * service, so lifetimes stay with whoever sets them.
 */
#include "dslib/data/DataServices.h"

namespace dslib::dataServices {

namespace {
FileMan* sFileMan = nullptr;
Localization* sLocalization = nullptr;
Strings* sStrings = nullptr;
ResourceManager* sResourceManager = nullptr;
} // namespace

FileMan* fileMan() { return sFileMan; }
Localization* localization() { return sLocalization; }
Strings* strings() { return sStrings; }
ResourceManager* resourceManager() { return sResourceManager; }

void setFileMan(FileMan* service) { sFileMan = service; }
void setLocalization(Localization* service) { sLocalization = service; }
void setStrings(Strings* service) { sStrings = service; }
void setResourceManager(ResourceManager* service) { sResourceManager = service; }

} // namespace dslib::dataServices
