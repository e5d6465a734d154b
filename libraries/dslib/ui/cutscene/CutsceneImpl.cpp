/*
 * Runs a scripted scene as numbered segments with a delay before each, and keeps the scene's
 * objects under names. A script sets the next segment and its delay through advance or
 * jumpToSegment; preUpdate works the delay off call by call and returns true once nothing holds
 * the scene back. Input events arm a tap that tapToContinue consumes, and button events reach
 * their handlers through the ids kept beside the names. Objects are registered through place and
 * given up through release, which leaves the deletion to the parent when there is one. Services
 * are looked up through theDSLib and may be absent.
 */
#include "dslib/ui/cutscene/CutsceneImpl.h"

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/core/Sound.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/BackgroundEffects.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/ui/LabelledButtons.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/ui/QuestionDialog.h"
#include "port/Display.h"

namespace dslib {

// Shared by all cutscenes and raised before use, so the first button gets id 1 and two buttons
// made through addNew do not share an id.
unsigned CutsceneImpl::s_buttonId = 0;

namespace {

// Any choice other than SCREEN_CHOICE_1 means the bottom root. The result is null without the
// library or its screens, so callers test it.
Screen* rootOf(ScreenChoice screen)
{
    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (!screens) return nullptr;
    return screen == SCREEN_CHOICE_1 ? screens->getTopRoot() : screens->getBottomRoot();
}

// Must pair the screens as rootOf does: SCREEN_CHOICE_1 has layer 0, the rest layer 1.
unsigned layerOf(ScreenChoice screen)
{
    return screen == SCREEN_CHOICE_1 ? 0u : 1u;
}

// Long texts wrap at the box and fall into pages that a tap turns.
void pageText(FontOverlay* overlay)
{
    if (overlay)
        overlay->flags |=
            FontOverlay::FLAG_WRAP | FontOverlay::FLAG_PAGE | FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
}

// Relies on TAP_TO_CONTINUE being the lowest kind and NO_DELAY the highest. A new kind has to lie
// between them and needs its own case in preUpdate.
bool knownKind(int kind)
{
    return kind >= CutsceneImpl::TAP_TO_CONTINUE && kind <= CutsceneImpl::NO_DELAY;
}

} // namespace

CutsceneImpl::CutsceneImpl(int id, const std::string& promptResource, int tapSound)
    : m_promptResource(promptResource), m_promptPosition(basic_sVector<int>(LCD_WIDTH_HALF, LCD_HEIGHT - 12)), m_id(id),
      m_tapSound(tapSound)
{
    // The cast picks one of the two listener bases, input here and buttons elsewhere. The test
    // keeps this object from being subscribed twice.
    Input* input = theDSLib ? theDSLib->input : nullptr;
    if (input && !input->isSubscribed(static_cast<Listener<InputEvent>*>(this)))
        input->subscribe(static_cast<Listener<InputEvent>*>(this));
}

// The listener bases unlink from the input service and from every button.
CutsceneImpl::~CutsceneImpl()
{
    clearObjs();
}

// ---- stepping ------------------------------------------------------------------

bool CutsceneImpl::preUpdate()
{
    // While the game driver wipes out towards another state, nothing counts.
    if (const BaseGame* game = theDSLib ? theDSLib->baseGame : nullptr) {
        const int step = game->getTransitionStep();
        if (step == BaseGame::STEP_START_WIPE_OUT || step == BaseGame::STEP_WAIT_AND_SWITCH) return false;
    }
    // Animation delays run on while the scene itself waits for a tap, a count or a wipe.
    if (!m_animDelays.empty()) updateAnimDelayCounters();
    // The first three kinds return false even on the call that ends the delay, so the scene goes
    // on with the following call. WAIT_FOR_WIPE keeps its kind after returning true and asks the
    // wiper again on each call until a jump sets another delay.
    switch (m_delayKind) {
    case TAP_TO_CONTINUE: tapToContinue(); return false;
    case WAIT_FRAMES: waitToContinue(); return false;
    case WAIT_FOR_EVENT: waitForEvent(); return false;
    case WAIT_FOR_WIPE:
        // The count passes before the wiper is asked; after advance that is one call.
        if (m_delayCount > 0) {
            --m_delayCount;
            return false;
        }
        {
            // A wipe still waiting in a screen's queue (behind one that has
            // just ended) has not run yet: it is not done either.
            const Wiper* wiper = theDSLib ? theDSLib->wiper : nullptr;
            // Both screens must be finished, whichever of them the wipe was started on.
            const auto done = [wiper](bool screen) { return wiper->isReady(screen) && wiper->queued(screen) == 0; };
            return !wiper || (done(true) && done(false));
        }
    case NO_DELAY: break;
    }
    return true;
}

// For a wipe the caller's count is replaced by 1; jumpToSegment called directly keeps the count it
// is given.
void CutsceneImpl::advance(unsigned count, delayType kind)
{
    jumpToSegment(m_segment + 1, kind == WAIT_FOR_WIPE ? 1u : count, kind);
}

void CutsceneImpl::jumpToSegment(unsigned segment, unsigned count, delayType kind)
{
    if (!knownKind(kind)) {
        DSLIB_DATA_LOG("CutsceneImpl: unknown delay kind %u before segment %u; it runs at once\n",
                       static_cast<unsigned>(kind), segment);
        kind = NO_DELAY;
    }
    // Segment, count and kind are replaced together, so whatever delay was still running is
    // dropped.
    m_segment = segment;
    m_delayCount = static_cast<int>(count);
    m_delayKind = kind;
}

// A count of 3 goes to 2, 1 and 0 over three calls, and the fourth preUpdate lets the scene go on.
// Counts of 0 and 1 both end on the first call. The count is set back to 0 because it may be -1 by
// then, and the button handling tests for non-zero.
void CutsceneImpl::waitToContinue()
{
    if (--m_delayCount <= 0) {
        m_delayKind = NO_DELAY;
        m_delayCount = 0;
    }
}

// Does not end the delay: that takes a jump to another segment, for instance from a button
// handler. Counting down matters for the buttons, since ordinary handlers are held back until the
// count is 0.
void CutsceneImpl::waitForEvent()
{
    if (m_delayCount > 0) --m_delayCount;
}

// Counts down first, then shows the prompt and accepts taps. The prompt sprite is made on first
// need and afterwards just shown and hidden. The count is held at 0 from then on, which is what
// lets receive arm a tap.
void CutsceneImpl::tapToContinue()
{
    if (--m_delayCount > 0) return;
    m_delayCount = 0;
    Object* prompt = getObj(PROMPT_NAME);
    if (m_promptEnabled) {
        if (prompt)
            prompt->setVisible(true);
        else
            prompt = makeSprite(PROMPT_NAME, m_promptResource, m_promptPosition, SCREEN_CHOICE_0, PROMPT_PRIORITY);
    } else if (prompt) {
        prompt->setVisible(false);
    }
    // donePaging turns pages as a side effect, so it must run just when a tap has come; the order
    // of the two tests ensures that. A tap that turned a page leaves the delay in place, and the
    // scene waits for another.
    if (m_tapArmed && donePaging()) {
        if (prompt) prompt->setVisible(false);
        m_delayKind = NO_DELAY;
    }
    // Cleared whether or not the delay ended, so one tap turns one page or ends the wait, not
    // both.
    m_tapArmed = false;
}

// Presses are ignored while a question dialog is open. A press during the countdown is not kept
// for later. The sound needs a visible prompt, and it also plays for a tap that merely turns a
// page.
void CutsceneImpl::receive(const Event<InputEvent>& event)
{
    if (QuestionDialog::ms_dialogsOnScreen != 0) return;
    if (!event.getData().isNewPress()) return;
    if (m_delayKind == TAP_TO_CONTINUE && m_delayCount <= 0) m_tapArmed = true;
    if (m_tapSound == -1 || !m_promptEnabled) return;
    const Object* prompt = getObj(PROMPT_NAME);
    Sound* sound = theDSLib ? theDSLib->sound : nullptr;
    if (prompt && prompt->isVisible() && sound) sound->playSound(m_tapSound, 127, 128, 0, 0);
}

// Finds the text that can be paged: a menu button's label or a label itself. Other objects give
// null. The class id is checked before the cast, and a failed cast gives null as well.
FontOverlay* CutsceneImpl::pagedOverlay(Object* object)
{
    if (object->instanceOf(MenuButton::CLASS_ID)) {
        auto* button = dynamic_cast<MenuButton*>(object);
        return button ? button->getLabel().getOverlay() : nullptr;
    }
    if (object->instanceOf(NewLabel::CLASS_ID))
        if (auto* label = dynamic_cast<NewLabel*>(object)) return label->getOverlay();
    return nullptr;
}

bool CutsceneImpl::donePaging()
{
    bool done = true;
    // The loop does not stop at the first unfinished text, so one tap turns them all. With 120
    // characters and a page ending at 50 the tap turns the page and the result is false; once the
    // page end reaches 120 the text no longer holds the scene.
    for (auto& entry : m_objects) {
        FontOverlay* overlay = pagedOverlay(entry.second);
        if (overlay && overlay->pageEnd < overlay->text.size()) {
            overlay->nextPage();
            done = false;
        }
    }
    return done;
}

void CutsceneImpl::receive(const Event<ButtonEvent>& event)
{
    const auto it = m_buttonHandlers.find(event.getData().id);
    // Buttons added without a handler end here. While a count is left, just the handlers
    // registered with RUN_DURING_DELAY are called.
    if (it == m_buttonHandlers.end()) return;
    if (m_delayCount != 0 && it->second.behavior != RUN_DURING_DELAY) return;
    it->second.handler(event.getData().state, this);
}

// ---- named objects -----------------------------------------------------------

void CutsceneImpl::addObj(const std::string& name, Object* object, const basic_sVector<int>& pos, ScreenChoice screen,
                          int priority)
{
    if (!object) return;
    place(name, object, pos, screen, priority);
}

void CutsceneImpl::place(const std::string& name, Object* object, const basic_sVector<int>& pos, ScreenChoice screen,
                         int priority)
{
    // While the object is registered, the map decides when it goes. The owned flag is cleared so
    // that the parent does not delete it meanwhile; release sets it again.
    object->setFlag(Object::FLAG_OWNED, false);
    object->setPriority(priority);
    object->setPosition(pos);
    object->setCameraIndex(0);
    object->setSwappedCameraIndex(0);
    const auto it = m_objects.find(name);
    // Registering the same object again must not free it.
    if (it != m_objects.end() && it->second != object) delObj(name);
    // Written after delObj, which works by name and would otherwise release the new object.
    m_objects[name] = object;
    if (Screen* root = rootOf(screen)) root->add(object);
}

// Gives an empty reference without a resource manager. The button makers call it for the log line
// alone and drop the result.
ResourceRef<ResourceData, 0> CutsceneImpl::findArt(const std::string& name, const std::string& resource)
{
    ResourceManager* resources = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!resources) return {};
    ResourceRef<ResourceData, 0> art = resources->getNonSafe(resource);
    if (!art) {
        DSLIB_DATA_LOG("CutsceneImpl: no art \"%s\" for \"%s\"; the placeholder stands in\n", resource.c_str(),
                       name.c_str());
        art = resources->getBroken();
    }
    return art;
}

