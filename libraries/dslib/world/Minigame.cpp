/*
 * Puts images, texts and meters on the two screens and keeps the texts and meters in step with
 * variables the caller owns. Each add method builds an object, stores it in the list of its kind
 * and lets place attach it to a screen root and number it; later calls look that number up again.
 * update compares the watched variables with what was last recorded and, on a difference, rewrites
 * the text or steers the meter's animation. The lists own the objects, while the watched strings
 * and integers are only pointed at.
 */
#include "dslib/world/Minigame.h"

#include <algorithm>

#include "dslib/core/EffectObject.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/render/Screens.h"
#include "dslib/world/WorldMath.h"
#include "port/Display.h"

namespace dslib {

namespace {

// Missing sprite data counts as no frames, which spares the callers a null check.
unsigned frameCountOf(const NewSpriteObject& sprite)
{
    const SpriteResourceData* d = sprite.getSpriteData();
    return d ? d->getFrameCount() : 0;
}

// The last frame shows a full meter or an image's final look; a sprite
// without frames gets index 65535 and shows nothing.
void showLastFrame(NewSpriteObject& sprite)
{
    sprite.setFrame(static_cast<std::uint16_t>(frameCountOf(sprite) - 1));
}

void markLayout(FontOverlay& overlay)
{
    overlay.flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
}

} // namespace

MinigameHUD::MinigameHUD() = default;

MinigameHUD::~MinigameHUD()
{
    // Clearing a list destroys its objects, so pointers from the get methods end here too. The
    // order matches the implicit destruction of the members, which are declared the other way
    // round.
    m_images.clear();
    m_texts.clear();
    m_meters.clear();
}

// Linear search. The objects sit behind unique_ptr, so a returned pointer survives growth of the
// list and ends only with its item.
template <class T>
T* MinigameHUD::find(const std::vector<Item<T>>& list, Handle handle)
{
    // An item holds 0 between push_back and place, so 0 must never count as a match.
    if (handle == 0) return nullptr;
    for (const Item<T>& item : list)
        if (item.handle == handle) return item.object.get();
    return nullptr;
}

// Erasing the item destroys its object. The caller's handle is zeroed even when nothing matched,
// for example when a text handle is given to removeImage, which leaves the text itself in place.
template <class T>
void MinigameHUD::remove(std::vector<Item<T>>& list, Handle& handle)
{
    if (handle != 0)
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Item<T>& i) { return i.handle == handle; }),
                   list.end());
    handle = 0;
}

// The three lists draw from this one counter, so an image and a text do not share a number.
MinigameHUD::Handle MinigameHUD::place(Object* object, bool topScreen)
{
    // Drawn through camera 0 rather than a parent's.
    object->setCameraIndex(0);
    object->setSwappedCameraIndex(0);
    // Without a global table, screens or root the object is not attached, yet it still gets a
    // handle and stays in its list.
    if (Screens* screens = theDSLib ? theDSLib->screens : nullptr) {
        if (Object* root = topScreen ? screens->getTopRoot() : screens->getBottomRoot()) root->add(object);
    }
    return m_nextHandle++;
}

// ---- Images ----

MinigameHUD::Handle MinigameHUD::addImage(const basic_sVector<int>& position,
                                          const ResourceRef<ResourceData, 0>& resource, int priority, bool topScreen,
                                          unsigned flags, bool loadParams)
{
    auto image = std::make_unique<NewSpriteObject>(resource, NewSpriteObject::TYPE_BILLBOARD, loadParams);
    image->setPosition(position);
    showLastFrame(*image);
    image->setPriority(priority);
    // The scale is derived from the texture size, so art without data or frames is left unscaled.
    if ((flags & IMAGE_STRETCH_TO_SCREEN_WIDTH) && image->getSpriteData() && frameCountOf(*image) > 0) {
        // The texture width floored to whole pixels, still in 20.12.
        const std::int64_t texture = fx::fromPixels(fx::toPixels(worldfx::rx(image->getSpriteData()->getDataSize(0))));
        // Guards the division: a texture narrower than one pixel has been floored to 0.
        if (texture > 0) {
            const Screens* screens = theDSLib ? theDSLib->screens : nullptr;
            const std::int32_t width = !screens || screens->getConfig() == SCREENS_ONE_FULL
                                           ? LCD_WIDTH
                                           : (screens->m_verticalLayout ? 192 : 256);
            const std::int64_t w = fx::fromPixels(width);
            // Shifting up by 32 and down by 20 leaves the 12 fraction bits of a 20.12 quotient. A
            // 64-pixel texture on a width of 256 gives ((1048576 << 32) / 262144) >> 20 = 16384,
            // which is 4.0. The shifted width needs 64 bits.
            const std::int32_t scale = static_cast<std::int32_t>(((w << 32) / texture) >> 20);
            image->setScale(worldfx::vec(scale, fx::ONE, fx::ONE));
        }
    }
    NewSpriteObject* raw = image.get();
    // Stored with handle 0 first, so the list owns the object before a screen root refers to it;
    // place then supplies the number.
    m_images.push_back(Item<NewSpriteObject>{0, std::move(image)});
    return m_images.back().handle = place(raw, topScreen);
}

