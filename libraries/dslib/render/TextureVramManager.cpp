/*
 * Keeps a table of GL textures found by key, uploads their texels, and remembers by GL name what
 * those texels look like. addGLES finds or fills a slot and hands it to upload, which widens
 * 16-bit texels, sends them to GL and has learnOpacity record the facts. The queries then read the
 * facts alone, so a draw pass can ask about opacity without touching texels. The facts map has to
 * follow the table: removing or purging a texture drops its entry, and texelsReplaced blanks what
 * was learned. preFrame evicts textures whose age has passed the limit.
 */
#include "dslib/render/TextureVramManager.h"

#include "dslib/render/GLStateCache.h"
#include "port/Print.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dslib {

// What the draw pass may know of each texture this manager made, by GL name
// (see CommandBufferGLES): its size, and which blocks of texels are wholly
// opaque, as running counts of the blocks that are not (the texture's
// top-left corner to each block corner), so that any rectangle of blocks
// is asked in four look-ups.
struct TextureVramManager::Facts {
    // Sixteen bits are enough because upload records facts only for sizes up to 0xFFFF.
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint32_t> seeThrough; // (columns + 1) x (rows + 1); empty: unknown
    std::uint16_t shown[4] = {0, 0, 0, 0}; // the texels whose alpha is not 0: x0, y0, x1, y1 (x1, y1 past)
    bool uniform = false;                  // every texel the same colour
    // The last opaqueInside answer (the draw pass asks the same every frame):
    // the rectangle asked, the one found, and 0 none kept, 1 none found, 2
    // found. (Kept for the asker, not a fact of the texels.)
    mutable std::uint32_t asked[4] = {0, 0, 0, 0}, found[4] = {0, 0, 0, 0};
    // Mutable because the queries receive const Facts. Whoever changes the texels' facts must set
    // this back to 0, or opaqueInside would repeat an answer about the old texels.
    mutable std::uint8_t answer = 0;
};

namespace {

// Both tables are indexed by a format code from 0 to 7. Codes 4 to 7 have a bit depth but no GL
// type, so they can be sized but convert to 0.
const std::uint32_t sTEXBPP[8] = {0, 16, 16, 32, 2, 2, 4, 4};
const std::uint32_t sTEXCONVFORMAT[8] = {
    0, GL_UNSIGNED_SHORT_5_5_5_1, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_BYTE, 0, 0, 0, 0};

// The SSE2 path in scanRow relies on this being 8: eight RGBA texels are 32 bytes, exactly two
// registers.
constexpr unsigned kBlock = 8;
// Shared by all managers in the process. Adding entries does not move existing ones, so a pointer
// from facts() holds until that texture's entry is erased.
std::unordered_map<std::uint32_t, TextureVramManager::Facts> s_facts;

void forgetSize(std::uint32_t texture)
{
    s_facts.erase(texture);
}

// Alpha of the texel at `p` (RGBA bytes).
inline std::uint8_t alphaAt(const std::uint8_t* p)
{
    return p[3];
}

// One row's blocks of eight texels (the last may be shorter): marks in
// `clear` the blocks holding a texel that is not opaque, and gives the first
// and last block holding a texel that shows (first > last: none).
void scanRow(const std::uint8_t* row, unsigned width, std::uint8_t* clear, unsigned& first, unsigned& last)
{
    // Only full blocks go through the SSE2 loop, because it reads 32 bytes each time and would run
    // past the row on a shorter last block.
    const unsigned whole = width / kBlock;
    first = ~0u;
    last = 0;
    unsigned c = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(-1), zero = _mm_setzero_si128();
    for (; c < whole; ++c) {
        // After the AND, an alpha byte is 255 only if it was 255 in both halves; after the OR, it
        // is 0 only if it was 0 in both. The mask 0x8888 picks bits 3, 7, 11 and 15, one for each
        // alpha byte.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c * kBlock * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c * kBlock * 4 + 16));
        // The alpha bytes are every fourth, from the fourth.
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, b), ones)) & 0x8888;
        const int none = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, b), zero)) & 0x8888;
        // Or-ed in, not assigned, because up to eight rows share one row of blocks and a mark from
        // an earlier row must stay.
        clear[c] |= opaque != 0x8888;
        if (none != 0x8888) {
            first = std::min(first, c);
            last = c;
        }
    }