// The returned sprite stays registered under the name, so callers must not delete it.
NewSpriteObject* CutsceneImpl::makeSprite(const std::string& name, const std::string& resource,
                                          const basic_sVector<int>& pos, ScreenChoice screen, int priority)
{
    const ResourceRef<ResourceData, 0> art = findArt(name, resource);
    auto* sprite = new NewSpriteObject(art, NewSpriteObject::TYPE_BILLBOARD, true);
    sprite->playAnimUsingDefaults(false);
    place(name, sprite, pos, screen, priority);
    return sprite;
}

template <>
ObjectWrapper<NewSpriteObject> CutsceneImpl::addNew<NewSpriteObject>(const std::string& name,
                                                                     const std::string& resource,
                                                                     const basic_sVector<int>& pos, ScreenChoice screen)
{
    return ObjectWrapper<NewSpriteObject>(makeSprite(name, resource, pos, screen, OBJECT_PRIORITY));
}

template <>
ObjectWrapper<NewLabel> CutsceneImpl::addNew<NewLabel>(const std::string& name, const std::string& fontResource,
                                                       const basic_sVector<int>& pos, ScreenChoice screen)
{
    // The label starts without text. The paging flags are set here so that donePaging can later
    // turn its pages.
    auto* label = new NewLabel(fontResource.c_str(), L"", NewLabel::CENTER, NewLabel::LEFT_OR_TOP, "", fx::ONE, false);
    pageText(label->getOverlay());
    place(name, label, pos, screen, OBJECT_PRIORITY);
    return ObjectWrapper<NewLabel>(label);
}