void MinigameHUD::removeImage(Handle& handle)
{
    remove(m_images, handle);
}

bool MinigameHUD::showImage(Handle handle)
{
    NewSpriteObject* image = find(m_images, handle);
    if (image) image->setVisible(true);
    return image != nullptr;
}

bool MinigameHUD::hideImage(Handle handle, bool kill)
{
    NewSpriteObject* image = find(m_images, handle);
    if (!image) return false;
    if (kill) image->killEffects();
    image->setVisible(false);
    return true;
}

void MinigameHUD::setImageOpacity(Handle handle, int opacity)
{
    if (NewSpriteObject* image = find(m_images, handle)) image->setOpacity(opacity);
}

NewSpriteObject* MinigameHUD::getImage(Handle handle) const
{
    return find(m_images, handle);
}

void MinigameHUD::addImageEffect(Handle handle, EffectObject* effect)
{
    // The effect is given up by the caller either way: with no image to take it, it is deleted
    // here, so the pointer must not be used afterwards.
    if (NewSpriteObject* image = find(m_images, handle))
        image->pushEffect(effect);
    else
        delete effect;
}

// ---- Texts ----

MinigameHUD::Handle MinigameHUD::addText(const basic_sVector<int>& position, const char* fontName,
                                         const std::wstring& text, int priority, bool topScreen)
{
    auto item = std::make_unique<TextData>(fontName);
    item->setPosition(position);
    if (FontOverlay* overlay = item->getOverlay()) {
        overlay->setText(text.c_str());
        overlay->setTextOffset(0);
    }
    item->setPriority(priority);
    // Keeps the address of the caller's string. A wide literal passed as the argument would make a
    // temporary and leave this pointer dangling.
    item->m_watchedText = &text;
    // The copy equals the watched string, so update leaves the text alone until the caller changes
    // it.
    item->m_shownText = text;
    TextData* raw = item.get();
    m_texts.push_back(Item<TextData>{0, std::move(item)});
    return m_texts.back().handle = place(raw, topScreen);
}

void MinigameHUD::removeText(Handle& handle)
{
    remove(m_texts, handle);
}

bool MinigameHUD::showText(Handle handle)
{
    TextData* text = find(m_texts, handle);
    if (text) text->setVisible(true);
    return text != nullptr;
}

bool MinigameHUD::hideText(Handle handle)
{
    TextData* text = find(m_texts, handle);
    if (text) text->setVisible(false);
    return text != nullptr;
}

MinigameHUD::TextData* MinigameHUD::getText(Handle handle) const
{
    return find(m_texts, handle);
}

void MinigameHUD::setTextAlignment(Handle handle, unsigned value)
{
    if (TextData* t = find(m_texts, handle); t && t->getOverlay()) {
        FontOverlay& o = *t->getOverlay();
        // Clears the old horizontal bits, then sets the new ones. The value is not masked, so it
        // must hold bits of this field alone or it changes other flags.
        o.flags = static_cast<std::uint8_t>((o.flags & ~FontOverlay::FLAG_HALIGN_MASK) | value);
        markLayout(o);
    }
}

void MinigameHUD::setTextVerticalAlignment(Handle handle, unsigned value)
{
    if (TextData* t = find(m_texts, handle); t && t->getOverlay()) {
        FontOverlay& o = *t->getOverlay();
        o.flags = static_cast<std::uint8_t>((o.flags & ~FontOverlay::FLAG_VALIGN_MASK) | value);
        markLayout(o);
    }
}

void MinigameHUD::setTextOverflow(Handle handle, unsigned value)
{
    if (TextData* t = find(m_texts, handle); t && t->getOverlay()) {
        // Adds bits and leaves those of earlier calls set, unlike the two alignment setters, which
        // replace their field.
        t->getOverlay()->flags = static_cast<std::uint8_t>(t->getOverlay()->flags | value);
        markLayout(*t->getOverlay());
    }
}

void MinigameHUD::setTextSize(Handle handle, const basic_sVector<int>& size)
{
    if (TextData* t = find(m_texts, handle); t && t->getOverlay()) {
        // The size arrives in 20.12 and the box is kept in whole pixels, so 100.5 becomes 100.
        t->getOverlay()->boxWidth = fx::toPixels(worldfx::rx(size));
        t->getOverlay()->boxHeight = fx::toPixels(worldfx::ry(size));
        markLayout(*t->getOverlay());
    }
}

void MinigameHUD::setTextColor(Handle handle, unsigned short colour)
{
    if (TextData* t = find(m_texts, handle)) {
        // The object keeps all 16 bits, the overlay the low 15.
        t->Object::setColor(colour);
        if (t->getOverlay()) t->getOverlay()->colour = static_cast<std::uint16_t>(colour & 0x7fff);
    }
}

void MinigameHUD::setTextOpacity(Handle handle, int opacity)
{
    if (TextData* t = find(m_texts, handle)) {
        // Cut to 16 bits once, so the object and its overlay hold the same value.
        const std::int16_t low = static_cast<std::int16_t>(opacity);
        t->Object::setOpacity(low);
        if (t->getOverlay()) {
            t->getOverlay()->opacity = low;
            // Opacity does not alter the text box, so it is not marked stale as markLayout would
            // do.
            t->getOverlay()->flags |= FontOverlay::FLAG_CHANGED;
        }
    }
}

