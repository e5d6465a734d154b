#include "dslib/data/JsonReader.h"

#include "dslib/core/StringUtils.h"
#include "port/Print.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dslib {
namespace Json {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number token starts with a minus sign or a digit.
bool startsNumber(char c)
{
    return c == '-' || isDigit(c);
}

// Member names hash with A-Z folded to lower case.
constexpr struct FoldedCase {
    unsigned char byte[256];
    constexpr FoldedCase() : byte()
    {
        for (int c = 0; c < 256; ++c)
            byte[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
} s_folded;

// Character classes of the tokenizer.
enum : unsigned char {
    charStringStop = 1, // ends a plain run inside a string token
    charNumberPart = 2, // continues a number token
};

constexpr struct CharClasses {
    unsigned char bits[256];
    constexpr CharClasses() : bits()
    {
        bits[static_cast<unsigned char>('"')] |= charStringStop;
        bits[static_cast<unsigned char>('\\')] |= charStringStop;
        for (char c = '0'; c <= '9'; ++c)
            bits[static_cast<unsigned char>(c)] |= charNumberPart;
        for (char c : {'e', 'E', '.', '+', '-'})
            bits[static_cast<unsigned char>(c)] |= charNumberPart;
    }
} s_chars;

bool isStringStop(char c)
{
    return s_chars.bits[static_cast<unsigned char>(c)] & charStringStop;
}

// The first quote or backslash in [p, end), or end.
const char* findStringStop(const char* p, const char* end)
{
#if defined(__SSE2__)
    // Sixteen characters at a time while they are all inside the text.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash));
        const int stops = _mm_movemask_epi8(hits);
        if (stops) return p + __builtin_ctz(static_cast<unsigned>(stops));
        p += 16;
    }
#endif
    while (p != end && !isStringStop(*p))
        ++p;
    return p;
}

bool isNumberPart(char c)
{
    return s_chars.bits[static_cast<unsigned char>(c)] & charNumberPart;
}

std::uint32_t foldCase(char c)
{
    return s_folded.byte[static_cast<unsigned char>(c)];
}

// dslib::generateHash over a byte range that is not NUL-terminated: from the
// terminator back to the second character, A-Z folded to lower case.
std::int32_t hashName(const char* first, const char* last)
{
    std::uint32_t h = 5381;
    if (first == last) return static_cast<std::int32_t>(h);
    h = h * 33; // the terminator
    // Four characters per step: h*33^4 + a*33^3 + b*33^2 + c*33 + d is the
    // same as four steps of h*33 + c, with a quarter of the dependent chain.
    const char* p = last;
    const char* const stop = first + 1;
    while (p - stop >= 4) {
        h = h * 1185921u + foldCase(p[-1]) * 35937u + foldCase(p[-2]) * 1089u + foldCase(p[-3]) * 33u + foldCase(p[-4]);
        p -= 4;
    }
    while (p > stop)
        h = h * 33 + foldCase(*--p);
    return static_cast<std::int32_t>(h);
}

void appendCodePoint(std::string& out, unsigned cp)
{
    if (cp <= 0xFF)
        out += static_cast<char>(cp);
    else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

namespace {

bool isSpace(char c)
{
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}

// The first character in [p, end) that is not a space, tab, carriage return
// or line feed, or end. Layouts are indented: a line break is followed by a
// run of spaces, taken sixteen at a time.
const char* skipSpaceRun(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, tab)),
                                           _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        const unsigned other = static_cast<unsigned>(_mm_movemask_epi8(blank)) ^ 0xFFFFu;
        if (other) return p + __builtin_ctz(other);
        p += 16;
    }
#endif
    while (p != end && isSpace(*p))
        ++p;
    return p;
}

} // namespace

inline void JsonReader::skipSpaces()
{
    // Most tokens follow the one before directly or after a single space.
    if (m_current == m_end || !isSpace(*m_current)) return;
    ++m_current;
    if (m_current == m_end || !isSpace(*m_current)) return;
    m_current = skipSpaceRun(m_current + 1, m_end);
}

