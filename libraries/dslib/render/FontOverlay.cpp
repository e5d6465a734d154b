/*
 * Turns text into placed glyphs of a bitmap font and leaves the drawing to subclasses. Incoming
 * text is first filtered against the font and the token dictionary, and control codes stay in the
 * stored string together with their operands. getLineWidth decides where each line ends; the
 * height, width and alignment queries and the walk all step through the text by its counts, so
 * measured and drawn lines agree. The walk starts at textOffset, spends the reveal budget and
 * records where the page ended, which nextPage then uses. Setters mark the box stale, and
 * getBoundingBox measures again when a value the size depends on has changed.
 */
#include "dslib/render/FontOverlay.h"

#include "dslib/render/BillBoardFontOverlay.h"
#include "dslib/render/FontByName.h"
#include "dslib/render/OamFontOverlay.h"
#include "dslib/render/Opacity.h"
#include "dslib/render/StreamingFontOverlay.h"
#include "port/Display.h"
#include "port/Print.h"

#include <climits>
#include <cstdio>
#include <cwchar>

namespace dslib {

// Searched with the whole character value, not its low 16 bits, and only for characters the font
// has no glyph for.
std::map<std::uint32_t, std::wstring> FontOverlay::ms_tokenDictionary;
bool FontOverlay::ms_specialHighlightingOn = false;
const void* FontOverlay::ms_pStaticFontData = nullptr;

namespace {

// The three alignment codes must stay consecutive and in the order of Align, because the walk
// subtracts CODE_ALIGN_LEFT to get the alignment. getWordWidth also tests 4 to 8 as one range of
// codes that end a word.
enum : std::uint32_t {
    CODE_PAUSE = 1,
    CODE_COLOUR = 2,
    CODE_PULSE = 3,
    CODE_ALIGN_LEFT = 4,
    CODE_ALIGN_CENTRE = 5,
    CODE_ALIGN_RIGHT = 6,
    CODE_SET_X = 7,
    CODE_SET_Y = 8,
    CODE_TAB = 9,
    CODE_NEWLINE = 10,
    CODE_RETURN = 13,
    CODE_SPACE = 32,
    CODE_HYPHEN = 45,
    CODE_LESS = 60,
    CODE_GREATER = 62,
    CODE_QUESTION = 63,
    CODE_NBSP = 160,
    CODE_SOFT_HYPHEN = 173,
};

// Codes and font maps work on 16 bits, while wchar_t can be wider, so the upper bits are dropped
// before any comparison.
std::uint32_t low16(wchar_t c)
{
    return static_cast<std::uint32_t>(c) & 0xFFFF;
}

// Operands that follow a code (the code itself not counted).
unsigned operandCount(std::uint32_t code)
{
    // Preparing, measuring and walking all step over operands by this count. A code that takes
    // operands needs its case here, or its operands would be taken for characters.
    switch (code) {
    case CODE_PAUSE:
    case CODE_PULSE:
    case CODE_SET_X:
    case CODE_SET_Y: return 1;
    case CODE_COLOUR: return 3;
    default: return 0;
    }
}

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132, and 0 stays 0.
std::uint8_t expand5(unsigned c)
{
    return static_cast<std::uint8_t>((c << 3) | (c >> 2));
}

} // namespace

// ---------------------------------------------------------------- creation

FontOverlay* FontOverlay::construct(const char* name)
{
    // A name nothing supplies gives no font, and so no overlay.
    return construct(fontByName(name));
}

FontOverlay* FontOverlay::construct(FontRef font)
{
    // The kind byte picks the overlay; the overlay then reads and checks the
    // whole font once, and one that fails the check gives no overlay.
    const BinaryResourceData* data = font.get();
    // The size is compared here because the kind byte is read below before FontFile has checked
    // anything.
    if (!data || !data->getPayload() || data->getPayloadSize() < FontFile::HEADER_SIZE) {
        if (data)
            OSi_Printf("FontOverlay: the font is too short for a font header (%u bytes)\n", data->getPayloadSize());
        return nullptr;
    }
    const unsigned kind = data->getPayload()[FontFile::KIND_OFFSET];
    FontOverlay* overlay = nullptr;
    switch (kind) {
    case FONT_KIND_BILLBOARD: overlay = new BillBoardFontOverlay(font); break;
    case FONT_KIND_STREAMING: overlay = new StreamingFontOverlay(font); break;
    case FONT_KIND_OAM_16:
    case FONT_KIND_OAM_256: overlay = new OamFontOverlay(font, true); break;
    default: OSi_Printf("FontOverlay: font kind %u cannot be drawn\n", kind); return nullptr;
    }
    // A constructor cannot return a failure, so an empty font view is the sign that openFont
    // refused the data.
    if (!overlay->hasFont()) {
        delete overlay;
        return nullptr;
    }
    return overlay;
}

// The box starts as the whole screen. The view is opened from m_fontRef, which therefore has to be
// set first.
FontOverlay::FontOverlay(FontRef font) : boxWidth(LCD_WIDTH), boxHeight(LCD_HEIGHT), m_fontRef(font)
{
    openFont();
}

FontOverlay::~FontOverlay() = default;

void FontOverlay::openFont()
{
    // Checking a font walks its whole code map, and every label opens one or
    // two. Overlays on the same loaded data share one checked reading: a live
    // entry is held only by overlays that also hold the data, so the address
    // cannot have been reused for other data while the entry lives.
    static std::map<const BinaryResourceData*, std::weak_ptr<const FontFile>> s_checked;
    const BinaryResourceData* data = m_fontRef.get();
    // The old reading is let go before the lookup, since m_fontRef may already name other data. If
    // this was its last holder, the cache entry expires with it.
    m_checkedFont.reset();
    // The remembered size does not record which font it was measured with, so a font change has to
    // discard it here.
    m_measure.valid = false;
    if (!data) {
        m_font.reset();
        return;
    }
    auto found = s_checked.find(data);
    // An entry whose last overlay is gone locks to null, and the font is then checked afresh as if
    // it had never been seen.
    if (found != s_checked.end()) m_checkedFont = found->second.lock();
    if (!m_checkedFont) {
        auto checked = std::make_shared<FontFile>();
        if (!checked->open(data->getPayload(), data->getPayloadSize())) {
            m_font.reset();
            return;
        }
        // Expired entries are swept out just before a new one goes in, so the map does not grow
        // with every font ever loaded.
        for (auto it = s_checked.begin(); it != s_checked.end();)
            it = it->second.expired() ? s_checked.erase(it) : std::next(it);
        s_checked[data] = checked;
        m_checkedFont = std::move(checked);
    }
    // The view is copied into the overlay, so lookups need no pointer chase; the font bytes it
    // points to are kept loaded by m_fontRef.
    m_font = *m_checkedFont;
}

// The stored text is not prepared again. Characters that became a question mark or a token under
// the old font stay that way until the text is set anew.
void FontOverlay::setFontResource(FontRef font)
{
    // Assignment takes the new font before it lets the old one go.
    m_fontRef = font;
    openFont();
    markBoxChanged();
}

// Falls back to the generic walk for subclasses that do not override it.
void FontOverlay::renderFast(int x, int y, int z)
{
    render(x, y, z);
}
void FontOverlay::renderSimple(int x, int y, int z)
{
    render(x, y, z);
}

// ---------------------------------------------------------------- text

std::wstring FontOverlay::widen(const char* source) const
{
    // Going through unsigned char keeps bytes above 127 positive where char is signed: byte 0xA0
    // becomes 160, the no-break space, and not a negative value. A null source gives empty text.
    std::wstring wide;
    if (source)
        for (const char* p = source; *p; ++p)
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return wide;
}

std::wstring FontOverlay::prepareText(const char* source) const
{
    const std::wstring wide = widen(source);
    return prepareText(wide.c_str());
}

// Copies the text character by character, keeping layout codes, replacing what the font cannot
// show and leaving the result ready for the walk. Null gives an empty string.
std::wstring FontOverlay::prepareText(const wchar_t* source) const
{
    std::wstring out;
    if (!source) return out;
    // Most texts come out as long as they went in: one allocation, not a
    // growth step every few characters.
    out.reserve(std::wcslen(source));
    for (std::size_t i = 0; source[i] != 0;) {
        const wchar_t c = source[i];
        const std::uint32_t code = low16(c);
        const unsigned operands = operandCount(code);
        if (operands) {
            // A code cut off by the end of the text is dropped with its
            // partial operands rather than read past the terminator.
            unsigned present = 0;
            while (present < operands && source[i + 1 + present] != 0)
                ++present;
            if (present < operands) break;
            // Operands are copied untouched, because they are numbers: an operand of 10 is not a
            // line break and must not be looked up in the font.
            out.append(source + i, operands + 1);
            i += operands + 1;
            continue;
        }
        ++i;
        switch (code) {
        case CODE_ALIGN_LEFT:
        case CODE_ALIGN_CENTRE:
        case CODE_ALIGN_RIGHT:
        case CODE_NEWLINE:
        case CODE_SPACE:
        case CODE_NBSP:
        case CODE_SOFT_HYPHEN: out.push_back(c); break;
        // Tabs end here as four spaces, so the layout code has no case for them.
        case CODE_TAB: out.append(4, L' '); break;
        // Dropping the return makes a return and newline pair count as one line break.
        case CODE_RETURN: break;
        default:
            // Record 0 means the map lacks the character. The token dictionary comes next, and its
            // text is inserted as it stands, without passing through this filter; a question mark
            // is the last resort.
            if (m_font.mapping(code) != 0) {
                out.push_back(c);
            } else {
                const auto token = ms_tokenDictionary.find(static_cast<std::uint32_t>(c));
                if (token != ms_tokenDictionary.end())
                    out += token->second;
                else
                    out.push_back(static_cast<wchar_t>(CODE_QUESTION));
            }
            break;
        }
    }
    return out;
}

// The page end is put at the end of the text until a walk finds the real one. textOffset and
// revealCounter keep their values, so a caller that was on a later page has to set them back
// itself.
void FontOverlay::setText(const wchar_t* source)
{
    text = prepareText(source);
    pageEnd = static_cast<std::uint16_t>(text.size());
    markBoxChanged();
}

void FontOverlay::setText(const char* source)
{
    const std::wstring wide = widen(source);
    setText(wide.c_str());
}

// Only the added part is prepared. A code and its operands must therefore arrive in one call: a
// code cut off at the end of one call is dropped, and operands in the next would be read as
// characters.
void FontOverlay::appendText(const wchar_t* source)
{
    text += prepareText(source);
    pageEnd = static_cast<std::uint16_t>(text.size());
    markBoxChanged();
}

void FontOverlay::appendText(const char* source)
{
    const std::wstring wide = widen(source);
    appendText(wide.c_str());
}

void FontOverlay::setTextVF(const char* format, va_list args)
{
    // The formatted result is cut to 510 bytes and a terminator, before the bytes are widened.
    char buffer[511];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    setText(buffer);
}

void FontOverlay::setTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    setTextVF(format, args);
    va_end(args);
}

