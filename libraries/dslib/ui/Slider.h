#pragma once
// Sliders: a whole number between a minimum and a maximum, picked by dragging
// a bubble along a bar, by touching the bar, or by the optional arrow buttons
// at its ends (start arrow: button id 0, a step down; end arrow: button id 1,
// a step up). Every change of the value goes to the subscribers as a
// SliderEvent. The base holds the value and all behaviour that does not depend
// on the orientation; the subclasses fix the axis and the layout.
//
// The track (the way the bubble's leading edge can travel) is the first
// vulnerable box of the bar's current frame when it has one, else the bar's
// box, shortened by the bubble along the axis; it is measured anew every
// frame. All layout arithmetic is in whole pixels.
//
// Missing art ("_up", "_down") leaves a part's current art; a bar without art
// keeps a 16 by 16 box around its origin. setValue accepts any input and
// keeps the value in [min, max]. A track no longer than the bubble leaves the
// value where it is when the bar or bubble is dragged.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Sender.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"

#include <cstdint>
#include <string>

namespace dslib {

class Slider;
class ScrollPanel;

struct SliderEvent {
    Slider* slider;
    std::uint32_t id;
    std::int16_t value;
    std::int16_t previous;
};

class Slider : public Component, public Sender<SliderEvent>, public Listener<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 23;

    // The bar and the bubble: sprites that show base + "_up" while idle and
    // base + "_down" while dragged, and move the slider's value while dragged.
    class PartSprite : public NewSpriteObject {
    public:
        PartSprite(const std::string& resourceName, bool loadParams);
        ~PartSprite() override;
        void drag(const InputEvent& event) override;
        void setResourceName(const std::string& name);
        const std::string& getResourceName() const { return m_resourceName; }
        // The current frame's box, measured anew on every call.
        basic_sBox<int> frameBox() const { return NewSpriteObject::getBoundingBox(); }
        // The first vulnerable box of the current frame as stored, or null.
        const basic_sBox<int>* storedVulnerableBox() const;

    protected:
        friend class Slider;
        // Binds base + suffix when the resource manager has it.
        void showArt(const char* suffix);

        std::string m_resourceName;
        bool m_loadParams;
    };
    class BarButton : public PartSprite {
    public:
        BarButton(const std::string& resourceName, bool loadParams);
        ~BarButton() override;
    };
    class BubbleButton : public PartSprite {
    public:
        BubbleButton(const std::string& resourceName, bool loadParams);
        ~BubbleButton() override;
    };

    // Empty arrow names give no arrow.
    Slider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
           const std::string& startArrowName, const std::string& endArrowName, bool loadParams);
    ~Slider() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void setEnabled(bool enabled) override;
    std::string toString() const override;
    void receive(const Event<ButtonEvent>& event) override;

    virtual void updateBubble() = 0;
    // The value the point stands for, along the slider's axis; may lie
    // outside [min, max]. The current value when the track has no length.
    virtual std::int32_t getValueForPos(const basic_sVector<int>& position) const;
    // Pixels from the start of the track that the value stands for; 0 when
    // the range is empty.
    virtual std::int32_t getPosForValue() const;

    void init();
    void setValue(std::int32_t value);
    void setBarButtonResource(const std::string& name) { m_bar.setResourceName(name); }
    void setBubbleButtonResource(const std::string& name) { m_bubble.setResourceName(name); }
    void setArrowStartButtonResource(const std::string& name);
    void setArrowEndButtonResource(const std::string& name);

    std::int16_t getValue() const { return m_value; }
    std::int16_t getMin() const { return m_min; }
    std::int16_t getMax() const { return m_max; }
    std::int16_t getGranularity() const { return m_granularity; }
    bool isStepOnce() const { return m_stepOnce; }
    void setStepOnce(bool once) { m_stepOnce = once; }
    const basic_sBox<int>& getTrack() const { return m_track; }
    const basic_sBox<int>& getAbsTrack() const { return m_absTrack; }
    NewButton* getStartArrow() const { return m_startArrow; }
    NewButton* getEndArrow() const { return m_endArrow; }
    BarButton& getBar() { return m_bar; }
    BubbleButton& getBubble() { return m_bubble; }

protected:
    // The scroll panel sizes the range of its own sliders.
    friend class ScrollPanel;

    // Whole pixels: a coordinate (arithmetic shift), a box's width and height.
    static int pxWidth(const basic_sBox<int>& box) { return fx::toPixels(box.max.x.raw() - box.min.x.raw()); }
    static int pxHeight(const basic_sBox<int>& box) { return fx::toPixels(box.max.y.raw() - box.min.y.raw()); }
    // An arrow's box, or nothing for a missing arrow.
    static basic_sBox<int> arrowBox(NewButton* arrow) { return arrow ? arrow->getBoundingBox() : basic_sBox<int>(); }

    bool isVertical() const;
    // The parts follow the slider's position (relative) or stand on their own.
    void setPartsRelative(bool relative);
    // The compact layout of a scroll panel's slider: start arrow, bar and end
    // arrow in a row along the axis without gaps, arrows drawn over the bubble
    // and the bubble over the bar; the box holds the row (not the bubble).
    void lineUpParts();

    basic_sBox<int> m_absTrack;
    basic_sBox<int> m_track;
    basic_sVector<int> m_barPosition;
    NewButton* m_startArrow = nullptr;
    NewButton* m_endArrow = nullptr;
    std::int16_t m_min = 0;
    std::int16_t m_max = 100;
    std::int16_t m_value = 0;
    std::int16_t m_granularity = 1;
    bool m_bubbleDirty = true;
    bool m_stepOnce = true;
    std::int8_t m_stepDirection = 0;
    BubbleButton m_bubble;
    BarButton m_bar;
};

class HorizontalSlider : public Slider {
public:
    static constexpr unsigned CLASS_ID = 25;

    // relative: the parts are placed relative to the slider.
    HorizontalSlider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
                     const std::string& startArrowName, const std::string& endArrowName, bool loadParams,
                     bool relative);
    ~HorizontalSlider() override;

    bool instanceOf(unsigned id) const override;
    void setPosition(const basic_sVector<int>& position) override;
    std::string toString() const override;
    void updateBubble() override;
};

class VerticalSlider : public Slider {
public:
    static constexpr unsigned CLASS_ID = 24;

    VerticalSlider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
                   const std::string& startArrowName, const std::string& endArrowName, bool loadParams, bool relative);
    ~VerticalSlider() override;

    bool instanceOf(unsigned id) const override;
    void setPosition(const basic_sVector<int>& position) override;
    std::string toString() const override;
    void updateBubble() override;
};

} // namespace dslib