// Members and elements of the objects and arrays being read, one buffer per
// nesting level (so a nested container never moves its parent's); each
// container takes its own when it ends, at its final size. A parse runs to
// its end without calling out, so one set per thread serves every reader and
// keeps its capacity from one short-lived reader to the next. (Deques, so
// that adding a deeper level never moves the shallower ones.)
struct JsonReader::Scratch {
    struct ObjectLevel {
        std::vector<JsonValue::Member> members;
        // The member hashes of the object read last at this level, and the
        // order their members were taken in. Layouts repeat the same shape of
        // object (the widgets of a menu), which then needs no sorting.
        std::vector<std::int32_t> hashes;
        std::vector<std::uint32_t> order;
    };
    std::deque<ObjectLevel> objects;
    std::deque<std::vector<JsonValue>> elements;
    // The hashes of names met lately, by their bytes: layouts use a few
    // dozen names over and over, and looking one up takes no loop over its
    // characters (a loop whose length changes from name to name, which the
    // processor cannot foretell).
    struct NameHash {
        std::uint64_t low = 0, high = 0; // the name's bytes, zero past its end
        std::uint32_t length = ~0u;
        std::int32_t hash = 0;
    };
    NameHash names[256];
};

#if defined(__SSE2__)
namespace {

// Sixteen-byte masks keeping the first n bytes, n = 0 to 16.
constexpr struct PrefixMasks {
    alignas(16) unsigned char bytes[17][16];
    constexpr PrefixMasks() : bytes()
    {
        for (int n = 0; n <= 16; ++n)
            for (int i = 0; i < n; ++i)
                bytes[n][i] = 0xFF;
    }
} s_prefixMasks;

} // namespace
#endif

std::int32_t JsonReader::nameHash(const char* first, const char* last)
{
#if defined(__SSE2__)
    const auto length = static_cast<std::size_t>(last - first);
    // Names of up to sixteen bytes whose sixteen-byte load stays in the text.
    if (length <= 16 && m_end - first >= 16) {
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(s_prefixMasks.bytes[length]));
        const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), mask);
        const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes));
        const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)));
        const std::uint64_t mix = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full) ^ length;
        Scratch::NameHash& entry = m_levels.names[(mix >> 56) & 0xFF];
        if (entry.low == low && entry.high == high && entry.length == length) return entry.hash;
        entry.low = low;
        entry.high = high;
        entry.length = static_cast<std::uint32_t>(length);
        entry.hash = hashName(first, last);
        return entry.hash;
    }
#endif
    return hashName(first, last);
}

JsonReader::Scratch& JsonReader::threadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

JsonReader::JsonReader() : m_levels(threadScratch())
{}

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
    // The tree is built in a value of its own, so that every value the reader
    // fills is a fresh null, and then replaces the root's contents. Its
    // blocks come from an arena whose first block is the root's container.
    static_assert(sizeof(JsonValue::Object) == sizeof(JsonValue::Array));
    struct ArenaOwner {
        JsonArena* arena;
        ~ArenaOwner() { JsonArena::destroy(arena); }
    } owner{JsonArena::create(static_cast<std::size_t>(end - begin), sizeof(JsonValue::Object))};
    m_arena = owner.arena;
    JsonValue tree;
    bool ok;
    {
        JsonPool::ArenaScope scope(m_arena);
        m_nodes.push_back(&tree);
        ok = readValue();
        m_nodes.clear();
    }
    m_arena = nullptr;
    if (tree.m_type == objectValue || tree.m_type == arrayValue) {
        tree.m_storage = JsonValue::treeRoot; // the arena is the tree's now
        owner.arena = nullptr;
        root = std::move(tree);
    } else
        root = JsonValue(tree); // a string of its own; nothing else is in the arena
    return ok && m_errors.empty();
}

bool JsonReader::match(const char* pattern, int length)
{
    if (m_end - m_current < length) return false;
    for (int i = 0; i < length; ++i)
        if (m_current[i] != pattern[i]) return false;
    m_current += length;
    return true;
}

bool JsonReader::readString()
{
    // Runs to the first quote that no backslash takes with it.
    m_stringHasEscape = false;
    const char* p = m_current;
    for (;;) {
        p = findStringStop(p, m_end);
        if (p == m_end) {
            m_current = m_end;
            return false;
        }
        if (*p == '"') {
            m_current = p + 1;
            return true;
        }
        m_stringHasEscape = true;
        if (++p == m_end) // the backslash takes the next character with it
        {
            m_current = m_end;
            return false;
        }
        ++p;
    }
}

