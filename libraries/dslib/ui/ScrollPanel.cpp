/*
 * Shows a window onto an inner content panel and moves that content when a slider reports a new
 * value. Children passed to add go into the content panel, while the content and the sliders are
 * direct children of the outer one. A slider event changes m_scroll and calls reposition, which
 * shifts the content, places the sliders and renews their ranges. Renewing a range can itself
 * change a slider's value, and the event from that runs the layout again from inside the first
 * pass.
 */
#include "dslib/ui/ScrollPanel.h"

#include <algorithm>
#include <limits>

namespace dslib {

namespace {

using Fixed = X<int, 12u>;
using Vec = basic_sVector<int>;

} // namespace

// ---------------------------------------------------------------- sliders

ScrollPanelVerticalSlider::ScrollPanelVerticalSlider(std::uint32_t id, const std::string& barName,
                                                     const std::string& bubbleName, const std::string& startArrowName,
                                                     const std::string& endArrowName, bool loadParams)
    : Slider(id, barName, bubbleName, startArrowName, endArrowName, loadParams)
{
    lineUpParts();
    init();
}

ScrollPanelVerticalSlider::~ScrollPanelVerticalSlider() = default;

bool ScrollPanelVerticalSlider::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Slider::instanceOf(id);
}

std::string ScrollPanelVerticalSlider::toString() const
{
    return Slider::toString() + "::<ScrollPanelVerticalSlider>";
}

// The bubble's place is the bar's position plus the start of the track plus the offset for the
// value: a bar at 10, a track from 4 and an offset of 30 give y = 44.
void ScrollPanelVerticalSlider::updateBubble()
{
    m_bubble.setPosition(
        Vec(0, fx::toPixels(m_bar.getPosition().y.raw()) + fx::toPixels(m_track.min.y.raw()) + getPosForValue(), 0));
}

ScrollPanelHorizontalSlider::ScrollPanelHorizontalSlider(std::uint32_t id, const std::string& barName,
                                                         const std::string& bubbleName,
                                                         const std::string& startArrowName,
                                                         const std::string& endArrowName, bool loadParams)
    : Slider(id, barName, bubbleName, startArrowName, endArrowName, loadParams)
{
    lineUpParts();
    init();
}

ScrollPanelHorizontalSlider::~ScrollPanelHorizontalSlider() = default;

bool ScrollPanelHorizontalSlider::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Slider::instanceOf(id);
}

std::string ScrollPanelHorizontalSlider::toString() const
{
    return Slider::toString() + "::<ScrollPanelHorizontalSlider>";
}

// The same sum as in the vertical slider, taken along x with y held at 0.
void ScrollPanelHorizontalSlider::updateBubble()
{
    m_bubble.setPosition(
        Vec(fx::toPixels(m_bar.getPosition().x.raw()) + fx::toPixels(m_track.min.x.raw()) + getPosForValue(), 0, 0));
}

// ---------------------------------------------------------------- panel

ScrollPanel::ScrollPanel(std::uint32_t id, const std::string& resourceName)
    : NewPanel(id, resourceName, false), m_content(0, std::string(), false)
{
    m_content.setClip(true);
    // Object::add is named outright because this class's own add would put the content panel into
    // itself.
    Object::add(&m_content);
    reposition();
}

ScrollPanel::~ScrollPanel()
{
    // Out of the tree before the member goes, so that its destructor does not
    // come back through this panel's remove.
    Object::remove(&m_content);
}

bool ScrollPanel::instanceOf(unsigned id) const
{
    return id == CLASS_ID || NewPanel::instanceOf(id);
}

void ScrollPanel::add(Object* child)
{
    m_content.add(child);
    // A new child can make the content larger, so the slider ranges are worked out again.
    reposition();
}

void ScrollPanel::remove(Object* child)
{
    if (child && child->getParent() == this) {
        // One of the panel's own children, a slider most likely: it leaves
        // (removed as pending, or destroyed) without a layout left pointing at it.
        forgetSlider(child);
        Object::remove(child);
    } else
        m_content.remove(child);
    reposition();
}

bool ScrollPanel::forgetSlider(const Object* child)
{
    // Addresses are only compared: the slider may be half destroyed already.
    if (child == static_cast<const Object*>(m_verticalSlider))
        m_verticalSlider = nullptr;
    else if (child == static_cast<const Object*>(m_horizontalSlider))
        m_horizontalSlider = nullptr;
    else
        return false;
    return true;
}

void ScrollPanel::setBoundingBox(const basic_sBox<int>& box)
{
    Object::setBoundingBox(box);
    reposition();
}

template <typename S>
void ScrollPanel::replaceSlider(S*& current, S* slider, std::uint32_t id)
{
    if (current == slider) return; // taking the slider out first would delete an owned one
    if (S* old = current) {
        // The member is cleared before the old slider leaves, so a layout or a call to remove that
        // happens meanwhile does not find it.
        current = nullptr;
        // This comes before the removal, which may destroy an owned slider.
        old->unsubscribe(this);
        Object::remove(old);
    }
    current = slider;
    if (!slider) return;
    // The caller's id is overwritten, because receive tells the axes apart by it: 0 scrolls
    // vertically and 1 horizontally.
    slider->setId(id);
    slider->subscribe(this);
    Object::add(slider);
}