ObjectWrapper<NewLabel> CutsceneImpl::addText(const std::string& name, const std::string& fontResource,
                                              const basic_sVector<int>& pos, ScreenChoice screen)
{
    return addNew<NewLabel>(name, fontResource, pos, screen);
}

template <>
ObjectWrapper<NewBorderPanel> CutsceneImpl::addNew<NewBorderPanel>(const std::string& name, const std::string& resource,
                                                                   const basic_sVector<int>& pos, ScreenChoice screen)
{
    auto* panel = new NewBorderPanel(0, resource);
    place(name, panel, pos, screen, OBJECT_PRIORITY);
    return ObjectWrapper<NewBorderPanel>(panel);
}

template <>
ObjectWrapper<NewButton> CutsceneImpl::addNew<NewButton>(const std::string& name, const std::string& resource,
                                                         const basic_sVector<int>& pos, ScreenChoice screen)
{
    // The button stands in the placeholder for missing up art; say so once.
    findArt(name, resource + NewButton::ms_defaultSuffixes[ButtonState::UP]);
    auto* button = new NewButton(++s_buttonId, resource, true);
    auto* listener = static_cast<Listener<ButtonEvent>*>(this);
    if (!button->isSubscribed(listener)) button->subscribe(listener);
    // Remembered by name so that addButton can attach a handler and getNSO can tell these buttons
    // from menu buttons. A name used again points to the newer id.
    m_buttonIds[name] = s_buttonId;
    place(name, button, pos, screen, OBJECT_PRIORITY);
    return ObjectWrapper<NewButton>(button);
}

