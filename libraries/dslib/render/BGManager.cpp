/*
 * Turns a table of layer specs into configured background layers, feeds them picture data and
 * draws the ones that hold a texture. Each entry pairs a spec with its layer, and the index from
 * addSpec() names that pair in the later calls. configure() gives each layer a mode, a hardware
 * slot and a control word, and only then does load() run the loaders. Bitmap data ends up as a
 * GLES texture that vblank() draws as one quad. File blocks read by setBg() wait in a pending list
 * until preFrame() frees them.
 */
#include "dslib/render/BGManager.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/render/Background.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/IbitFile.h"
#include "dslib/render/Screens.h"
#include "dslib/render/TextureVramManager.h"
#include "port/Display.h"
#include "port/Print.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dslib {

namespace {

struct SizeOption {
    unsigned width, height;
};

// The position in each table is the value written to the two size bits of the control word, so the
// order of the rows matters as much as their contents. calcScreenSize() takes the first row that
// is large enough.
constexpr SizeOption TEXT_SIZES[] = {{256, 256}, {512, 256}, {256, 512}, {512, 512}};
constexpr SizeOption AFFINE_SIZES[] = {{128, 128}, {256, 256}, {512, 512}, {1024, 1024}};
constexpr SizeOption EXT_BITMAP_SIZES[] = {{128, 128}, {256, 256}, {512, 256}, {512, 512}};
constexpr SizeOption LARGE_SIZES[] = {{512, 1024}, {1024, 512}};

constexpr std::uint16_t CONTROL_PRIORITY = 0x0003;
constexpr std::uint16_t CONTROL_CHAR_BASE = 0x003C;
constexpr std::uint16_t CONTROL_COLOURS = 0x0080;
constexpr std::uint16_t CONTROL_SCREEN_BASE = 0x1F00;
constexpr std::uint16_t CONTROL_WRAP = 0x2000;
constexpr std::uint16_t CONTROL_SIZE = 0xC000;

// Counts the zero bits below the lowest set bit of the mask: 0x003C gives 2 and 0x1F00 gives 8.
// The test for a zero mask keeps the loop from running for ever and gives 0.
unsigned shiftOf(std::uint16_t mask)
{
    unsigned s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------- BGLayer

BGLayer::BGLayer(unsigned index) : m_index(index), m_screenBuffer(std::calloc(1, 4))
{}

BGLayer::~BGLayer()
{
    clearLayer();
}

void BGLayer::claim(unsigned hardwareIndex, unsigned engine, unsigned screenChoice)
{
    m_hardwareIndex = static_cast<std::uint8_t>(hardwareIndex);
    m_engine = static_cast<std::uint8_t>(engine);
    m_screenChoice = static_cast<std::uint8_t>(screenChoice);
}

bool BGLayer::isBmp() const
{
    return m_mode == BG_MODE_LARGE_BITMAP || m_mode == BG_MODE_IPHONE_BMP ||
           (m_mode == BG_MODE_AFFINE_EXTENDED && (m_subMode == BG_EXT_BITMAP_256 || m_subMode == BG_EXT_BITMAP_DIRECT));
}

bool BGLayer::isText() const
{
    return m_mode == BG_MODE_TEXT || m_mode == BG_MODE_AFFINE || m_mode == BG_MODE_IPHONE_TEXTURE ||
           (m_mode == BG_MODE_AFFINE_EXTENDED && m_subMode == BG_EXT_TILES);
}

bool BGLayer::isAffine() const
{
    return m_mode == BG_MODE_AFFINE || m_mode == BG_MODE_AFFINE_EXTENDED || m_mode == BG_MODE_LARGE_BITMAP;
}

unsigned BGLayer::getScreenAlignment() const
{
    if (isText()) return 2048;
    return m_mode == BG_MODE_LARGE_BITMAP ? 0x80000 : 0x4000;
}

unsigned BGLayer::getCharacterAlignment() const
{
    return isText() ? 0x4000 : 0;
}

// Text layers and slots 0 and 1 read their depth from the colour bit of the control word. Other
// layers get it from their mode, and an unclaimed layer (slot 255) counts among those.
unsigned BGLayer::getBPP() const
{
    if (m_hardwareIndex > 1 && m_mode != BG_MODE_TEXT) {
        if (m_mode == BG_MODE_IPHONE_TEXTURE || m_mode == BG_MODE_IPHONE_BMP ||
            (m_mode == BG_MODE_AFFINE_EXTENDED && m_subMode == BG_EXT_BITMAP_DIRECT))
            return 16;
        return 8;
    }
    return (m_control & CONTROL_COLOURS) ? 8 : 4;
}

// Slots 0 and 1 report 1 whatever the control word holds, which matches repeat(): it writes the
// wrap bit for the higher slots only.
unsigned BGLayer::getRepeat() const
{
    if (m_hardwareIndex <= 1) return 1;
    return (m_control & CONTROL_WRAP) ? 1 : 0;
}

// Moves the value up to the lowest bit of the mask and cuts off what does not fit, so neighbouring
// fields survive. With mask 0x1F00, a value of 3 is stored as 0x0300 and a value of 32 as 0. The
// mask is added to m_changed even when the field keeps its old value.
void BGLayer::setBitsShifted(std::uint16_t mask, unsigned value)
{
    m_control = static_cast<std::uint16_t>((m_control & ~mask) | ((value << shiftOf(mask)) & mask));
    m_changed |= mask;
}

// A priority above 3 is ignored and the old one stays, rather than being cut down to two bits.
void BGLayer::priority(unsigned p)
{
    if (p <= 3) setBitsShifted(CONTROL_PRIORITY, p);
}

// Needs claim() to have run: a layer whose slot is still 255 ignores the call, as do slots 0 and
// 1.
void BGLayer::repeat(bool on)
{
    if (m_hardwareIndex > 1 && m_hardwareIndex != 255) setBitsShifted(CONTROL_WRAP, on ? 1 : 0);
}

// Picks the first size that holds w by h and records its index, its width and the bytes needed.
// The height kept is the one asked for, not the table's. A text layer of 300 by 200 gets row 1
// (512 by 256): width 512, height 200 and 16 * (512 * 200 / 64) / 8 = 3200 bytes. Returns false
// when no row fits or the mode has no table.
bool BGLayer::calcScreenSize(unsigned w, unsigned h)
{
    const SizeOption* options = nullptr;
    unsigned count = 0, bits = 16, divisor = 64;
    switch (m_mode) {
    case BG_MODE_NONE: return true;
    case BG_MODE_TEXT: options = TEXT_SIZES, count = 4; break;
    case BG_MODE_AFFINE: options = AFFINE_SIZES, count = 4, bits = 8; break;
    case BG_MODE_AFFINE_EXTENDED:
        if (m_subMode == BG_EXT_TILES) {
            options = AFFINE_SIZES, count = 4;
        } else if (m_subMode == BG_EXT_BITMAP_256 || m_subMode == BG_EXT_BITMAP_DIRECT) {
            // A divisor of 1 counts the bits per pixel, while the default of 64 counts them per 8
            // by 8 tile.
            options = EXT_BITMAP_SIZES, count = 4, divisor = 1;
            bits = m_subMode == BG_EXT_BITMAP_256 ? 8 : 16;
        }
        break;
    case BG_MODE_LARGE_BITMAP: options = LARGE_SIZES, count = 2, bits = 8, divisor = 1; break;
    case BG_MODE_IPHONE_TEXTURE:
    case BG_MODE_IPHONE_BMP: options = LARGE_SIZES, count = 2, divisor = 1; break;
    default: break;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (options[i].width >= w && options[i].height >= h) {
            if (getScreenSize() != i) {
                m_control = static_cast<std::uint16_t>((m_control & ~CONTROL_SIZE) | (i << 14));
                m_changed |= CONTROL_SIZE;
            }
            m_screenWidth = options[i].width;
            m_screenHeight = h;
            m_screenBytes = bits * (options[i].width * h / divisor) / 8;
            return true;
        }
    }
    return false;
}

// A tile has 64 pixels, so 256 tiles at 4 bits take 256 * 4 * 64 / 8 = 8192 bytes. Layers that are
// not tiled need no character data and get 0.
void BGLayer::calcCharSize(unsigned bpp, unsigned tiles)
{
    m_charBytes = isText() ? tiles * bpp * 64 / 8 : 0;
}

// Expects the mode and the slot to be set already, since repeat() looks at the slot and
// calcScreenSize() at the mode. False means that the size does not fit the mode, and the manager
// then gives up the whole table.
bool BGLayer::configure(const BGSpec& spec)
{
    if (m_mode == BG_MODE_NONE) return true;
    priority(spec.getPriority());
    repeat(spec.getRepeat());
    if (!calcScreenSize(spec.getWidth(), spec.getHeight())) return false;
    calcCharSize(spec.getBpp(), spec.getTileLimit());
    if (m_mode == BG_MODE_AFFINE_EXTENDED) {
        if (m_subMode == BG_EXT_BITMAP_256 || m_subMode == BG_EXT_BITMAP_DIRECT) {
            setBitsShifted(CONTROL_COLOURS, 1);
            if (spec.getBpp() == 16) setBitsShifted(0x0004, 1);
        } else {
            setBitsShifted(CONTROL_COLOURS, 0);
        }
    }
    return true;
}

// Two triangles that share the diagonal from (0, H) to (W, 0). The v coordinate runs against y:
// the edge at y = 0 samples m_v and the edge at y = H samples 0, so the first texel row lands at y
// = H.
void BGLayer::buildQuad()
{
    const float W = float(m_imageWidth), H = float(m_imageHeight), u = m_u, v = m_v;
    const float quad[6 * 4] = {0, H, 0, 0, 0, 0, 0, v, W, 0, u, v, 0, H, 0, 0, W, H, u, 0, W, 0, u, v};
    std::memcpy(m_vertices, quad, sizeof quad);
}

// The extents are the part of the texture that the image covers: 480 by 320 in a 512 by 512
// texture gives 0.9375 and 0.625, and a zero texture size gives 0. The mode is left alone, and
// vblank() draws only the two iPhone modes. The keyed flag is cleared here, so a caller whose
// texture belongs to the manager must set it again afterwards.
void BGLayer::setTextureID(unsigned texture, unsigned textureWidth, unsigned textureHeight, unsigned imageWidth,
                           unsigned imageHeight)
{
    m_texture = texture;
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    m_imageWidth = imageWidth;
    m_imageHeight = imageHeight;
    m_u = textureWidth ? float(imageWidth) / float(textureWidth) : 0.0f;
    m_v = textureHeight ? float(imageHeight) / float(textureHeight) : 0.0f;
    m_keyedTexture = false;
    buildQuad();
}

// Leaving BG_MODE_IPHONE_BMP also makes isBmp() false, so a bitmap layer that setBg() refuses
// before its first picture accepts one afterwards.
void BGLayer::switchToiPhoneBGMode(unsigned texture, unsigned textureWidth, unsigned textureHeight, unsigned imageWidth,
                                   unsigned imageHeight)
{
    setTextureID(texture, textureWidth, textureHeight, imageWidth, imageHeight);
    m_mode = BG_MODE_IPHONE_TEXTURE;
}

// Removal goes by the layer's key, not by the texture name. A layer without a texture returns
// before it reaches the manager.
void BGLayer::freeTexture()
{
    if (!m_texture) return;
    if (theDSLib && theDSLib->textureVramManager)
        theDSLib->textureVramManager->removeGLES(TEXTURE_KEY_BASE + m_index, true);
    m_texture = 0;
    m_keyedTexture = false;
}

// Runs twice for layers of the manager, once from BGManager::clear() and once from the destructor.
// Resetting the texture and the buffer pointer makes the second run do nothing.
void BGLayer::clearLayer()
{
    freeTexture();
    std::free(m_screenBuffer);
    m_screenBuffer = nullptr;
}

// Draws the layer's quad at its scroll position. Tiled layers and layers without a texture draw
// nothing.
void BGLayer::vblank(unsigned short)
{
    if ((m_mode != BG_MODE_IPHONE_TEXTURE && m_mode != BG_MODE_IPHONE_BMP) || !m_texture) return;
    if (m_keyedTexture) {
        // Drawing keeps the texture in use, so the texture manager does not
        // evict it; a texture it dropped (a purge) is not drawn.
        if (!theDSLib || !theDSLib->textureVramManager ||
            theDSLib->textureVramManager->textureLoadedGLES(TEXTURE_KEY_BASE + m_index) != m_texture) {
            // Forgetting the name makes later calls return at the first test until a new texture
            // is set, so a name that GL may have given to another texture is not bound.
            m_texture = 0;
            m_keyedTexture = false;
            return;
        }
    }
    statecache_glDisable(GL_CULL_FACE);
    statecache_glDisable(GL_BLEND);
    statecache_glEnable(GL_TEXTURE_2D);
    statecache_glBindTexture(GL_TEXTURE_2D, m_texture);
    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    statecache_glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // With the colour array off, the constant white set below applies to the whole quad and leaves
    // the texels unchanged under modulation.
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // An unclaimed layer has slot 255, which must not index the priority table, so it takes
    // priority 0.
    const unsigned priority = m_hardwareIndex < 4 ? DSLIBI_BGPriorities[m_hardwareIndex] : 0;
    // The scroll is kept in 16 unsigned bits, and the signed cast brings negative positions back:
    // 65528 becomes -8.
    glTranslatef(float(std::int16_t(m_scrollX)), float(std::int16_t(m_scrollY)), -0.75f * float(priority));
    // The stride of 16 bytes is one vertex of four floats; the texture coordinates start two
    // floats in.
    glVertexPointer(2, GL_FLOAT, 16, m_vertices);
    glTexCoordPointer(2, GL_FLOAT, 16, m_vertices + 2);
    // The layer lays its image one texel per pixel at a whole-pixel scroll,
    // so every pixel centre falls on a texel centre: nearest filtering and
    // the texel alone (the colour is white) give the very pixels that linear
    // filtering modulated by white gives, for less work.
    const bool exact = isPixelProjection() && m_imageWidth > 0 && m_imageHeight > 0 && m_imageWidth <= m_textureWidth &&
                       m_imageHeight <= m_textureHeight;
    if (exact) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // The filters belong to the texture object and the environment mode to the texture unit, so
    // both would carry over into later draws if they were not put back. The values restored are
    // fixed ones, not the ones found on entry.
    if (exact) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glPopMatrix();
}

// ---------------------------------------------------------------- BGManager

BGManager::BGManager()
{
    m_entries.reserve(8);
    clear();
}

// clear() leaves the pending blocks alone, so preFrame() has to follow it here or they would leak.
BGManager::~BGManager()
{
    clear();
    preFrame();
}

unsigned BGManager::screensConfiguration()
{
    const Screens* screens = theDSLib->screens;
    return screens ? screens->getConfig() : SCREENS_ONE_FULL;
}

// Appends a spec and returns its index, or -1 when the table is already configured. A shared
// tileset must name an entry added earlier: the third spec may give 0 or 1, or -1 for none.
int BGManager::addSpec(const BGSpec& spec)
{
    if (m_configured) return -1;
    const int shared = spec.getSharedTileset();
    if (shared != -1 && (shared < 0 || shared >= static_cast<int>(m_entries.size()))) return -1;
    const unsigned index = static_cast<unsigned>(m_entries.size());
    m_entries.push_back(LayerEntry{spec, std::make_unique<BGLayer>(index)});
    return static_cast<int>(index);
}

// Chooses the mode from the spec alone. A picture without tiles becomes a bitmap whatever its
// size, which calcScreenSize() checks later. Tiled layers are text up to 512 by 512; affine or
// larger ones become extended tiles up to 1024 by 1024. A plain tiled layer of 600 by 600 is
// therefore extended, and anything larger than 1024 fails.
bool BGManager::determineCompatibleMode(LayerEntry& entry)
{
    OSi_Printf("BGManager::determineCompatibleMode ");
    if (!entry.spec.isTiled()) {
        OSi_Printf("BG_MODE_IPHONE_BMP\n");
        entry.layer->setMode(BG_MODE_IPHONE_BMP);
        return true;
    }
    OSi_Printf("Tiled\n");
    if (!entry.spec.isAffine() && entry.spec.fitsIn(512, 512)) {
        entry.layer->setMode(BG_MODE_TEXT);
        return true;
    }
    if (entry.spec.fitsIn(1024, 1024)) {
        entry.layer->setMode(BG_MODE_AFFINE_EXTENDED, BG_EXT_TILES);
        return true;
    }
    return false;
}

// Takes the first free slot from the mode's list and marks it with the mode, where 0 means free.
// Extended layers can use only slots 3 and 2, so a third one on the same screen choice fails.
// Entries claim in table order, so earlier layers can use up the slots that a later one needs.
bool BGManager::claimLayer(LayerEntry& entry)
{
    static const unsigned ORDER_TEXT[] = {0, 1, 2, 3};
    static const unsigned ORDER_AFFINE[] = {2, 3};
    static const unsigned ORDER_EXTENDED[] = {3, 2};
    static const unsigned ORDER_LARGE[] = {2};
    const unsigned mode = entry.layer->getMode();
    const unsigned* order = ORDER_TEXT;
    unsigned count = 4;
    if (mode == BG_MODE_AFFINE)
        order = ORDER_AFFINE, count = 2;
    else if (mode == BG_MODE_AFFINE_EXTENDED)
        order = ORDER_EXTENDED, count = 2;
    else if (mode == BG_MODE_LARGE_BITMAP)
        order = ORDER_LARGE, count = 1;
    const unsigned choice = entry.spec.getScreenChoice();
    unsigned forced = entry.spec.getForcedLayer();
    // A forced slot replaces the whole list, so there is no fallback when it is taken. The list
    // then points at the local variable, which must outlive the loop.
    if (forced < 4) order = &forced, count = 1;
    for (unsigned k = 0; k < count; ++k) {
        const unsigned hw = order[k];
        if (m_claims[choice][hw] == 0) {
            m_claims[choice][hw] = mode;
            entry.layer->claim(hw, m_engine[choice], choice);
            return true;
        }
    }
    return false;
}

// Works in passes over the whole table, because claiming depends on the mode and the control word
// depends on the claimed slot. Any failure empties the table through abort(), so the indices
// handed out before are no longer valid. A second call on a configured table returns true and
// changes nothing.
bool BGManager::configure()
{
    if (m_configured) return true;
    switch (screensConfiguration()) {
    case 0:
        // A blocked slot is not zero, so claimLayer() passes over it: text layers on this screen
        // choice start at slot 1.
        m_claims[0][0] = CLAIM_BLOCKED;
        m_engine[1] = 0;
        m_engine[0] = 1;
        break;
    case 1:
        m_claims[1][0] = CLAIM_BLOCKED;
        m_engine[1] = 1;
        m_engine[0] = 0;
        break;
    case 2:
        m_claims[0][0] = m_claims[1][0] = CLAIM_BLOCKED;
        m_engine[1] = m_engine[0] = 1;
        break;
    default:
        m_engine[1] = 1;
        m_engine[0] = 0;
        break;
    }
    for (LayerEntry& entry : m_entries)
        if (!determineCompatibleMode(entry)) return abort();
    for (LayerEntry& entry : m_entries)
        if (entry.layer->getMode() != BG_MODE_NONE && !claimLayer(entry)) return abort();
    for (LayerEntry& entry : m_entries)
        if (!entry.layer->configure(entry.spec)) return abort();
    for (LayerEntry& entry : m_entries) {
        entry.layer->setBitsShifted(CONTROL_SCREEN_BASE, 0);
        entry.layer->setBitsShifted(CONTROL_CHAR_BASE, 0);
    }
    m_configured = true;
    return true;
}

void BGManager::load()
{
    if (!m_configured) return;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // A loader may not add entries (the table is configured), so the
        // reference stays valid.
        LayerEntry& entry = m_entries[i];
        entry.spec.doLoad(*entry.layer);
    }
}

// Drops the layers and the claims, blocked slots included, which the next configure() sets again.
// From here on addSpec() accepts specs once more. The pending blocks are kept, as they may still
// be in use until preFrame().
void BGManager::clear()
{
    for (LayerEntry& entry : m_entries)
        entry.layer->clearLayer();
    m_entries.clear();
    std::memset(m_claims, 0, sizeof m_claims);
    m_engine[1] = 1;
    m_engine[0] = 0;
    m_configured = false;
}

// Takes ownership of the block. It must come from Memory::alloc and be queued only once, because
// preFrame() frees each entry of the list.
void BGManager::freeLater(void* block)
{
    m_pendingBlocks.push_back(block);
}

void BGManager::preFrame()
{
    for (void* block : m_pendingBlocks)
        freeBgFile(block);
    m_pendingBlocks.clear();
}

// Replaces a layer's picture with the named file, preferring one bitmap file over the set of map,
// tiles and palette. Level layers are skipped unless forced, and so are layers still in a bitmap
// mode. If nothing can be loaded, the layer keeps what it had.
void BGManager::setBg(unsigned index, const std::string& name, bool force)
{
    if (index >= m_entries.size()) return;
    LayerEntry& entry = m_entries[index];
    if (!force && isLevelLayer(index)) return;
    if (entry.layer->isBmp()) return;
    FileMan* files = theDSLib ? theDSLib->fileMan : nullptr;
    if (!files) return;
    std::string base = name;
    const char* suffix = theDSLib->localization ? theDSLib->localization->getFileSuffix() : "";
    // One localised map or bitmap is enough to switch the base name for all the files that follow.
    // With the suffix "_fr", finding "menu_fr.nbfs" means that the tiles and the palette are also
    // read as "menu_fr", with no return to "menu".
    if (suffix && *suffix && (files->has(name + suffix + ".nbfs") || files->has(name + suffix + ".ibit")))
        base = name + suffix;

    unsigned size = 0;
    if (void* block = loadBgFile(base + ".ibit", size)) {
        freeLater(block);
        m_bitmapFile = base + ".ibit";
        loadBitmapData(index, block, size, 0);
        m_bitmapFile.clear();
        return;
    }
    unsigned screenSize = 0, charSize = 0, paletteSize = 0;
    void* screen = loadBgFile(base + ".nbfs", screenSize);
    void* chars = loadBgFile(base + ".nbfc", charSize);
    void* palette = loadBgFile(base + ".nbfp", paletteSize);
    // The three files are used together or not at all. freeBgFile() accepts null, so the ones that
    // did load are released without separate tests.
    if (!screen || !chars || !palette) {
        freeBgFile(screen);
        freeBgFile(chars);
        freeBgFile(palette);
        return;
    }
    freeLater(screen);
    freeLater(chars);
    freeLater(palette);
    loadCharacterData(index, chars, charSize, 0);
    // The screen block may be freed inside this call, so it must not be used afterwards. It also
    // has to be in the pending list by now, or loadScreenData() would leave it to its caller.
    loadScreenData(index, screen, screenSize, 0);
    loadPaletteData(index, palette, paletteSize, 0);
}

void BGManager::loadCharacterData(unsigned index, void*, std::uint32_t, std::uint32_t)
{
    // Tiles go to the console's copy list, whose transfers do nothing here.
    (void)index;
}

// For a layer with a palette number other than 0, makes a copy of the map in which that number
// replaces the top four bits of each entry. With palette 5 the entry 0x1234 becomes 0x5234, stored
// low byte first. An odd byte count skips this step, and an offset beyond the size is refused
// before the subtraction could wrap.
void BGManager::loadScreenData(unsigned index, void* block, std::uint32_t size, std::uint32_t offset)
{
    if (index >= m_entries.size() || !block || offset > size) return;
    const unsigned palette = m_entries[index].layer->getPaletteNumber();
    if (palette != 0 && (size - offset) % 2 == 0) {
        unsigned copySize = size - offset;
        void* copy = Memory::alloc(copySize ? copySize : 1, 32);
        const auto* from = static_cast<const std::uint8_t*>(block) + offset;
        auto* to = static_cast<std::uint8_t*>(copy);
        for (unsigned i = 0; i + 1 < copySize; i += 2) {
            const unsigned entryValue = (from[i] | from[i + 1] << 8) & 0x0FFF;
            const unsigned withPalette = entryValue | (palette & 15) << 12;
            to[i] = static_cast<std::uint8_t>(withPalette);
            to[i + 1] = static_cast<std::uint8_t>(withPalette >> 8);
        }
        freeLater(copy);
        // The copy takes the place of the source, so a queued source is freed at once. It has to
        // leave the list first, or preFrame() would free it a second time. A block that is not
        // queued stays with the caller.
        const auto found = std::find(m_pendingBlocks.begin(), m_pendingBlocks.end(), block);
        if (found != m_pendingBlocks.end()) {
            m_pendingBlocks.erase(found);
            freeBgFile(block);
        }
    }
    // The map then goes to the console's copy list, whose transfers do nothing here.
}

void BGManager::loadPaletteData(unsigned, void*, std::uint32_t, std::uint32_t)
{}

void BGManager::loadBitmapData(unsigned index, void* block, std::uint32_t size, std::uint32_t offset)
{
    OSi_Printf("BGManager::loadBitmapData .. ");
    if (index >= m_entries.size()) {
        OSi_Printf("FAILED! h = %d, layersize = %d\n", static_cast<int>(index), static_cast<int>(m_entries.size()));
        return;
    }
    // The file is checked before any upload: header sizes against its
    // length and the picture inside its texture.
    IbitInfo info;
    if (!block || offset > size || !info.parse(static_cast<const std::uint8_t*>(block) + offset, size - offset)) {
        OSi_Printf("FAILED! bad bitmap%s%s: %s\n", m_bitmapFile.empty() ? "" : " ", m_bitmapFile.c_str(),
                   info.fault.empty() ? "no data" : info.fault.c_str());
        return;
    }
    OSi_Printf("SUCCESS!\n");
    BGLayer& layer = *m_entries[index].layer;
    // The old picture goes only after the new data has parsed, so a bad file leaves the layer as
    // it was. It must go before the upload, since both use the same key.
    layer.freeTexture();
    unsigned texture = 0;
    if (theDSLib && theDSLib->textureVramManager)
        texture = theDSLib->textureVramManager->addGLES(
            BGLayer::TEXTURE_KEY_BASE + index, info.texels, static_cast<std::uint32_t>(info.texelBytes()), "BGLayerTex",
            GL_UNSIGNED_SHORT_5_5_5_1, info.textureWidth, info.textureHeight, 0);
    layer.switchToiPhoneBGMode(texture, info.textureWidth, info.textureHeight, info.imageWidth, info.imageHeight);
    // Must come after the switch, which clears the flag. Without a texture manager the name is 0:
    // the layer still changes mode, but vblank() draws nothing.
    layer.setOwnsKeyedTexture(texture != 0);
}

void BGManager::setLayerTextureID(unsigned index, unsigned texture, unsigned textureWidth, unsigned textureHeight,
                                  unsigned imageWidth, unsigned imageHeight)
{
    if (index < m_entries.size())
        m_entries[index].layer->setTextureID(texture, textureWidth, textureHeight, imageWidth, imageHeight);
}

bool BGManager::isLevelLayer(unsigned index) const
{
    const Ref<BGLoader>& loader = m_entries[index].spec.getLoader();
    return loader && loader->getType() == BGLoader::TYPE_LEVEL_LAYER;
}

Layer* BGManager::levelMapLayer(unsigned index) const
{
    const BGLayer& layer = *m_entries[index].layer;
    if (layer.getEngine() == 0 || !theDSLib || !theDSLib->background) return nullptr;
    return &theDSLib->background->getLayer(layer.getHardwareIndex());
}

const BGLayerData* BGManager::getBGLayerData(unsigned index) const
{
    if (index >= m_entries.size() || !isLevelLayer(index)) return nullptr;
    // The cast relies on the loader's type tag, which isLevelLayer() has just tested.
    return static_cast<const BGLayerDataLoader*>(m_entries[index].spec.getLoader().get())->getData();
}

// A level layer's position lives in the background's map layer; for other layers it is stored as
// whole pixels in the scroll, and the fraction is lost.
void BGManager::setPosition(unsigned index, const basic_uVector<int>& position)
{
    if (index >= m_entries.size()) return;
    if (isLevelLayer(index)) {
        if (Layer* map = levelMapLayer(index)) map->setPos(position, true);
        return;
    }
    m_entries[index].layer->setScroll(position.x.toInt(), position.y.toInt());
}

// Only level layers pass the move on as a scroll. The others jump to the position at once, just as
// in setPosition().
void BGManager::scrollToPosition(unsigned index, const basic_uVector<int>& position)
{
    if (index >= m_entries.size()) return;
    if (isLevelLayer(index)) {
        if (Layer* map = levelMapLayer(index)) map->scrollTo(position);
        return;
    }
    m_entries[index].layer->setScroll(position.x.toInt(), position.y.toInt());
}

// An index out of range, or a level layer without a map layer, gives a default vector.
basic_uVector<int> BGManager::getPosition(unsigned index) const
{
    if (index >= m_entries.size()) return basic_uVector<int>();
    const BGLayer& layer = *m_entries[index].layer;
    if (isLevelLayer(index)) {
        const Layer* map = levelMapLayer(index);
        return map ? map->getPosition() : basic_uVector<int>();
    }
    return basic_uVector<int>::fromRaw(fx::fromPixels(layer.getScrollX()), fx::fromPixels(layer.getScrollY()), 0);
}

void BGManager::setAffine(unsigned index, const basic_uVector<int>& position, const basic_uVector<int>& centre,
                          const void* matrix)
{
    if (index >= m_entries.size()) return;
    BGLayer& layer = *m_entries[index].layer;
    const unsigned mode = layer.getMode();
    if (mode != BG_MODE_AFFINE && mode != BG_MODE_AFFINE_EXTENDED && mode != BG_MODE_LARGE_BITMAP) return;
    layer.setScroll(position.x.toInt(), position.y.toInt());
    bg::setAffineHelper(layer.getHardwareIndex(), matrix, centre.x.toInt(), centre.y.toInt(), position.x.toInt(),
                        position.y.toInt());
}

// In configuration 2 each layer sets its own view, because the two screen choices lie side by
// side: choice 1 starts at x = 240 and the other at 0. Otherwise one shared view serves all the
// layers. Both ways draw in table order.
void BGManager::vblank()
{
    if (!m_configured) return;
    if (screensConfiguration() == 2) {
        for (LayerEntry& entry : m_entries) {
            glViewport(entry.layer->getScreenChoice() == 1 ? 240 : 0, 0, 240, 272);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // Being multiplied in before the projection, the turn acts on its result: the
            // picture's x axis runs down the 272-pixel side of the viewport.
            glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
            glOrthof(0.0f, 256.0f, 191.0f, 0.0f, -50.0f, 1.0f);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            entry.layer->vblank(0);
        }
        return;
    }
    DSLIBI_SetupGraphicsView();
    for (LayerEntry& entry : m_entries)
        entry.layer->vblank(0);
}

// ---------------------------------------------------------------- files

void* loadBgFile(const std::string& path, unsigned& size)
{
    FileMan* files = theDSLib ? theDSLib->fileMan : nullptr;
    if (!files) return nullptr;
    Ref<File> file = files->get(path);
    if (!file || !file->open("")) return nullptr;
    const std::uint32_t length = file->getLength();
    // An empty file still gets a block of one byte, so the result is not null and cannot be taken
    // for a failure; its size is 0.
    void* block = Memory::alloc(length ? length : 1, 32);
    const std::uint32_t got = length ? file->readRaw(block, length) : 0;
    file->close();
    // A short read counts as a failure. The block is freed and `size` is left as the caller set
    // it.
    if (got != length) {
        OSi_Printf("loadBgFile: %s: read %u of %u bytes\n", path.c_str(), got, length);
        Memory::free(block);
        return nullptr;
    }
    size = length;
    return block;
}

void freeBgFile(void* block)
{
    if (block) Memory::free(block);
}

namespace bg {
void setAffineHelper(unsigned, const void*, int, int, int, int)
{}
} // namespace bg

} // namespace dslib
