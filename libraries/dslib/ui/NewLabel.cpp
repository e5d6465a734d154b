#include "dslib/ui/NewLabel.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"
#include "dslib/data/Strings.h"
#include "dslib/scene/NewSpriteObject.h"

#include <array>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <string_view>

namespace dslib {

namespace {

const int textAlignmentHash = generateHash("textAlignment");
const int fontHash = generateHash("font");
const int textHash = generateHash("text");
const int stringTableHash = generateHash("stringTable");
const int kerningHash = generateHash("kerning");
const int spacingHash = generateHash("spacing");
const int wrapOverflowHash = generateHash("wrapOverflow");
const int clipOverflowHash = generateHash("clipOverflow");
const int autoSizeHash = generateHash("autoSize");
const int sizeHash = generateHash("size");

// Overlay alignment bits for start / centre / end on one axis.
void setOverlayAlign(FontOverlay* overlay, bool horizontal, unsigned align)
{
    if (!overlay) return;
    const std::uint8_t mask = horizontal ? FontOverlay::FLAG_HALIGN_MASK : FontOverlay::FLAG_VALIGN_MASK;
    const unsigned shift = horizontal ? FontOverlay::FLAG_HALIGN_SHIFT : FontOverlay::FLAG_VALIGN_SHIFT;
    overlay->flags = static_cast<std::uint8_t>((overlay->flags & ~mask) | ((align << shift) & mask) |
                                               FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED);
}

// Low 20 bits, sign-extended.
int low20(int v)
{
    return fx::toPixels(fx::fromPixels(v));
}

// The overlay alignment an alignment value asks of one axis, or -1 where it
// keeps the one it had: the values placed against the parent need one, and
// vertical "parent center" centres by position alone.
int overlayAlignOf(int value, bool horizontal, bool parent)
{
    switch (value) {
    case NewLabel::LEFT_OR_TOP:
    case NewLabel::INNER_PARENT_LEFT_OR_TOP: return FontOverlay::ALIGN_START;
    case NewLabel::RIGHT_OR_BOTTOM: return FontOverlay::ALIGN_END;
    case NewLabel::CENTER: return FontOverlay::ALIGN_CENTRE;
    case NewLabel::PARENT_LEFT_OR_TOP:
    case NewLabel::INNER_PARENT_RIGHT_OR_BOTTOM: return parent ? FontOverlay::ALIGN_END : -1;
    case NewLabel::PARENT_RIGHT_OR_BOTTOM: return parent ? FontOverlay::ALIGN_START : -1;
    case NewLabel::PARENT_CENTER: return parent && horizontal ? FontOverlay::ALIGN_CENTRE : -1;
    default: return -1;
    }
}

void alignOverlayAxes(FontOverlay* overlay, int horAlign, int verAlign, bool parent)
{
    const int hor = overlayAlignOf(horAlign, true, parent), ver = overlayAlignOf(verAlign, false, parent);
    if (hor >= 0) setOverlayAlign(overlay, true, static_cast<unsigned>(hor));
    if (ver >= 0) setOverlayAlign(overlay, false, static_cast<unsigned>(ver));
}

} // namespace

const NewLabel::AlignWord NewLabel::s_LABEL_ALIGN_LOOKUP[8] = {
    {"parent center", PARENT_CENTER},
    {"parent left or top", PARENT_LEFT_OR_TOP},
    {"parent right or bottom", PARENT_RIGHT_OR_BOTTOM},
    {"inner parent left or top", INNER_PARENT_LEFT_OR_TOP},
    {"inner parent right or bottom", INNER_PARENT_RIGHT_OR_BOTTOM},
    {"center", CENTER},
    {"left or top", LEFT_OR_TOP},
    {"right or bottom", RIGHT_OR_BOTTOM},
};

NewLabel::NewLabel(const char* fontName, const std::wstring& text, HorAlign hor, VerAlign ver,
                   const std::string& backgroundName, int backgroundOpacity, bool loadParams)
    : NewPanel(0, backgroundName, loadParams), m_text(fontName), m_horAlign(hor), m_verAlign(ver)
{
    construct(text, backgroundName, backgroundOpacity);
}

NewLabel::NewLabel(const FontOverlay::FontRef& font, const std::wstring& text, HorAlign hor, VerAlign ver,
                   const std::string& backgroundName, int backgroundOpacity, bool loadParams)
    : NewPanel(0, backgroundName, loadParams), m_text(font), m_horAlign(hor), m_verAlign(ver)
{
    construct(text, backgroundName, backgroundOpacity);
}

void NewLabel::construct(const std::wstring& text, const std::string&, int backgroundOpacity)
{
    if (FontOverlay* overlay = getOverlay()) {
        overlay->text = text;
        overlay->setTextOffset(0);
    }
    // init places the text once everything it depends on is set.
    if (m_background) m_background->setOpacity(backgroundOpacity);
    Object::add(&m_text);
    init();
}

NewLabel::~NewLabel()
{
    // The embedded text object leaves the child list before it is destroyed.
    if (m_text.getParent() == this) Object::remove(&m_text);
}

bool NewLabel::instanceOf(unsigned id) const
{
    return id == CLASS_ID || NewPanel::instanceOf(id);
}

void NewLabel::setLayoutBox(int width, int height)
{
    FontOverlay* overlay = getOverlay();
    if (!overlay) return;
    overlay->boxWidth = width;
    overlay->boxHeight = height;
    overlay->flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
}

void NewLabel::alignOverlay()
{
    // The alignment half of reposition, for the placings of the layout keys.
    if (FontOverlay* overlay = getOverlay()) alignOverlayAxes(overlay, m_horAlign, m_verAlign, getParent() != nullptr);
}

void NewLabel::reposition()
{
    FontOverlay* overlay = getOverlay();
    const Object* parent = getParent();
    if (!parent) {
        // Every offset is taken from the parent, so a label on its own sits at
        // the origin whatever its text measures: a label being built is placed
        // several times before it has a parent, and measuring is not cheap.
        alignOverlayAxes(overlay, m_horAlign, m_verAlign, false);
        m_text.setPosition(basic_sVector<int>(0, 0, 0));
        return;
    }
    const basic_sBox<int> P = parent->getBoundingBox();
    if (m_autoSize && parent)
        setLayoutBox(fx::toPixels(P.max.x.raw() - P.min.x.raw()), fx::toPixels(P.max.y.raw() - P.min.y.raw()));
    const int W = overlay ? overlay->boxWidth : 0;
    // Measuring the text is the dear part of a placing, and only the vertical
    // alignments that start from the text's height need it.
    const bool measured =
        m_verAlign == PARENT_LEFT_OR_TOP || m_verAlign == INNER_PARENT_RIGHT_OR_BOTTOM || m_verAlign == PARENT_CENTER;
    const basic_sBox<int> T = measured ? m_text.getBoundingBox() : basic_sBox<int>();
    const int textHeight = fx::toPixels(T.max.y.raw()) - fx::toPixels(T.min.y.raw());
    const int parentHeight = fx::toPixels(P.max.y.raw()) - fx::toPixels(P.min.y.raw());

    alignOverlayAxes(overlay, m_horAlign, m_verAlign, parent != nullptr);
    int x = 0;
    switch (m_horAlign) {
    case PARENT_LEFT_OR_TOP:
        if (parent) x = fx::toPixels(P.min.x.raw()) - W - 2;
        break;
    case PARENT_RIGHT_OR_BOTTOM:
        if (parent) x = fx::toPixels(P.max.x.raw()) + 2;
        break;
    case INNER_PARENT_RIGHT_OR_BOTTOM:
        if (parent) x = fx::toPixels(P.max.x.raw()) - W;
        break;
    case PARENT_CENTER:
        if (parent)
            x = fx::toPixels(P.min.x.raw()) + ((fx::toPixels(P.max.x.raw()) - fx::toPixels(P.min.x.raw()) - W) >> 1);
        break;
    default: break;
    }

    int y = 0;
    switch (m_verAlign) {
    case PARENT_LEFT_OR_TOP:
        if (parent) y = fx::toPixels(T.min.y.raw()) - fx::toPixels(T.max.y.raw());
        break;
    case PARENT_RIGHT_OR_BOTTOM:
        if (parent) y = parentHeight;
        break;
    case INNER_PARENT_RIGHT_OR_BOTTOM:
        if (parent) y = parentHeight - textHeight;
        break;
    case PARENT_CENTER:
        if (parent) y = fx::toPixels(P.min.y.raw()) + ((parentHeight - textHeight) >> 1);
        break;
    default: break;
    }
    m_text.setPosition(basic_sVector<int>(x, y, 0));
}

void NewLabel::init()
{
    m_flags &= ~TOUCH_FLAGS;
    m_autoSize = false;
    if (m_background) {
        const basic_sBox<int> b = m_background->getBoundingBox();
        setLayoutBox(fx::toPixels(b.max.x.raw()) - fx::toPixels(b.min.x.raw()),
                     fx::toPixels(b.max.y.raw()) - fx::toPixels(b.min.y.raw()));
    }
    // Placing the text is worth doing twice only for an auto-fitting label,
    // which takes its box from its children when the text is added again.
    if (isAutoFit()) reposition();
    m_text.setPriority(getPriority());
    reposition();
}

void NewLabel::setAlignment(HorAlign hor, VerAlign ver)
{
    m_horAlign = hor;
    m_verAlign = ver;
    reposition();
}

void NewLabel::setText(const std::wstring& text)
{
    if (FontOverlay* overlay = getOverlay()) {
        overlay->setText(text.c_str());
        overlay->setTextOffset(0);
    }
    reposition();
}

void NewLabel::setText(const char* text)
{
    setText(stringToWstring(text ? text : ""));
}

void NewLabel::setTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text.setTextVF(format, args);
    va_end(args);
    reposition();
}