void FontOverlay::appendTextVF(const char* format, va_list args)
{
    // The limit of 510 bytes applies to the added part alone, not to the whole text.
    char buffer[511];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    appendText(buffer);
}

void FontOverlay::appendTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    appendTextVF(format, args);
    va_end(args);
}

// ---------------------------------------------------------------- layout

int FontOverlay::scaledX(int v) const
{
    // The scale is 20.12 fixed point: 10 pixels at 6144 (1.5) become 15.
    return fx::mulRounded(v, scale.x);
}

int FontOverlay::scaledY(int v) const
{
    return fx::mulRounded(v, scale.y);
}

// A character the font lacks maps to record 0 and so takes that record's advance.
int FontOverlay::getCharSpaceX(std::uint32_t code) const
{
    return scaledX(m_font.advance(m_font.mapping(code)));
}

// Kerning is taken off after scaling, in whole pixels: an advance of 8 with kerning 1 moves the
// pen by 7.
int FontOverlay::glyphAdvance(std::uint32_t code) const
{
    return getCharSpaceX(code) - kerning;
}

// Adds up advances until a character that can end a word. At the end of the text the last glyph's
// kerning is given back, as nothing follows it: two glyphs of advance 8 with kerning 1 measure 7 +
// 7 + 1 = 15 there, but 14 before a space.
int FontOverlay::getWordWidth(unsigned start, unsigned* count) const
{
    const unsigned length = textLength();
    if (start >= length) {
        if (count) *count = 0;
        return kerning;
    }
    int sum = 0;
    unsigned i = start;
    bool stopped = false;
    while (i < length) {
        const std::uint32_t c = low16(text[i]);
        if (c == CODE_SPACE || c == CODE_NEWLINE || (c >= CODE_ALIGN_LEFT && c <= CODE_SET_Y) ||
            c == CODE_SOFT_HYPHEN) {
            stopped = true;
            break;
        }
        // These codes take no width and do not split a word, so a colour change inside a word
        // cannot cause a line break.
        if (c == CODE_PAUSE || c == CODE_PULSE || c == CODE_COLOUR) {
            i += 1 + operandCount(c);
            continue;
        }
        if (ms_specialHighlightingOn && (c == CODE_LESS || c == CODE_GREATER)) {
            ++i;
            continue;
        }
        // The no-break space is added as width rather than treated as a stop, which keeps the
        // words on both sides on one line.
        sum += c == CODE_NBSP ? spaceAdvance() : glyphAdvance(c);
        ++i;
    }
    // A code cut off by the end of the text steps past it, so the index is pulled back before it
    // is turned into a count.
    if (i > length) i = length;
    if (count) *count = i - start;
    return stopped ? sum : sum + kerning;
}

