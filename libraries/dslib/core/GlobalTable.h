#pragma once
// Placeholder until the service table lands; replaced by the real one.

namespace dslib {
class Background;
class BGManager;
class CommandBufferGLES;
class DmaList;
class FileMan;
class Localization;
class ResourceManager;
class TextureVramManager;
class TilesetManager;

class GlobalTable {
public:
    Background* background = nullptr;
    BGManager* bgManager = nullptr;
    CommandBufferGLES* commandBuffer = nullptr;
    DmaList* dmaList = nullptr;
    FileMan* fileMan = nullptr;
    Localization* localization = nullptr;
    ResourceManager* resourceManager = nullptr;
    TextureVramManager* textureVramManager = nullptr;
    TilesetManager* tilesetManager = nullptr;
};
} // namespace dslib

extern dslib::GlobalTable* theDSLib;