#endif
    // Carries on from where the SSE2 loop stopped, so it does just the short last block there, and
    // the whole row in builds without SSE2.
    for (; c * kBlock < width; ++c) {
        const unsigned end = std::min(width, (c + 1) * kBlock);
        unsigned all = 255, any = 0;
        for (unsigned x = c * kBlock; x < end; ++x) {
            all &= alphaAt(row + x * 4);
            any |= alphaAt(row + x * 4);
        }
        clear[c] |= all != 255;
        if (any != 0) {
            first = std::min(first, c);
            last = c;
        }
    }
}

// Fills in every fact except the size, which must be set beforehand because it gives the layout of
// rgba. Rows are scanned once into per-block marks and the shown rectangle, and the marks are then
// summed into seeThrough.
void learnOpacity(TextureVramManager::Facts& facts, const std::uint8_t* rgba)
{
    const unsigned w = facts.width, h = facts.height;
    // Rounded up so that a partial block at the right or bottom edge counts too: 20 x 10 texels
    // give 3 columns and 2 rows.
    const unsigned columns = (w + kBlock - 1) / kBlock, rows = (h + kBlock - 1) / kBlock;
    std::vector<std::uint8_t> clear(std::size_t(columns) * rows, 0);
    // Starts inside out, with the minimums at their largest and the maximums at 0, so the first
    // showing row sets all four. If none shows, it stays inside out and is stored as zeros below.
    unsigned shown[4] = {w, h, 0, 0};
    for (unsigned y = 0; y < h; ++y) {
        const std::uint8_t* row = rgba + std::size_t(y) * w * 4;
        unsigned first = 0, last = 0;
        scanRow(row, w, &clear[std::size_t(y / kBlock) * columns], first, last);
        if (first > last) continue;
        // The texels that show at the ends of the row, inside the first and
        // last blocks that hold any.
        unsigned x0 = first * kBlock, x1 = std::min(w, (last + 1) * kBlock);
        // Needs no bounds check: scanRow found a texel with nonzero alpha in the first block, and
        // the loop from the right stops likewise in the last one.
        while (alphaAt(row + x0 * 4) == 0)
            ++x0;
        while (alphaAt(row + (x1 - 1) * 4) == 0)
            --x1;
        shown[0] = std::min(shown[0], x0);
        shown[1] = std::min(shown[1], y);
        shown[2] = std::max(shown[2], x1);
        // Rows are visited from top to bottom, so the latest showing row is also the lowest and no
        // maximum is needed.
        shown[3] = y + 1;
    }
    const auto texel = [rgba](std::size_t i) {
        std::uint32_t t;
        // Copied out because a byte pointer need not be aligned for a 32-bit read. The comparison
        // covers colour and alpha together.
        std::memcpy(&t, rgba + i * 4, 4);
        return t;
    };
    std::size_t i = 1;
    while (i < std::size_t(w) * h && texel(i) == texel(0))
        ++i;
    // The scan reaches the end only if no texel differs from the first. A 1 x 1 texture passes at
    // once, as i starts at 1.
    facts.uniform = i == std::size_t(w) * h;
    for (int k = 0; k < 4; ++k)
        facts.shown[k] = std::uint16_t(shown[0] < shown[2] ? shown[k] : 0);
    facts.seeThrough.assign(std::size_t(columns + 1) * (rows + 1), 0);
    // Each entry counts the marked blocks above and to the left of its corner: own mark, plus the
    // sum above, plus the sum to the left, minus the part counted twice. Row 0 and column 0 stay
    // 0, so no look-up needs a special case at the edge.
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c)
            facts.seeThrough[std::size_t(r + 1) * (columns + 1) + c + 1] =
                clear[std::size_t(r) * columns + c] + facts.seeThrough[std::size_t(r) * (columns + 1) + c + 1] +
                facts.seeThrough[std::size_t(r + 1) * (columns + 1) + c] -
                facts.seeThrough[std::size_t(r) * (columns + 1) + c];
}

