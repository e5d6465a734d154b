#pragma once
// A panel whose children lie on an inner, clipping content panel that moves
// under a fixed window (the panel's box, from its origin to its far corner).
// An optional vertical and an optional horizontal slider, children of the
// panel itself, set how far the content is scrolled, one pixel per slider
// unit; the panel lines them up along its right and bottom edges, gives each
// the range of content that does not fit, and hides a slider while there is
// nothing to scroll its way. A child is drawn only while it lies wholly
// inside the window. Every change that touches the layout lays it out again
// at once.
//
// The sliders are not the panel's: replacing or clearing one removes it from
// the panel, which deletes it only when it is marked owned. A slider deleted
// while set simply leaves its direction without a slider.

#include "dslib/ui/NewPanel.h"
#include "dslib/ui/Slider.h"

#include <cstdint>
#include <string>

namespace dslib {

// The sliders a scroll panel uses: the parts lined up along the axis without
// gaps (start arrow, bar, end arrow), the arrows drawn over the bubble and
// the bubble over the bar. A range of 0 keeps the bubble at the track's start.
class ScrollPanelVerticalSlider : public Slider {
public:
    static constexpr unsigned CLASS_ID = 26;

    ScrollPanelVerticalSlider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
                              const std::string& startArrowName, const std::string& endArrowName, bool loadParams);
    ~ScrollPanelVerticalSlider() override;

    bool instanceOf(unsigned id) const override;
    std::string toString() const override;
    void updateBubble() override;
};

class ScrollPanelHorizontalSlider : public Slider {
public:
    static constexpr unsigned CLASS_ID = 27;

    ScrollPanelHorizontalSlider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
                                const std::string& startArrowName, const std::string& endArrowName, bool loadParams);
    ~ScrollPanelHorizontalSlider() override;

    bool instanceOf(unsigned id) const override;
    std::string toString() const override;
    void updateBubble() override;
};

class ScrollPanel : public NewPanel, public Listener<SliderEvent> {
public:
    static constexpr unsigned CLASS_ID = 8;

    // Where a slider is wanted; recorded only: the layout always puts the
    // vertical slider on the right edge and the horizontal one on the bottom.
    enum VerAlign : std::uint8_t {
        VER_ALIGN_RIGHT = 0,
    };
    enum HorAlign : std::uint8_t {
        HOR_ALIGN_BOTTOM = 0,
    };

    ScrollPanel(std::uint32_t id, const std::string& resourceName);
    ~ScrollPanel() override;

    bool instanceOf(unsigned id) const override;
    // Into the content: the object scrolls and is clipped.
    void add(Object* child) override;
    void remove(Object* child) override;
    void setBoundingBox(const basic_sBox<int>& box) override;
    std::string toString() const override;
    void receive(const Event<SliderEvent>& event) override;

    virtual void reposition();

    // Null clears the direction. The vertical slider's events carry id 0,
    // the horizontal slider's id 1, whatever id they were built with.
    void setVerticalSlider(ScrollPanelVerticalSlider* slider, VerAlign alignment);
    void setHorizontalSlider(ScrollPanelHorizontalSlider* slider, HorAlign alignment);

    const basic_sVector<int>& getScroll() const { return m_scroll; }
    NewPanel& getContent() { return m_content; }
    ScrollPanelVerticalSlider* getVerticalSlider() const { return m_verticalSlider; }
    ScrollPanelHorizontalSlider* getHorizontalSlider() const { return m_horizontalSlider; }

protected:
    // Forgets the slider that leaves the panel; whether it was one.
    bool forgetSlider(const Object* child);

private:
    // Takes the current slider of a direction out (deleted when owned) and
    // sets the new one with its event id.
    template <typename S>
    void replaceSlider(S*& current, S* slider, std::uint32_t id);
    // Sizes one slider's range, clamps its value and shows it when there is
    // something to scroll.
    void setRange(Slider& slider, int contentExtent, int window);

    basic_sVector<int> m_scroll;
    NewPanel m_content;
    ScrollPanelVerticalSlider* m_verticalSlider = nullptr;
    ScrollPanelHorizontalSlider* m_horizontalSlider = nullptr;
    HorAlign m_horAlign = HOR_ALIGN_BOTTOM;
    VerAlign m_verAlign = VER_ALIGN_RIGHT;
};

} // namespace dslib