// Cuts a word that is too wide for a line. The character that reaches the limit is counted, though
// its advance is left out of the width: with limit 20 and advances of 8, the third glyph would
// make 24, so the count is 3 and the sum 16. The count is thus at least 1 whenever text remains.
int FontOverlay::getMaxWord(unsigned start, unsigned limit, unsigned* count) const
{
    const unsigned length = textLength();
    if (limit == 0) {
        if (count) *count = 0;
        return kerning;
    }
    // A 64-bit sum lets a limit as high as UINT32_MAX be compared without wrapping.
    std::int64_t sum = 0;
    unsigned i = start;
    while (i < length) {
        const std::uint32_t c = low16(text[i]);
        if (c == CODE_PAUSE || c == CODE_PULSE || c == CODE_COLOUR) {
            i += 1 + operandCount(c);
            continue;
        }
        if (ms_specialHighlightingOn && (c == CODE_LESS || c == CODE_GREATER)) {
            ++i;
            continue;
        }
        const int w = glyphAdvance(c);
        ++i;
        if (sum + w >= static_cast<std::int64_t>(limit)) break;
        sum += w;
    }
    if (i > length) i = length;
    if (count) *count = i > start ? i - start : 0;
    return static_cast<int>(sum) + kerning;
}

int FontOverlay::getLineWidth(unsigned start, unsigned* countOut) const
{
    const unsigned length = textLength();
    // Without wrapping the limit is the largest unsigned value, so the width tests below do not
    // break a line and only codes or the end of the text do.
    const std::uint32_t available = (flags & FLAG_WRAP) ? static_cast<std::uint32_t>(boxWidth - offsetX) : UINT32_MAX;
    unsigned i = start;
    // The space at which the previous line broke opens this one. It takes no width but is still in
    // the count, which runs from start; the walk skips it in the same way.
    if (i < length && static_cast<std::uint32_t>(text[i]) == CODE_SPACE) ++i;
    int width = 0;
    unsigned count = 0;
    bool ended = false;
    while (i < length && !ended) {
        const std::uint32_t c = low16(text[i]);
        switch (c) {
        case CODE_ALIGN_LEFT:
        case CODE_ALIGN_CENTRE:
        case CODE_ALIGN_RIGHT:
        case CODE_NEWLINE:
            // The code belongs to the line it ends, so the next line starts after it. The position
            // codes below add 2 to take their operand along.
            count = i - start + 1;
            ended = true;
            break;
        case CODE_SET_X:
        case CODE_SET_Y:
            count = i - start + 2;
            ended = true;
            break;
        // A space is taken together with the word after it. With 50 pixels available, a width of
        // 40, a space of 4 and a word of 10, the total of 54 is too wide, so the line ends before
        // the space.
        case CODE_SPACE: {
            unsigned n = 0;
            const int w = getWordWidth(i + 1, &n);
            if (static_cast<std::uint32_t>(width + spaceAdvance() + w) > available) {
                count = i - start;
                ended = true;
            } else {
                width += spaceAdvance() + w;
                i += 1 + n;
            }
            break;
        }
        // When the next part of the word fits, the soft hyphen costs no width. Otherwise it stays
        // on this line as its last character and is measured as a visible hyphen, which is how the
        // walk draws it.
        case CODE_SOFT_HYPHEN: {
            unsigned n = 0;
            const int w = getWordWidth(i + 1, &n);
            if (static_cast<std::uint32_t>(width + w) > available) {
                count = i - start + 1;
                width += getCharSpaceX(CODE_HYPHEN);
                ended = true;
            } else {
                width += w;
                i += 1 + n;
            }
            break;
        }
        // Reached for the first word of a line, since later words are taken along by the space and
        // soft hyphen cases. That is why the width is assigned and not added.
        default: {
            unsigned n = 0;
            const int w = getWordWidth(i, &n);
            if (static_cast<std::uint32_t>(w) > available) {
                unsigned m = 0;
                width = getMaxWord(i, available, &m);
                // Counted from the word, not from the line start: a line that
                // began with a skipped space ends one character earlier.
                count = m;
                ended = true;
            } else {
                width = w;
                i += n > 0 ? n : 1;
            }
            break;
        }
        }
    }
    if (!ended) count = (i < length ? i : length) - start;
    // A position code at the very end counts an operand that is not there, and start may lie past
    // the text; both are cut back to what exists.
    if (start + count > length) count = length > start ? length - start : 0;
    // Every line takes at least one character, so that no layout stalls.
    if (count == 0 && start < length) count = 1;
    if (countOut) *countOut = count;
    return width;
}

