/*
 * Collects named blocks and serialises them into one archive in memory. addSprite and addBlock
 * check and store the blocks; build then writes a header, an index in tree or hash form, and the
 * blocks, in that order. Offsets are not yet known when the index and slot tables are written, so
 * zeros go in first and setU32 fills them once the target is placed. The free functions turn
 * pictures into the pixel bytes a format expects, and build packs them into frame records. Names
 * pass through rdtName both when stored and when looked up, so the two compare alike.
 */
#include "lib/RdtWriter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace writer {

namespace {

constexpr std::uint16_t kRecordTag = 0x5244; // not read by the loaders

// The cast keeps the low 16 bits in two's complement, so -12 is written as 65524.
void putSigned16(Bytes& out, std::int32_t v)
{
    putU16(out, static_cast<std::uint16_t>(v));
}

RdtParam makeParam(const std::string& name, std::uint16_t type, Bytes value, std::int16_t p, std::int16_t s)
{
    RdtParam r;
    r.name = name;
    r.type = type;
    r.value = std::move(value);
    r.primary = p;
    r.secondary = s;
    return r;
}

// Four bytes per value, so a point takes 8 bytes and a box 16, the lengths fixedValueLength
// demands.
Bytes words(std::initializer_list<std::int32_t> values)
{
    Bytes b;
    for (std::int32_t v : values)
        putU32(b, static_cast<std::uint32_t>(v));
    return b;
}

// Covers the types whose records carry no length of their own; the text types 1 and 6 must be
// handled before calling.
std::size_t fixedValueLength(std::uint16_t type)
{
    switch (type) {
    case 3: return 1;
    case 4: return 8;
    case 5: return 16;
    default: return 4;
    }
}

// Writes the sprite's name, a zero word, the parameter count and the parameters. Only types 1 and
// 6 store a length before the value, so a value of the wrong size would shift all that follows it;
// that is why a mismatch throws.
Bytes paramRecordContent(const RdtSprite& s)
{
    Bytes c;
    putU16(c, static_cast<std::uint32_t>(s.name.size()));
    putString(c, s.name);
    putU32(c, 0);
    if (s.params.size() > 0xFFFF) throw std::runtime_error("sprite '" + s.name + "' has too many parameters");
    putU16(c, static_cast<std::uint32_t>(s.params.size()));
    for (const RdtParam& p : s.params) {
        if (p.name.size() > 0xFFFF) throw std::runtime_error("parameter name too long in sprite '" + s.name + "'");
        putU16(c, static_cast<std::uint32_t>(p.name.size()));
        putString(c, p.name);
        putU16(c, p.type);
        // The secondary key goes before the primary, the reverse of the argument order in the
        // rdtParam functions.
        putSigned16(c, p.secondary);
        putSigned16(c, p.primary);
        if (p.type == 1 || p.type == 6) {
            if (p.value.size() > 0xFFFF) throw std::runtime_error("parameter '" + p.name + "' text too long");
            putU16(c, static_cast<std::uint32_t>(p.value.size()));
        } else if (p.value.size() != fixedValueLength(p.type))
            throw std::runtime_error("parameter '" + p.name + "' of type " + std::to_string(p.type) + " needs " +
                                     std::to_string(fixedValueLength(p.type)) + " value bytes");
        putBytes(c, p.value);
    }
    return c;
}

// Six bytes go in front of the content, two of tag and four of length, and the length does not
// count them.
void putRecord(Bytes& out, const Bytes& content)
{
    putU16(out, kRecordTag);
    putU32(out, static_cast<std::uint32_t>(content.size()));
    putBytes(out, content);
}

// One node of the name tree while it is being built.
struct TreeNode {
    // A child with a node is a prefix shared by several names and its block is unused; a child
    // without a node ends a name.
    struct Child {
        std::string label;     // ends in '\0' for a complete name
        std::size_t block = 0; // index of the block (complete names)
        std::unique_ptr<TreeNode> node;
    };
    std::vector<Child> children;
};

// Groups the names by first byte and recurses on what follows the shared prefix. Names must be
// unique: the terminator then makes two names differ before either ends, so the pieces passed down
// are never empty and first[0] can be read. 'ab' and 'abc' share the label 'ab', under which sit a
// lone terminator and 'c' with its terminator.
std::unique_ptr<TreeNode> buildTree(std::vector<std::pair<std::string, std::size_t>> names)
{
    // names carry their terminating '\0' and are sorted.
    auto node = std::make_unique<TreeNode>();
    std::size_t i = 0;
    while (i < names.size()) {
        std::size_t j = i + 1;
        // Sorting has put names with an equal first byte side by side, so one forward scan finds
        // the group, and each child of a node begins with a different byte.
        while (j < names.size() && names[j].first[0] == names[i].first[0])
            ++j;
        TreeNode::Child child;
        if (j == i + 1) {
            child.label = names[i].first;
            child.block = names[i].second;
        } else {
            // The first byte is known to match, so counting starts at 1. For 'a/x' and 'a/y' it
            // stops at 2, giving the label 'a/' and the rests 'x' and 'y'.
            std::size_t common = 1;
            while (true) {
                bool same = true;
                for (std::size_t k = i; k < j && same; ++k)
                    same = common < names[k].first.size() && names[k].first[common] == names[i].first[common];
                if (!same) break;
                ++common;
            }
            child.label = names[i].first.substr(0, common);
            std::vector<std::pair<std::string, std::size_t>> rest;
            // Cutting off an equal prefix keeps the order, so the recursive call gets sorted
            // names.
            for (std::size_t k = i; k < j; ++k)
                rest.emplace_back(names[k].first.substr(common), names[k].second);
            child.node = buildTree(std::move(rest));
        }
        node->children.push_back(std::move(child));
        i = j;
    }
    return node;
}

// Writes a node at the end of out (out's start is file offset `base`); returns nothing,
// records the u32 slots of complete names for patching.
void writeTree(const TreeNode& node, Bytes& out, std::uint32_t base,
               std::vector<std::pair<std::size_t, std::size_t>>& nameSlots)
{
    if (node.children.size() > 255) throw std::runtime_error("name tree node with more than 255 children");
    putU8(out, static_cast<std::uint32_t>(node.children.size()));
    std::vector<std::pair<std::size_t, const TreeNode*>> childSlots;
    for (const TreeNode::Child& c : node.children) {
        for (std::size_t k = 0; k < c.label.size(); ++k) {
            std::uint8_t b = static_cast<std::uint8_t>(c.label[k]);
            // Bit 7 marks a label byte that has another after it, so 'ab' is written as 0xE1 0x62.
            // This needs label bytes below 0x80, which addBlock ensures.
            putU8(out, k + 1 < c.label.size() ? (b | 0x80u) : b);
        }
        // Slots are kept as positions, not pointers, because out grows and may move.
        const std::size_t slot = out.size();
        putU32(out, 0);
        if (c.node)
            childSlots.emplace_back(slot, c.node.get());
        else
            nameSlots.emplace_back(slot, c.block);
    }
    // Child nodes come after all entries of this node, each at the current end of out. Adding base
    // makes that an offset from the start of the file: with base 17, a child at tree byte 30 gets
    // 47.
    for (auto& [slot, child] : childSlots) {
        setU32(out, slot, base + static_cast<std::uint32_t>(out.size()));
        writeTree(*child, out, base, nameSlots);
    }
}

} // namespace

