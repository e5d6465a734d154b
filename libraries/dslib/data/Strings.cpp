/*
 * Answers requests for a text by name or id from table files that are loaded on first use and kept
 * per table and language. A lookup joins the table name with each registered suffix, has
 * loadAndGetFile find the table in m_files or read and check it, then searches its records by id.
 * The tables in m_files are owned through raw pointers, so a pointer into a table's text or
 * records is good only until clear or unload drops that table.
 */
#include "dslib/data/Strings.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LittleEndian.h"
#include "dslib/data/Archive.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dslib {

namespace {

struct LanguageName {
    int id;
    const char* fileName;
    const char* englishName;
};

const LanguageName kLanguageNames[] = {
    {0, "english", "English"},   {1, "french", "French"},        {2, "italian", "Italian"},
    {3, "german", "German"},     {4, "spanish", "Spanish"},      {5, "chinese", "Chinese"},
    {6, "japanese", "Japanese"}, {9, "dutch", "Dutch"},          {10, "danish", "Danish"},
    {11, "swedish", "Swedish"},  {12, "norwegian", "Norwegian"}, {13, "ukenglish", "UKEnglish"},
};

const wchar_t kMissingStatic[] = L"Missing:StaticString";
const wchar_t kEmpty[] = L"";

// Going through unsigned char keeps bytes above 0x7F at 0x80 to 0xFF instead of sign-extending
// them where char is signed.
std::wstring widen(std::string_view s)
{
    std::wstring out;
    for (unsigned char c : s)
        out += static_cast<wchar_t>(c);
    return out;
}

// Archive::getFileHash of name with every letter passed through fold; a
// short name (every table and string name) is folded on the stack.
template <typename Fold>
std::uint32_t foldedFileHash(std::string_view name, Fold fold)
{
    char shortName[128];
    if (name.size() <= sizeof shortName) {
        for (std::size_t i = 0; i < name.size(); ++i)
            shortName[i] = fold(name[i]);
        return Archive::getFileHash(std::string_view(shortName, name.size()));
    }
    std::string folded(name);
    for (char& c : folded)
        c = fold(c);
    return Archive::getFileHash(folded);
}

} // namespace

// The empty suffix comes first, so the plain table name is tried before suffixes added later.
// tables only reserves room and is no upper limit.
Strings::Strings(std::uint32_t tables)
{
    m_files.reserve(tables);
    m_suffixes.emplace_back();
}

Strings::~Strings()
{
    clear();
}

// Only -1 is replaced, by the current language; other numbers pass through unchecked.
int Strings::effective(int language)
{
    if (language != -1) return language;
    const Localization* loc = theDSLib->localization;
    return loc ? loc->getEffectiveLanguage() : 0;
}