bool JsonReader::readToken(Token& token)
{
    skipSpaces();
    token.start_ = m_current;
    if (m_current == m_end || *m_current == 0) {
        token.type_ = tokenEndOfStream;
        token.end_ = m_current;
        return true;
    }
    const char c = *m_current++;
    bool ok = true;
    if (startsNumber(c)) {
        token.type_ = tokenNumber;
        while (m_current != m_end && isNumberPart(*m_current))
            ++m_current;
        token.end_ = m_current;
        return true;
    }
    switch (c) {
    case '{': token.type_ = tokenObjectBegin; break;
    case '}': token.type_ = tokenObjectEnd; break;
    case '[': token.type_ = tokenArrayBegin; break;
    case ']': token.type_ = tokenArrayEnd; break;
    case '"':
        token.type_ = tokenString;
        ok = readString();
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
    case ',': token.type_ = tokenArraySeparator; break;
    case ':': token.type_ = tokenMemberSeparator; break;
    default: ok = false; break;
    }
    if (!ok) token.type_ = tokenError;
    token.end_ = m_current;
    return ok;
}

// Every value read is a fresh null (see parse), so it is set directly.
bool JsonReader::readValue()
{
    skipSpaces();
    JsonValue& value = currentValue();
    const char* start = m_current;
    const char first = m_current != m_end ? *m_current : 0;
    if (startsNumber(first)) return readNumber();
    switch (first) {
    case '{': ++m_current; return readObject(Token{tokenObjectBegin, start, m_current});
    case '[': ++m_current; return readArray(Token{tokenArrayBegin, start, m_current});
    case '"': {
        ++m_current;
        if (!readString())
            return addError("Syntax error: value, object or array expected.", Token{tokenError, start, m_current});
        // Plain strings (no escapes) go straight from the text into the value.
        if (!m_stringHasEscape) {
            const char* const bytes = start + 1;
            value.m_value.string = JsonValue::makeString(bytes, static_cast<std::size_t>(m_current - 1 - bytes));
            value.m_type = stringValue;
            value.m_storage = JsonValue::inTree;
            return true;
        }
        m_scratch.clear();
        const bool ok = decodeString(Token{tokenString, start, m_current}, m_scratch);
        value.m_value.string = JsonValue::makeString(m_scratch.data(), m_scratch.size());
        value.m_type = stringValue;
        value.m_storage = JsonValue::inTree;
        return ok;
    }
    case 't':
        if (m_end - m_current >= 4 && std::memcmp(m_current, "true", 4) == 0) {
            m_current += 4;
            value.m_value.b = true;
            value.m_type = booleanValue;
            return true;
        }
        break;
    case 'f':
        if (m_end - m_current >= 5 && std::memcmp(m_current, "false", 5) == 0) {
            m_current += 5;
            value.m_value.b = false;
            value.m_type = booleanValue;
            return true;
        }
        break;
    default: break;
    }
    // Whatever the cases above did not take: null (the fresh value already
    // is one) or an error.
    Token token;
    readToken(token);
    if (token.type_ == tokenNull) return true;
    return addError("Syntax error: value, object or array expected.", token);
}

bool JsonReader::readNumber()
{
    // Plain integers of up to nine digits cannot reach a limit: they are
    // converted as they are scanned. Anything else takes the general way.
    const char* start = m_current;
    const char* p = start;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* const digitsEnd = m_end - p > 9 ? p + 9 : m_end;
    std::uint32_t magnitude = 0;
    for (; p != digitsEnd && isDigit(*p); ++p)
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(*p - '0');
    if (p == m_end || !isNumberPart(*p)) {
        m_current = p;
        JsonValue& value = currentValue();
        value.m_value.i = negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
        value.m_type = intValue;
        return true;
    }
    while (p != m_end && isNumberPart(*p))
        ++p;
    m_current = p;
    return decodeNumber(Token{tokenNumber, start, p});
}

bool JsonReader::readObject(const Token& tokenStart)
{
    if (m_nodes.size() > maxNestingDepth) return addError("Nesting too deep.", tokenStart);
    JsonValue& object = currentValue();
    const std::size_t level = m_nodes.size();
    if (m_levels.objects.size() <= level) m_levels.objects.resize(level + 1);
    Scratch::ObjectLevel& scratch = m_levels.objects[level];
    std::vector<JsonValue::Member>& members = scratch.members;
    members.clear();
    const bool ok = readMembers(members);
    // What was read before an error stays in the tree.
    const std::size_t count = members.size();
    bool sameShape = count == scratch.hashes.size();
    for (std::size_t i = 0; sameShape && i < count; ++i)
        sameShape = members[i].first == scratch.hashes[i];
    if (!sameShape) {
        scratch.hashes.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            scratch.hashes[i] = members[i].first;
        JsonValue::orderMembers(members.data(), count, scratch.order);
    }
    // The root's container is the arena's first block (see parse).
    object.m_value.object = level == 1 ? new (m_arena->firstBlock()) JsonValue::Object : JsonValue::newObject();
    object.m_type = objectValue;
    object.m_storage = JsonValue::inTree;
    JsonValue::takeMembers(members.data(), scratch.order, *object.m_value.object);
    members.clear();
    return ok;
}

