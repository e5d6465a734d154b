#pragma once
// The engine's minigame frame and its heads-up display. The display keeps
// three kinds of screen items, each on the top or bottom screen and named
// afterwards by a handle: images (sprite objects), texts that follow a
// caller-owned string, and meters whose animation frames are fill levels and
// that play towards the fraction a caller-owned integer holds of a maximum.
// Scores and timers stay in the caller's variables, which must outlive the
// items that watch them.
//
// Handles come from a counter (never 0, never reused within a display) and
// are looked up in their kind's list; 0 or an unknown handle is ignored. A
// meter with a maximum of 0 reads as full for any positive value and as
// empty otherwise, and a full meter settles on its last frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dslib/data/ResourceLoader.h"
#include "dslib/scene/FontObject.h"
#include "dslib/scene/NewSpriteObject.h"

namespace dslib {

class EffectObject;

class MinigameHUD {
public:
    using Handle = unsigned;
    enum ImageFlags : unsigned { IMAGE_STRETCH_TO_SCREEN_WIDTH = 0x1 };

    struct TextData : FontObject {
        explicit TextData(const char* fontName) : FontObject(fontName) {}
        std::wstring m_shownText;
        const std::wstring* m_watchedText = nullptr;
    };
    struct MeterData : NewSpriteObject {
        MeterData() : NewSpriteObject(ResourceRef<ResourceData, 0>(), TYPE_BILLBOARD, true) {}
        const int* m_watchedValue = nullptr;
        std::int32_t m_maximum = 0;
        std::int32_t m_lastValue = 0;
    };

    MinigameHUD();
    virtual ~MinigameHUD();
    MinigameHUD(const MinigameHUD&) = delete;
    MinigameHUD& operator=(const MinigameHUD&) = delete;

    Handle addImage(const basic_sVector<int>& position, const ResourceRef<ResourceData, 0>& resource, int priority,
                    bool topScreen, unsigned flags, bool loadParams);
    void removeImage(Handle& handle);
    bool showImage(Handle handle);
    bool hideImage(Handle handle, bool killEffects);
    void setImageOpacity(Handle handle, int opacity);
    NewSpriteObject* getImage(Handle handle) const;
    void addImageEffect(Handle handle, EffectObject* effect);

    // `text` is watched: it must outlive the item.
    Handle addText(const basic_sVector<int>& position, const char* fontName, const std::wstring& text, int priority,
                   bool topScreen);
    void removeText(Handle& handle);
    bool showText(Handle handle);
    bool hideText(Handle handle);
    void setTextAlignment(Handle handle, unsigned value);
    void setTextVerticalAlignment(Handle handle, unsigned value);
    void setTextOverflow(Handle handle, unsigned value);
    void setTextSize(Handle handle, const basic_sVector<int>& size);
    void setTextColor(Handle handle, unsigned short colour);
    void setTextOpacity(Handle handle, int opacity);
    // 0 for handle 0, -4096 for a handle that is not a text.
    int getTextOpacity(Handle handle) const;
    bool isTextVisible(Handle handle) const;
    bool doesTextHaveEffects(Handle handle) const;
    void killTextEffects(Handle handle);
    void addTextEffect(Handle handle, EffectObject* effect);
    TextData* getText(Handle handle) const;

    // `value` is watched: it must outlive the item.
    Handle addMeter(const basic_sVector<int>& position, const ResourceRef<ResourceData, 0>& resource, const int& value,
                    int maximum, int priority, bool topScreen);
    void removeMeter(Handle& handle);
    void addMeterEffect(Handle handle, EffectObject* effect);
    MeterData* getMeter(Handle handle) const;

    // Moves meters towards their values and redraws changed texts.
    void update();

private:
    template <class T>
    struct Item {
        Handle handle;
        std::unique_ptr<T> object;
    };
    template <class T>
    static T* find(const std::vector<Item<T>>& list, Handle handle);
    template <class T>
    static void remove(std::vector<Item<T>>& list, Handle& handle);
    Handle place(Object* object, bool topScreen);
    void updateMeter(MeterData& meter);

    std::vector<Item<MeterData>> m_meters;
    std::vector<Item<TextData>> m_texts;
    std::vector<Item<NewSpriteObject>> m_images;
    Handle m_nextHandle = 1;
};

// A minigame: owns an optional display and forwards its update to it.
class Minigame {
public:
    Minigame() = default;
    virtual ~Minigame() { delete m_pHUD; }
    Minigame(const Minigame&) = delete;
    Minigame& operator=(const Minigame&) = delete;

    // The two steps a concrete minigame fills in.
    virtual void initScreens(const std::string&) = 0;
    virtual void initGame() = 0;
    virtual void update()
    {
        if (m_pHUD) m_pHUD->update();
    }

    void enableHUD()
    {
        if (!m_pHUD) m_pHUD = new MinigameHUD();
    }
    void disableHUD()
    {
        delete m_pHUD;
        m_pHUD = nullptr;
    }
    MinigameHUD* getHUD() const { return m_pHUD; }

private:
    MinigameHUD* m_pHUD = nullptr;
};

} // namespace dslib
