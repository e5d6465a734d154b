#pragma once

// The current language and what derives from it: the language folder inserted
// into paths, the file suffix of background files, the language of string
// tables, and two cached save-error texts.

#include <cstdint>
#include <string>

namespace dslib {

using localizationLanguageId = std::int32_t;

class Localization {
public:
    static constexpr localizationLanguageId kEnglish = 0;
    static constexpr localizationLanguageId kUkEnglish = 13;
    static constexpr localizationLanguageId kDefault = 14; // "use the second setting"

    Localization();

    static bool isValidLanguage(localizationLanguageId id);
    bool setLanguage(localizationLanguageId id);
    localizationLanguageId resetLanguage();
    static localizationLanguageId convertLanguageIdOStoDSLIB(int platformLanguage);
    const char* determineLocalizationPrefix() const;
    const char* determineLocalizationSuffix() const;
    std::wstring getLanguageString(localizationLanguageId id) const;
    void cacheStrings();

    localizationLanguageId getLanguage() const { return m_language; }
    localizationLanguageId getSecondSetting() const { return m_secondSetting; }
    // The current language, or the second setting while the current one is 14.
    localizationLanguageId getEffectiveLanguage() const;
    const std::wstring& getCardErrorText() const { return m_cardErrorText; }
    const std::wstring& getLoadErrorText() const { return m_loadErrorText; }
    const char* getPathPrefix() const { return m_pathPrefix; }
    const char* getFileSuffix() const { return m_fileSuffix; }
    std::uint32_t getPrefixLength() const { return m_prefixLength; }
    std::uint32_t getSuffixLength() const { return m_suffixLength; }
    localizationLanguageId getCachedLanguage() const { return m_cachedLanguage; }

private:
    localizationLanguageId m_language = kDefault;
    localizationLanguageId m_secondSetting = kDefault;
    std::wstring m_cardErrorText;
    std::wstring m_loadErrorText;
    const char* m_pathPrefix = "";
    const char* m_fileSuffix = "";
    std::uint32_t m_prefixLength = 0;
    std::uint32_t m_suffixLength = 0;
    localizationLanguageId m_cachedLanguage = kDefault;
    bool m_textsFound = false; // both save-error texts came from the table
};

} // namespace dslib
