#pragma once

// String tables: "/strings/<table>.st2" files holding the strings of one table
// in several languages. A table is loaded for one language on first use and
// answers requests by string name or id with wide text; a string that cannot be
// found is answered with a visible "Missing:" text.

#include "dslib/core/Ref.h"
#include "dslib/data/File.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dslib {

struct ST2IndexRecord {
    std::uint32_t id;         // CRC-32 of the name with a-z raised
    std::uint32_t textOffset; // file offset of the text
    std::uint16_t length;     // bytes including the terminating 0 character; 0: absent
    std::uint8_t unused[6];
};
static_assert(sizeof(ST2IndexRecord) == 16);

class Strings {
public:
    struct StringFile {
        std::uint32_t fileHash = 0;
        std::int32_t language = 14;
        std::vector<ST2IndexRecord> records;
        std::uint32_t count = 0;
        std::vector<wchar_t> text; // one extra 0 at the end
        std::uint32_t textOffset = 0;
        std::uint32_t textLength = 0;
    };

    explicit Strings(std::uint32_t tables);
    ~Strings();
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;

    StringFile* loadAndGetFile(std::string_view name, int language);

    std::wstring get(std::string_view name, const char* table, int language);
    std::wstring get(std::uint32_t id, const char* table, int language);
    std::wstring getFromParsedFilename(std::string_view reference, const char* table, int language);
    const wchar_t* getStatic(std::string_view name, const char* table, int language);
    const wchar_t* getStatic(std::uint32_t id, const char* table, int language);
    const wchar_t* getFromParsedFilenameStatic(std::string_view reference, const char* table, int language);
    bool exists(std::uint32_t id, const char* table, int language);

    static std::uint32_t getStrID(std::string_view name);
    StringFile* findFile(std::string_view name, int language) const;

    const ST2IndexRecord* begin(const char* table, int language);
    const ST2IndexRecord* end(const char* table, int language);
    static const ST2IndexRecord* advance(const ST2IndexRecord* record, int n) { return record ? record + n : record; }
    static std::uint32_t deref(const ST2IndexRecord* record) { return record->id; }

    void addFileExtension(const char* suffix);
    void clear();
    void clear(std::string_view name);
    void unload(std::string_view name, int language);

    static int getLanguageIdFromString(std::string_view name);
    std::string getLanguageEnglishString() const;
    Ref<File> getST2File(std::string_view path) const;

    std::size_t getLoadedCount() const { return m_files.size(); }

private:
    static int effective(int language);
    static std::uint32_t fileHash(std::string_view name);
    // Text of a found string (start and character count), or null.
    const wchar_t* find(std::uint32_t id, const char* table, int language, std::uint32_t* count);

    // Prints the fault of a table file once: tables are asked for again and
    // again (every state change unloads them), a damaged file says so once.
    void reportOnce(const std::string& path, const char* fault);

    std::vector<StringFile*> m_files;
    std::vector<std::string> m_suffixes;
    std::set<std::string> m_reported;
};

} // namespace dslib
