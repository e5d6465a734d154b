#pragma once
// The toolkit's text label: a panel carrying a text object, placed by one
// horizontal and one vertical alignment word either inside the label's own
// layout box or relative to the label's parent (beside it, inside it, or
// centred on it). Text comes from a string table by id or is set directly.
// The label controls the overlay's layout box, alignment, wrap and clip,
// kerning, spacing, scale, colour and opacity, and marks the overlay's layout
// stale after every change.
//
// A font that does not resolve leaves the text object without an overlay:
// the label then shows nothing, keeps its layout at zero and never fails.

#include "dslib/scene/FontObject.h"
#include "dslib/ui/NewPanel.h"

#include <cstdint>
#include <string>

namespace dslib {

class NewLabel : public NewPanel {
public:
    static constexpr unsigned CLASS_ID = 22;

    enum Align : std::uint8_t {
        LEFT_OR_TOP = 0,
        RIGHT_OR_BOTTOM = 1,
        CENTER = 2,
        PARENT_LEFT_OR_TOP = 3,
        PARENT_RIGHT_OR_BOTTOM = 4,
        INNER_PARENT_LEFT_OR_TOP = 5,
        INNER_PARENT_RIGHT_OR_BOTTOM = 6,
        PARENT_CENTER = 7,
    };
    using HorAlign = Align;
    using VerAlign = Align;

    struct AlignWord {
        const char* word;
        Align value;
    };
    static const AlignWord s_LABEL_ALIGN_LOOKUP[8];

    NewLabel(const char* fontName, const std::wstring& text, HorAlign hor, VerAlign ver,
             const std::string& backgroundName, int backgroundOpacity, bool loadParams);
    NewLabel(const FontOverlay::FontRef& font, const std::wstring& text, HorAlign hor, VerAlign ver,
             const std::string& backgroundName, int backgroundOpacity, bool loadParams);
    ~NewLabel() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void setPriority(int priority) override;
    void setParent(Object* parent) override;
    void setRenderType(unsigned type) override;
    basic_sVector<int> getScale() const override;
    basic_sVector<int> getRotation() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setRotation(const basic_sVector<int>& rotation) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    std::string toString() const override;
    void setResourceName(const std::string& name, bool loadParams) override;

    virtual basic_sBox<int> getFontBoundingBox() const;
    virtual void setFontBoundingBox(const basic_sBox<int>& box);

    void reposition();
    void init();
    void setText(const std::wstring& text);
    void setText(const char* text);
    void setTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));

    FontObject& getFontObject() { return m_text; }
    FontOverlay* getOverlay() const { return m_text.getOverlay(); }
    HorAlign getHorAlign() const { return m_horAlign; }
    VerAlign getVerAlign() const { return m_verAlign; }
    void setAlignment(HorAlign hor, VerAlign ver);
    // Auto size: the layout box takes the parent's size at every placing.
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

private:
    void construct(const std::wstring& text, const std::string& backgroundName, int backgroundOpacity);
    void setLayoutBox(int width, int height);
    // Sets the overlay's alignment bits for the two alignment values, on each
    // axis whose value sets one (the first half of a placing).
    void alignOverlay();

    FontObject m_text;
    HorAlign m_horAlign;
    VerAlign m_verAlign;
    bool m_autoSize = false;
};

} // namespace dslib