bool JsonReader::readMembers(std::vector<JsonValue::Member>& members)
{
    bool lastNameEmpty = true; // nothing read yet counts the same
    Token tokenName;
    for (;;) {
        skipSpaces();
        if (m_current != m_end && *m_current == '"') {
            tokenName.start_ = m_current++;
            tokenName.type_ = readString() ? tokenString : tokenError;
            tokenName.end_ = m_current;
            if (tokenName.type_ == tokenError) break;
        } else if (!readToken(tokenName))
            break;
        if (tokenName.type_ == tokenObjectEnd && lastNameEmpty) return true;
        if (tokenName.type_ != tokenString) break;

        std::int32_t hash;
        if (!m_stringHasEscape)
            hash = nameHash(tokenName.start_ + 1, tokenName.end_ - 1);
        else {
            m_scratch.clear();
            if (!decodeString(tokenName, m_scratch)) return recoverFromError(tokenObjectEnd);
            hash = hashName(m_scratch.data(), m_scratch.data() + m_scratch.size());
        }
        lastNameEmpty = tokenName.end_ - tokenName.start_ == 2;

        skipSpaces();
        if (m_current != m_end && *m_current == ':')
            ++m_current;
        else {
            Token colon;
            readToken(colon);
            addError("Missing ':' after object member name", colon);
            return recoverFromError(tokenObjectEnd);
        }
        // Duplicates are settled when the object ends: the member read last wins.
        members.emplace_back(std::piecewise_construct, std::forward_as_tuple(hash), std::forward_as_tuple());
        m_nodes.push_back(&members.back().second);
        const bool ok = readValue();
        m_nodes.pop_back();
        if (!ok) return recoverFromError(tokenObjectEnd);

        skipSpaces();
        const char next = m_current != m_end ? *m_current : 0;
        if (next == '}') {
            ++m_current;
            return true;
        }
        if (next == ',')
            ++m_current;
        else {
            Token comma;
            readToken(comma);
            addError("Missing ',' or '}' in object declaration", comma);
            return recoverFromError(tokenObjectEnd);
        }
    }
    addError("Missing '}' or object member name", tokenName);
    return recoverFromError(tokenObjectEnd);
}

bool JsonReader::readArray(const Token& tokenStart)
{
    if (m_nodes.size() > maxNestingDepth) return addError("Nesting too deep.", tokenStart);
    JsonValue& array = currentValue();
    const std::size_t level = m_nodes.size();
    if (m_levels.elements.size() <= level) m_levels.elements.resize(level + 1);
    std::vector<JsonValue>& elements = m_levels.elements[level];
    elements.clear();
    const bool ok = readElements(elements);
    array.m_value.array = level == 1 ? new (m_arena->firstBlock()) JsonValue::Array : JsonValue::newArray();
    array.m_type = arrayValue;
    array.m_storage = JsonValue::inTree;
    array.m_value.array->assign(std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));
    elements.clear();
    return ok;
}

bool JsonReader::readElements(std::vector<JsonValue>& elements)
{
    skipSpaces();
    if (m_current != m_end && *m_current == ']') {
        ++m_current;
        return true;
    }
    for (;;) {
        elements.emplace_back();
        m_nodes.push_back(&elements.back());
        const bool ok = readValue();
        m_nodes.pop_back();
        if (!ok) return recoverFromError(tokenArrayEnd);

        skipSpaces();
        const char next = m_current != m_end ? *m_current : 0;
        if (next == ',') {
            ++m_current;
            continue;
        }
        if (next == ']') {
            ++m_current;
            return true;
        }
        Token token;
        readToken(token);
        addError("Missing ',' or ']' in array declaration", token);
        return recoverFromError(tokenArrayEnd);
    }
}