void NewLabel::setParent(Object* parent)
{
    Object::setParent(parent);
    // An owned label leaves its parent only to be deleted (Object::remove,
    // Object::clear): there is nothing to place.
    if (!parent && hasFlag(FLAG_OWNED)) return;
    reposition();
}

void NewLabel::setResourceName(const std::string& name, bool loadParams)
{
    NewPanel::setResourceName(name, loadParams);
    init();
}

void NewLabel::setColor(unsigned short color)
{
    Object::setColor(color);
    m_text.setColor(color);
}

void NewLabel::setOpacity(int opacity)
{
    NewPanel::setOpacity(opacity);
    m_text.setOpacity(opacity);
}

void NewLabel::setScale(const basic_sVector<int>& scale)
{
    m_text.setScale(scale);
}

basic_sVector<int> NewLabel::getScale() const
{
    return m_text.getScale();
}

void NewLabel::setRotation(const basic_sVector<int>& rotation)
{
    m_text.setRotation(rotation);
}

basic_sVector<int> NewLabel::getRotation() const
{
    return m_text.getRotation();
}

void NewLabel::setRenderType(unsigned type)
{
    m_text.setRenderType(type);
    Object::setRenderType(type);
}

void NewLabel::setPriority(int priority)
{
    NewPanel::setPriority(priority);
    m_text.setPriority(priority);
}