// Doubles as the test for a known format: 0 means there is none.
unsigned rdtBitsPerPixel(unsigned format)
{
    switch (format) {
    case 1:
    case 2: return 16;
    case 3: return 32;
    case 4:
    case 5: return 2;
    case 6:
    case 7: return 4;
    default: return 0;
    }
}

// Gives the smallest power of two that is at least n, but not below 8: 5 gives 8, 20 gives 32, and
// 32 stays 32.
std::uint32_t rdtTextureSide(std::uint32_t n)
{
    std::uint32_t s = 8;
    while (s < n)
        s <<= 1;
    return s;
}

// Drops one leading '/' and lowers A to Z without using the locale, so '/Sprites/Idle' becomes
// 'sprites/idle'. Other bytes are kept and left for addBlock to judge.
std::string rdtName(const std::string& name)
{
    std::string out;
    for (std::size_t i = (!name.empty() && name[0] == '/') ? 1 : 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

// The text has no terminator, since its length is written into the record.
RdtParam rdtParamText(const std::string& name, const std::string& text, std::int16_t p, std::int16_t s)
{
    return makeParam(name, 1, Bytes(text.begin(), text.end()), p, s);
}
RdtParam rdtParamInt(const std::string& name, std::int32_t value, std::int16_t p, std::int16_t s)
{
    return makeParam(name, 2, words({value}), p, s);
}
RdtParam rdtParamByte(const std::string& name, std::uint8_t value, std::int16_t p, std::int16_t s)
{
    return makeParam(name, 3, Bytes{value}, p, s);
}
RdtParam rdtParamPoint(const std::string& name, std::int32_t x, std::int32_t y, std::int16_t p, std::int16_t s)
{
    return makeParam(name, 4, words({x, y}), p, s);
}
RdtParam rdtParamBox(const std::string& name, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     std::int16_t p, std::int16_t s)
{
    return makeParam(name, 5, words({x0, y0, x1, y1}), p, s);
}

// Pixels are packed row after row at the picture's own size, with no padding, unlike in
// rdtPackIndices.
Bytes rdtConvertRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, unsigned format)
{
    Bytes out;
    const std::size_t n = std::size_t(width) * height;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
        switch (format) {
        // Red takes the top five bits, and alpha becomes bit 0, set from 128 upwards. Opaque red
        // gives 31 << 11 | 1 = 0xF801.
        case 1: putU16(out, (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >= 128 ? 1u : 0u)); break;
        case 2: putU16(out, (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4)); break;
        case 3: putBytes(out, rgba + 4 * i, 4); break;
        default: throw std::runtime_error("format " + std::to_string(format) + " is not a colour format");
        }
    }
    return out;
}