bool JsonReader::decodeNumber(const Token& token)
{
    const char* p = token.start_;
    bool isReal = false;
    for (const char* q = p; q != token.end_; ++q) {
        const char c = *q;
        if (c == 'e' || c == 'E' || c == '.' || c == '+' || (c == '-' && q != p)) {
            isReal = true;
            break;
        }
    }
    if (!isReal) {
        const bool negative = *p == '-';
        if (negative) ++p;
        // Every integer that fits int or uint is read as one; a longer one
        // keeps its value as a real (saturated to 64 bits).
        std::uint64_t wide = 0;
        for (; p != token.end_; ++p) {
            const char c = *p;
            if (!isDigit(c)) {
                std::string message(1, '\'');
                message.append(token.start_, token.end_);
                message += "' is not a number.";
                return addError(message, token);
            }
            const auto digit = static_cast<std::uint64_t>(c - '0');
            wide = wide > (UINT64_MAX - digit) / 10 ? UINT64_MAX : wide * 10 + digit;
        }
        constexpr std::uint64_t intMagnitude = std::uint64_t(JsonValue::maxInt) + 1; // of minInt
        if (negative && wide <= intMagnitude) {
            currentValue().setInt(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(wide)));
            return true;
        }
        if (!negative && wide <= JsonValue::maxUInt) {
            const auto value = static_cast<std::uint32_t>(wide);
            if (value > static_cast<std::uint32_t>(JsonValue::maxInt))
                currentValue().setUInt(value);
            else
                currentValue().setInt(static_cast<std::int32_t>(value));
            return true;
        }
        constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(INT64_MAX);
        const std::uint64_t payload = negative ? 0u - std::min(wide, maxPositive + 1) : std::min(wide, maxPositive);
        currentValue().setReal(payload);
        return true;
    }
    // No floating point in this engine: a fraction or exponent is kept as a real of 0.
    OSi_Printf("JsonReader::decodeDouble: not supported.\n");
    currentValue().setReal(0);
    return true;
}

bool JsonReader::decodeUnicodeEscape(const Token& token, const char*& current, const char* end, unsigned& unicode)
{
    if (end - current < 4) return addError("Bad unicode escape sequence in string: four digits expected.", token);
    unicode = 0;
    for (int i = 0; i < 4; ++i) {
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
    const char* end = token.end_ - 1; // the closing quote
    while (current != end) {
        const char* run = current;
        while (current != end && *current != '\\')
            ++current;
        decoded.append(run, current);
        if (current == end) break;
        ++current; // the backslash
        if (current == end) return addError("Empty escape sequence in string", token, current);
        const char escape = *current++;
        switch (escape) {
        case '"': decoded += '"'; break;
        case '/': decoded += '/'; break;
        case '\\': decoded += '\\'; break;
        case 'b': decoded += '\b'; break;
        case 'f': decoded += '\f'; break;
        case 'n': decoded += '\n'; break;
        case 'r': decoded += '\r'; break;
        case 't': decoded += '\t'; break;
        case 'u': {
            unsigned unicode;
            if (!decodeUnicodeEscape(token, current, end, unicode)) return false;
            if (unicode >= 0xD800 && unicode <= 0xDBFF && end - current >= 6 && current[0] == '\\' &&
                current[1] == 'u') {
                const char* after = current + 2;
                unsigned low;
                const std::size_t errorCount = m_errors.size();
                if (decodeUnicodeEscape(token, after, end, low) && low >= 0xDC00 && low <= 0xDFFF) {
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
        default: return addError("Bad escape sequence in string", token, current);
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
    for (;;) {
        readToken(skip);
        if (skip.type_ == skipUntilToken || skip.type_ == tokenEndOfStream) break;
    }
    m_errors.resize(errorCount);
    return false;
}

std::string JsonReader::getLocationLineAndColumn(const char* position) const
{
    int line = 0;
    const char* current = m_begin;
    const char* lineStart = m_begin;
    while (current < position && current < m_end) {
        const char c = *current++;
        if (c == '\r') {
            if (current < m_end && current < position && *current == '\n') ++current;
            lineStart = current;
            ++line;
        } else if (c == '\n') {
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
    for (const ErrorInfo& error : m_errors) {
        text += "* " + getLocationLineAndColumn(error.token_.start_) + "\n";
        text += "  " + error.message_ + "\n";
        if (error.extra_) text += "See " + getLocationLineAndColumn(error.extra_) + " for detail.\n";
    }
    return text;
}

} // namespace Json
} // namespace dslib