// A 16-bit texel widened to 8 bits per channel by repeating its high bits,
// which is exactly how the rasteriser widens it when it samples the 16-bit
// texture: the picture is the same, and 32-bit texels sample faster.
inline std::uint32_t widen(unsigned value, unsigned bits)
{
    // Four bits: 10 becomes 170 (0xAA). Five bits: 16 becomes 128 | 4 = 132, and 31 becomes 248 |
    // 7 = 255. One bit gives 0 or 255. The largest value thus reaches 255, which the opacity tests
    // depend on.
    return bits == 4 ? value * 17u : bits == 5 ? (value << 3) | (value >> 2) : (value ? 255u : 0u);
}

void widen4444(const std::uint16_t* in, std::uint8_t* o, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight texels at a time: each byte's two nibbles apart, in the order
    // red, green, blue, alpha, each repeated in the high half of its byte.
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // The output pointer advances with i, so the plain loop below picks up the remaining count % 8
    // texels at the right place.
    for (; i + 8 <= count; i += 8, o += 32) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Texel 0x1234 lies in memory as bytes 0x34, 0x12. The high nibbles are 3, 1 and the low
        // ones 4, 2, which interleave to 3, 4, 1, 2. Swapping neighbouring 16-bit pairs (0xB1)
        // gives 1, 2, 3, 4, the order red, green, blue, alpha.
        const __m128i high = _mm_and_si128(_mm_srli_epi16(t, 4), nibble), low = _mm_and_si128(t, nibble);
        // Blue, alpha, red, green; then red, green, blue, alpha.
        __m128i a = _mm_unpacklo_epi8(high, low), b = _mm_unpackhi_epi8(high, low);
        a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xB1), 0xB1);
        b = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, 0xB1), 0xB1);
        // Each byte holds at most 0x0F here, so the 16-bit shift by 4 cannot spill into the
        // neighbouring byte.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(a, _mm_slli_epi16(a, 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_or_si128(b, _mm_slli_epi16(b, 4)));
    }
#endif
    for (; i < count; ++i, o += 4) {
        const unsigned t = in[i];
        o[0] = std::uint8_t(widen(t >> 12, 4));
        o[1] = std::uint8_t(widen((t >> 8) & 15, 4));
        o[2] = std::uint8_t(widen((t >> 4) & 15, 4));
        o[3] = std::uint8_t(widen(t & 15, 4));
    }
}

void widen5551(const std::uint16_t* in, std::uint8_t* o, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i five = _mm_set1_epi16(31), one = _mm_set1_epi16(1), alpha = _mm_set1_epi16(-256);
    // The vector form of widen for five bits; each 16-bit lane holds one channel value from 0 to
    // 31.
    const auto wide = [](__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); };
    for (; i + 8 <= count; i += 8, o += 32) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i r = wide(_mm_srli_epi16(t, 11)), g = wide(_mm_and_si128(_mm_srli_epi16(t, 6), five));
        const __m128i b = wide(_mm_and_si128(_mm_srli_epi16(t, 1), five));
        // Zero minus the alpha bit gives 0x0000 or 0xFFFF, and the mask 0xFF00 keeps the upper
        // byte, so alpha lands above blue ready to be or-ed with it.
        const __m128i a = _mm_and_si128(_mm_sub_epi16(_mm_setzero_si128(), _mm_and_si128(t, one)), alpha);
        const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8)), ba = _mm_or_si128(b, a);
        // Each rg lane has red in its low byte and green in its high byte, and ba is alike.
        // Interleaving the lanes therefore puts the bytes in memory as red, green, blue, alpha.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi16(rg, ba));
    }
#endif
    for (; i < count; ++i, o += 4) {
        const unsigned t = in[i];
        o[0] = std::uint8_t(widen(t >> 11, 5));
        o[1] = std::uint8_t(widen((t >> 6) & 31, 5));
        o[2] = std::uint8_t(widen((t >> 1) & 31, 5));
        o[3] = std::uint8_t(widen(t & 1, 1));
    }
}

