#pragma once

// How the data services reach one another: the file manager, localisation,
// string tables and resource manager of the one service table.

namespace dslib {

class FileMan;
class Localization;
class Strings;
class ResourceManager;

namespace dataServices {

FileMan* fileMan();
Localization* localization();
Strings* strings();
ResourceManager* resourceManager();

void setFileMan(FileMan* service);
void setLocalization(Localization* service);
void setStrings(Strings* service);
void setResourceManager(ResourceManager* service);

} // namespace dataServices
} // namespace dslib