// Packs 2 or 4 bits per pixel into a texture with sides raised by rdtTextureSide; the area beyond
// the picture stays 0.
Bytes rdtPackIndices(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height, unsigned format)
{
    const unsigned bpp = rdtBitsPerPixel(format);
    if (format < 4 || bpp == 0)
        throw std::runtime_error("format " + std::to_string(format) + " is not an index format");
    const std::uint32_t W = rdtTextureSide(width), H = rdtTextureSide(height);
    Bytes out(std::size_t(W) * H * bpp / 8, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = indices[std::size_t(y) * width + x];
            // Tested before the OR below, where a larger value would spill into a neighbouring
            // pixel.
            if (v >= (1u << bpp))
                throw std::runtime_error("palette index " + std::to_string(v) + " does not fit in " +
                                         std::to_string(bpp) + " bits");
            // Rows are W pixels apart, not width. A picture 5 wide has W 8, so at 2 bits the pixel
            // x 3, y 1 is at bit (8 + 3) * 2 = 22: byte 2, shifted by 6.
            const std::size_t bit = (std::size_t(y) * W + x) * bpp;
            out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | v << (bit % 8));
        }
    return out;
}

Bytes rdtEncodeFrame(const RdtFrame& f, unsigned format)
{
    const unsigned bpp = rdtBitsPerPixel(format);
    if (bpp == 0) throw std::runtime_error("unknown texture format " + std::to_string(format));
    // Each size shares a 16-bit word with a trim, 14 bits for the size and 2 for the trim. Width
    // 100 with trim 1 is written as 100 + 16384 = 16484; larger values would run into the other
    // field.
    if (f.width > 0x3FFF || f.height > 0x3FFF) throw std::runtime_error("frame larger than 16383 pixels");
    if (f.trimX > 3 || f.trimY > 3) throw std::runtime_error("frame trim above 3");
    // Colour formats keep the picture's size, index formats the padded one. For 20x10, format 1
    // needs 20 * 10 * 2 = 400 bytes and format 4 needs 32 * 16 * 2 / 8 = 128.
    std::size_t expected = format <= 3 ? std::size_t(f.width) * f.height * bpp / 8
                                       : std::size_t(rdtTextureSide(f.width)) * rdtTextureSide(f.height) * bpp / 8;
    if (f.pixels.size() != expected)
        throw std::runtime_error("frame of " + std::to_string(f.width) + "x" + std::to_string(f.height) + " needs " +
                                 std::to_string(expected) + " pixel bytes, has " + std::to_string(f.pixels.size()));
    Bytes body;
    putU16(body, f.width | std::uint32_t(f.trimX) << 14);
    putU16(body, f.height | std::uint32_t(f.trimY) << 14);
    putSigned16(body, f.originX);
    putSigned16(body, f.originY);
    putU16(body, 0);
    putBytes(body, f.pixels);
    return packMember(body, f.compress);
}

