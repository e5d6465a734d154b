// Writes the starting corpus of the fuzz targets: small valid files of every
// format, made with the same writers the data tools use.
//
//   fuzz_make_seeds <tests/fuzz/corpus>
//
// Each file goes to <corpus>/<target>/seed-<what>; files already there are
// replaced, others are left alone (findings and inputs kept by fuzz.sh stay).

#include "FuzzHarness.h"

#include "dslib/data/Backup.h"
#include "dslib/data/BufferedForwardBackupStream.h"
#include "dslib/data/ProgressionManager.h"
#include "game/foundation/Save.h"
#include "lib/ArchiveWriter.h"
#include "lib/IbitWriter.h"
#include "lib/LevelSource.h"
#include "lib/PngImage.h"
#include "lib/RdtWriter.h"
#include "lib/RelocWriter.h"
#include "lib/SourceText.h"
#include "lib/St2Writer.h"
#include "support/FlcWriter.h"
#include "support/RawPng.h"
#include "support/SoundFiles.h"
#include "support/TextFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using fuzz::Bytes;

// Root of the corpus. main sets it before any maker runs, and both forms of put() end up writing
// below it.
std::filesystem::path g_corpus;

void put(const std::string& target, const std::string& what, const Bytes& bytes)
{
    const auto folder = g_corpus / target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / ("seed-" + what), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores the characters as they stand, with no terminating zero.
void put(const std::string& target, const std::string& what, const std::string& text)
{
    put(target, what, Bytes(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty result, not an error.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The values repeat every 13 bytes (0, 7, 1, 8, 2 and so on), which gives a packer matches to find
// while neighbouring bytes still differ.
Bytes compressible(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7) % 13);
    return b;
}

// The first part is taken by value, so a caller can join the same bytes with several endings, as
// fonts() does.
Bytes concat(Bytes a, const std::string& separator, const Bytes& b)
{
    a.insert(a.end(), separator.begin(), separator.end());
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void archives()
{
    writer::ArchiveWriter w;
    w.add("a", compressible(300), false);
    w.add("b", compressible(900), true);
    // Parentheses matter here: this is five bytes of value 9, while braces would make the two
    // bytes 5 and 9.
    w.add("c/d", Bytes(5, 9), true);
    put("archive", "three-members", w.build());
    writer::ArchiveWriter empty;
    put("archive", "empty", empty.build());
    put("compressed_member", "packed", writer::packMember(compressible(2000), true));
    put("compressed_member", "stored", writer::packMember(compressible(2000), false));
    put("compressed_member", "empty", writer::packMember(Bytes(), false));
}

void stringTables()
{
    std::vector<writer::St2String> many;
    // Lengths run from 0 to 6 and start over, so strings 0 and 7 are empty. Both languages get the
    // same list.
    for (int i = 0; i < 12; ++i)
        many.push_back(writer::St2String{"S" + std::to_string(i), std::u16string(i % 7, u'x')});
    put("string_table", "two-languages",
        writer::buildSt2(
            writer::St2Table{{writer::St2Language{"english", many}, writer::St2Language{"french", many}}}));
    put("string_table", "one-empty-language", writer::buildSt2(writer::St2Table{{writer::St2Language{"english", {}}}}));
}

// Builds a frame whose pixel buffer has exactly the length its format calls for. The origin has
// one negative and one positive coordinate, so both signs are stored.
writer::RdtFrame frame(std::uint16_t w, std::uint16_t h, unsigned format, bool compress)
{
    writer::RdtFrame f;
    f.width = w;
    f.height = h;
    f.compress = compress;
    f.originX = -3;
    f.originY = 2;
    const unsigned bpp = writer::rdtBitsPerPixel(format);
    // Formats up to 3 hold just the picture, so 5x3 at 8 bits per pixel is 15 bytes. The higher
    // ones hold a whole texture, with each side taken from rdtTextureSide.
    const std::size_t bytes = format <= 3
                                  ? std::size_t(w) * h * bpp / 8
                                  : std::size_t(writer::rdtTextureSide(w)) * writer::rdtTextureSide(h) * bpp / 8;
    f.pixels = compressible(bytes);
    return f;
}

void sprites()
{
    for (unsigned format : {1u, 2u, 3u, 4u, 5u})
        for (bool compress : {false, true}) {
            Bytes stored = writer::rdtEncodeFrame(frame(5, 3, format, compress), format);
            // The seed is one byte naming the format, followed by the encoded frame. The byte has
            // to be the format the frame was encoded with, or the seed is no longer a valid one.
            stored.insert(stored.begin(), static_cast<std::uint8_t>(format));
            put("sprite_frame", "format" + std::to_string(format) + (compress ? "-packed" : "-stored"), stored);
        }
    Bytes empty = writer::rdtEncodeFrame(frame(0, 0, 3, false), 3);
    empty.insert(empty.begin(), 3);
    put("sprite_frame", "empty-stored", empty);

    // The same three sprites go under each form of index, so the two seeds differ in how names are
    // looked up and not in what is found.
    for (writer::RdtIndexForm form : {writer::RdtIndexForm::NameTree, writer::RdtIndexForm::HashTable}) {
        writer::RdtWriter w;
        // One name is the beginning of another, which an index has to tell apart, and the third
        // shares nothing with them.
        for (const char* name : {"sprites/a", "sprites/ab", "fx"}) {
            writer::RdtSprite s;
            s.name = name;
            s.format = 3;
            s.frames = {frame(2, 2, 3, true), frame(3, 1, 3, false)};
            // The resource_archive target asks each sprite for the parameter "label", so that name
            // has to stay for the lookup to succeed.
            s.params = {writer::rdtParamText("label", "hello"), writer::rdtParamBox("bounds", 1, 2, 3, 4),
                        writer::rdtParamInt("count", 7, 1, 2)};
            // True for "fx" alone, so a single archive holds both compressed and plain tables.
            s.compressTables = name[0] == 'f';
            w.addSprite(s);
        }
        put("resource_archive", form == writer::RdtIndexForm::NameTree ? "name-tree" : "hash-table", w.build(form));
    }
}

void backgrounds()
{
    writer::RgbaImage picture(5, 3);
    // The product wraps at 256: byte 15 is 255 and byte 16 is 16.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<std::uint8_t>(i * 17);
    put("background_bitmap", "5x3", writer::buildIbit(picture));
    put("background_bitmap", "1x1", writer::buildIbit(writer::RgbaImage(1, 1)));
}

void fonts()
{
    const Bytes font = testsupport::makeTestFont();
    // One seed carries two inputs, the font and then the text, with the separator line between
    // them.
    put("font", "wrapped-text", concat(font, "\n--\n", Bytes{0x10, 0x80}));
    // The string is made from a literal and would stop at a zero byte, so the control bytes are
    // all non-zero. A hex escape also swallows any hex digit after it, so the character that
    // follows one must not be such a digit.
    std::string text = "\x01\x02Hello, world-A?\nB C.\x02\x05\x20\x01\x01R AB\xA0\xAD";
    Bytes layout{0x3F, 0x33};
    layout.insert(layout.end(), text.begin(), text.end());
    put("font", "paged-text", concat(font, "\n--\n", layout));
    // The platform's text reads the same files whole.
    put("text_font", "billboard", font);
    put("text_font", "streaming", testsupport::makeTestFont(0x5F));
}

void animations()
{
    using testsupport::FlcWriter;
    using testsupport::Rgb;
    const int w = 12, h = 6;
    // Pictures of equal size with values 0 to 6. Different seeds agree only where the index is a
    // multiple of 7 (seed 1 gives 0, 1, 2, 3 and seed 2 gives 0, 2, 4, 6), so a delta between two
    // of them has both kept and changed pixels.
    auto pattern = [&](int seed) {
        FlcWriter::Picture p(std::size_t(w) * h);
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<std::uint8_t>((i * seed) % 7);
        return p;
    };
    // One colour for each possible byte value; entry 200 is (200, 55, 100).
    std::vector<Rgb> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[std::size_t(i)] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    const auto a = pattern(1), b = pattern(2), c = pattern(3);
    FlcWriter flc(w, h);
    // The order of frames matters: each delta is made against the picture the frame before it
    // leaves, a to b and then b to c, so the first frame has to be a whole picture.
    flc.frame(0).palette(0, ramp).byteRun(a);
    flc.frame(0).byteDelta(a, b);
    flc.frame(0).wordDelta(b, c);
    flc.frame(0).black().literal(a);
    // Changes a single colour and carries no picture data, so the pixels of the frame before stay.
    flc.frame(0).palette({{3, {Rgb{1, 2, 3}}}}, 11);
    put("flc", "every-chunk", flc.build());
    // Both frames hold whole pictures, so neither depends on the other.
    FlcWriter fli(w, h, true);
    fli.frame(0).palette(0, ramp, 11).byteRun(a);
    fli.frame(0).byteRun(b);
    put("flc", "fli", fli.build());
}

void json()
{
    // In a raw string the backslashes reach the JSON reader untouched, among them a surrogate pair
    // that stands for one character. The big number exceeds a signed 32-bit integer but fits an
    // unsigned one, and the negative one is the lowest signed 32-bit value.
    put("json", "layout",
        R"({"name":"menu","items":[{"x":1,"y":-2,"w":3.5,"on":true},{"off":false,"n":null}],)"
        R"("text":"a\"b\\c\u00e9\ud83d\ude00","big":4294967290,"neg":-2147483648,"e":1e3})");
    put("json", "nested", "[[[[{\"\":[1,2,{\"a\":[]}]}]]]]");
    // Comments are not part of standard JSON, so this seed covers an extension.
    put("json", "comments", "// a comment\n{ /* block */ \"a\" : 1 , \"b\" : [ ] }\n");
}

void blobs()
{
    // Record: read 4, fill 3, align 8, read 200; then the stream.
    Bytes b{4, 0, 4, 1, 3, 2, 8, 0, 200};
    // The stream has 40 bytes while the last read in the record asks for 200, so that read meets
    // the end of the data.
    for (int i = 0; i < 40; ++i)
        b.push_back(static_cast<std::uint8_t>(i));
    put("blob_stream", "mixed", b);
    Bytes copied = b;
    // Sets only the top bit of the first record byte, 0x04 becoming 0x84. Everything else matches
    // the seed before it.
    copied[0] |= 0x80;
    put("blob_stream", "copied", copied);
}

void relocatable()
{
    Bytes payload(40, 0);
    // The words hold 4, 12, 20 and, by wrapping, 0, so each points inside the 40-byte payload. The
    // offsets written here must be the ones listed for buildRelocatable below.
    for (std::uint32_t at : {0u, 8u, 16u, 36u})
        writer::setU32(payload, at, (at + 4) % 40);
    put("relocatable", "four-words", writer::buildRelocatable(payload, {0, 8, 16, 36}));
    put("relocatable", "none", writer::buildRelocatable(Bytes(8, 1), {}));
}

void levels()
{
    // A layer refers to its tileset by name, so the tileset line comes first. The adjacent
    // literals join into one text, and each needs its own line end. The spawn lines range from
    // three arguments to a dozen, with and without quoted text.
    const std::string small = "level 320 240 main=1\n"
                              "tileset t 1 \"t.bin\"\n"
                              "layer \"m.map\" tileset=t priority=1 wrap=1\n"
                              "floor -10 200 330 200\n"
                              "spawn 0 20 200\n"
                              "spawn 161 50 100 \"light\" 0\n"
                              "spawn 5 1 2 40 101 1 0 1 1\n"
                              "group\n"
                              "spawn 171 1 2 3 4 \"belt\" 5 6 7 8 9 10 1\n";
    put("level_file", "small", writer::writeLevel(writer::parseLevelSource(small, "small")));
    put("level_file", "empty", writer::writeLevel(writer::parseLevelSource("level 1 1\n", "empty")));
    // Read from the source tree at run time, through a path fixed when the tool was built, so the
    // tool needs that tree to be in place.
    put("level_file", "hub",
        writer::writeLevel(writer::parseLevelSource(
            writer::readTextFile(std::string(GLYPHMILL_SOURCE_DIR) + "/data/levels/Crumbs.txt"), "Crumbs.txt")));
}

void pictures()
{
    const std::string folder = fuzz::scratchFolder();
    Bytes rgba(4 * 3 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 21);
    // The writer produces a file, not bytes, so the picture takes a detour through the scratch
    // folder. Its 48 bytes are 4 by 3 pixels of 4 channels.
    writer::writePng(folder + "/p.png", 4, 3, rgba);
    put("png", "rgba-4x3", readFile(folder + "/p.png"));

    using testsupport::RawPng;
    RawPng grey16;
    // Five by five is the smallest size at which all seven passes of PNG interlacing hold a pixel,
    // since the second starts at column 4 and the third at row 4.
    grey16.width = grey16.height = 5;
    grey16.depth = 16;
    grey16.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    grey16.interlaced = true;
    grey16.gamma = 1.0;
    // In spite of the variable's name these are RGB pixels with alpha: four 16-bit channels make 8
    // bytes a pixel and 40 a row.
    grey16.rows.assign(5, Bytes(5 * 8, 0x9C));
    put("png", "rgba16-interlaced-gamma", testsupport::writeRawPng(grey16));
    RawPng palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.depth = 2;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Shorter than the palette on purpose: under the PNG standard, colours without an alpha entry
    // are opaque, here the third.
    palette.paletteAlpha = {0, 128};
    // Two bits could hold index 3, but the palette has only three colours, so the rows keep to 0,
    // 1 and 2.
    palette.rows.assign(3, {0, 1, 2, 1});
    put("png", "palette-trns", testsupport::writeRawPng(palette));
    RawPng grey;
    grey.depth = 1;
    grey.interlaced = true;
    grey.rows.assign(3, {0, 1, 1, 0});
    put("png", "grey1-interlaced", testsupport::writeRawPng(grey));
}

void saves()
{
    const std::string folder = fuzz::scratchFolder();
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", folder.c_str());
    {
        save::Save save;
        save.loadGame();
        // Any change from what the load produced will do; it is made after loadGame so that the
        // load does not replace it.
        save.getCurrentSlot()->meterPoints = 42;
        save.immediateSave();
    }
    put("save_file", "one-slot", readFile(folder + "/SAVE.DAT"));
}

// The progression store's saved form as the store itself writes it, for the
// tables of the progression_store target: fresh, and after some progress.
void progression()
{
    using dslib::MasterLevelTable;
    using dslib::MasterUnlockTable;
    const std::uint32_t end = dslib::ProgressionManager::END_OF_TABLE;
    // The first word of each block is its size in bytes, itself included: 12 for three words and 8
    // for two. The progression_store target checks levels 1 and 4 for these sizes.
    static const std::uint32_t statsA[3] = {12, 1, 2}, statsB[3] = {12, 3, 4}, statsShort[2] = {8, 5};
    static const MasterLevelTable levels[] = {{1, "one", statsA, 0, 0, 0},
                                              {2, "two", statsB, 0, 0, 1},
                                              {3, "apart", statsA, -1, 0, 1},
                                              {4, "short", statsShort, 0, 0, 1},
                                              {end, nullptr, nullptr, 0, 0, 0}};
    static const MasterUnlockTable unlockables[] = {{7,
                                                     [](dslib::UnlockEntry* e) {
                                                         // Four zero bytes, and the size below has to match
                                                         // them. The progress pass later writes to index 1 of
                                                         // this block.
                                                         e->data = std::calloc(1, 4);
                                                         e->dataSize = 4;
                                                     },
                                                     nullptr, nullptr, nullptr, nullptr, 1},
                                                    {9, nullptr, nullptr, nullptr, nullptr, nullptr, 1},
                                                    {end, nullptr, nullptr, nullptr, nullptr, nullptr, 0}};
    const std::string folder = fuzz::scratchFolder();
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", folder.c_str());
    for (bool progress : {false, true}) {
        // The store is closed before its file is removed and opened again after, so each pass
        // starts without what the other one saved.
        dslib::Backup::deinit();
        std::remove((folder + "/SAVE.DAT").c_str());
        dslib::Backup::init();
        // The call is static, so the checksums it drops are shared by all streams and would carry
        // over from the first pass to the second.
        dslib::BufferedForwardBackupStream::forgetCRCs();
        dslib::ProgressionManager manager;
        manager.init(levels, unlockables);
        if (progress) {
            manager.unlockLevel(2);
            // The last of the three words in level 1's block; index 3 would lie outside its 12
            // bytes.
            static_cast<std::uint32_t*>(manager.getLevelStats(1))[2] = 77;
            manager.unlockUnlockable(7);
            static_cast<std::uint8_t*>(manager.getUnlockableUnlockEntry(7)->data)[1] = 5;
        }
        // The same arguments as the target uses for reading, so it looks where this writes.
        dslib::BufferedForwardBackupStreamWrite out(0, 4096);
        manager.serialize(out);
        // The stream object lives until the end of the pass, so without this call the file could
        // be read back before the data is in it.
        out.flush();
        Bytes bytes = readFile(folder + "/SAVE.DAT");
        bytes.resize(64); // the saved form and a little of the zeros after it
        put("progression_store", progress ? "progress" : "fresh", bytes);
    }
    dslib::Backup::deinit();
}

// Sound files as the audio layer meets them: our own silent WAV, a short tone
// in Ogg Vorbis and FLAC, the Ogg with a byte appended (its length reads as
// unknown) and a FLAC whose header claims 2^36 - 1 frames at 1 Hz.
void sounds()
{
    const std::string folder = fuzz::scratchFolder();
    testsupport::writeSilentWav(folder + "/silent.wav", 40);
    put("sound_file", "silent.wav", readFile(folder + "/silent.wav"));
    // Writes a tenth of a second of mono sound, 800 samples at 8000 Hz, and returns the file's
    // bytes. A step of 0.3 radians per sample makes a tone of about 382 Hz.
    const auto tone = [&](const std::string& name, int format) {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = format;
        SNDFILE* f = sf_open((folder + "/" + name).c_str(), SFM_WRITE, &info);
        std::vector<float> samples(800);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * static_cast<float>(std::sin(static_cast<double>(i) * 0.3));
        // sf_open returns null when it cannot write the format, and then there is nothing to write
        // or close. Closing has to come before the file is read back, as it completes the file.
        if (f) {
            sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
            sf_close(f);
        }
        return readFile(folder + "/" + name);
    };
    const Bytes ogg = tone("tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    put("sound_file", "tone.ogg", ogg);
    Bytes appended = ogg;
    appended.push_back('x');
    put("sound_file", "appended.ogg", appended);
    Bytes flac = tone("tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    put("sound_file", "tone.flac", flac);
    // The last byte changed is h[17], which is byte 25 of the file, so a shorter result is left
    // alone.
    if (flac.size() > 26) {
        // The stream header from byte 8: rate 1, frame count 2^36 - 1.
        std::uint8_t* h = flac.data() + 8;
        // The channel count and sample size share bytes with the fields being replaced, so they
        // are saved first. For 16-bit mono they are stored as 0 and 15, which makes this value 15.
        const unsigned channelsAndBits = (h[12] & 0x0F) << 4 | h[13] >> 4;
        h[10] = 0;
        h[11] = 0;
        // The 20-bit rate ends in the upper half of this byte, so a rate of 1 is 0x10 here with
        // the two bytes before it zero.
        h[12] = static_cast<std::uint8_t>(1 << 4 | channelsAndBits >> 4);
        // The lower half starts the 36-bit frame count: four set bits here and 32 in the next four
        // bytes.
        h[13] = static_cast<std::uint8_t>((channelsAndBits & 15) << 4 | 15);
        h[14] = h[15] = h[16] = h[17] = 0xFF;
        put("sound_file", "claims-2pow36-at-1hz.flac", flac);
    }
}

// Animset sprites: the animation table (one looping animation of two frames,
// the first with an attack box), "\n--\n", the frame-image table (two images).
void animsets()
{
    // A count word at 0, the animation's record at 4, two frame records at 40 and the attack box
    // at 72, 96 bytes in all. The offsets written below rely on this layout.
    Bytes anim(4 + 36 + 2 * 16 + 24, 0);
    writer::setU32(anim, 0, 1);
    anim[4] = 1; // loops
    // The box runs from -8 to 8 on each axis, in fixed point with 4096 to the unit, so -8 is
    // stored as 0xFFFF8000.
    for (int i = 0; i < 6; ++i)
        writer::setU32(anim, 4 + 4 + 4 * std::size_t(i), std::uint32_t((i < 3 ? -8 : 8) * 4096));
    writer::setU16(anim, 4 + 28, 2);
    writer::setU32(anim, 4 + 32, 40);
    for (std::size_t f = 0; f < 2; ++f) {
        const std::size_t at = 40 + 16 * f;
        writer::setU16(anim, at, std::uint16_t(f));
        anim[at + 2] = 2; // delay
        anim[at + 3] = 5; // trigger
        if (f == 0) {
            writer::setU16(anim, at + 4, 1); // one attack box
            // Counted from the start of the table, like the 40 above that leads to the frames.
            writer::setU32(anim, at + 8, 72);
        }
    }
    // The attack box spans 1 to 3 on each axis in the same fixed point, so its words are 4096 and
    // 12288.
    for (int i = 0; i < 6; ++i)
        writer::setU32(anim, 72 + 4 * std::size_t(i), std::uint32_t((i < 3 ? 1 : 3) * 4096));
    Bytes images(4 + 2 * 16, 0);
    writer::setU32(images, 0, 2);
    const int fields[2][8] = {{-4, -10, 8, 12, 3, 5, -3, 6}, {2, 1, 5, 6, 0, 0, 0, 0}};
    for (std::size_t m = 0; m < 2; ++m)
        for (std::size_t k = 0; k < 8; ++k)
            writer::setU16(images, 4 + 16 * m + 2 * k, std::uint16_t(fields[m][k] & 0xFFFF));
    put("animset", "walk", concat(anim, "\n--\n", images));
}

void texts()
{
    put("profile", "full",
        "# a player\nplayer = 2\nname = Ada\npackage = glyphmill\nlocale = en-gb\ngrade = 3\n"
        "grade_range = 1 4\ncheats = on\nbadge = 7\nmilestone = first\ndownload = extra\n"
        "cyo_id = 5\ncyo_repeat = 3\ncyo_item = cat 1\ncyo_item = dog\n");
    // A repeat count with no other cyo line, a case where the profile target's check of cyoRepeat
    // and hasCyo after the write-back matters.
    put("profile", "repeat-only", "name = Bo\ncyo_repeat = 4\n");
    // The buttons action appears with joined names, with none and with a hexadecimal number, so
    // each way of writing it is covered.
    put("input_script", "touches",
        "# frame action arguments\n10 down 40 50\n12 move 60 70\n14 up\n20 buttons a+left\n21 buttons none\n22 buttons "
        "0x0110\n"
        "30 suspend\n40 resume\n50 quit\n");
    put("meta_inf", "demo",
        "# meta\nproduct_id = 0x00420117\npart_number = 152-11792\npackage_version = 1.0.0.3\n"
        "name = Glyphmill\nmdl_type = 0\n");
    // Holds characters of two and of four bytes in UTF-8, so text handling has to cope with both
    // lengths.
    put("meta_inf", "utf8-name", "product_id = 5\npart_number = \xC3\xA9-\xF0\x9F\x98\x80\nname = caf\xC3\xA9\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    g_corpus = argv[1];
    // Runs once ahead of the makers, since several of them use the library and the scratch folder.
    fuzz::services();
    archives();
    stringTables();
    sprites();
    backgrounds();
    fonts();
    animations();
    json();
    blobs();
    relocatable();
    levels();
    pictures();
    saves();
    progression();
    sounds();
    texts();
    animsets();
    return 0;
}
