#include "dslib/data/JsonReader.h"

#include "dslib/core/StringUtils.h"
#include "port/Print.h"

#include <cstdio>

namespace dslib {
namespace Json {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNumberPart(char c)
{
    return isDigit(c) || c == 'e' || c == 'E' || c == '.' || c == '+' || c == '-';
}

void appendCodePoint(std::string& out, unsigned cp)
{
    if (cp <= 0xFF)
        out += static_cast<char>(cp);
    else if (cp <= 0x7FF)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp <= 0xFFFF)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool JsonReader::parse(const std::string& text, JsonValue& root)
{
    m_document = text;
    return parse(m_document.data(), m_document.data() + m_document.size(), root);
}

bool JsonReader::parse(const char* begin, const char* end, JsonValue& root)
{
    m_begin = begin;
    m_end = end;
    m_current = begin;
    m_errors.clear();
    m_nodes.clear();
    m_nodes.push_back(&root);
    const bool ok = readValue();
    m_nodes.clear();
    return ok && m_errors.empty();
}

void JsonReader::skipSpaces()
{
    while (m_current != m_end)
    {
        const char c = *m_current;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++m_current;
        else
            break;
    }
}

bool JsonReader::match(const char* pattern, int length)
{
    if (m_end - m_current < length)
        return false;
    for (int i = 0; i < length; ++i)
        if (m_current[i] != pattern[i])
            return false;
    m_current += length;
    return true;
}

bool JsonReader::readString()
{
    while (m_current != m_end)
    {
        const char c = *m_current++;
        if (c == '\\')
        {
            if (m_current == m_end)
                return false;
            ++m_current;
        }
        else if (c == '"')
            return true;
    }
    return false;
}

bool JsonReader::readToken(Token& token)
{
    skipSpaces();
    token.start_ = m_current;
    if (m_current == m_end || *m_current == 0)
    {
        token.type_ = tokenEndOfStream;
        token.end_ = m_current;
        return true;
    }
    const char c = *m_current++;
    bool ok = true;
    switch (c)
    {
    case '{':
        token.type_ = tokenObjectBegin;
        break;
    case '}':
        token.type_ = tokenObjectEnd;
        break;
    case '[':
        token.type_ = tokenArrayBegin;
        break;
    case ']':
        token.type_ = tokenArrayEnd;
        break;
    case '"':
        token.type_ = tokenString;
        ok = readString();
        break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        token.type_ = tokenNumber;
        while (m_current != m_end && isNumberPart(*m_current))
            ++m_current;
        break;
    case 't':
        token.type_ = tokenTrue;
        ok = match("rue", 3);
        break;
    case 'f':
        token.type_ = tokenFalse;
        ok = match("alse", 4);
        break;
    case 'n':
        token.type_ = tokenNull;
        ok = match("ull", 3);
        break;
    case ',':
        token.type_ = tokenArraySeparator;
        break;
    case ':':
        token.type_ = tokenMemberSeparator;
        break;
    default:
        ok = false;
        break;
    }
    if (!ok)
        token.type_ = tokenError;
    token.end_ = m_current;
    return ok;
}

bool JsonReader::readValue()
{
    Token token;
    readToken(token);
    switch (token.type_)
    {
    case tokenObjectBegin:
        return readObject(token);
    case tokenArrayBegin:
        return readArray(token);
    case tokenNumber:
        return decodeNumber(token);
    case tokenString:
    {
        // Plain strings (no escapes) go straight from the text into the value.
        const char* first = token.start_ + 1;
        const char* last = token.end_ - 1;
        const char* p = first;
        while (p != last && *p != '\\')
            ++p;
        if (p == last)
        {
            currentValue().setString(first, last);
            return true;
        }
        std::string decoded;
        const bool ok = decodeString(token, decoded);
        currentValue().setString(std::move(decoded));
        return ok;
    }
    case tokenTrue:
        currentValue() = JsonValue(true);
        return true;
    case tokenFalse:
        currentValue() = JsonValue(false);
        return true;
    case tokenNull:
        currentValue() = JsonValue();
        return true;
    default:
        return addError("Syntax error: value, object or array expected.", token);
    }
}

bool JsonReader::readObject(const Token& tokenStart)
{
    if (m_nodes.size() > maxNestingDepth)
        return addError("Nesting too deep.", tokenStart);
    JsonValue& object = currentValue();
    object.becomeEmptyObject();
    bool lastNameEmpty = true;  // nothing read yet counts the same
    Token tokenName;
    while (readToken(tokenName))
    {
        if (tokenName.type_ == tokenObjectEnd && lastNameEmpty)
            return true;
        if (tokenName.type_ != tokenString)
            break;

        std::int32_t hash;
        if (tokenName.end_ - tokenName.start_ == 2)
            hash = -1;  // the empty name
        else
        {
            m_scratch.clear();
            if (!decodeString(tokenName, m_scratch))
                return recoverFromError(tokenObjectEnd);
            hash = generateHash(m_scratch);
        }
        lastNameEmpty = hash == -1;

        Token colon;
        if (!readToken(colon) || colon.type_ != tokenMemberSeparator)
        {
            addError("Missing ':' after object member name", colon);
            return recoverFromError(tokenObjectEnd);
        }
        JsonValue& member = object.addMember(hash);
        m_nodes.push_back(&member);
        const bool ok = readValue();
        m_nodes.pop_back();
        if (!ok)
            return recoverFromError(tokenObjectEnd);

        Token comma;
        if (!readToken(comma) || (comma.type_ != tokenObjectEnd && comma.type_ != tokenArraySeparator))
        {
            addError("Missing ',' or '}' in object declaration", comma);
            return recoverFromError(tokenObjectEnd);
        }
        if (comma.type_ == tokenObjectEnd)
            return true;
    }
    addError("Missing '}' or object member name", tokenName);
    return recoverFromError(tokenObjectEnd);
}

bool JsonReader::readArray(const Token& tokenStart)
{
    if (m_nodes.size() > maxNestingDepth)
        return addError("Nesting too deep.", tokenStart);
    JsonValue& array = currentValue();
    array.becomeEmptyArray();
    skipSpaces();
    if (m_current != m_end && *m_current == ']')
    {
        ++m_current;
        return true;
    }
    for (unsigned index = 0;; ++index)
    {
        JsonValue& element = array.addArrayElement(index);
        m_nodes.push_back(&element);
        const bool ok = readValue();
        m_nodes.pop_back();
        if (!ok)
            return recoverFromError(tokenArrayEnd);

        Token token;
        readToken(token);
        if (token.type_ == tokenArraySeparator)
            continue;
        if (token.type_ == tokenArrayEnd)
            return true;
        addError("Missing ',' or ']' in array declaration", token);
        return recoverFromError(tokenArrayEnd);
    }
}

bool JsonReader::decodeNumber(const Token& token)
{
    const char* p = token.start_;
    bool isReal = false;
    for (const char* q = p; q != token.end_; ++q)
    {
        const char c = *q;
        if (c == 'e' || c == 'E' || c == '.' || c == '+' || (c == '-' && q != p))
        {
            isReal = true;
            break;
        }
    }
    if (!isReal)
    {
        const bool negative = *p == '-';
        if (negative)
            ++p;
        const std::uint32_t limit = negative ? 2147483648u / 10 : JsonValue::maxUInt / 10;
        std::uint32_t value = 0;
        for (; p != token.end_; ++p)
        {
            const char c = *p;
            if (!isDigit(c))
                return addError("'" + std::string(token.start_, token.end_) + "' is not a number.", token);
            if (value >= limit)
            {
                isReal = true;
                break;
            }
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (!isReal)
        {
            if (negative)
                currentValue() = JsonValue(static_cast<std::int32_t>(0u - value));
            else if (value > static_cast<std::uint32_t>(JsonValue::maxInt))
                currentValue() = JsonValue(value);
            else
                currentValue() = JsonValue(static_cast<std::int32_t>(value));
            return true;
        }
    }
    // No floating point in this engine: the value is kept as a real of 0.
    OSi_Printf("JsonReader::decodeDouble: not supported.\n");
    currentValue() = JsonValue::makeReal(0);
    return true;
}

bool JsonReader::decodeUnicodeEscape(const Token& token, const char*& current, const char* end, unsigned& unicode)
{
    if (end - current < 4)
        return addError("Bad unicode escape sequence in string: four digits expected.", token);
    unicode = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char c = *current++;
        unicode *= 16;
        if (c >= '0' && c <= '9')
            unicode += static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            unicode += static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unicode += static_cast<unsigned>(c - 'A' + 10);
        else
            return addError("Bad unicode escape sequence in string: hexadecimal digit expected.", token, current);
    }
    return true;
}

bool JsonReader::decodeString(const Token& token, std::string& decoded)
{
    const char* current = token.start_ + 1;
    const char* end = token.end_ - 1;  // the closing quote
    while (current != end)
    {
        const char c = *current++;
        if (c != '\\')
        {
            decoded += c;
            continue;
        }
        if (current == end)
            return addError("Empty escape sequence in string", token, current);
        const char escape = *current++;
        switch (escape)
        {
        case '"':
            decoded += '"';
            break;
        case '/':
            decoded += '/';
            break;
        case '\\':
            decoded += '\\';
            break;
        case 'b':
            decoded += '\b';
            break;
        case 'f':
            decoded += '\f';
            break;
        case 'n':
            decoded += '\n';
            break;
        case 'r':
            decoded += '\r';
            break;
        case 't':
            decoded += '\t';
            break;
        case 'u':
        {
            unsigned unicode;
            if (!decodeUnicodeEscape(token, current, end, unicode))
                return false;
            if (unicode >= 0xD800 && unicode <= 0xDBFF && end - current >= 6 && current[0] == '\\' && current[1] == 'u')
            {
                const char* after = current + 2;
                unsigned low;
                const std::size_t errorCount = m_errors.size();
                if (decodeUnicodeEscape(token, after, end, low) && low >= 0xDC00 && low <= 0xDFFF)
                {
                    unicode = 0x10000 + ((unicode - 0xD800) << 10) + (low - 0xDC00);
                    current = after;
                }
                // A second escape that is not a low surrogate is decoded on its own.
                m_errors.resize(errorCount);
            }
            if (unicode >= 0xD800 && unicode <= 0xDFFF)
                decoded += '?';
            else
                appendCodePoint(decoded, unicode);
            break;
        }
        default:
            return addError("Bad escape sequence in string", token, current);
        }
    }
    return true;
}

bool JsonReader::addError(const std::string& message, const Token& token, const char* extra)
{
    m_errors.push_back(ErrorInfo{token, message, extra});
    return false;
}

bool JsonReader::recoverFromError(TokenType skipUntilToken)
{
    const std::size_t errorCount = m_errors.size();
    Token skip;
    for (;;)
    {
        readToken(skip);
        if (skip.type_ == skipUntilToken || skip.type_ == tokenEndOfStream)
            break;
    }
    m_errors.resize(errorCount);
    return false;
}

std::string JsonReader::getLocationLineAndColumn(const char* position) const
{
    int line = 0;
    const char* current = m_begin;
    const char* lineStart = m_begin;
    while (current < position && current < m_end)
    {
        const char c = *current++;
        if (c == '\r')
        {
            if (current < m_end && current < position && *current == '\n')
                ++current;
            lineStart = current;
            ++line;
        }
        else if (c == '\n')
        {
            lineStart = current;
            ++line;
        }
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Line %d, Column %d", line + 1, static_cast<int>(position - lineStart) + 1);
    return buffer;
}

std::string JsonReader::getFormatedErrorMessages() const
{
    std::string text;
    for (const ErrorInfo& error : m_errors)
    {
        text += "* " + getLocationLineAndColumn(error.token_.start_) + "\n";
        text += "  " + error.message_ + "\n";
        if (error.extra_)
            text += "See " + getLocationLineAndColumn(error.extra_) + " for detail.\n";
    }
    return text;
}

} // namespace Json
} // namespace dslib