// The texels of a 16-bit GL type as RGBA bytes; false for other types.
bool widenTexels(std::uint32_t glType, const void* data, std::uint32_t width, std::uint32_t height,
                 std::vector<std::uint8_t>& out)
{
    if (!data || (glType != GL_UNSIGNED_SHORT_4_4_4_4 && glType != GL_UNSIGNED_SHORT_5_5_5_1)) return false;
    const std::size_t count = std::size_t(width) * height;
    // Sized to four bytes per texel. The vector's storage is reused when it is already large
    // enough, so repeated uploads need not allocate.
    out.resize(count * 4);
    const auto* in = static_cast<const std::uint16_t*>(data);
    if (glType == GL_UNSIGNED_SHORT_4_4_4_4)
        widen4444(in, out.data(), count);
    else
        widen5551(in, out.data(), count);
    return true;
}

} // namespace

const TextureVramManager::Facts* TextureVramManager::facts(std::uint32_t texture)
{
    const auto it = s_facts.find(texture);
    return it == s_facts.end() ? nullptr : &it->second;
}

bool TextureVramManager::textureSize(const Facts* f, std::uint32_t& width, std::uint32_t& height)
{
    if (!f) return false;
    width = f->width;
    height = f->height;
    return true;
}

// True only when every block the rectangle touches is known to be opaque. False can also mean that
// the facts are missing, or that the rectangle is empty or reaches outside the texture, so a
// caller may not read it as "has transparent texels".
bool TextureVramManager::isOpaque(const Facts* f, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                  std::uint32_t y1)
{
    if (!f || f->seeThrough.empty() || x0 >= x1 || y0 >= y1 || x1 > f->width || y1 > f->height) return false;
    const std::size_t stride = (f->width + kBlock - 1) / kBlock + 1;
    // Rounds outwards to whole blocks: texels 5 to 17 cover columns 0 up to 3. A see-through texel
    // at 2 therefore gives false although it lies outside the rectangle.
    const std::size_t c0 = x0 / kBlock, r0 = y0 / kBlock, c1 = (x1 + kBlock - 1) / kBlock,
                      r1 = (y1 + kBlock - 1) / kBlock;
    const auto at = [&](std::size_t r, std::size_t c) { return f->seeThrough[r * stride + c]; };
    // The count within the rectangle is the sum at its far corner, less the strips above and to
    // the left, plus the corner taken off twice. Unsigned wrap in between cancels out.
    return at(r1, c1) - at(r0, c1) - at(r1, c0) + at(r0, c0) == 0;
}

bool TextureVramManager::shownTexels(const Facts* f, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                                     std::uint32_t& y1)
{
    // A texture with no showing texel still returns true, with all four values 0. False means that
    // nothing is known.
    if (!f || f->seeThrough.empty()) return false;
    x0 = f->shown[0];
    y0 = f->shown[1];
    x1 = f->shown[2];
    y1 = f->shown[3];
    return true;
}