int MinigameHUD::getTextOpacity(Handle handle) const
{
    if (handle == 0) return 0;
    const TextData* t = find(m_texts, handle);
    return t ? t->getOpacity() : -fx::ONE;
}

bool MinigameHUD::isTextVisible(Handle handle) const
{
    const TextData* t = find(m_texts, handle);
    return t && t->isVisible();
}

bool MinigameHUD::doesTextHaveEffects(Handle handle) const
{
    const TextData* t = find(m_texts, handle);
    return t && (!t->getRunningEffects().empty() || !t->getQueuedEffects().empty());
}

void MinigameHUD::killTextEffects(Handle handle)
{
    if (TextData* t = find(m_texts, handle)) t->killEffects();
}

void MinigameHUD::addTextEffect(Handle handle, EffectObject* effect)
{
    if (TextData* t = find(m_texts, handle))
        t->pushEffect(effect);
    else
        delete effect;
}

// ---- Meters ----

MinigameHUD::Handle MinigameHUD::addMeter(const basic_sVector<int>& position,
                                          const ResourceRef<ResourceData, 0>& resource, const int& value, int maximum,
                                          int priority, bool topScreen)
{
    auto meter = std::make_unique<MeterData>();
    meter->setResource(resource, true);
    meter->setPosition(position);
    showLastFrame(*meter);
    meter->setPriority(priority);
    meter->m_watchedValue = &value;
    meter->m_maximum = maximum;
    // Starts equal to the variable, so updateMeter does nothing until the variable changes.
    meter->m_lastValue = value;
    MeterData* raw = meter.get();
    m_meters.push_back(Item<MeterData>{0, std::move(meter)});
    return m_meters.back().handle = place(raw, topScreen);
}

void MinigameHUD::removeMeter(Handle& handle)
{
    remove(m_meters, handle);
}

MinigameHUD::MeterData* MinigameHUD::getMeter(Handle handle) const
{
    return find(m_meters, handle);
}

void MinigameHUD::addMeterEffect(Handle handle, EffectObject* effect)
{
    if (MeterData* m = find(m_meters, handle))
        m->pushEffect(effect);
    else
        delete effect;
}

// Steers one meter without stepping frames itself: it picks the direction, lets the animation run
// over later updates and pauses it on the target frame.
void MinigameHUD::updateMeter(MeterData& meter)
{
    const std::int32_t v = *meter.m_watchedValue;
    if (v == meter.m_lastValue) return;
    const std::int64_t n = frameCountOf(meter);
    std::int64_t target;
    // A maximum of 0 cannot be divided by, so the sign of the value decides.
    if (meter.m_maximum == 0) {
        target = v > 0 ? n : 0;
    } else {
        // Truncating divisions, as the divider does.
        const std::int64_t percent = std::int64_t(v) * 100 / meter.m_maximum;
        // With 11 frames and a maximum of 200, a value of 50 gives 25 percent and 25 * 11 / 100 =
        // 2. A value of 200 gives 11, which the clamp below brings to 10; a negative value ends at
        // 0.
        target = percent * n / 100;
    }
    // A full meter settles on its last frame (one past it does not exist).
    target = std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(n - 1, 0));
    const std::int64_t f = meter.getFrame();
    const std::uint8_t flags = meter.getAnimFlags();
    const bool playing =
        (flags & (NewSpriteObject::ANIM_PLAYING | NewSpriteObject::ANIM_PAUSED)) == NewSpriteObject::ANIM_PLAYING;
    const bool reversed = (flags & NewSpriteObject::ANIM_REVERSED) != 0;
    if (target > f) {
        // A run already going the right way is left alone, otherwise it would be restarted on each
        // update.
        if (playing && !reversed) return;
        meter.playAnim(false, false);
        // Puts back the frame read before playAnim, so the fill moves on from where it stood.
        meter.setFrame(static_cast<unsigned>(f));
    } else if (target < f) {
        if (playing && reversed) return;
        meter.playAnim(false, true);
        meter.setFrame(static_cast<unsigned>(f));
    } else if (playing || n <= 1) {
        // The value is recorded only on arrival; until then its difference from m_lastValue brings
        // later updates back to this check.
        meter.pauseAnim();
        meter.setFrame(static_cast<unsigned>(target));
        meter.m_lastValue = v;
    }
}

void MinigameHUD::update()
{
    for (Item<MeterData>& m : m_meters)
        updateMeter(*m.object);
    for (Item<TextData>& t : m_texts) {
        TextData& text = *t.object;
        // Compares contents, not addresses, so the caller may assign to the watched string freely.
        if (!text.m_watchedText || *text.m_watchedText == text.m_shownText) continue;
        if (FontOverlay* overlay = text.getOverlay()) {
            overlay->setText(text.m_watchedText->c_str());
            overlay->setTextOffset(0);
        }
        text.m_shownText = *text.m_watchedText;
    }
}

} // namespace dslib