void ScrollPanel::setVerticalSlider(ScrollPanelVerticalSlider* slider, VerAlign alignment)
{
    replaceSlider(m_verticalSlider, slider, 0);
    m_verAlign = alignment;
    reposition();
}

void ScrollPanel::setHorizontalSlider(ScrollPanelHorizontalSlider* slider, HorAlign alignment)
{
    replaceSlider(m_horizontalSlider, slider, 1);
    m_horAlign = alignment;
    reposition();
}

void ScrollPanel::receive(const Event<SliderEvent>& event)
{
    const SliderEvent& e = event.getData();
    // A slider taken out of the panel while it lived may still be linked.
    if (e.slider != m_verticalSlider && e.slider != m_horizontalSlider) return;
    // The value is in whole pixels and is turned into fixed point: 30 becomes 30 * 4096 = 122880.
    if (e.id == 0)
        m_scroll.y = Fixed::fromRaw(e.value * fx::ONE);
    else if (e.id == 1)
        m_scroll.x = Fixed::fromRaw(e.value * fx::ONE);
    reposition();
}

// The range is the part of the content that does not fit: 300 pixels in a window of 200 give a
// maximum of 100, while 150 pixels give 0. The upper limit keeps the result within the 16 bits of
// m_max.
void ScrollPanel::setRange(Slider& slider, int contentExtent, int window)
{
    slider.m_max = static_cast<std::int16_t>(
        std::clamp(contentExtent - window, 0, static_cast<int>(std::numeric_limits<std::int16_t>::max())));
    // A clamped value reaches this panel as an event and lays it out anew.
    slider.setValue(slider.m_value);
    // A slider with nothing to scroll is hidden, and comes back once the content outgrows the
    // window.
    slider.setVisible(slider.m_max != 0);
}

void ScrollPanel::reposition()
{
    const basic_sVector<int> S = m_scroll;
    const basic_sBox<int> B = getBoundingBox();
    // Position and box move against each other, so the window stays put on the panel. Scrolled by
    // 30 in a panel 200 high, the content sits at -30 with a box from 30 to 230, which still
    // covers 0 to 200 on the panel.
    m_content.setPosition(Vec::fromRaw(-S.x.raw(), -S.y.raw(), -S.z.raw()));
    m_content.setBoundingBox(basic_sBox<int>(S, S + B.max));

    // Stands in for a slider that is not there, so the sums below need no second form.
    const basic_sBox<int> none;
    if (m_verticalSlider) {
        const basic_sBox<int> V = m_verticalSlider->getBoundingBox();
        const basic_sBox<int> H = m_horizontalSlider ? m_horizontalSlider->getBoundingBox() : none;
        // The slider goes to the right edge and leaves room for the horizontal one below. In a
        // panel of 200 by 150, a slider reaching to (12, 130) beside a horizontal one 12 high
        // lands at (188, 8) and ends at y = 138.
        m_verticalSlider->setPosition(
            Vec(fx::toPixels(B.max.x.raw()) - fx::toPixels(V.max.x.raw()) - fx::toPixels(H.min.x.raw()),
                fx::toPixels(B.max.y.raw()) - fx::toPixels(V.max.y.raw()) - fx::toPixels(H.max.y.raw()),
                fx::toPixels(B.min.z.raw()) - fx::toPixels(V.min.z.raw()) - fx::toPixels(H.min.z.raw())));
        // The first extent runs from the origin to the farthest child corner, the second is the
        // height of the window, which scrolling does not change.
        setRange(*m_verticalSlider, Slider::pxHeight(m_content.getMaxBoundingBox()),
                 Slider::pxHeight(m_content.getBoundingBox()));
    }
    if (m_horizontalSlider) {
        const basic_sBox<int> H = m_horizontalSlider->getBoundingBox();
        const basic_sBox<int> V = m_verticalSlider ? m_verticalSlider->getBoundingBox() : none;
        // The mirror case: it lies along the bottom edge and stops short of the vertical slider's
        // width.
        m_horizontalSlider->setPosition(
            Vec(fx::toPixels(B.max.x.raw()) - fx::toPixels(H.max.x.raw()) - fx::toPixels(V.max.x.raw()),
                fx::toPixels(B.max.y.raw()) - fx::toPixels(H.max.y.raw()) - fx::toPixels(V.min.y.raw()),
                fx::toPixels(B.min.z.raw()) - fx::toPixels(H.min.z.raw()) - fx::toPixels(V.min.z.raw())));
        setRange(*m_horizontalSlider, Slider::pxWidth(m_content.getMaxBoundingBox()),
                 Slider::pxWidth(m_content.getBoundingBox()));
    }
}

std::string ScrollPanel::toString() const
{
    // With neither slider set, the text ends in "::<ScrollPanel:>".
    std::string text = NewPanel::toString() + "::<ScrollPanel:";
    if (m_horizontalSlider) text += " [horizontal=" + m_horizontalSlider->toString() + "]";
    if (m_verticalSlider) text += " [vertical=" + m_verticalSlider->toString() + "]";
    return text + ">";
}

} // namespace dslib