// Sums line advances from start. On a paged box it stops before the line that would overflow:
// height 30 with an advance of 12 gives 24. The first line counts even when it is taller than the
// box. lineCount is added to, not set, so the caller has to clear it first.
int FontOverlay::getTextHeight(unsigned start, unsigned* lineCount) const
{
    const unsigned length = textLength();
    if (start >= length) return 0;
    const int advance = lineAdvance();
    int height = 0;
    bool first = true;
    for (unsigned i = start; i < length;) {
        unsigned n = 0;
        getLineWidth(i, &n);
        if ((flags & FLAG_PAGE) && !first && height + advance > boxHeight) break;
        height += advance;
        if (lineCount) ++*lineCount;
        first = false;
        i += n;
    }
    return height;
}

// Takes every line from the first character on, whatever page is showing.
int FontOverlay::getTextWidth() const
{
    const unsigned length = textLength();
    int widest = 0;
    for (unsigned i = 0; i < length;) {
        unsigned n = 0;
        const int w = getLineWidth(i, &n);
        if (w > widest) widest = w;
        i += n;
    }
    return widest;
}

void FontOverlay::measureText(int& width, int& height) const
{
    const unsigned length = textLength();
    const int advance = lineAdvance();
    width = 0;
    height = 0;
    // Every line counts towards the width; the height stops at the first
    // line that a paged box cannot hold, as getTextHeight's does.
    bool paged = false;
    for (unsigned i = 0; i < length;) {
        unsigned n = 0;
        const int w = getLineWidth(i, &n);
        if (w > width) width = w;
        if (!paged) {
            // Here i > 0 plays the part of the first-line flag in getTextHeight. The two tests
            // have to change together, or the box and the vertical alignment would disagree.
            if ((flags & FLAG_PAGE) && i > 0 && height + advance > boxHeight)
                paged = true;
            else
                height += advance;
        }
        i += n;
    }
}

