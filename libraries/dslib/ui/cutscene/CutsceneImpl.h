#pragma once
// The base of cutscenes written in code. A concrete cutscene implements
// update() as
//
//     if (preUpdate()) { switch (segment()) { ...one case per segment... } postUpdate(); }
//
// and ends each segment with advance() (or jumpToSegment()), naming how long
// to wait before the next one: a tap of the touch screen (with the prompt and
// paging of long texts), a number of frames, an event that a button handler
// ends, or the end of the screen wipes. The runtime keeps the scene's objects
// (sprites, text labels, speech bubbles, border panels, buttons) by name on
// the top or bottom screen root, routes button presses to handler functions,
// fades backgrounds through a full-screen cover and can hold back a sprite's
// animation for a number of frames.
//
// The runtime is not a scene object: its owner (a game state) calls update()
// once per frame, after the input service has sent that frame's input.
//
// Bad requests never take the runtime down: a null object, a null handler,
// unregistered names (null, false, opacity 4096, the zero vector) and missing
// services are ignored; missing art shows the resource manager's placeholder
// and missing fonts an empty text, each with one debug line; a delay kind
// outside delayType runs the next segment at once, with one debug line.

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/render/BGSpec.h"
#include "dslib/render/Wiper.h"
#include "dslib/ui/NewButton.h"

#include <cstdint>
#include <map>
#include <string>

namespace dslib {

class Object;
class NewSpriteObject;
class NewLabel;
class NewBorderPanel;
class MenuButton;
class FontOverlay;

// What addNew returns: the new object, used as the object itself.
template <class T>
class ObjectWrapper {
public:
    explicit ObjectWrapper(T* object = nullptr) : m_object(object) {}
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    operator T*() const { return m_object; }

private:
    T* m_object;
};

class CutsceneImpl : public Listener<ButtonEvent>, public Listener<InputEvent> {
public:
    enum delayType : int {
        TAP_TO_CONTINUE = 0,
        WAIT_FRAMES = 1,
        WAIT_FOR_EVENT = 2,
        WAIT_FOR_WIPE = 3,
        NO_DELAY = 4,
    };
    enum ButtonDelayBehavior : int {
        DROP_DURING_DELAY = 0,
        RUN_DURING_DELAY = 1,
    };
    using ButtonHandler = void (*)(ButtonState::Type newState, CutsceneImpl* cutscene);
    struct ButtonHandlerData {
        ButtonHandler handler;
        ButtonDelayBehavior behavior;
    };

    static constexpr const char* PROMPT_NAME = "tapToContinue";
    static constexpr const char* COVER_NAME_TOP = "coverPixelTop";
    static constexpr const char* COVER_NAME_BOTTOM = "coverPixel";
    static constexpr int OBJECT_PRIORITY = 10000;
    static constexpr int MENU_BUTTON_PRIORITY = 10100;
    static constexpr int PROMPT_PRIORITY = 10101;
    static constexpr int MENU_BUTTON_OPACITY = 3809;
    // Animation delays count in the low 12 bits; an entry fires when they are 0.
    static constexpr unsigned ANIM_DELAY_MASK = 0xFFF;

    // A tap sound of -1 plays nothing. Subscribes to the input service when
    // the table holds one.
    CutsceneImpl(int id, const std::string& promptResource, int tapSound);
    // Removes every named object (deleting the parentless ones at once),
    // then unlinks from every input and button sender.
    ~CutsceneImpl() override;

    void receive(const Event<ButtonEvent>& event) override;
    virtual void update() = 0;
    void receive(const Event<InputEvent>& event) override;
    // Turns one page of every paged text; true when none had a page left.
    virtual bool donePaging();

    // Steps the delay; true when the current segment is to run this frame.
    bool preUpdate();
    void postUpdate() {}
    // To the next segment; a wipe wait (kind 3) always counts 1 frame first.
    void advance(unsigned count, delayType kind);
    void jumpToSegment(unsigned segment, unsigned count, delayType kind);
    void tapToContinue();
    void waitToContinue();
    void waitForEvent();

    // Named objects. Positions are 20.12; screen 1 is the top screen, any
    // other value the bottom one. A name in use is freed first (as delObj).
    void addObj(const std::string& name, Object* object, const basic_sVector<int>& pos, ScreenChoice screen,
                int priority);
    template <class T>
    ObjectWrapper<T> addNew(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                            ScreenChoice screen);
    ObjectWrapper<NewLabel> addText(const std::string& name, const std::string& fontResource,
                                    const basic_sVector<int>& pos, ScreenChoice screen);
    // A speech bubble: a menu button of the bubble art whose label, in the
    // given font, wraps and pages inside the art's box. The cutscene writes
    // its text through the button's label.
    MenuButton* addBubble(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                          const std::string& font, ScreenChoice screen);
    // Null, making nothing, when the handler is null.
    NewButton* addButton(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                         ButtonHandler handler, ScreenChoice screen, ButtonDelayBehavior behavior);