// Builds a button with a centred, paging text. It is neither subscribed to nor given an entry in
// m_buttonIds, so button handlers do not hear from it and getNSO returns null for its name.
MenuButton* CutsceneImpl::makeMenuButton(const std::string& name, const std::string& resource,
                                         const basic_sVector<int>& pos, ScreenChoice screen, const std::string& font)
{
    findArt(name, resource + NewButton::ms_defaultSuffixes[ButtonState::UP]);
    auto* button = new MenuButton(L"", 0, resource, true, 0, font);
    NewSpriteObject* sprite = button->getSprite();
    if (sprite) sprite->playAnim(true, false);
    button->setOpacity(MENU_BUTTON_OPACITY);

    // The label's origin lies on the button's centre: the art's pivot, or the
    // middle of the box when there is no art.
    NewLabel& label = button->getLabel();
    const basic_sBox<int> box = button->getBoundingBox();
    basic_sVector<int> centre;
    if (sprite && sprite->getSprite())
        centre = sprite->getSprite()->m_pivot;
    else
        centre = basic_sVector<int>::fromRaw((box.min.x.raw() + box.max.x.raw()) / 2,
                                             (box.min.y.raw() + box.max.y.raw()) / 2,
                                             (box.min.z.raw() + box.max.z.raw()) / 2);
    // Without art, a box from (0, 0) to (120, 40) has its centre at (60, 20), which gives the
    // label an offset of (-60, -20).
    label.setOffset(basic_sVector<int>::fromRaw(-centre.x.raw(), -centre.y.raw(), -centre.z.raw()));
    label.setPriority(OBJECT_PRIORITY);
    label.setAlignment(NewLabel::PARENT_CENTER, label.getVerAlign());
    label.setAlignment(NewLabel::PARENT_CENTER, NewLabel::PARENT_CENTER);

    // The text wraps and pages inside the art.
    if (FontOverlay* overlay = label.getOverlay()) {
        pageText(overlay);
        overlay->boxWidth = fx::toPixels(box.max.x.raw() - box.min.x.raw());
        overlay->boxHeight = fx::toPixels(box.max.y.raw() - box.min.y.raw());
    }
    // Called last, once offset, alignment and text box are set.
    label.reposition();
    place(name, button, pos, screen, MENU_BUTTON_PRIORITY);
    return button;
}