// Any new setting that affects line breaks or advances must be added here, to Measure and to the
// copy in getBoundingBox. offsetY is absent because it moves the box without changing its size.
// The text is compared last, as the costliest test.
bool FontOverlay::measureStillHolds() const
{
    const Measure& m = m_measure;
    return m.valid && m.scaleX == scale.x && m.scaleY == scale.y && m.boxWidth == boxWidth &&
           m.boxHeight == boxHeight && m.offsetX == offsetX && m.kerning == kerning && m.spacing == spacing &&
           m.layoutFlags == (flags & (FLAG_WRAP | FLAG_PAGE)) && m.highlighting == ms_specialHighlightingOn &&
           m.text == text;
}

// Fields such as scale or boxWidth are written directly by owners, so a write that does not set
// the stale flag leaves the old box in place.
const FontOverlay::Box& FontOverlay::getBoundingBox()
{
    if (flags & FLAG_BOX_STALE) {
        flags &= ~FLAG_BOX_STALE;
        if (!measureStillHolds()) {
            Measure& m = m_measure;
            m.valid = true;
            m.text = text;
            m.scaleX = scale.x;
            m.scaleY = scale.y;
            m.boxWidth = boxWidth;
            m.boxHeight = boxHeight;
            m.offsetX = offsetX;
            m.kerning = kerning;
            m.spacing = spacing;
            m.layoutFlags = static_cast<std::uint8_t>(flags & (FLAG_WRAP | FLAG_PAGE));
            m.highlighting = ms_specialHighlightingOn;
            measureText(m.width, m.height);
        }
        // The position is written even when the old size still holds, because the offsets may have
        // moved. An offset of 10 and a width of 50 give 40960 and 245760 in fixed point.
        boundingBox.minX = offsetX * fx::ONE;
        boundingBox.minY = offsetY * fx::ONE;
        boundingBox.minZ = 0;
        boundingBox.maxX = (offsetX + m_measure.width) * fx::ONE;
        boundingBox.maxY = (offsetY + m_measure.height) * fx::ONE;
        boundingBox.maxZ = 0;
    }
    return boundingBox;
}

