/*
 * Keeps the current language id and derives from it a path prefix, a file suffix and two
 * save-error texts. Control runs from the constructor through resetLanguage() and setLanguage()
 * into cacheStrings(), which refreshes the derived members from the language table and the string
 * tables. Since construction already gets that far, theDSLib must be set before a Localization is
 * created, though its strings pointer may still be null.
 */
#include "dslib/data/Localization.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/Strings.h"

#include <cstring>

namespace dslib {

namespace {

struct LanguageRow {
    const char* nameKey;
    const char* prefix;
    const char* suffix;
};

// The row index is the language id, so rows must keep their order; row 8 has no name key but holds
// the place of its id. Prefix and suffix must not be null, because cacheStrings() passes them to
// strlen.
const LanguageRow kLanguages[15] = {
    {"LOCALIZATION_ENGLISH", "english/", "_en"},
    {"LOCALIZATION_FRENCH", "french/", "_fr"},
    {"LOCALIZATION_ITALIAN", "italian/", "_it"},
    {"LOCALIZATION_GERMAN", "german/", "_gr"},
    {"LOCALIZATION_SPANISH", "spanish/", "_sp"},
    {"LOCALIZATION_CHINESE", "", ""},
    {"LOCALIZATION_JAPANESE", "", ""},
    {"LOCALIZATION_HANGUL", "", ""},
    {nullptr, "", ""},
    {"LOCALIZATION_DUTCH", "", "_nl"},
    {"LOCALIZATION_DANISH", "", ""},
    {"LOCALIZATION_SWEDISH", "", ""},
    {"LOCALIZATION_NORWEGIAN", "", ""},
    {"LOCALIZATION_UKENGLISH", "", ""},
    {"LOCALIZATION_RESTORE_DS_DEFAULT", "", ""},
};

} // namespace

Localization::Localization()
{
    if (resetLanguage() == kDefault) {
        static const localizationLanguageId order[] = {0, 13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        for (localizationLanguageId id : order)
            if (setLanguage(id)) break;
        m_secondSetting = m_language;
    }
}

bool Localization::isValidLanguage(localizationLanguageId id)
{
    return id == kEnglish;
}

// A refused id leaves the language and the cached values as they were.
bool Localization::setLanguage(localizationLanguageId id)
{
    if (!isValidLanguage(id)) return false;
    // Must be set before cacheStrings(), which compares and derives from m_language.
    m_language = id;
    cacheStrings();
    return true;
}

localizationLanguageId Localization::resetLanguage()
{
    if (!setLanguage(convertLanguageIdOStoDSLIB(0)) && !setLanguage(0)) setLanguage(kUkEnglish);
    return m_language;
}

localizationLanguageId Localization::convertLanguageIdOStoDSLIB(int platformLanguage)
{
    return platformLanguage;
}

localizationLanguageId Localization::getEffectiveLanguage() const
{
    return m_language == kDefault ? m_secondSetting : m_language;
}

const char* Localization::determineLocalizationPrefix() const
{
    const localizationLanguageId id = getEffectiveLanguage();
    return id >= 0 && id < kDefault ? kLanguages[id].prefix : "";
}

const char* Localization::determineLocalizationSuffix() const
{
    const localizationLanguageId id = getEffectiveLanguage();
    return id >= 0 && id < kDefault ? kLanguages[id].suffix : "";
}

std::wstring Localization::getLanguageString(localizationLanguageId id) const
{
    // Id 14 is accepted here, unlike in the prefix and suffix lookups, because its row has a name
    // key. Id 8 gives an empty string.
    if (id < 0 || id > kDefault || !kLanguages[id].nameKey) return std::wstring();
    Strings* strings = theDSLib->strings;
    if (!strings) return std::wstring();
    return strings->get(kLanguages[id].nameKey, "localizationStrings", -1);
}

// While strings is null, the prefix and suffix also keep their earlier values, so this has to run
// again once the tables exist.
void Localization::cacheStrings()
{
    Strings* strings = theDSLib->strings;
    // The first caching at start-up comes before the string tables can be
    // found, so texts that were missing then are asked for again later.
    if (!strings || (m_cachedLanguage == m_language && m_textsFound)) return;
    m_textsFound = strings->exists(Strings::getStrID("CARD_ERROR_TEXT"), "savegamestrings", -1) &&
                   strings->exists(Strings::getStrID("LOAD_ERROR_TEXT"), "savegamestrings", -1);
    m_cardErrorText = strings->get("CARD_ERROR_TEXT", "savegamestrings", -1);
    m_loadErrorText = strings->get("LOAD_ERROR_TEXT", "savegamestrings", -1);
    // Recorded even if a text was missing; m_textsFound staying false is then what forces the next
    // call to retry.
    m_cachedLanguage = m_language;
    m_pathPrefix = determineLocalizationPrefix();
    m_fileSuffix = determineLocalizationSuffix();
    // For English this gives 8 for "english/" and 3 for "_en".
    m_prefixLength = static_cast<std::uint32_t>(std::strlen(m_pathPrefix));
    m_suffixLength = static_cast<std::uint32_t>(std::strlen(m_fileSuffix));
}

} // namespace dslib