namespace {

// The frame layout of palette-indexed sprites: size and origin in 8 bytes, without the trim bits
// and zero word that rdtEncodeFrame writes, then the rows from rdtIndexRows.
Bytes indexedFrameMember(const RdtFrame& f)
{
    Bytes content;
    putU16(content, f.width);
    putU16(content, f.height);
    putU16(content, static_cast<std::uint16_t>(f.originX));
    putU16(content, static_cast<std::uint16_t>(f.originY));
    putBytes(content, f.pixels);
    return packMember(content, f.compress);
}

} // namespace

// Lays out indices at the picture's own width, each row starting on a fresh byte. kIndex4 and
// kIndex4b put two pixels in a byte; other formats take a whole byte per pixel here.
Bytes rdtIndexRows(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height, unsigned format)
{
    const bool nibbles = format == kIndex4 || format == kIndex4b;
    const std::uint32_t limit = nibbles ? 16 : 256;
    // Rounded up, so that 5 pixels at half a byte each take 3 bytes.
    const std::uint32_t row = nibbles ? (width + 1) / 2 : width;
    Bytes out(std::size_t(row) * height, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t v = indices[std::size_t(y) * width + x];
            if (v >= limit) throw std::runtime_error("index " + std::to_string(v) + " does not fit the format");
            // Even x goes to the low half of the byte and odd x to the high half: index 3 followed
            // by 10 gives 0xA3.
            if (nibbles)
                out[std::size_t(y) * row + x / 2] |= static_cast<std::uint8_t>(x % 2 ? v << 4 : v);
            else
                out[std::size_t(y) * row + x] = v;
        }
    return out;
}

void RdtWriter::addSprite(RdtSprite sprite)
{
    sprite.name = rdtName(sprite.name);
    if (rdtBitsPerPixel(sprite.format) == 0)
        throw std::runtime_error("sprite '" + sprite.name + "': unknown format " + std::to_string(sprite.format));
    if (sprite.paletteIndexed && (sprite.format < kIndex2 || sprite.format > kIndex4b))
        throw std::runtime_error("sprite '" + sprite.name + "': palette-indexed sprites need an index format");
    // build stores the record count in 16 bits, and it is the frames plus 2 tables, or 3 with a
    // palette. 0xFFFD + 2 and 0xFFFC + 3 both come to 0xFFFF.
    if (sprite.frames.size() > (sprite.paletteIndexed ? 0xFFFCu : 0xFFFDu))
        throw std::runtime_error("sprite '" + sprite.name + "' has too many frames");
    // Initialisers in braces run left to right, so the name is copied before the sprite is moved
    // from.
    Block b{sprite.name, true, std::move(sprite), 4, {}};
    // addBlock checks the name and appends a placeholder, which the real block then replaces. If
    // it throws, the list of blocks is unchanged.
    addBlock(b.name, 4, {});
    m_blocks.back() = std::move(b);
}

