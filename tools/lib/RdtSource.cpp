/*
 * Turns the text source of a resource archive into sprites held by an RdtWriter. A 'sprite' line
 * opens a PendingSprite, and the lines after it add to that sprite until the next 'sprite' line or
 * the end of the text closes it. Closing goes through finish, which loads the pictures, cuts
 * parts, converts pixels and passes the sprite to the writer. Picture work waits until then
 * because it depends on options that may follow the frame lines. Errors from pictures and from the
 * writer are rethrown as SourceError with the line number kept in the pending structs.
 */
#include "lib/RdtSource.h"

#include "lib/PngImage.h"
#include "lib/SourceText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

namespace writer {

namespace {

// Names are looked up first; any other word must be a number from 1 to 7, so 'index4' and '6' both
// give 6.
unsigned formatCode(const std::string& word, const std::string& file, int line)
{
    static const std::map<std::string, unsigned> names = {
        {"rgba5551", 1}, {"rgba4444", 2}, {"rgba8888", 3}, {"index2", 4}, {"index2b", 5}, {"index4", 6}, {"index4b", 7},
    };
    auto it = names.find(word);
    if (it != names.end()) return it->second;
    return static_cast<unsigned>(parseInteger(word, 1, 7, file, line));
}

// Point and box values are whole pixels, as the engine reads them.
std::int32_t pixels(const std::string& word, const std::string& file, int line)
{
    return static_cast<std::int32_t>(parseInteger(word, -1048576, 1048575, file, line));
}

// A frame line as parsed, before its picture is opened. The line number is kept so that an
// unsuitable picture can be reported where it was named, after parsing has moved on. The part
// fields count only when hasPart is set, and the parser then makes partW and partH at least 1.
struct PendingFrame {
    std::string picture;
    int line;
    RdtFrame frame;
    bool hasPart = false;
    std::uint32_t partX = 0, partY = 0, partW = 0, partH = 0;
};

// The rectangle (x, y, w, h) of a picture, as a picture of its own.
PngImage cutPart(const PngImage& whole, const PendingFrame& f, const std::string& file)
{
    // The sums are taken in 64 bits so that they cannot wrap before the comparison. A part may
    // touch the edge: x 8 with width 8 fits a picture 16 wide, while x 9 gives 17 and fails.
    if (std::uint64_t(f.partX) + f.partW > whole.width || std::uint64_t(f.partY) + f.partH > whole.height)
        throw SourceError(file, f.line,
                          "part lies outside the " + std::to_string(whole.width) + "x" + std::to_string(whole.height) +
                              " picture");
    PngImage part;
    part.width = f.partW;
    part.height = f.partH;
    // The indices are cut along with the colours, because finish tells a palette picture by its
    // non-empty indices and addPaletteColours pairs index i with pixel i.
    const bool indexed = !whole.indices.empty();
    part.rgba.resize(std::size_t(f.partW) * f.partH * 4);
    if (indexed) part.indices.resize(std::size_t(f.partW) * f.partH);
    for (std::uint32_t y = 0; y < f.partH; ++y) {
        // Offsets are counted in pixels and multiplied by 4 for rgba. For a part at x 8, y 2 and
        // width 4 in a picture 16 wide, row 1 is read from pixel (2 + 1) * 16 + 8 = 56 and written
        // to pixel 4.
        const std::size_t from = std::size_t(f.partY + y) * whole.width + f.partX;
        const std::size_t to = std::size_t(y) * f.partW;
        std::copy_n(whole.rgba.begin() + std::ptrdiff_t(from * 4), std::size_t(f.partW) * 4,
                    part.rgba.begin() + std::ptrdiff_t(to * 4));
        if (indexed)
            std::copy_n(whole.indices.begin() + std::ptrdiff_t(from), f.partW,
                        part.indices.begin() + std::ptrdiff_t(to));
    }
    return part;
}

// A sprite whose lines are still being read. Its frames stay here, apart from sprite.frames, until
// finish has given them pixels.
struct PendingSprite {
    RdtSprite sprite;
    int line = 0;
    bool formatSet = false;
    std::vector<PendingFrame> frames;
};

// The palette of a palette-indexed sprite: 16 colours for the 4-bit formats,
// else 256, as 15-bit colours (5 bits each of red, green, blue, low bits
// first), each taken from a pixel that shows it.
void addPaletteColours(const PngImage& image, RdtSprite& sprite)
{
    const bool nibbles = sprite.format == kIndex4 || sprite.format == kIndex4b;
    // Two bytes per colour, so 16 colours take 32 bytes and 256 take 512. This runs once per
    // frame, and resize keeps the entries set by earlier frames; entries that no pixel shows stay
    // 0.
    sprite.palette.resize(nibbles ? 32 : 512, 0);
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
        const std::uint8_t* p = &image.rgba[4 * i];
        // Alpha is dropped. A pixel of 255, 128, 0 gives 31 | 16 << 5 | 0 = 543.
        const std::uint32_t colour = (p[0] >> 3) | (p[1] >> 3) << 5 | (p[2] >> 3) << 10;
        setU16(sprite.palette, 2 * std::size_t(image.indices[i]), colour);
    }
}

// Loads and converts the frames in order, then hands the sprite over. Frames and sprite are moved
// out, so s must not be used again; the caller replaces it or ends right after.
void finish(PendingSprite& s, RdtWriter& w, const std::string& file, const std::string& baseDir)
{
    // Frames cut from one strip picture read it once.
    std::map<std::string, PngImage> pictures;
    for (PendingFrame& f : s.frames) {
        // The joined path is also the cache key, so one file spelled in two ways is read twice.
        const std::string path = f.picture.size() && f.picture[0] == '/' ? f.picture : baseDir + "/" + f.picture;
        auto it = pictures.find(path);
        if (it == pictures.end()) {
            try {
                it = pictures.emplace(path, readPng(path)).first;
            } catch (const std::exception& e) {
                throw SourceError(file, f.line, e.what());
            }
        }
        // The cached picture is copied, not moved, as further frames may need it.
        PngImage image = f.hasPart ? cutPart(it->second, f, file) : it->second;
        f.frame.width = static_cast<std::uint16_t>(image.width);
        f.frame.height = static_cast<std::uint16_t>(image.height);
        try {
            // Formats 1 to 3 work from the colours, so a palette picture is accepted there as
            // well.
            if (s.sprite.format <= 3)
                f.frame.pixels = rdtConvertRgba(image.rgba.data(), image.width, image.height, s.sprite.format);
            else if (image.indices.empty())
                throw SourceError(file, f.line, path + ": index formats need a palette picture");
            else if (s.sprite.paletteIndexed) {
                // rdtIndexRows has to come first, because it throws on an index too large for the
                // format. addPaletteColours writes at 2 * index without a check of its own, so
                // index 20 in a 16-colour sprite would land at byte 40 of 32.
                f.frame.pixels = rdtIndexRows(image.indices.data(), image.width, image.height, s.sprite.format);
                addPaletteColours(image, s.sprite);
            } else
                f.frame.pixels = rdtPackIndices(image.indices.data(), image.width, image.height, s.sprite.format);
            // The parser limits trims to 3, so this can fail only for pictures under 3 pixels in
            // one direction, such as 'trim 3 0' on a width of 2.
            if (f.frame.trimX > image.width || f.frame.trimY > image.height)
                throw SourceError(file, f.line, "trim larger than the picture");
        } catch (const SourceError&) {
            // Errors that already name the file and line pass unchanged; the general handler below
            // adds the path and position to the others.
            throw;
        } catch (const std::exception& e) {
            throw SourceError(file, f.line, path + ": " + e.what());
        }
        s.sprite.frames.push_back(std::move(f.frame));
    }
    try {
        // A duplicate name, or palette-indexed with a colour format, is found in addSprite and
        // concerns the whole sprite, so the error gets the line of the 'sprite' keyword.
        w.addSprite(std::move(s.sprite));
    } catch (const std::exception& e) {
        throw SourceError(file, s.line, e.what());
    }
}

} // namespace