// Replaces the rectangle with the largest one of wholly opaque blocks found inside it and returns
// true. Use the four values only after a true result.
bool TextureVramManager::opaqueInside(const Facts* known, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                                      std::uint32_t& y1)
{
    if (!known || known->seeThrough.empty() || x0 >= x1 || y0 >= y1 || x1 > known->width || y1 > known->height)
        return false;
    const Facts& f = *known;
    const std::uint32_t asked[4] = {x0, y0, x1, y1};
    if (f.answer != 0 && std::equal(asked, asked + 4, f.asked)) {
        x0 = f.found[0];
        y0 = f.found[1];
        x1 = f.found[2];
        y1 = f.found[3];
        return f.answer == 2;
    }
    std::copy(asked, asked + 4, f.asked);
    // Set before the search so that the early false returns below are remembered as "none found"
    // as well.
    f.answer = 1;
    const std::size_t stride = (f.width + kBlock - 1) / kBlock + 1;
    // The blocks wholly inside the rectangle (a block at the texture's edge
    // ends there).
    const unsigned c0 = (x0 + kBlock - 1) / kBlock, r0 = (y0 + kBlock - 1) / kBlock;
    const unsigned c1 = x1 == f.width ? (x1 + kBlock - 1) / kBlock : x1 / kBlock;
    const unsigned r1 = y1 == f.height ? (y1 + kBlock - 1) / kBlock : y1 / kBlock;
    if (c0 >= c1 || r0 >= r1) return false;
    const auto opaqueBlock = [&](unsigned r, unsigned c) {
        const auto at = [&](std::size_t rr, std::size_t cc) { return f.seeThrough[rr * stride + cc]; };
        return at(r + 1, c + 1) - at(r, c + 1) - at(r + 1, c) + at(r, c) == 0;
    };
    // The largest rectangle of opaque blocks: row by row, each column's run
    // of opaque blocks ending in that row, and the widest rectangle each run
    // height allows (a stack of rising heights).
    std::vector<unsigned> height(c1 - c0 + 1, 0);
    std::vector<unsigned> stack;
    std::size_t best = 0;
    unsigned box[4] = {0, 0, 0, 0};
    for (unsigned r = r0; r < r1; ++r) {
        for (unsigned c = c0; c < c1; ++c)
            height[c - c0] = opaqueBlock(r, c) ? height[c - c0] + 1 : 0;
        stack.clear();
        for (unsigned i = 0; i <= c1 - c0; ++i) {
            // A run is measured once a column no higher than it turns up. Heights 2, 3, 1: at
            // column 2 the 3 is popped with width 1 (area 3), then the 2 with width 2 (area 4),
            // which becomes the best.
            while (!stack.empty() && height[stack.back()] >= height[i]) {
                const unsigned h = height[stack.back()];
                stack.pop_back();
                // The entry now on top is the nearest lower column to the left, so the popped
                // height reaches back to just after it, or to column 0 if the stack is empty.
                const unsigned left = stack.empty() ? 0 : stack.back() + 1;
                if (std::size_t(h) * (i - left) > best) {
                    best = std::size_t(h) * (i - left);
                    box[0] = c0 + left;
                    // The run ends in row r and is h blocks tall, so its top is r + 1 - h. With r
                    // = 4 and h = 2, it covers rows 3 and 4.
                    box[1] = r + 1 - h;
                    box[2] = c0 + i;
                    box[3] = r + 1;
                }
            }
            stack.push_back(i);
        }
    }
    if (best == 0) return false;
    x0 = f.found[0] = box[0] * kBlock;
    y0 = f.found[1] = box[1] * kBlock;
    // The last block may be cut short by the texture's edge: for a width of 20, block end 3 gives
    // 24 and is limited to 20.
    x1 = f.found[2] = std::min<std::uint32_t>(box[2] * kBlock, f.width);
    y1 = f.found[3] = std::min<std::uint32_t>(box[3] * kBlock, f.height);
    f.answer = 2;
    return true;
}

bool TextureVramManager::isUniform(const Facts* f)
{
    return f && !f->seeThrough.empty() && f->uniform;
}

bool TextureVramManager::textureSize(std::uint32_t texture, std::uint32_t& width, std::uint32_t& height)
{
    return textureSize(facts(texture), width, height);
}

bool TextureVramManager::isOpaque(std::uint32_t texture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                  std::uint32_t y1)
{
    return isOpaque(facts(texture), x0, y0, x1, y1);
}

bool TextureVramManager::shownTexels(std::uint32_t texture, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                                     std::uint32_t& y1)
{
    return shownTexels(facts(texture), x0, y0, x1, y1);
}

bool TextureVramManager::opaqueInside(std::uint32_t texture, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                                      std::uint32_t& y1)
{
    return opaqueInside(facts(texture), x0, y0, x1, y1);
}

bool TextureVramManager::isUniform(std::uint32_t texture)
{
    return isUniform(facts(texture));
}

// For texels changed without going through upload. The size stays known, but an empty seeThrough
// makes the opacity, shown-texel and uniform queries return false until the next upload learns the
// texels again.
void TextureVramManager::texelsReplaced(std::uint32_t texture)
{
    const auto it = s_facts.find(texture);
    if (it != s_facts.end()) {
        it->second.seeThrough.clear();
        it->second.uniform = false;
        it->second.answer = 0;
    }
}