int FontOverlay::getAlignedX(int x, unsigned start, unsigned* count) const
{
    const unsigned align = (flags & FLAG_HALIGN_MASK) >> FLAG_HALIGN_SHIFT;
    if (align != ALIGN_CENTRE && align != ALIGN_END) {
        if (count) getLineWidth(start, count);
        return x + offsetX;
    }
    const int w = getLineWidth(start, count);
    // In a box of 100, a line of 41 is moved by 59 >> 1 = 29 when centred and by 100 - 1 - 41 = 58
    // at the end.
    int term = align == ALIGN_CENTRE ? (boxWidth - w) >> 1 : boxWidth - 1 - w;
    // A wrapped line wider than its box starts at the left edge and not to the left of it.
    if ((flags & FLAG_WRAP) && term < 0) term = 0;
    return x + offsetX + term;
}

// Aligns the block of lines from start on, which for a paged box means the lines that fit. A
// height of 24 in a box of 40 moves down by 8 when centred and by 15 at the end.
int FontOverlay::getAlignedY(int y, unsigned start) const
{
    const unsigned align = (flags & FLAG_VALIGN_MASK) >> FLAG_VALIGN_SHIFT;
    if (align != ALIGN_CENTRE && align != ALIGN_END) return y + offsetY;
    const int h = getTextHeight(start, nullptr);
    return y + offsetY + (align == ALIGN_CENTRE ? (boxHeight - h) >> 1 : boxHeight - 1 - h);
}

// ---------------------------------------------------------------- pages

void FontOverlay::setTextOffset(unsigned index)
{
    textOffset = static_cast<std::uint16_t>(index);
    pageEnd = static_cast<std::uint16_t>(text.size());
    markBoxChanged();
}

// Does nothing while pageEnd stands at the end of the text, which is where setText and
// setTextOffset put it. A fully revealed walk has to find a hidden line first. Clearing the
// counter starts the reveal again for the new page.
void FontOverlay::nextPage()
{
    if (pageEnd >= text.size()) return;
    setTextOffset(checkCharCodeOnPageBoundary(text.c_str() + pageEnd, pageEnd));
    revealCounter = 0;
}

unsigned FontOverlay::checkCharCodeOnPageBoundary(const wchar_t* at, unsigned index) const
{
    // A code and its operands standing just before the first hidden glyph
    // open the next page, so its colour or pause is not lost.
    unsigned result = index;
    // at must point at character index of the text, as the loop reads backwards from it. The
    // bounds keep it inside the current page, and the farthest match wins: for index 20 with a
    // colour code at 16 and operands at 17 to 19, the page opens at 16.
    for (unsigned back = 2; back <= 5 && back <= index && index - back >= textOffset; ++back) {
        const std::uint32_t c = low16(at[-static_cast<std::ptrdiff_t>(back)]);
        if (c == CODE_PAUSE || c == CODE_COLOUR || c == CODE_PULSE || c == CODE_SET_X || c == CODE_SET_Y)
            result = index - back;
    }
    return result;
}

