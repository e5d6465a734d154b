#pragma once
// The older text label: a legacy panel holding one text object, placed beside
// or inside its parent by a horizontal and a vertical alignment (values 0-7,
// see reposition). Alignments that need a parent leave the text at 0 and the
// overlay's alignment as it was while the label has none; the label is
// re-placed whenever it gets a parent.
//
// A label never takes touches. A font that does not resolve leaves the text
// object without an overlay: the label shows nothing and never fails.

#include "dslib/scene/FontObject.h"
#include "dslib/ui/Panel.h"

#include <cstdint>
#include <string>

namespace dslib {

class Label : public Panel {
public:
    static constexpr unsigned CLASS_ID = 21;

    // Values 0, 1, 2 and 5 need no parent; the others place the text
    // relative to the parent's box.
    enum HorAlign : std::uint8_t {
        LEFT = 0,
        RIGHT = 1,
        CENTER = 2,
        BESIDE_PARENT_LEFT = 3,
        BESIDE_PARENT_RIGHT = 4,
        INNER_PARENT_LEFT = 5,
        INNER_PARENT_RIGHT = 6,
        PARENT_CENTER = 7,
    };
    // 0 and the values without a name (3, 6, 7) keep the text at the top.
    enum VerAlign : std::uint8_t {
        TOP = 0,
        ABOVE_PARENT = 1,
        BELOW_PARENT = 2,
        INNER_PARENT_BOTTOM = 4,
        PARENT_MIDDLE = 5,
    };

    // background may be null (no art).
    Label(const char* fontName, const std::wstring& text, HorAlign hor, VerAlign ver, const SpriteAnimset* background);
    Label(const char* fontName, const std::string& text, HorAlign hor, VerAlign ver, const SpriteAnimset* background);
    Label(const FontOverlay::FontRef& font, const std::wstring& text, HorAlign hor, VerAlign ver,
          const SpriteAnimset* background);
    Label(const FontOverlay::FontRef& font, const std::string& text, HorAlign hor, VerAlign ver,
          const SpriteAnimset* background);
    ~Label() override;

    bool instanceOf(unsigned id) const override;
    void setParent(Object* parent) override;
    void setRenderType(unsigned type) override;
    // The laid-out text's box.
    basic_sBox<int> getBoundingBox() const override;
    // The text's box is laid out at the label's scale already: the absolute
    // box only moves it, so the scale counts once.
    basic_sBox<int> getAbsBoundingBox() const override;
    // Sets the text object's own box.
    void setBoundingBox(const basic_sBox<int>& box) override;
    basic_sVector<int> getScale() const override;
    basic_sVector<int> getRotation() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setRotation(const basic_sVector<int>& rotation) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    std::string toString() const override;

    void reposition();
    void setTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void init();

    FontObject& getFontObject() { return m_text; }
    const FontObject& getFontObject() const { return m_text; }
    FontOverlay* getOverlay() const { return m_text.getOverlay(); }
    HorAlign getHorAlign() const { return m_horAlign; }
    VerAlign getVerAlign() const { return m_verAlign; }
    void setHorAlign(HorAlign hor) { m_horAlign = hor; }
    void setVerAlign(VerAlign ver) { m_verAlign = ver; }

private:
    void construct(const std::wstring& text);

    FontObject m_text;
    HorAlign m_horAlign;
    VerAlign m_verAlign;
};

} // namespace dslib