TextureVramManager::TextureVramManager()
{
    setInitialized(true);
}

TextureVramManager::~TextureVramManager()
{
    purgeTexturesFromVRAM();
}

std::uint32_t TextureVramManager::convertToNativeTextureFormat(std::uint32_t code)
{
    return code < 8 ? sTEXCONVFORMAT[code] : 0;
}

std::uint32_t TextureVramManager::bitsPerPixel(std::uint32_t code)
{
    return code < 8 ? sTEXBPP[code] : 0;
}

std::uint32_t TextureVramManager::calcTexSize(std::uint32_t code, std::uint32_t width, std::uint32_t height)
{
    // Multiplies before dividing so that formats below one byte per texel come out right: 64 x 64
    // at 2 bits is 8192 bits, or 1024 bytes.
    return width * height * bitsPerPixel(code) / 8;
}

std::uint32_t TextureVramManager::newBoundTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // GL may hand out a name that was deleted earlier, so anything the state cache still holds for
    // it is dropped before the bind.
    statecache_forgetTexture(texture);
    statecache_glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps. Only level 0 is ever uploaded here, so
    // without this the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void TextureVramManager::init(std::uint32_t)
{}

bool TextureVramManager::upload(VramSlot& slot, const void* data, bool isNew)
{
    statecache_glBindTexture(GL_TEXTURE_2D, slot.handle);
    // Empties the queue of older GL errors, so that the check after glTexImage2D reports this
    // upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Kept between calls to save allocations. The next upload of 16-bit texels overwrites it, so
    // rgba must not be held beyond this call.
    static std::vector<std::uint8_t> wide;
    const std::uint8_t* rgba = nullptr;
    if (widenTexels(slot.format, data, slot.width, slot.height, wide)) {
        rgba = wide.data();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(slot.width), static_cast<GLsizei>(slot.height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        // Byte texels are already RGBA and can be learned from directly. With null data, rgba
        // stays null and only the size is recorded.
        if (slot.format == GL_UNSIGNED_BYTE) rgba = static_cast<const std::uint8_t*>(data);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(slot.width), static_cast<GLsizei>(slot.height), 0,
                     GL_RGBA, slot.format, data);
    }
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR && slot.width > 0 && slot.height > 0 && slot.width <= 0xFFFF && slot.height <= 0xFFFF) {
        Facts& facts = s_facts[slot.handle];
        facts.width = std::uint16_t(slot.width);
        facts.height = std::uint16_t(slot.height);
        // Clears what was known about the old texels first, so that an upload without readable
        // texels leaves them unknown and not out of date.
        facts.seeThrough.clear();
        facts.answer = 0;
        if (rgba) learnOpacity(facts, rgba);
    } else {
        forgetSize(slot.handle);
    }
    if (error != GL_NO_ERROR) {
        OSi_Printf("TextureVramManager: glTexImage2D (%s) failed, gl error 0x%04X (%u), w=%u h=%u fmt=%u "
                   "pData=0x%08X key=0x%08X name=%s\n",
                   isNew ? "new upload" : "data changed", error, error, slot.width, slot.height, slot.format,
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data)), slot.handle,
                   slot.name ? slot.name : "");
        print();
        return false;
    }
    return true;
}