void FontOverlay::setSpacing(int s)
{
    // A spacing that cancels the line height would put all lines on top of each other and give
    // them no height, so it is refused and the old value stays.
    if (s + scaledY(m_font.header().lineHeight) == 0) return;
    spacing = static_cast<std::int8_t>(s);
}

// ---------------------------------------------------------------- the walk

void FontOverlay::walk(int originX, int originY, bool scaled, GlyphSink sink, void* context)
{
    const unsigned length = textLength();
    const bool page = (flags & FLAG_PAGE) != 0;
    const int boxLeft = originX;
    const int boxRight = originX + boxWidth;
    const int boxTop = originY;
    const int boxBottom = originY + boxHeight;

    // Each glyph or space costs revealStep and a pause costs its operand. The budget is the
    // counter, which grows by one per unfinished walk; a step of 0 makes glyphs free and the
    // budget practically endless.
    std::int64_t budget = revealStep == 0 ? 0x7FFFFFFF : revealCounter;
    unsigned i = textOffset;
    int penY = getAlignedY(originY, i);
    std::uint8_t r = expand5(colour & 31), g = expand5((colour >> 5) & 31), b = expand5((colour >> 10) & 31);
    long firstHidden = -1;
    bool done = false;

    while (!done && i < length && budget > 0) {
        unsigned count = 0;
        int penX = getAlignedX(originX, i, &count);
        unsigned lineEnd = i + count > length ? length : i + count;
        // Must match the leading space that getLineWidth skips, or the line would be drawn one
        // space wider than it was aligned for.
        if (static_cast<std::uint32_t>(text[i]) == CODE_SPACE) ++i;
        const int advanceY = lineAdvance();
        bool nextTopSet = false;
        int nextTop = 0;
        bool skipRest = false;

        while (i < lineEnd && budget > 0) {
            const std::uint32_t c = low16(text[i]);
            const unsigned operands = operandCount(c);
            if (operands && i + operands >= length) {
                i = length; // a code cut off at the end has nothing to act on
                break;
            }
            // Inside this switch, continue goes on to the next character, while break leads to the
            // glyph drawing below.
            switch (c) {
            case CODE_PAUSE:
                // Nothing after the pause shows until the counter has made up for it: an operand
                // of 30 holds the rest back for 30 more walks.
                budget -= static_cast<std::uint32_t>(text[i + 1]);
                i += 2;
                continue;
            case CODE_COLOUR:
                // Colour operands are stored one higher, since a zero would end the text during
                // preparation: 1 means 0 and 32 means 31, which expands to 255.
                r = expand5((static_cast<std::uint32_t>(text[i + 1]) - 1) & 31);
                g = expand5((static_cast<std::uint32_t>(text[i + 2]) - 1) & 31);
                b = expand5((static_cast<std::uint32_t>(text[i + 3]) - 1) & 31);
                i += 4;
                continue;
            case CODE_PULSE: i += 2; continue;
            case CODE_ALIGN_LEFT:
            case CODE_ALIGN_CENTRE:
            case CODE_ALIGN_RIGHT:
                // The code ends its line, so the new alignment applies from the next one. It is
                // written into flags and remains set after the walk.
                flags = static_cast<std::uint8_t>((flags & ~FLAG_HALIGN_MASK) |
                                                  ((c - CODE_ALIGN_LEFT) << FLAG_HALIGN_SHIFT));
                markBoxChanged();
                ++i;
                continue;
            case CODE_SET_X:
                penX = boxLeft + offsetX + static_cast<int>(text[i + 1]);
                i += 2;
                continue;
            case CODE_SET_Y:
                // Kept for later because the code ends its line: the value replaces the normal
                // line step when the next line begins.
                nextTopSet = true;
                nextTop = boxTop + offsetY + static_cast<int>(text[i + 1]);
                i += 2;
                continue;
            case CODE_NEWLINE: ++i; continue;
            case CODE_SPACE:
            case CODE_NBSP:
                penX += scaled ? spaceAdvance() : m_font.header().spaceWidth;
                budget -= revealStep;
                ++i;
                continue;
            case CODE_LESS:
            case CODE_GREATER:
                // With highlighting on, the brackets switch the colour and are not drawn. They
                // take no width here, as in getWordWidth, and cost no reveal budget.
                if (ms_specialHighlightingOn) {
                    if (c == CODE_LESS) {
                        r = 239, g = 0, b = 255;
                    } else {
                        r = 82, g = 0, b = 165;
                    }
                    ++i;
                    continue;
                }
                break;
            case CODE_SOFT_HYPHEN:
                // Inside a line the soft hyphen is invisible. As the last character of a line it
                // goes on to be drawn as a hyphen, matching the width getLineWidth gave it.
                if (i + 1 != lineEnd) {
                    ++i;
                    continue;
                }
                break;
            default: break;
            }

            // A glyph.
            const std::uint32_t shown = c == CODE_SOFT_HYPHEN ? CODE_HYPHEN : c;
            // glyph() returns a copy, which the reference keeps alive until the end of this pass.
            // A sink gets a pointer to it and must not keep that pointer after it returns.
            const CharInfo& glyph = m_font.glyph(m_font.mapping(shown));
            const int xOffset = scaled ? scaledX(glyph.xOffset) : glyph.xOffset;
            const int yOffset = scaled ? scaledY(glyph.yOffset) : glyph.yOffset;
            const int width = scaled ? scaledX(glyph.width) : glyph.width;
            const int height = scaled ? scaledY(glyph.height) : glyph.height;
            const int advance = (scaled ? scaledX(glyph.advance) : glyph.advance) - kerning;
            const int left = penX + xOffset;
            const int top = penY + yOffset;
            if (page) {
                if (left >= boxRight) {
                    skipRest = true;
                    break;
                }
                // The page ends at the first glyph of a line that does not fit. Codes ahead of
                // that glyph have already been passed, which is why nextPage looks back for them.
                if (penY + advanceY > boxBottom) {
                    firstHidden = i;
                    done = true;
                    break;
                }
                if (penY + advanceY <= boxTop) {
                    skipRest = true;
                    break;
                }
                // A glyph wholly left of the box moves the pen but spends no budget, so the reveal
                // does not wait on glyphs nobody sees.
                if (left + width <= boxLeft) {
                    penX += advance;
                    ++i;
                    continue;
                }
            }
            budget -= revealStep;
            unsigned alpha = static_cast<unsigned>(opacity < 0 ? 0 : opacity);
            // The glyph that overdraws the budget is shown partly faded. With step 4 and counter
            // 10, the third glyph leaves -2, q is -128, and an opacity of 4096 becomes 2048.
            if (budget < 0) {
                const std::int64_t q = budget * 256 / revealStep;
                const std::int64_t a = (static_cast<std::int64_t>(opacity) * (256 + q)) >> 8;
                alpha = a < 0 ? 0 : static_cast<unsigned>(a);
            }
            if (alpha > MAX_UNDRAWN_OPACITY)
                sink(context, WalkGlyph{&glyph, left, top, left + width, top + height, alpha, r, g, b});
            penX += advance;
            ++i;
        }
        if (skipRest) i = lineEnd;
        if (!done && i < length && budget > 0) penY = nextTopSet ? nextTop : penY + advanceY;
    }

    // An unfinished walk has not reached the end of the page, so it leaves pageEnd alone and
    // raises the counter. The reveal speed thus follows the number of walks.
    revealComplete = budget > 0;
    if (revealComplete)
        pageEnd = static_cast<std::uint16_t>(firstHidden >= 0 ? static_cast<unsigned long>(firstHidden) : length);
    else
        ++revealCounter;
}

void FontOverlay::render(int x, int y, int z)
{
    struct Context {
        FontOverlay* self;
        int z;
    } context{this, z};
    setupResources();
    // The sink is a plain function pointer, so the lambda captures nothing and gets the overlay
    // and z through the context. The context lives on this stack frame, which is enough because
    // the walk calls the sink before it returns.
    walk(
        x, y, false,
        [](void* p, const WalkGlyph& g) {
            auto* c = static_cast<Context*>(p);
            // Turns the 0 to 4096 opacity into the 0 to 31 range, 4096 giving 31. The walk's
            // current colour is not passed on here.
            c->self->renderCharacter(*g.glyph, g.left, g.top, c->z, fx::mul(g.alpha, 31));
        },
        &context);
}

} // namespace dslib
