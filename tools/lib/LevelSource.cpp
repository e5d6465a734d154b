/*
 * Compiles level text into a relocatable binary in two stages. parseLevelSource dispatches on the
 * first word of each line and gathers checked values in a LevelSource, where layers refer to
 * tilesets by index and spawn parameters follow the schema's layout for their type. writeLevel
 * then gives each part an offset, fills the payload and records where every pointer lies, so that
 * buildRelocatable can finish the file. The order of statements matters in the text: the level
 * line comes first, a tileset before the layers that use it, and a spawn joins the latest group.
 */
#include "lib/LevelSource.h"

#include "game/foundation/LevelSchema.h"
#include "lib/RelocWriter.h"
#include "lib/SourceText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace writer {

namespace {

// Record sizes in bytes. writeLevel uses them both to reserve space and to step from one record to
// the next, and its field offsets must stay inside them.
constexpr std::uint32_t kLevelRecord = 20;
constexpr std::uint32_t kGroup = 8;
constexpr std::uint32_t kSpawn = 16;
constexpr std::uint32_t kLayer = 292;
constexpr std::uint32_t kCollisionTable = 8;
constexpr std::uint32_t kSegment = 28;

// "key=value" split; false when the word has no '='.
bool keyValue(const std::string& word, std::string& key, std::string& value)
{
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

// "AxB" or "A,B" as two integers in range.
void pair(const std::string& value, char sep, long long high, std::uint16_t& a, std::uint16_t& b,
          const std::string& file, int line)
{
    const std::size_t at = value.find(sep);
    if (at == std::string::npos) throw SourceError(file, line, "expected two values in '" + value + "'");
    a = static_cast<std::uint16_t>(parseInteger(value.substr(0, at), 0, high, file, line));
    b = static_cast<std::uint16_t>(parseInteger(value.substr(at + 1), 0, high, file, line));
}

// Options may come in any order; when a key is repeated, the last one wins.
void parseLayer(const SourceLine& l, LevelSource& level, const std::string& file)
{
    if (l.words.size() < 2) throw SourceError(file, l.number, "layer needs its map name");
    if (level.layers.size() >= 8) throw SourceError(file, l.number, "a level has at most 8 layers");
    LevelLayer layer;
    layer.map = l.words[1];
    // The name field is 256 bytes, so 255 leaves room for the terminating zero.
    if (layer.map.size() > 255) throw SourceError(file, l.number, "map name longer than 255 bytes");
    for (std::size_t i = 2; i < l.words.size(); ++i) {
        std::string key, value;
        if (!keyValue(l.words[i], key, value)) throw SourceError(file, l.number, "expected key=value: " + l.words[i]);
        if (key == "tileset") {
            // Only tilesets declared on earlier lines can be found.
            auto it = std::find_if(level.tilesets.begin(), level.tilesets.end(),
                                   [&](const LevelTileset& t) { return t.id == value; });
            if (it == level.tilesets.end()) throw SourceError(file, l.number, "unknown tileset " + value);
            // An index is kept, not a pointer, because the tileset vector may still grow and move
            // its elements.
            layer.tileset = static_cast<int>(it - level.tilesets.begin());
        } else if (key == "tiles") {
            pair(value, 'x', 0xFFFF, layer.mapWidth, layer.mapHeight, file, l.number);
        } else if (key == "parallax") {
            // Raw 20.12 numbers, not pixels: 4096 stands for 1.0 and 2048 for one half.
            pair(value, ',', 0xFFFF, layer.parallaxX, layer.parallaxY, file, l.number);
        } else if (key == "scroll") {
            pair(value, ',', 0xFFFF, layer.scrollX, layer.scrollY, file, l.number);
        } else if (key == "budget") {
            layer.budget = static_cast<std::uint16_t>(parseInteger(value, 0, 0xFFFF, file, l.number));
        } else if (key == "priority") {
            layer.priority = static_cast<std::uint8_t>(parseInteger(value, 0, 3, file, l.number));
        } else if (key == "wrap") {
            layer.wrap = static_cast<std::uint8_t>(parseInteger(value, 0, 1, file, l.number));
        } else if (key == "wrap2") {
            layer.wrap2 = static_cast<std::uint8_t>(parseInteger(value, 0, 1, file, l.number));
        } else {
            throw SourceError(file, l.number, "unknown layer key " + key);
        }
    }
    level.layers.push_back(layer);
}

// The type is one bit per kind of segment, chosen by the caller from the statement's first word.
void parseSegment(const SourceLine& l, std::uint8_t type, LevelSource& level, const std::string& file)
{
    if (l.words.size() < 5) throw SourceError(file, l.number, l.words[0] + " needs X0 Y0 X1 Y1");
    LevelSegment s;
    s.type = type;
    // A coordinate times 4096 must fit 32 signed bits: -524288 * 4096 is exactly -2^31, while
    // 524287 * 4096 = 2147479552 is the highest allowed.
    const long long lim = 1 << 19; // whole pixels that fit 20.12
    s.x0 = static_cast<std::int32_t>(parseInteger(l.words[1], -lim, lim - 1, file, l.number));
    s.y0 = static_cast<std::int32_t>(parseInteger(l.words[2], -lim, lim - 1, file, l.number));
    s.x1 = static_cast<std::int32_t>(parseInteger(l.words[3], -lim, lim - 1, file, l.number));
    s.y1 = static_cast<std::int32_t>(parseInteger(l.words[4], -lim, lim - 1, file, l.number));
    // Flag words add up: "one-way flags=2" gives 3.
    for (std::size_t i = 5; i < l.words.size(); ++i) {
        std::string key, value;
        if (l.words[i] == "one-way")
            s.flags |= 0x01;
        else if (keyValue(l.words[i], key, value) && key == "flags")
            s.flags |= static_cast<std::uint8_t>(parseInteger(value, 0, 0xFF, file, l.number));
        else
            throw SourceError(file, l.number, "unknown segment word " + l.words[i]);
    }
    // Doubles, because the squares can reach about 2^40 and would overflow 32-bit integers.
    const double dx = double(s.x1) - s.x0, dy = double(s.y1) - s.y0;
    // Half the length in 20.12 is length * 2048, and segmentRecord stores it in 32 signed bits.
    // The longest horizontal or vertical segment, 1048575 pixels, still passes with 2147481600; a
    // diagonal across the whole range does not.
    if (std::sqrt(dx * dx + dy * dy) * 2048.0 >= 2147483647.0) throw SourceError(file, l.number, "segment too long");
    level.segments.push_back(s);
}

// Reads a spawn whose parameter words are dictated by the layout string of its type: one character
// per field, checked and stored in that order. Both too few and too many words are errors.
void parseSpawn(const SourceLine& l, LevelSource& level, const std::string& file)
{
    if (l.words.size() < 4) throw SourceError(file, l.number, "spawn needs TYPE X Y");
    LevelSpawn s;
    s.type = static_cast<std::uint32_t>(parseInteger(l.words[1], 0, 0xFFFFFFFFll, file, l.number));
    s.x = static_cast<std::int32_t>(parseInteger(l.words[2], INT32_MIN, INT32_MAX, file, l.number));
    s.y = static_cast<std::int32_t>(parseInteger(l.words[3], INT32_MIN, INT32_MAX, file, l.number));
    const char* layout = game::levelschema::paramLayout(s.type);
    std::size_t word = 4;
    for (const char* f = layout; f && *f; ++f) {
        LevelParam p;
        p.kind = *f;
        // An 'x' field takes no word from the line but still gets an entry, with value 0, so that
        // writeLevel steps over its bytes and the later fields keep their offsets.
        if (*f != 'x') {
            if (word >= l.words.size())
                throw SourceError(file, l.number,
                                  "spawn type " + std::to_string(s.type) + " takes more parameters (layout " + layout +
                                      ")");
            const std::string& w = l.words[word++];
            if (*f == 's') {
                // The text is filled in either case; writeLevel looks at the null mark first and
                // then ignores it.
                p.null = w == "null";
                p.text = w;
            } else if (*f == 'h') {
                p.value = parseInteger(w, INT16_MIN, INT16_MAX, file, l.number);
            } else if (*f == 'b') {
                p.value = parseInteger(w, 0, 0xFF, file, l.number);
            } else {
                // The range covers signed and unsigned 32-bit values: -1 and 4294967295 are both
                // accepted and end up as the same four bytes.
                p.value = parseInteger(w, INT32_MIN, 0xFFFFFFFFll, file, l.number);
            }
        }
        s.params.push_back(p);
    }
    // Without a layout the loop never runs and word stays 4, so any word after Y is refused here.
    if (word != l.words.size())
        throw SourceError(
            file, l.number,
            "spawn type " + std::to_string(s.type) +
                (layout ? " takes fewer parameters (layout " + std::string(layout) + ")" : " takes no parameters"));
    // Depends on the layout pointer, not on the number of fields: an empty layout string would
    // still count as having parameters.
    s.hasParams = layout != nullptr;
    // back() below needs at least one group.
    if (level.groups.empty()) level.groups.emplace_back();
    level.groups.back().push_back(s);
}

} // namespace

LevelSource parseLevelSource(const std::string& text, const std::string& file)
{
    LevelSource level;
    for (const SourceLine& l : readSourceLines(text, file)) {
        const std::string& what = l.words[0];
        if (what == "level") {
            // Checked before the values are read, so a second level line cannot overwrite the
            // first.
            if (level.hasLevel) throw SourceError(file, l.number, "a second level line");
            if (l.words.size() < 3) throw SourceError(file, l.number, "level needs WIDTH HEIGHT");
            level.width = static_cast<std::uint16_t>(parseInteger(l.words[1], 1, 0xFFFF, file, l.number));
            level.height = static_cast<std::uint16_t>(parseInteger(l.words[2], 1, 0xFFFF, file, l.number));
            for (std::size_t i = 3; i < l.words.size(); ++i) {
                std::string key, value;
                if (!keyValue(l.words[i], key, value) || key != "main")
                    throw SourceError(file, l.number, "unknown level word " + l.words[i]);
                level.mainPriority = static_cast<std::uint8_t>(parseInteger(value, 0, 3, file, l.number));
            }
            level.hasLevel = true;
        } else if (what == "tileset") {
            if (l.words.size() != 4) throw SourceError(file, l.number, "tileset needs ID VALUE FILE");
            LevelTileset t{l.words[1],
                           static_cast<std::uint32_t>(parseInteger(l.words[2], 0, 0xFFFFFFFFll, file, l.number)),
                           l.words[3]};
            // parseLayer takes the first tileset with a matching ID, so a second one of that name
            // could never be reached.
            for (const LevelTileset& other : level.tilesets)
                if (other.id == t.id) throw SourceError(file, l.number, "tileset " + t.id + " given twice");
            level.tilesets.push_back(t);
        } else if (what == "layer") {
            parseLayer(l, level, file);
        } else if (what == "floor") {
            parseSegment(l, 0x01, level, file);
        } else if (what == "ceiling") {
            parseSegment(l, 0x02, level, file);
        } else if (what == "wall-right") {
            parseSegment(l, 0x04, level, file);
        } else if (what == "wall-left") {
            parseSegment(l, 0x08, level, file);
        } else if (what == "group") {
            // A group may stay empty. It is still written, with count 0, and keeps its place in
            // the order.
            level.groups.emplace_back();
        } else if (what == "spawn") {
            parseSpawn(l, level, file);
        } else {
            throw SourceError(file, l.number, "unknown statement " + what);
        }
        // Tested after the statement has been handled, so an error inside the statement is
        // reported first. What it added is dropped with the local level when this throws.
        if (!level.hasLevel && what != "level") throw SourceError(file, l.number, "the level line comes first");
    }
    if (!level.hasLevel) throw SourceError(file, 1, "no level line");
    // This count and the segment count below are written as 16-bit fields.
    if (level.groups.size() > 0xFFFF) throw SourceError(file, 1, "too many spawn groups");
    if (level.segments.size() > 0xFFFF) throw SourceError(file, 1, "too many segments");
    return level;
}

// Converts end points in pixels to the stored form. From (0, 0) to (30, 40) the length is 50, so
// the centre (15, 20) becomes (61440, 81920), the direction (0.6, 0.8) becomes (2458, 3277) and
// the half length 25 becomes 102400.
SegmentRecord segmentRecord(const LevelSegment& s)
{
    const double dx = double(s.x1) - s.x0, dy = double(s.y1) - s.y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    SegmentRecord r;
    // Halving the sum and scaling by 4096 are one factor, 2048. An odd sum keeps its half pixel: 0
    // and 1 give 2048, which is 0.5.
    r.centreX = static_cast<std::int32_t>(std::lround((double(s.x0) + s.x1) * 2048.0));
    r.centreY = static_cast<std::int32_t>(std::lround((double(s.y0) + s.y1) * 2048.0));
    // A segment of no length has no direction; it gets (1, 0) instead of a division by zero.
    r.directionX = length > 0 ? static_cast<std::int32_t>(std::lround(dx / length * 4096.0)) : 4096;
    r.directionY = length > 0 ? static_cast<std::int32_t>(std::lround(dy / length * 4096.0)) : 0;
    r.halfLength = static_cast<std::int32_t>(std::lround(length * 2048.0));
    return r;
}

// Works in two passes over the same data: the first only adds up sizes, the second writes at the
// offsets found. Both must visit the parts alike, so a new field or record needs a change in each.
// Offsets count from the start of the payload.
Bytes writeLevel(const LevelSource& level)
{
    // Where each part goes: the level record, the groups, each group's
    // records, the parameter blocks, layers, tilesets, collision, strings.
    std::uint32_t at = 4;
    // The first four bytes hold the pointer to the level record, which therefore starts at 4, with
    // the groups following at 24.
    const std::uint32_t levelAt = at;
    at += kLevelRecord;
    const std::uint32_t groupsAt = at;
    at += static_cast<std::uint32_t>(level.groups.size()) * kGroup;
    std::vector<std::uint32_t> recordsAt;
    for (const auto& g : level.groups) {
        // Empty groups get an offset too, so that recordsAt keeps the same indices as the groups.
        recordsAt.push_back(at);
        at += static_cast<std::uint32_t>(g.size()) * kSpawn;
    }
    std::vector<std::vector<std::uint32_t>> blocksAt;
    for (const auto& g : level.groups) {
        blocksAt.emplace_back();
        for (const LevelSpawn& s : g) {
            // Pushed even for a spawn without parameters, which takes no space, so that
            // blocksAt[g][i] always belongs to spawn i of group g.
            blocksAt.back().push_back(at);
            if (!s.hasParams) continue;
            std::uint32_t size = 0;
            for (const LevelParam& p : s.params)
                size += static_cast<std::uint32_t>(game::levelschema::fileSize(p.kind));
            // Rounds up to a multiple of four: 5 bytes take 8, and 8 stay 8.
            at += (size + 3) & ~3u;
        }
    }
    const std::uint32_t layersAt = at;
    at += static_cast<std::uint32_t>(level.layers.size()) * kLayer;
    std::vector<std::uint32_t> tilesetsAt;
    for (const LevelTileset& t : level.tilesets) {
        tilesetsAt.push_back(at);
        // The value, the name, its terminating zero, then rounding: a five-letter name needs 4 + 5
        // + 1 = 10 bytes and takes 12.
        at += (4 + static_cast<std::uint32_t>(t.file.size()) + 1 + 3) & ~3u;
    }
    const std::uint32_t collisionAt = at;
    at += kCollisionTable;
    const std::uint32_t segmentsAt = at;
    at += static_cast<std::uint32_t>(level.segments.size()) * kSegment;
    const std::uint32_t stringsAt = at;

    // Everything starts as zero, and the code below relies on it: padding, null pointers, string
    // ends in fixed fields and bytes without a source value are not written again.
    Bytes payload(stringsAt, 0);
    std::vector<std::uint32_t> relocations;
    // Each non-null pointer has to be set through here, so that its place is listed for
    // relocation. Null pointers are left out of the list and stay zero.
    auto pointerAt = [&](std::uint32_t field, std::uint32_t target) {
        setU32(payload, field, target);
        relocations.push_back(field);
    };
    std::map<std::string, std::uint32_t> strings;
    // Strings go after the fixed parts, as the number of different ones is not known beforehand.
    // Equal texts share one copy. Appending may move the payload's memory, so fields are passed as
    // offsets, not addresses.
    auto stringAt = [&](std::uint32_t field, const std::string& text) {
        auto it = strings.find(text);
        if (it == strings.end()) {
            it = strings.emplace(text, static_cast<std::uint32_t>(payload.size())).first;
            putString(payload, text);
            putU8(payload, 0);
        }
        pointerAt(field, it->second);
    };

    pointerAt(0, levelAt);
    // The parser's limit of 8 layers keeps this within a byte.
    payload[levelAt] = static_cast<std::uint8_t>(level.layers.size());
    payload[levelAt + 1] = level.mainPriority;
    setU16(payload, levelAt + 2, level.width);
    setU16(payload, levelAt + 4, level.height);
    setU16(payload, levelAt + 6, static_cast<std::uint32_t>(level.groups.size()));
    if (!level.groups.empty()) pointerAt(levelAt + 8, groupsAt);
    if (!level.layers.empty()) pointerAt(levelAt + 12, layersAt);
    // Set even when there are no segments: the collision table is always present, then with count
    // 0 and a null segment pointer.
    pointerAt(levelAt + 16, collisionAt);

    for (std::size_t g = 0; g < level.groups.size(); ++g) {
        const std::uint32_t groupAt = groupsAt + static_cast<std::uint32_t>(g) * kGroup;
        setU32(payload, groupAt, static_cast<std::uint32_t>(level.groups[g].size()));
        if (!level.groups[g].empty()) pointerAt(groupAt + 4, recordsAt[g]);
        for (std::size_t i = 0; i < level.groups[g].size(); ++i) {
            const LevelSpawn& s = level.groups[g][i];
            const std::uint32_t r = recordsAt[g] + static_cast<std::uint32_t>(i) * kSpawn;
            setU32(payload, r, s.type);
            setU32(payload, r + 4, static_cast<std::uint32_t>(s.x));
            setU32(payload, r + 8, static_cast<std::uint32_t>(s.y));
            if (!s.hasParams) continue;
            // Starts at the block's offset and advances by the same fileSize that measured the
            // block, so the fields end within the reserved space.
            std::uint32_t field = blocksAt[g][i];
            pointerAt(r + 12, field);
            for (const LevelParam& p : s.params) {
                if (p.kind == 's') {
                    // A null string leaves its field zero and adds no relocation.
                    if (!p.null) stringAt(field, p.text);
                } else if (p.kind == 'h') {
                    setU16(payload, field, static_cast<std::uint32_t>(p.value));
                } else if (p.kind == 'b') {
                    payload[field] = static_cast<std::uint8_t>(p.value);
                } else {
                    setU32(payload, field, static_cast<std::uint32_t>(p.value));
                }
                field += static_cast<std::uint32_t>(game::levelschema::fileSize(p.kind));
            }
        }
    }

    for (std::size_t i = 0; i < level.layers.size(); ++i) {
        const LevelLayer& l = level.layers[i];
        const std::uint32_t r = layersAt + static_cast<std::uint32_t>(i) * kLayer;
        std::copy(l.map.begin(), l.map.end(), payload.begin() + r);
        // Layers naming the same tileset point to the same record. Without one, the pointer stays
        // null.
        if (l.tileset >= 0) pointerAt(r + 256, tilesetsAt[static_cast<std::size_t>(l.tileset)]);
        setU16(payload, r + 268, l.mapWidth);
        setU16(payload, r + 270, l.mapHeight);
        setU16(payload, r + 272, l.parallaxX);
        setU16(payload, r + 274, l.parallaxY);
        setU16(payload, r + 276, l.scrollX);
        setU16(payload, r + 278, l.scrollY);
        setU16(payload, r + 284, l.budget);
        payload[r + 286] = l.priority;
        payload[r + 287] = l.wrap;
        payload[r + 288] = l.wrap2;
    }
    for (std::size_t i = 0; i < level.tilesets.size(); ++i) {
        setU32(payload, tilesetsAt[i], level.tilesets[i].value);
        // The terminating zero comes from the zeroed payload, in the extra byte reserved for it.
        std::copy(level.tilesets[i].file.begin(), level.tilesets[i].file.end(), payload.begin() + tilesetsAt[i] + 4);
    }
    setU16(payload, collisionAt, static_cast<std::uint32_t>(level.segments.size()));
    if (!level.segments.empty()) pointerAt(collisionAt + 4, segmentsAt);
    for (std::size_t i = 0; i < level.segments.size(); ++i) {
        // Bytes 20 to 23 of each segment record, between the half length and the type, stay zero.
        const std::uint32_t r = segmentsAt + static_cast<std::uint32_t>(i) * kSegment;
        const SegmentRecord s = segmentRecord(level.segments[i]);
        setU32(payload, r, static_cast<std::uint32_t>(s.centreX));
        setU32(payload, r + 4, static_cast<std::uint32_t>(s.centreY));
        setU32(payload, r + 8, static_cast<std::uint32_t>(s.directionX));
        setU32(payload, r + 12, static_cast<std::uint32_t>(s.directionY));
        setU32(payload, r + 16, static_cast<std::uint32_t>(s.halfLength));
        payload[r + 24] = level.segments[i].type;
        payload[r + 25] = level.segments[i].flags;
    }
    // The strings may have left the size off a multiple of four.
    while (payload.size() % 4)
        putU8(payload, 0);
    // The places were noted in the order of writing, which jumps between spawn records and their
    // parameter blocks, so they are sorted before being handed on.
    std::sort(relocations.begin(), relocations.end());
    return buildRelocatable(payload, relocations);
}

} // namespace writer