std::uint32_t TextureVramManager::addGLES(std::uint32_t key, const void* data, std::uint32_t size, const char* name,
                                          std::uint32_t glType, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t)
{
    // Key 0 marks an empty slot, as the purge below shows, so it can never name a texture.
    if (key == 0) return 0;
    int index = -1;
    if (findBlock(key, index)) {
        VramSlot& s = m_slots[index];
        s.age = 0;
        // Texels are compared by address only. A caller that rewrites the same buffer has to call
        // markChanged first, or the old picture stays in GL.
        if (s.data == data && !s.changed) return s.handle;
        s.data = data;
        s.changed = false;
        s.format = glType;
        s.width = width;
        s.height = height;
        upload(s, data, false);
        // The size is kept shifted up by one, and the lowest bit is a separate flag that a new
        // upload must preserve: size 512 with the flag set is stored as 1025.
        s.size = (size << 1) | (s.size & 1);
        return s.handle;
    }
    // A miss with an index of 0 or more gives the slot to fill; a negative index means there is no
    // room.
    if (index < 0) {
        OSi_Printf("TextureVramManager: texture table full, key=0x%08X refused\n", key);
        return 0;
    }
    const GLuint texture = newBoundTexture();
    VramSlot& s = m_slots[index];
    // Clears every field, so age and changed start at zero and name is null unless one is copied
    // below.
    std::memset(&s, 0, sizeof s);
    s.key = key;
    s.data = data;
    s.handle = texture;
    s.size = size << 1;
    s.format = glType;
    s.width = width;
    s.height = height;
    if (name) {
        // The slot owns this copy, so the caller's string may go away. The purge releases it
        // through freeName before wiping the slot.
        s.name = new char[std::strlen(name) + 1];
        std::strcpy(s.name, name);
    }
    ++m_usedSlots;
    occupy(static_cast<unsigned>(index));
    upload(s, data, true);
    return texture;
}

std::uint32_t TextureVramManager::textureLoadedGLES(std::uint32_t key)
{
    if (key == 0) return 0;
    int index = -1;
    if (!findBlock(key, index)) return 0;
    // Asking for a texture counts as use and restarts its age, which keeps it from being evicted
    // in preFrame.
    m_slots[index].age = 0;
    return m_slots[index].handle;
}

void TextureVramManager::markChanged(std::uint32_t key)
{
    int index = -1;
    if (key != 0 && findBlock(key, index)) m_slots[index].changed = true;
}

void TextureVramManager::removeGLES(std::uint32_t key, bool deleteTexture)
{
    if (key == 0) return;
    int index = -1;
    if (!findBlock(key, index)) return;
    VramSlot& s = m_slots[index];
    // With deleteTexture false, the GL texture lives on and its handle is the caller's to delete,
    // but the slot and the facts go all the same.
    if (deleteTexture && s.handle != 0) {
        GLuint texture = s.handle;
        glDeleteTextures(1, &texture);
        statecache_forgetTexture(texture);
    }
    forgetSize(s.handle);
    s.handle = 0;
    clearSlotAndRepair(index);
    --m_usedSlots;
}

void TextureVramManager::preFrame()
{
    // From the end of the occupied list: a removal moves the list's last
    // entry, already looked at, into the place it frees.
    for (unsigned k = m_occupiedCount; k-- > 0;) {
        const VramSlot& s = m_slots[m_occupied[k]];
        // A texture whose age equals the limit still stays; it goes once the age is greater. This
        // runs before the base class's own per-frame work.
        if (s.age > static_cast<std::uint32_t>(m_ageLimit)) removeGLES(s.key, true);
    }
    VramManager::preFrame();
}

// Empties slots directly instead of calling removeGLES for each: as the whole table goes, no slot
// needs repairing and the occupied list is cleared once at the end. Wiped slots have key 0, so
// running it again, as the destructor does after deinit, finds nothing to delete.
void TextureVramManager::purgeTexturesFromVRAM()
{
    for (VramSlot& s : m_slots) {
        if (s.key == 0) continue;
        if (s.handle != 0) {
            GLuint texture = s.handle;
            glDeleteTextures(1, &texture);
            statecache_forgetTexture(texture);
        }
        // Must come before the memset, which wipes the handle that the facts are found by.
        forgetSize(s.handle);
        freeName(s);
        std::memset(&s, 0, sizeof s);
        --m_usedSlots;
    }
    clearOccupied();
}

void TextureVramManager::deinit()
{
    purgeTexturesFromVRAM();
}

void TexturePlttVramManager::init(std::uint32_t)
{}

void TexturePlttVramManager::deinit()
{
    // Does nothing unless the manager is marked initialised, so a second call is harmless if the
    // base clears that flag.
    if (isInitialized()) VramManager::deinit();
}

} // namespace dslib