template <>
ObjectWrapper<MenuButton> CutsceneImpl::addNew<MenuButton>(const std::string& name, const std::string& resource,
                                                           const basic_sVector<int>& pos, ScreenChoice screen)
{
    std::string font;
    // Takes the first of the three spellings that exists; if none does, the font name is passed on
    // empty.
    if (const FileMan* files = theDSLib ? theDSLib->fileMan : nullptr)
        for (const char* candidate : {"/fonts/smallUI.fnt", "/font/smallUI.fnt", "/Fonts/smallUI.fnt"})
            if (files->has(candidate)) {
                font = candidate;
                break;
            }
    return ObjectWrapper<MenuButton>(makeMenuButton(name, resource, pos, screen, font));
}

MenuButton* CutsceneImpl::addBubble(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                                    const std::string& font, ScreenChoice screen)
{
    return makeMenuButton(name, resource, pos, screen, font);
}

NewButton* CutsceneImpl::addButton(const std::string& name, const std::string& resource, const basic_sVector<int>& pos,
                                   ButtonHandler handler, ScreenChoice screen, ButtonDelayBehavior behavior)
{
    // Without a handler no button is made, and the caller gets null.
    if (!handler) return nullptr;
    NewButton* button = addNew<NewButton>(name, resource, pos, screen);
    // addNew has to come first, because it stores the id looked up here.
    m_buttonHandlers[m_buttonIds[name]] = ButtonHandlerData{handler, behavior};
    return button;
}

bool CutsceneImpl::hasObj(const std::string& name) const
{
    return m_objects.count(name) != 0;
}

Object* CutsceneImpl::getObj(const std::string& name)
{
    const auto it = m_objects.find(name);
    return it == m_objects.end() ? nullptr : it->second;
}

const Object* CutsceneImpl::getObj(const std::string& name) const
{
    const auto it = m_objects.find(name);
    return it == m_objects.end() ? nullptr : it->second;
}

bool CutsceneImpl::getButtonId(const std::string& name, unsigned& id) const
{
    // When the name is unknown, the caller's id is left untouched.
    const auto it = m_buttonIds.find(name);
    if (it == m_buttonIds.end()) return false;
    id = it->second;
    return true;
}

NewSpriteObject* CutsceneImpl::getNSO(const std::string& name)
{
    Object* object = getObj(name);
    if (!object) return nullptr;
    if (object->instanceOf(NewButton::CLASS_ID)) {
        // Only plain buttons made here count; menu buttons and bubbles do not.
        auto* button = m_buttonIds.count(name) ? dynamic_cast<NewButton*>(object) : nullptr;
        return button ? button->getSprite() : nullptr;
    }
    // Older sprite objects answer the same class id but are no NewSpriteObject.
    return object->instanceOf(NewSpriteObject::CLASS_ID) ? dynamic_cast<NewSpriteObject*>(object) : nullptr;
}