basic_sBox<int> NewLabel::getFontBoundingBox() const
{
    return m_text.getBoundingBox();
}

void NewLabel::setFontBoundingBox(const basic_sBox<int>& box)
{
    m_text.Object::setBoundingBox(box);
}

std::string NewLabel::toString() const
{
    const FontOverlay* overlay = getOverlay();
    return NewPanel::toString() + "::<NewLabel:" + " [text='" + (overlay ? wstringToString(overlay->text) : "") + "']>";
}

int NewLabel::assignFromJsonData(const Json::JsonValue* value)
{
    if (!NewPanel::assignFromJsonData(value)) return 0;
    bool wrap = false, clip = false;
    // A font that brought a new overlay leaves it with its default alignment
    // until the next key that places the text. Otherwise the keys that place
    // the text without changing an alignment value leave the bits as they
    // are.
    bool realign = false;
    const auto placeOnNewOverlay = [&] {
        if (realign) alignOverlay();
        realign = false;
    };
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        if (const Json::JsonValue& align = v.getByHash(textAlignmentHash); !align.isEmptyValue()) {
            const std::string_view hor = align[0u].asStringView(), ver = align[1u].asStringView();
            // Each matching word places the text, in the table's order. The
            // overlay is re-aligned after every one: an axis whose value sets
            // no alignment (vertical "parent center", a parent form without a
            // parent) keeps what the placing before it left, and that may be
            // the other axis's earlier value, so the order matters whatever
            // the bits held before. Only the alignment bits can differ between
            // placings, so the offsets are worked out once, at the end.
            bool matched = false;
            // The words with their lengths, so that most compare by length alone.
            static const auto words = [] {
                std::array<std::string_view, std::size(s_LABEL_ALIGN_LOOKUP)> out;
                for (std::size_t i = 0; i < out.size(); ++i)
                    out[i] = s_LABEL_ALIGN_LOOKUP[i].word;
                return out;
            }();
            for (std::size_t i = 0; i < words.size(); ++i) {
                const AlignWord& w = s_LABEL_ALIGN_LOOKUP[i];
                if (hor == words[i]) {
                    m_horAlign = w.value;
                    matched = true;
                    alignOverlay();
                }
                if (ver == words[i]) {
                    m_verAlign = w.value;
                    matched = true;
                    alignOverlay();
                }
            }
            if (matched) realign = false;
        }
        if (const Json::JsonValue& font = v.getByHash(fontHash); !font.isEmptyValue()) {
            const FontOverlay* before = getOverlay();
            m_text.setFont(font.asString().c_str(), true);
            m_text.setColor(getColor());
            realign = realign || getOverlay() != before;
        }
        if (const Json::JsonValue& text = v.getByHash(textHash); !text.isEmptyValue()) {
            const Json::JsonValue& tableValue = v.getByHash(stringTableHash);
            const std::string table = tableValue.isEmptyValue() ? "GameStrings" : tableValue.asString();
            Strings* strings = theDSLib ? theDSLib->strings : nullptr;
            const std::wstring shown =
                strings ? strings->getFromParsedFilename(text.asStringView(), table.c_str(), -1) : std::wstring();
            if (FontOverlay* overlay = getOverlay()) {
                overlay->setText(shown.c_str());
                overlay->setTextOffset(0);
            }
            placeOnNewOverlay();
        }
        FontOverlay* overlay = getOverlay();
        if (const Json::JsonValue& kerning = v.getByHash(kerningHash); !kerning.isEmptyValue() && overlay)
            overlay->kerning = static_cast<std::uint8_t>(kerning.asInt());
        if (const Json::JsonValue& spacing = v.getByHash(spacingHash); !spacing.isEmptyValue() && overlay)
            overlay->setSpacing(spacing.asInt());
        if (const Json::JsonValue& w = v.getByHash(wrapOverflowHash); !w.isEmptyValue()) wrap = wrap || w.asBool();
        if (const Json::JsonValue& c = v.getByHash(clipOverflowHash); !c.isEmptyValue()) clip = clip || c.asBool();
        if (const Json::JsonValue& autoSize = v.getByHash(autoSizeHash); !autoSize.isEmptyValue()) {
            m_autoSize = autoSize.asBool();
            // The layout box follows the parent's at the one placing below.
            if (m_autoSize && getParent()) {
                const basic_sBox<int> P = getParent()->getBoundingBox();
                setLayoutBox(fx::toPixels(P.max.x.raw() - P.min.x.raw()), fx::toPixels(P.max.y.raw() - P.min.y.raw()));
            }
            placeOnNewOverlay();
        }
        if (const Json::JsonValue& size = v.getByHash(sizeHash); !size.isEmptyValue() && !m_autoSize) {
            // A layout box of no size (or a negative one) is one pixel wide or high.
            const int width = low20(size[0u].asInt()), height = low20(size[1u].asInt());
            if (width < 0 || height < 0)
                DSLIB_DATA_LOG("NewLabel: negative \"size\" %d x %d taken as 1\n", width, height);
            setLayoutBox(width <= 0 ? 1 : width, height <= 0 ? 1 : height);
            placeOnNewOverlay();
        }
    });
    if (FontOverlay* overlay = getOverlay()) {
        if (wrap) overlay->flags |= FontOverlay::FLAG_WRAP;
        if (clip) overlay->flags |= FontOverlay::FLAG_PAGE;
        overlay->flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
    }
    // The offsets depend only on the final alignment, text, box and parent,
    // so the text is positioned once, after every pass.
    reposition();
    return 1;
}

} // namespace dslib