std::uint32_t Strings::fileHash(std::string_view name)
{
    return foldedFileHash(name, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

// Ids are folded to upper case while table names are folded to lower case, so the two hashes
// cannot stand in for each other. "Title" and "TITLE" give the same id.
std::uint32_t Strings::getStrID(std::string_view name)
{
    return foldedFileHash(name, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

int Strings::getLanguageIdFromString(std::string_view name)
{
    for (const LanguageName& l : kLanguageNames)
        if (name == l.fileName) return l.id;
    return 0;
}

std::string Strings::getLanguageEnglishString() const
{
    const int id = effective(-1);
    for (const LanguageName& l : kLanguageNames)
        if (l.id == id) return l.englishName;
    return "English";
}

Ref<File> Strings::getST2File(std::string_view path) const
{
    FileMan* fm = theDSLib->fileMan;
    Ref<File> file = fm ? fm->get(path) : Ref<File>();
    if (file && !file->open("")) return Ref<File>();
    return file;
}

// The set is keyed by path alone, so only the first fault of a file is printed, even if a later
// load fails for another reason. clear and unload leave the set as it is.
void Strings::reportOnce(const std::string& path, const char* fault)
{
    if (m_reported.insert(path).second) DSLIB_DATA_LOG("Strings: %s: %s\n", path.c_str(), fault);
}

Strings::StringFile* Strings::findFile(std::string_view name, int language) const
{
    const std::uint32_t hash = fileHash(name);
    for (StringFile* f : m_files)
        if (f->fileHash == hash && f->language == language) return f;
    return nullptr;
}

// The table joins m_files only after the checks have passed. Failures are not remembered: the next
// request tries the file again.
Strings::StringFile* Strings::loadAndGetFile(std::string_view name, int language)
{
    language = effective(language);
    if (StringFile* loaded = findFile(name, language)) return loaded;
    const std::string path = "/strings/" + std::string(name) + ".st2";
    Ref<File> file = getST2File(path);
    if (!file) {
        if (theDSLib->fileMan && theDSLib->fileMan->hasArchives())
            reportOnce(path, "no such file; its texts show as their names");
        return nullptr;
    }
    auto bad = [&](const char* why) -> StringFile* {
        reportOnce(path, why);
        file->close();
        return nullptr;
    };
    std::uint8_t header[8];
    if (!file->readAt(0, header, 8)) return bad("header cut short");
    if ((header[0] | header[1] << 8) != 0x0200) return bad("wrong version");
    const std::uint32_t L = header[3], I = header[4], T = header[6] | header[7] << 8;
    std::vector<std::uint8_t> languages(512 * L);
    if (!file->readAt(512, languages.data(), 512 * L)) return bad("language table cut short");
    const std::uint8_t* entry = nullptr;
    for (std::uint32_t i = 0; i < 16 * L && !entry; ++i) {
        const std::uint8_t* e = languages.data() + 32 * i;
        // A name that fills all 24 bytes has no terminator, so its length is bounded; the index
        // and text offsets follow at bytes 24 and 28.
        const std::string_view entryName(reinterpret_cast<const char*>(e),
                                         strnlen(reinterpret_cast<const char*>(e), 24));
        if (getLanguageIdFromString(entryName) == language) entry = e;
    }
    if (!entry) return bad("language not in the table");
    // A file cut short may still hold the language asked for whole; the
    // damage is named all the same.
    for (std::uint32_t i = 0; i < 16 * L; ++i) {
        const std::uint8_t* e = languages.data() + 32 * i;
        if (e[0] == 0) continue;
        if (std::uint64_t(le32(e + 24)) + 512 * I > file->getLength() ||
            std::uint64_t(le32(e + 28)) + 512 * T > file->getLength()) {
            reportOnce(path, "cut short: a language's strings lie past its end");
            break;
        }
    }
    auto table = std::make_unique<StringFile>();
    table->fileHash = fileHash(name);
    table->language = language;
    const std::uint32_t indexOffset = le32(entry + 24);
    table->textOffset = le32(entry + 28);
    table->textLength = 512 * T;
    std::vector<std::uint8_t> raw(512 * I);
    if (!file->readAt(indexOffset, raw.data(), 512 * I)) return bad("index cut short");
    table->records.resize(32 * I);
    if (!raw.empty()) // an index of no blocks holds no records
        std::memcpy(table->records.data(), raw.data(), raw.size());
    // Turns the little-endian file bytes into host values in place. Each field is read from its
    // own bytes before it is written back, so none is spoiled for the next.
    for (ST2IndexRecord& r : table->records) {
        const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&r);
        r.id = le32(p);
        r.textOffset = le32(p + 4);
        r.length = static_cast<std::uint16_t>(p[8] | p[9] << 8);
    }
    // Trailing slots with text offset 0 are cut off, as they would otherwise take part in the
    // binary search, which needs ascending ids. With 64 slots of which the last 14 are such, count
    // is 50. A zero offset between used records stays.
    std::uint32_t count = 32 * I;
    while (count > 0 && table->records[count - 1].textOffset == 0)
        --count;
    table->count = count;
    if (std::uint64_t(table->textOffset) + 512 * T > file->getLength()) return bad("text cut short");
    std::vector<std::uint8_t> text(512 * T);
    if (!file->readAt(table->textOffset, text.data(), 512 * T)) return bad("text cut short");
    table->text.resize(256 * T + 1, 0);
    for (std::uint32_t i = 0; i < 256 * T; ++i)
        table->text[i] = static_cast<wchar_t>(text[2 * i] | text[2 * i + 1] << 8);
    // Every present string must lie inside the text.
    for (std::uint32_t i = 0; i < count; ++i) {
        const ST2IndexRecord& r = table->records[i];
        if (r.length == 0) continue;
        // This wraps when the record points before the text, but the first test below catches that
        // before start is used. A length of 2 is an empty string with just its terminator; 1 is
        // refused.
        const std::uint64_t start = std::uint64_t(r.textOffset) - table->textOffset;
        if (r.textOffset < table->textOffset || r.length < 2 || start + r.length > table->textLength)
            return bad("string record outside the text");
    }
    file->close();
    m_files.push_back(table.release());
    return m_files.back();
}

// Tries the suffixes in the order they were added and returns the first hit. A table that does not
// load or lacks the string passes the request on to the next suffix; count is written only on a
// hit.
const wchar_t* Strings::find(std::uint32_t id, const char* table, int language, std::uint32_t* count)
{
    if (!table) return nullptr;
    const std::string_view tableName(table);
    for (const std::string& suffix : m_suffixes) {
        // Table and suffix are joined on the stack when they fit: a label
        // looks its text up on every build.
        char joined[128];
        std::string longName;
        std::string_view name;
        if (tableName.size() + suffix.size() <= sizeof joined) {
            std::memcpy(joined, tableName.data(), tableName.size());
            std::memcpy(joined + tableName.size(), suffix.data(), suffix.size());
            name = std::string_view(joined, tableName.size() + suffix.size());
        } else {
            longName = std::string(tableName) + suffix;
            name = longName;
        }
        StringFile* f = loadAndGetFile(name, language);
        if (!f) continue;
        const ST2IndexRecord* first = f->records.data();
        const ST2IndexRecord* last = first + f->count;
        // Nothing here sorts the records: the file has to supply them in ascending id order.
        const ST2IndexRecord* r =
            std::lower_bound(first, last, id, [](const ST2IndexRecord& rec, std::uint32_t v) { return rec.id < v; });
        // lower_bound gives the first id not below the one asked for, so equality still has to be
        // tested. Lengths are bytes with the terminator: 12 bytes give 12 / 2 - 1 = 5 characters.
        if (r != last && r->id == id && r->length != 0) {
            *count = r->length / 2 - 1;
            // Both offsets count bytes from the start of the file, two to a character: text at
            // 4096 and a string at 4112 give character 8.
            return f->text.data() + (r->textOffset - f->textOffset) / 2;
        }
    }
    return nullptr;
}

std::wstring Strings::get(std::string_view name, const char* table, int language)
{
    std::uint32_t count = 0;
    if (const wchar_t* s = find(getStrID(name), table, language, &count)) return std::wstring(s, count);
    if (name.empty()) return std::wstring();
    return L"Missing:" + widen(name);
}

std::wstring Strings::get(std::uint32_t id, const char* table, int language)
{
    std::uint32_t count = 0;
    if (const wchar_t* s = find(id, table, language, &count)) return std::wstring(s, count);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", id);
    return L"Missing:" + widen(hex);
}

// Splits at the first colon: "menu:TITLE" looks up TITLE in the table menu and ignores the table
// argument. Without a colon the whole reference is the name, and a null table then gives an empty
// text, not a "Missing:" one.
std::wstring Strings::getFromParsedFilename(std::string_view reference, const char* table, int language)
{
    const std::size_t colon = reference.find(':');
    if (colon != std::string_view::npos) {
        const std::string tableName(reference.substr(0, colon));
        return get(reference.substr(colon + 1), tableName.c_str(), language);
    }
    if (!table) return std::wstring();
    return get(reference, table, language);
}

// On a hit the result points into the loaded table, so the caller must not keep it past a clear or
// unload of that table. The fallback texts are constants.
const wchar_t* Strings::getStatic(std::string_view name, const char* table, int language)
{
    std::uint32_t count = 0;
    if (const wchar_t* s = find(getStrID(name), table, language, &count)) return s;
    return name.empty() ? kEmpty : kMissingStatic;
}

const wchar_t* Strings::getStatic(std::uint32_t id, const char* table, int language)
{
    std::uint32_t count = 0;
    if (const wchar_t* s = find(id, table, language, &count)) return s;
    return kMissingStatic;
}

const wchar_t* Strings::getFromParsedFilenameStatic(std::string_view reference, const char* table, int language)
{
    const std::size_t colon = reference.find(':');
    if (colon != std::string_view::npos) {
        const std::string tableName(reference.substr(0, colon));
        return getStatic(reference.substr(colon + 1), tableName.c_str(), language);
    }
    if (!table) return kEmpty;
    return getStatic(reference, table, language);
}

bool Strings::exists(std::uint32_t id, const char* table, int language)
{
    std::uint32_t count = 0;
    return find(id, table, language, &count) != nullptr;
}

// Stops at the first suffix whose file loads, unlike find, so the records of later suffixes are
// not seen. end makes the same choice, which lets the two bound one range.
const ST2IndexRecord* Strings::begin(const char* table, int language)
{
    if (!table) return nullptr;
    for (const std::string& suffix : m_suffixes)
        if (StringFile* f = loadAndGetFile(std::string(table) + suffix, language)) return f->records.data();
    return nullptr;
}

const ST2IndexRecord* Strings::end(const char* table, int language)
{
    if (!table) return nullptr;
    for (const std::string& suffix : m_suffixes)
        if (StringFile* f = loadAndGetFile(std::string(table) + suffix, language)) return f->records.data() + f->count;
    return nullptr;
}

void Strings::addFileExtension(const char* suffix)
{
    if (!suffix) return;
    if (std::find(m_suffixes.begin(), m_suffixes.end(), suffix) == m_suffixes.end()) m_suffixes.emplace_back(suffix);
}

void Strings::clear()
{
    for (StringFile* f : m_files)
        delete f;
    m_files.clear();
}

void Strings::clear(std::string_view name)
{
    const std::uint32_t hash = fileHash(name);
    // remove_if tests each pointer once, so each matching table is deleted once; the leftover
    // slots from keep on are erased without being read.
    auto keep = std::remove_if(m_files.begin(), m_files.end(), [&](StringFile* f) {
        if (f->fileHash != hash) return false;
        delete f;
        return true;
    });
    m_files.erase(keep, m_files.end());
}

void Strings::unload(std::string_view name, int language)
{
    language = effective(language);
    const std::uint32_t hash = fileHash(name);
    auto keep = std::remove_if(m_files.begin(), m_files.end(), [&](StringFile* f) {
        if (f->fileHash != hash || f->language != language) return false;
        delete f;
        return true;
    });
    m_files.erase(keep, m_files.end());
}

} // namespace dslib