bool CutsceneImpl::hasEffects(const std::string& name) const
{
    const Object* object = getObj(name);
    return object && (!object->getRunningEffects().empty() || !object->getQueuedEffects().empty());
}

int CutsceneImpl::getOpacity(const std::string& name) const
{
    const Object* object = getObj(name);
    // A missing object counts as fully opaque, so the result does not tell whether the name
    // exists.
    return object ? object->getOpacity() : fx::ONE;
}

const basic_sVector<int>& CutsceneImpl::getPosition(const std::string& name) const
{
    const Object* object = getObj(name);
    return object ? object->getPosition() : VECTOR_ZERO;
}

// A parent still holds a pointer to its child, so an object with a parent is just marked, and the
// parent removes and deletes it later. Without a parent it is deleted on the spot.
void CutsceneImpl::release(Object* object)
{
    if (object->getParent())
        object->setFlags(object->getFlags() | Object::FLAG_REMOVE_PENDING | Object::FLAG_OWNED);
    else
        delete object;
}

// After this the name is free, though the object may live until its parent acts on the mark. A
// delay left under the name is dropped when it runs out and finds no sprite.
void CutsceneImpl::delObj(const std::string& name)
{
    const auto it = m_objects.find(name);
    if (it == m_objects.end()) return;
    release(it->second);
    m_objects.erase(it);
}

// Forgets the object without releasing it; someone else must own it from here on.
void CutsceneImpl::abandonObj(const std::string& name)
{
    m_objects.erase(name);
    m_animDelays.erase(name);
}

void CutsceneImpl::clearObjs()
{
    // Releases directly instead of through delObj, which would erase entries from the map being
    // walked.
    for (auto& entry : m_objects)
        release(entry.second);
    m_objects.clear();
    clearAnimDelays();
}

// ---- animation delays ----------------------------------------------------------

void CutsceneImpl::delayAnim(const std::string& name, unsigned frames)
{
    NewSpriteObject* sprite = getNSO(name);
    if (!sprite) return;
    sprite->setActive(false);
    // emplace leaves an existing entry alone, so a second delay for the same name does not restart
    // the first. For a button made by addNew it is the button's sprite that waits.
    m_animDelays.emplace(name, frames);
}

void CutsceneImpl::updateAnimDelayCounters()
{
    for (auto it = m_animDelays.begin(); it != m_animDelays.end();) {
        // The masked bits hold the frames left. The animation starts on the pass that finds them
        // at zero, one pass after the last decrement, and a sprite deleted meanwhile is passed
        // over.
        if ((it->second & ANIM_DELAY_MASK) != 0) {
            --it->second;
            ++it;
            continue;
        }
        if (NewSpriteObject* sprite = getNSO(it->first)) {
            // Starting the animation must not change how the sprite shows.
            const int opacity = sprite->getOpacity();
            sprite->setActive(true);
            sprite->playAnim(false, false);
            sprite->setOpacity(opacity);
        }
        // erase returns the next entry, so the loop must not step on itself here.
        it = m_animDelays.erase(it);
    }
}

// ---- backgrounds and wipes -----------------------------------------------------

void CutsceneImpl::setBg(const std::string& name, ScreenChoice screen)
{
    if (BGManager* backgrounds = theDSLib ? theDSLib->bgManager : nullptr)
        backgrounds->setBg(layerOf(screen), name, false);
}

namespace {

// The visible-plane bit of the plane that draws the screen's layer; 0 when
// there is no such layer.
int planeBit(ScreenChoice screen)
{
    BGManager* backgrounds = theDSLib ? theDSLib->bgManager : nullptr;
    const BGLayer* layer = backgrounds ? backgrounds->getLayer(layerOf(screen)) : nullptr;
    // Hardware index 2 gives bit 4. An index of 4 or more gives 0, which makes showBg and hideBg
    // leave the planes as they are.
    return layer && layer->getHardwareIndex() < 4 ? 1 << layer->getHardwareIndex() : 0;
}

} // namespace

