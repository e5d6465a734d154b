#pragma once

// Reads the engine's JSON dialect into a JsonValue tree. Every syntax error
// records one message with its place in the text and makes parse answer
// false; what was read before the error stays in the tree.
//
// String escapes: "\uXXXX" adds its character to the decoded bytes: code
// points up to U+00FF as that single byte (the engine shows each byte of a
// string as the character of the same value), higher ones as UTF-8, with a
// surrogate pair joined into one code point and a lone surrogate as '?'.
//
// Numbers: an integer from -2147483639 to 4294967289 is read exactly, as an
// int (a uint above 2147483647); a longer integer becomes a real whose payload
// is its value (saturated to the signed 64-bit range), so that asDouble gives
// it back; a number with a fraction or an exponent becomes a real of 0.
// Member names are kept as their generateHash value, the empty name included.

#include "dslib/data/JsonValue.h"

#include <string>
#include <vector>

namespace dslib {
namespace Json {

class JsonReader {
public:
    enum TokenType {
        tokenEndOfStream = 0,
        tokenObjectBegin,
        tokenObjectEnd,
        tokenArrayBegin,
        tokenArrayEnd,
        tokenString,
        tokenNumber,
        tokenTrue,
        tokenFalse,
        tokenNull,
        tokenArraySeparator,
        tokenMemberSeparator,
        tokenError,
    };

    struct Token {
        TokenType type_;
        const char* start_;
        const char* end_;
    };

    struct ErrorInfo {
        Token token_;
        std::string message_;
        const char* extra_; // null when there is no place of detail
    };

    // Nesting deeper than this is refused with an error, so that hostile text
    // cannot exhaust the stack.
    static constexpr unsigned maxNestingDepth = 512;

    JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    bool parse(const char* begin, const char* end, JsonValue& root);
    bool parse(const std::string& text, JsonValue& root);

    std::string getFormatedErrorMessages() const;
    // "Line %d, Column %d" of a position in the text last parsed.
    std::string getLocationLineAndColumn(const char* position) const;
    const std::vector<ErrorInfo>& getErrors() const { return m_errors; }

private:
    bool readValue();
    bool readNumber();
    bool readToken(Token& token);
    void skipSpaces();
    bool match(const char* pattern, int length);
    bool readString();
    // The hash of a member name's bytes, as hashName gives it, through the
    // thread's table of names met lately.
    std::int32_t nameHash(const char* first, const char* last);
    bool readObject(const Token& token);
    bool readMembers(std::vector<JsonValue::Member>& members);
    bool readElements(std::vector<JsonValue>& elements);
    bool readArray(const Token& token);
    bool decodeNumber(const Token& token);
    bool decodeString(const Token& token, std::string& decoded);
    bool decodeUnicodeEscape(const Token& token, const char*& current, const char* end, unsigned& unicode);
    bool addError(const std::string& message, const Token& token, const char* extra = nullptr);
    bool recoverFromError(TokenType skipUntilToken);
    JsonValue& currentValue() { return *m_nodes.back(); }

    std::vector<ErrorInfo> m_errors;
    std::string m_document;
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    const char* m_current = nullptr;
    std::vector<JsonValue*> m_nodes;
    JsonArena* m_arena = nullptr; // of the tree being read
    struct Scratch;
    static Scratch& threadScratch();
    Scratch& m_levels;
    std::string m_scratch;          // decoded names and strings
    bool m_stringHasEscape = false; // of the string token read last
};

} // namespace Json
} // namespace dslib