void RdtWriter::addBlock(const std::string& rawName, std::uint32_t type, Bytes content)
{
    const std::string name = rdtName(rawName);
    if (name.empty()) throw std::runtime_error("empty resource name");
    // A zero byte ends a name in the tree and bit 7 marks a label that goes on, so neither may
    // occur in a name.
    for (unsigned char c : name)
        if (c == 0 || c >= 0x80)
            throw std::runtime_error("resource name '" + name + "' holds a byte the index cannot store");
    // Both names are already in rdtName form, so 'A' and '/a' count as the same resource.
    for (const Block& b : m_blocks)
        if (b.name == name) throw std::runtime_error("resource '" + name + "' added twice");
    m_blocks.push_back(Block{name, false, {}, type, std::move(content)});
}

// Answers from the latest build, so build has to run first. 0 means not found; it cannot be a real
// offset, because the header comes before the blocks.
std::uint32_t RdtWriter::blockOffset(const std::string& name) const
{
    const std::string n = rdtName(name);
    for (auto& [k, v] : m_offsets)
        if (k == n) return v;
    return 0;
}

// Though const, this rewrites m_offsets, which blockOffset reads. Offsets in the result count from
// its first byte.
Bytes RdtWriter::build(RdtIndexForm form) const
{
    Bytes out;
    putString(out, "GLYPHRDT");
    putU8(out, 1);
    putU8(out, 0);
    putU8(out, 0);
    const std::size_t lengthAt = out.size(); // 11
    putU32(out, 0);
    putU16(out, 0);

    // Index with placeholder offsets.
    std::vector<std::pair<std::size_t, std::size_t>> slots; // (position of u32, block index)
    if (form == RdtIndexForm::HashTable) {
        std::vector<std::pair<std::uint32_t, std::size_t>> entries;
        // The hash covers the name with the leading '/' that rdtName removed. After sorting, equal
        // hashes are neighbours, so one pass finds a clash, which must stop the build because an
        // entry holds only hash and offset.
        for (std::size_t i = 0; i < m_blocks.size(); ++i)
            entries.emplace_back(crc32("/" + m_blocks[i].name), i);
        std::sort(entries.begin(), entries.end());
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i].first == entries[i - 1].first)
                throw std::runtime_error("resources '" + m_blocks[entries[i - 1].second].name + "' and '" +
                                         m_blocks[entries[i].second].name + "' have the same name hash");
        putU32(out, 0xFFFFFFFFu);
        for (auto& [crc, i] : entries) {
            putU32(out, crc);
            slots.emplace_back(out.size(), i);
            putU32(out, 0);
        }
        setU32(out, lengthAt, static_cast<std::uint32_t>(6 + 8 * entries.size()));
    } else {
        std::vector<std::pair<std::string, std::size_t>> names;
        for (std::size_t i = 0; i < m_blocks.size(); ++i)
            names.emplace_back(m_blocks[i].name + std::string(1, '\0'), i);
        std::sort(names.begin(), names.end());
        auto root = buildTree(names);
        Bytes tree;
        std::vector<std::pair<std::size_t, std::size_t>> nameSlots;
        // The tree will start at the current end of out, so that is its base.
        writeTree(*root, tree, static_cast<std::uint32_t>(out.size()), nameSlots);
        // A hash index starts with 0xFFFFFFFF where a tree has its child count and first label, so
        // a tree must not begin with those bytes. With no blocks the tree is a single byte, hence
        // the size test.
        if (tree.size() >= 4 && getU32(tree, 0) == 0xFFFFFFFFu)
            throw std::runtime_error("name tree would read as a hash table");
        // Name slots count from the start of the tree, so they must be shifted by out.size()
        // before the tree is appended.
        for (auto& [pos, i] : nameSlots)
            slots.emplace_back(out.size() + pos, i);
        setU32(out, lengthAt, static_cast<std::uint32_t>(tree.size()));
        putBytes(out, tree);
    }

    // Blocks.
    std::map<Bytes, std::uint32_t> frameRecords; // identical frames are stored once
    m_offsets.clear();
    std::vector<std::uint32_t> offsets(m_blocks.size());
    for (std::size_t bi = 0; bi < m_blocks.size(); ++bi) {
        const Block& b = m_blocks[bi];
        const std::uint32_t at = static_cast<std::uint32_t>(out.size());
        offsets[bi] = at;
        m_offsets.emplace_back(b.name, at);
        putU16(out, kRecordTag);
        putU32(out, 0);
        if (!b.isSprite) {
            putU32(out, b.type);
            putBytes(out, b.content);
            // The length leaves out the 6 bytes of tag and length but counts the type, so 10 bytes
            // of content give 14.
            setU32(out, at + 2, static_cast<std::uint32_t>(out.size() - at - 6));
            continue;
        }
        const RdtSprite& s = b.sprite;
        putU32(out, 4);
        putU16(out, s.paramRecords);
        const std::size_t paramSlots = out.size();
        for (unsigned i = 0; i < s.paramRecords; ++i)
            putU32(out, 0);
        const std::uint32_t tables = s.paletteIndexed ? 3 : 2; // header, durations (, palette)
        // Five frames give 7 records, or 8 with a palette. A sprite without frames gets none, not
        // even the header.
        const std::uint32_t B = s.frames.empty() ? 0 : static_cast<std::uint32_t>(tables + s.frames.size());
        putU16(out, B);
        const std::size_t recordSlots = out.size();
        for (std::uint32_t i = 0; i < B; ++i)
            putU32(out, 0);
        // The parameters are written once and each slot points to that record; with paramRecords 0
        // they are not written.
        if (s.paramRecords > 0) {
            const std::uint32_t paramAt = static_cast<std::uint32_t>(out.size());
            putRecord(out, paramRecordContent(s));
            for (unsigned i = 0; i < s.paramRecords; ++i)
                setU32(out, paramSlots + 4 * i, paramAt);
        }
        if (B > 0) {
            Bytes header;
            putU16(header, static_cast<std::uint32_t>(s.frames.size()));
            putU16(header, 0);
            putU16(header, 0);
            putU16(header, s.format);
            // The offset is taken before putRecord appends, so the slot points at the record's
            // tag.
            setU32(out, recordSlots, static_cast<std::uint32_t>(out.size()));
            putRecord(out, packMember(header, s.compressTables));
            Bytes durations;
            for (const RdtFrame& f : s.frames)
                putU16(durations, f.duration);
            setU32(out, recordSlots + 4, static_cast<std::uint32_t>(out.size()));
            putRecord(out, packMember(durations, s.compressTables));
            if (s.paletteIndexed) {
                Bytes palette;
                putU8(palette, s.paletteFirstByte);
                putBytes(palette, s.palette);
                setU32(out, recordSlots + 8, static_cast<std::uint32_t>(out.size()));
                putRecord(out, packMember(palette, s.compressTables));
            }
            for (std::size_t i = 0; i < s.frames.size(); ++i) {
                Bytes stored =
                    s.paletteIndexed ? indexedFrameMember(s.frames[i]) : rdtEncodeFrame(s.frames[i], s.format);
                // The key is the packed frame, so its origin must match as well as its pixels. The
                // map spans all sprites, so a slot may point into an earlier block.
                auto found = frameRecords.find(stored);
                std::uint32_t recAt;
                if (found != frameRecords.end())
                    recAt = found->second;
                else {
                    recAt = static_cast<std::uint32_t>(out.size());
                    putRecord(out, stored);
                    frameRecords.emplace(std::move(stored), recAt);
                }
                // Frame slots follow the table slots: with a palette, frame 0 uses slot 3, 12
                // bytes after recordSlots.
                setU32(out, recordSlots + 4 * (tables + i), recAt);
            }
        }
        setU32(out, at + 2, static_cast<std::uint32_t>(out.size() - at - 6));
    }
    // All blocks are placed now, so the index entries can receive their offsets.
    for (auto& [pos, i] : slots)
        setU32(out, pos, offsets[i]);
    return out;
}

} // namespace writer