void CutsceneImpl::showBg(ScreenChoice screen)
{
    // Reads the current mask and sets one bit, so the other planes keep their state.
    if (Screen* root = rootOf(screen)) root->setVisiblePlane(root->getVisiblePlane(true) | planeBit(screen), true);
}

void CutsceneImpl::hideBg(ScreenChoice screen)
{
    if (Screen* root = rootOf(screen)) root->setVisiblePlane(root->getVisiblePlane(true) & ~planeBit(screen), true);
}

// Covers a screen with a coloured sprite and fades that sprite, not the background itself. Fading
// in makes the cover opaque, fading out makes it clear and then removes it. A cover that was just
// faded in stays registered, so a later call that fades out finds it again.
void CutsceneImpl::fadeBg(const std::string& bgName, const std::string& coverResource, ScreenChoice screen, bool fadeIn,
                          bool fadeOut, unsigned delay, unsigned duration, unsigned short colour, int priority)
{
    const std::string coverName = screen == SCREEN_CHOICE_1 ? COVER_NAME_TOP : COVER_NAME_BOTTOM;
    Object* cover = getObj(coverName);
    if (!cover) cover = makeSprite(coverName, coverResource, VECTOR_ZERO, screen, priority);
    cover->setColor(colour);
    const Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    const bool fullScreen = screens && screens->getConfig() == SCREENS_ONE_FULL;
    cover->setScale(fullScreen ? basic_sVector<int>(LCD_WIDTH, LCD_HEIGHT) : basic_sVector<int>(256, 192));
    cover->setOpacity(0);
    // The effects take the end as their first argument and the delay as their third: a delay of 10
    // and a duration of 30 give 40 and 10.
    const unsigned end = delay + duration;
    if (fadeIn) {
        FadeEffect* in;
        if (bgName.empty()) {
            in = new FadeEffect(end, fx::ONE, delay, -1);
        } else {
            auto* bgFade = new BGFadeEffect(end, fx::ONE, delay, -1);
            bgFade->setBackgroundName(bgName);
            bgFade->setScreenChoice(screen);
            in = bgFade;
        }
        in->setBlocking(true);
        cover->pushEffect(in);
    } else {
        // Without a fade in, the cover starts opaque when it is to fade out, and the background is
        // set at once.
        if (fadeOut) cover->setOpacity(fx::ONE);
        // An empty name has no background to load.
        if (!bgName.empty()) setBg(bgName, screen);
    }
    if (fadeOut) {
        auto* out = new FadeEffect(end, 0, delay, -1);
        out->setBlocking(true);
        cover->pushEffect(out);
        // Pushed behind the blocking fade, since the cover must not go before it is clear.
        cover->pushEffect(new KillEffect());
        // From here the cover belongs to its parent, which deletes it once
        // the kill effect has marked it; a later fade makes a new one.
        cover->setFlag(Object::FLAG_OWNED, true);
        // Must leave the map now that the parent owns it, or clearObjs would release it as well.
        abandonObj(coverName);
        // With no screen to stand on, nothing would ever run its effects.
        if (!cover->getParent()) delete cover;
    }
}

// Just hands the wipe to the wiper and returns; a script waits for its end with the WAIT_FOR_WIPE
// delay. The root tells which screen is meant, so without one nothing starts.
void CutsceneImpl::wipeInScreen(ScreenChoice screen, Wiper::Effect effect)
{
    Wiper* wiper = theDSLib ? theDSLib->wiper : nullptr;
    const Screen* root = rootOf(screen);
    if (wiper && root) wiper->wipeIn(effect, root->m_mainScreen != 0, nullptr, 1, 0);
}

void CutsceneImpl::wipeOutScreen(ScreenChoice screen, Wiper::Effect effect)
{
    Wiper* wiper = theDSLib ? theDSLib->wiper : nullptr;
    const Screen* root = rootOf(screen);
    if (wiper && root) wiper->wipeOut(effect, root->m_mainScreen != 0, nullptr, 1, 0);
}

} // namespace dslib