    bool hasObj(const std::string& name) const;
    Object* getObj(const std::string& name);
    const Object* getObj(const std::string& name) const;
    // The sprite behind a name: a sprite object itself, or the sprite of a
    // button made by addNew<NewButton>; null for anything else.
    NewSpriteObject* getNSO(const std::string& name);
    // Whether the object has running or queued effects.
    bool hasEffects(const std::string& name) const;
    int getOpacity(const std::string& name) const;
    const basic_sVector<int>& getPosition(const std::string& name) const;
    void delObj(const std::string& name);
    // Forgets the name (and its animation delay); the object is left alone.
    void abandonObj(const std::string& name);
    void clearObjs();

    // Holds the sprite behind the name inactive, then plays its animation
    // once from the first frame after `frames` steps (at most 4095).
    void delayAnim(const std::string& name, unsigned frames);
    void updateAnimDelayCounters();
    void clearAnimDelays() { m_animDelays.clear(); }

    // Backgrounds and wipes of the chosen screen (layer 0 top, 1 bottom).
    void setBg(const std::string& name, ScreenChoice screen);
    void showBg(ScreenChoice screen);
    void hideBg(ScreenChoice screen);
    // Changes the background behind a full-screen cover of the given colour:
    // fadeIn fades the cover in and then sets the background (an empty name
    // only fades), fadeOut fades it out and removes it; without fadeIn the
    // background is set at once.
    void fadeBg(const std::string& bgName, const std::string& coverResource, ScreenChoice screen, bool fadeIn,
                bool fadeOut, unsigned delay, unsigned duration, unsigned short colour, int priority);
    void wipeInScreen(ScreenChoice screen, Wiper::Effect effect);
    void wipeOutScreen(ScreenChoice screen, Wiper::Effect effect);

    unsigned segment() const { return m_segment; }
    int delayCount() const { return m_delayCount; }
    delayType delayKind() const { return m_delayKind; }
    int id() const { return m_id; }
    int tapSound() const { return m_tapSound; }
    bool isTapArmed() const { return m_tapArmed; }
    bool isPromptEnabled() const { return m_promptEnabled; }
    void setPromptEnabled(bool enabled) { m_promptEnabled = enabled; }
    const basic_sVector<int>& getPromptPosition() const { return m_promptPosition; }
    void setPromptPosition(const basic_sVector<int>& position) { m_promptPosition = position; }
    // The event id of the latest button made under the name; false when none.
    bool getButtonId(const std::string& name, unsigned& id) const;

    // The program-wide counter of button ids: every button made by
    // addNew<NewButton> takes the next value.
    static unsigned s_buttonId;

private:
    void place(const std::string& name, Object* object, const basic_sVector<int>& pos, ScreenChoice screen,
               int priority);
    MenuButton* makeMenuButton(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                               ScreenChoice screen, const std::string& font);
    NewSpriteObject* makeSprite(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                                ScreenChoice screen, int priority);
    // The art under the resource name; the placeholder (with one debug line)
    // when there is none.
    static ResourceRef<ResourceData, 0> findArt(const std::string& name, const std::string& resource);
    static void release(Object* object);
    // The text of a label or of a menu button's label; null for anything else.
    static FontOverlay* pagedOverlay(Object* object);

    std::map<std::string, Object*> m_objects;
    std::map<std::string, unsigned> m_buttonIds;
    std::map<unsigned, ButtonHandlerData> m_buttonHandlers;
    std::map<std::string, unsigned> m_animDelays;
    std::string m_promptResource;
    basic_sVector<int> m_promptPosition;
    int m_id;
    unsigned m_segment = 0;
    int m_delayCount = 0;
    delayType m_delayKind = NO_DELAY;
    int m_tapSound;
    bool m_tapArmed = false;
    bool m_promptEnabled = true;
};

template <>
ObjectWrapper<NewSpriteObject>
CutsceneImpl::addNew<NewSpriteObject>(const std::string& name, const std::string& resource,
                                      const basic_sVector<int>& pos, ScreenChoice screen);
template <>
ObjectWrapper<NewLabel> CutsceneImpl::addNew<NewLabel>(const std::string& name, const std::string& fontResource,
                                                       const basic_sVector<int>& pos, ScreenChoice screen);
template <>
ObjectWrapper<NewBorderPanel> CutsceneImpl::addNew<NewBorderPanel>(const std::string& name, const std::string& resource,
                                                                   const basic_sVector<int>& pos, ScreenChoice screen);
template <>
ObjectWrapper<MenuButton> CutsceneImpl::addNew<MenuButton>(const std::string& name, const std::string& resource,
                                                           const basic_sVector<int>& pos, ScreenChoice screen);
template <>
ObjectWrapper<NewButton> CutsceneImpl::addNew<NewButton>(const std::string& name, const std::string& resource,
                                                         const basic_sVector<int>& pos, ScreenChoice screen);

} // namespace dslib