RdtSourceResult parseRdtSource(const std::string& text, const std::string& file, const std::string& baseDir)
{
    RdtSourceResult result;
    parseRdtSourceInto(result, text, file, baseDir);
    return result;
}

// Here current and indexHere belong to this source alone, while result carries the writer and the
// index form from one source to the next. Sprites are handed over one by one, so after a throw
// result still holds those finished before the bad line.
void parseRdtSourceInto(RdtSourceResult& result, const std::string& text, const std::string& file,
                        const std::string& baseDir)
{
    std::unique_ptr<PendingSprite> current;
    bool indexHere = false;
    for (const SourceLine& line : readSourceLines(text, file)) {
        const auto& w = line.words;
        if (w.empty()) continue;
        const int n = line.number;
        auto need = [&](std::size_t count, const char* form) {
            if (w.size() != count) throw SourceError(file, n, std::string("expected '") + form + "'");
        };
        if (w[0] == "index") {
            need(2, "index tree|hash");
            // Once set, current stays set to the end of the source, so testing it is enough to
            // refuse a late 'index'.
            if (indexHere || current) throw SourceError(file, n, "'index' comes once, before the first sprite");
            RdtIndexForm form;
            if (w[1] == "tree")
                form = RdtIndexForm::NameTree;
            else if (w[1] == "hash")
                form = RdtIndexForm::HashTable;
            else
                throw SourceError(file, n, "index form is 'tree' or 'hash'");
            // Several sources of one archive may each name the form, but only alike.
            if (result.indexSet && form != result.form)
                throw SourceError(file, n, "index form differs from an earlier source");
            result.form = form;
            result.indexSet = true;
            indexHere = true;
            continue;
        }
        if (w[0] == "sprite") {
            need(2, "sprite NAME");
            if (current) finish(*current, result.writer, file, baseDir);
            current = std::make_unique<PendingSprite>();
            current->sprite.name = w[1];
            current->line = n;
            continue;
        }
        if (!current) throw SourceError(file, n, "'" + w[0] + "' before the first 'sprite' line");
        RdtSprite& s = current->sprite;
        if (w[0] == "format") {
            need(2, "format NAME");
            if (!current->frames.empty()) throw SourceError(file, n, "'format' comes before the frames");
            s.format = static_cast<std::uint16_t>(formatCode(w[1], file, n));
            current->formatSet = true;
        } else if (w[0] == "palette-indexed") {
            need(1, "palette-indexed");
            // Accepted before or after the frame lines, since finish reads the flag when the
            // sprite closes.
            s.paletteIndexed = true;
        } else if (w[0] == "compress-tables") {
            need(1, "compress-tables");
            s.compressTables = true;
        } else if (w[0] == "param-records") {
            need(2, "param-records N");
            s.paramRecords = static_cast<std::uint16_t>(parseInteger(w[1], 0, 16, file, n));
        } else if (w[0] == "frame") {
            if (w.size() < 2) throw SourceError(file, n, "expected 'frame PICTURE.png [options]'");
            PendingFrame f{w[1], n, {}};
            for (std::size_t i = 2; i < w.size(); ++i) {
                auto args = [&](std::size_t count) {
                    // The option sits at i and its values at i + 1 to i + count, so i + count must
                    // be a valid position. 'frame a.png origin 5' has 4 words and i is 2, so 2 + 2
                    // >= 4 reports the missing value.
                    if (i + count >= w.size())
                        throw SourceError(file, n, "'" + w[i] + "' needs " + std::to_string(count) + " value(s)");
                };
                if (w[i] == "origin") {
                    args(2);
                    f.frame.originX = static_cast<std::int16_t>(parseInteger(w[i + 1], -32768, 32767, file, n));
                    f.frame.originY = static_cast<std::int16_t>(parseInteger(w[i + 2], -32768, 32767, file, n));
                    // Skips the values just read; the loop's own ++i then reaches the next option.
                    i += 2;
                } else if (w[i] == "trim") {
                    args(2);
                    f.frame.trimX = static_cast<std::uint8_t>(parseInteger(w[i + 1], 0, 3, file, n));
                    f.frame.trimY = static_cast<std::uint8_t>(parseInteger(w[i + 2], 0, 3, file, n));
                    i += 2;
                } else if (w[i] == "duration") {
                    args(1);
                    // Durations are kept in sixteenths of a frame: 4 becomes 64 and 2.5 becomes
                    // 40. The 16-bit limit of 65535 stands for 4095.9375 frames.
                    const double d = parseNumber(w[i + 1], file, n) * 16.0;
                    if (d < 0 || d > 65535) throw SourceError(file, n, "duration outside 0..4095 frames");
                    f.frame.duration = static_cast<std::uint16_t>(std::lround(d));
                    i += 1;
                } else if (w[i] == "part") {
                    args(4);
                    f.hasPart = true;
                    f.partX = static_cast<std::uint32_t>(parseInteger(w[i + 1], 0, 16383, file, n));
                    f.partY = static_cast<std::uint32_t>(parseInteger(w[i + 2], 0, 16383, file, n));
                    f.partW = static_cast<std::uint32_t>(parseInteger(w[i + 3], 1, 16383, file, n));
                    f.partH = static_cast<std::uint32_t>(parseInteger(w[i + 4], 1, 16383, file, n));
                    i += 4;
                } else if (w[i] == "stored")
                    f.frame.compress = false;
                else
                    throw SourceError(file, n, "unknown frame option '" + w[i] + "'");
            }
            current->frames.push_back(std::move(f));
        } else if (w[0] == "param") {
            if (w.size() < 4) throw SourceError(file, n, "expected 'param NAME TYPE VALUE...'");
            std::vector<std::string> values(w.begin() + 3, w.end());
            std::int16_t primary = 0, secondary = 0;
            // The keys are recognised only as the last three words, and are cut off before the
            // values are counted. For 'byte 1 key -1 -1' the values are 1, key, -1, -1; the word
            // at 4 - 3 = 1 is 'key', both keys become -1, and the single value 1 remains.
            if (values.size() >= 3 && values[values.size() - 3] == "key") {
                primary = static_cast<std::int16_t>(parseInteger(values[values.size() - 2], -32768, 32767, file, n));
                secondary = static_cast<std::int16_t>(parseInteger(values.back(), -32768, 32767, file, n));
                values.resize(values.size() - 3);
            }
            const std::string& name = w[1];
            const std::string& type = w[2];
            auto count = [&](std::size_t c) {
                if (values.size() != c)
                    throw SourceError(file, n, "'" + type + "' takes " + std::to_string(c) + " value(s)");
            };
            RdtParam p;
            if (type == "text" || type == "name") {
                count(1);
                p = rdtParamText(name, values[0], primary, secondary);
                // rdtParamText makes type 1; a name differs from a text in the type number alone.
                if (type == "name") p.type = 6;
            } else if (type == "int") {
                count(1);
                // The range spans signed and unsigned 32-bit numbers, so 4294967295 and -1 store
                // the same value.
                p = rdtParamInt(name,
                                static_cast<std::int32_t>(parseInteger(values[0], INT32_MIN, UINT32_MAX, file, n)),
                                primary, secondary);
            } else if (type == "byte") {
                count(1);
                p = rdtParamByte(name, static_cast<std::uint8_t>(parseInteger(values[0], 0, 255, file, n)), primary,
                                 secondary);
            } else if (type == "point") {
                count(2);
                p = rdtParamPoint(name, pixels(values[0], file, n), pixels(values[1], file, n), primary, secondary);
            } else if (type == "box") {
                count(4);
                p = rdtParamBox(name, pixels(values[0], file, n), pixels(values[1], file, n),
                                pixels(values[2], file, n), pixels(values[3], file, n), primary, secondary);
            } else if (type == "raw") {
                count(2);
                p.name = name;
                p.type = static_cast<std::uint16_t>(parseInteger(values[0], 0, 65535, file, n));
                p.primary = primary;
                p.secondary = secondary;
                const std::string& hex = values[1];
                if (hex.size() % 2) throw SourceError(file, n, "raw value needs an even number of hexadecimal digits");
                for (std::size_t i = 0; i < hex.size(); i += 2)
                    p.value.push_back(
                        static_cast<std::uint8_t>(parseInteger("0x" + hex.substr(i, 2), 0, 255, file, n)));
                const bool textType = p.type == 1 || p.type == 6;
                // These lengths repeat fixedValueLength in RdtWriter.cpp and must change with it.
                // Checking here gives an error with a source line, where the writer would notice a
                // mismatch only during build.
                const std::size_t want = p.type == 3 ? 1 : p.type == 4 ? 8 : p.type == 5 ? 16 : 4;
                if (!textType && p.value.size() != want)
                    throw SourceError(file, n,
                                      "type " + std::to_string(p.type) + " takes " + std::to_string(want) + " bytes");
            } else
                throw SourceError(file, n, "unknown parameter type '" + type + "'");
            s.params.push_back(std::move(p));
        } else
            throw SourceError(file, n, "unknown keyword '" + w[0] + "'");
    }
    // No 'sprite' line follows to close the last sprite. A source without sprites is accepted and
    // adds none.
    if (current) finish(*current, result.writer, file, baseDir);
}

} // namespace writer
