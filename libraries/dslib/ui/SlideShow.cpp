/*
 * Keeps the texts and sprites of two screens and lets a script drive them. Each player update runs
 * the script first and then works out from both screens' typing state whether the prompt is
 * wanted. Script events turn the pages, while input events reach each screen directly and speed up
 * its typing. A text record owns its font overlay, whose reveal fields are the state that receive,
 * setText and isTypingText share. Sprites are held by number in a map and are also children of
 * their screen, so they should go through the clear methods, which keep the two in step.
 */
#include "dslib/ui/SlideShow.h"

#include "dslib/core/EffectObject.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Screens.h"

#include <vector>

namespace dslib {

namespace {

// The text box sits this many pixels inside the set-up size: 5 on each side
// across, 4 in all down.
constexpr int TEXT_INSET_X = 5;
constexpr int TEXT_INSET_WIDTH = 10;
constexpr int TEXT_INSET_HEIGHT = 4;
constexpr unsigned SCRIPT_EVENT_TURN_PAGE = 2;

// A sender for one stop event.
class EffectStopper : public Sender<TemplateEffectStopEvent<Object>> {};

// The caller gets a bare pointer and has to see to its deletion; the screens and the player use
// safeNuke for that.
NewSpriteObject* makeSprite(const std::string& resource)
{
    auto* sprite = new NewSpriteObject(ResourceRef<ResourceData, 0>(), NewSpriteObject::TYPE_BILLBOARD);
    sprite->setResource(resource, false);
    return sprite;
}

} // namespace

// ---------------------------------------------------------------- screen

SlideShowScreen::SlideShowScreen(const ResourceRef<ResourceData, 0>& prompt)
    : m_prompt(prompt, NewSpriteObject::TYPE_BILLBOARD)
{
    // Without a resource the prompt stays out of the child list, which is why the destructor
    // checks its parent before removing it.
    if (prompt) {
        m_prompt.setCenter(NewSpriteObject::PIVOT_RIGHT);
        m_prompt.playAnim(true, false);
        m_prompt.setVisible(false);
        add(&m_prompt);
    }
    if (theDSLib && theDSLib->input) theDSLib->input->subscribe(this);
}

SlideShowScreen::~SlideShowScreen()
{
    reset();
    // The prompt is a member and is destroyed before the Object base, so it must not be left in
    // the child list.
    if (m_prompt.getParent() == this) remove(&m_prompt);
}

void SlideShowScreen::receive(const Event<InputEvent>& event)
{
    const InputEvent& input = event.getData();
    for (auto& [id, text] : m_texts) {
        if (!text.overlay) continue;
        // A new press of any key or the pen wins over a held A, which only adds two to the counter
        // per input event.
        if (input.isNewPress())
            text.overlay->revealCounter = 0xFFFF; // the rest shows at once
        else if (input.keys & KEY_A)
            text.overlay->revealCounter = static_cast<std::uint16_t>(text.overlay->revealCounter + 2);
    }
}

// Builds the whole record before touching the map. The new record starts with priority 0, so
// setTextPriority has to be called again after a text is set up anew.
void SlideShowScreen::setupText(unsigned id, const char* fontFile, const basic_sVector<int>& pos, unsigned short colour,
                                const basic_sVector<int>& size, unsigned short value0, int byteValue,
                                unsigned short value1, bool flag)
{
    std::unique_ptr<FontOverlay> overlay(fontFile ? FontOverlay::construct(fontFile) : nullptr);
    SlideShowText record;
    record.size = size;
    if (!overlay) {
        // The text under the id is still replaced: the old one must not stay
        // on under a set-up that asked for another. The new one shows nothing.
        DSLIB_DATA_LOG("SlideShowScreen: no font '%s' for text %u\n", fontFile ? fontFile : "(null)", id);
        // A line count cannot be turned into pixels without a font, so only the inset of 4 remains
        // and the stored height is no longer negative.
        if (size.y.raw() < 0) record.size.y = X<int, 12u>(TEXT_INSET_HEIGHT); // no font: lines of no height
    } else {
        overlay->flags |=
            FontOverlay::FLAG_WRAP | FontOverlay::FLAG_PAGE | FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
        overlay->revealStep = 2;
        overlay->colour = colour & 0x7FFF;
        overlay->revealComplete = 0;
        overlay->revealCounter = 0;
        overlay->offsetX = TEXT_INSET_X;
        overlay->offsetY = 0;

        // A width of 100 pixels leaves 90 for the text, and a height of 40 leaves 36.
        overlay->boxWidth = size.x.toInt() - TEXT_INSET_WIDTH;
        if (size.y.raw() >= 0)
            overlay->boxHeight = size.y.toInt() - TEXT_INSET_HEIGHT;
        else {
            // A negative height counts lines of this font.
            const int lines = -size.y.toInt();
            // With a line step of 13 pixels, a height of -3 gives a box of 39, and the record
            // stores 43. Readers of the record thus find pixels, not a line count.
            const auto lineHeight = static_cast<std::int64_t>(overlay->font().header().lineHeight);
            const int lineStep = fx::mulRounded(lineHeight, overlay->scale.y) + overlay->spacing;
            overlay->boxHeight = lines * lineStep;
            record.size.y = X<int, 12u>(overlay->boxHeight + TEXT_INSET_HEIGHT);
        }
    }
    record.overlay = std::move(overlay);
    record.position = pos;
    record.value0 = value0;
    record.value1 = value1;
    record.flag = flag;
    record.byteValue = static_cast<std::uint8_t>(byteValue);
    // The erase is needed because emplace leaves an existing entry as it is.
    m_texts.erase(id);
    m_texts.emplace(id, std::move(record));
}

// The pointer leads into the map and holds until that id is erased or set up again. The operation
// name serves only the debug line.
SlideShowScreen::SlideShowText* SlideShowScreen::findText(unsigned id, const char* operation)
{
    const auto it = m_texts.find(id);
    if (it != m_texts.end()) return &it->second;
    DSLIB_DATA_LOG("SlideShowScreen: %s of text %u, which is not set up\n", operation, id);
    return nullptr;
}

// Starts the typing over from the beginning of the new text. The step comes from the typing delay
// as it stands now, so a later setTypingDelay has no effect on a text until it is set again.
void SlideShowScreen::setText(unsigned id, const std::wstring& text)
{
    SlideShowText* record = findText(id, "setText");
    if (!record || !record->overlay) return;
    FontOverlay& overlay = *record->overlay;
    overlay.setText(text.c_str());
    overlay.setTextOffset(0);
    overlay.revealCounter = 0;
    overlay.revealComplete = 0;
    overlay.revealStep = static_cast<std::uint16_t>(m_typingDelay);
}

void SlideShowScreen::setTextPriority(unsigned id, int priority)
{
    if (SlideShowText* record = findText(id, "setTextPriority")) record->priority = priority;
}

void SlideShowScreen::setTextAlignment(unsigned id, int alignment)
{
    SlideShowText* record = findText(id, "setTextAlignment");
    if (!record || !record->overlay) return;
    FontOverlay& overlay = *record->overlay;
    // Only the alignment bits are exchanged. Bits of the argument outside the mask are dropped, so
    // they cannot change the other flags.
    overlay.flags = static_cast<std::uint8_t>((overlay.flags & ~FontOverlay::FLAG_HALIGN_MASK) |
                                              (alignment & FontOverlay::FLAG_HALIGN_MASK) |
                                              FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED);
}

void SlideShowScreen::clearText(unsigned id)
{
    m_texts.erase(id);
}

// A text that has just been set up or given new words counts as typing until its overlay reports
// the reveal complete. Texts without a font are passed over, as they would otherwise hold the
// prompt back for good.
bool SlideShowScreen::isTypingText() const
{
    for (const auto& [id, text] : m_texts)
        if (text.overlay && !text.overlay->revealComplete) return true;
    return false;
}

bool SlideShowScreen::isPaged() const
{
    // A text of 80 characters whose finished page ends at 50 has more to show; one whose page ends
    // at 80 does not.
    for (const auto& [id, text] : m_texts)
        if (text.overlay && text.overlay->revealComplete && text.overlay->pageEnd < text.overlay->text.size())
            return true;
    return false;
}

void SlideShowScreen::nextPage()
{
    for (auto& [id, text] : m_texts)
        if (text.overlay) text.overlay->nextPage();
}

const SlideShowScreen::SlideShowText* SlideShowScreen::getText(unsigned id) const
{
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? nullptr : &it->second;
}

void SlideShowScreen::loadSprite(unsigned id, const std::string& resource)
{
    // The old sprite has to go first, since the assignment below would overwrite the only pointer
    // the map has to it.
    clearSprite(id);
    NewSpriteObject* sprite = makeSprite(resource);
    m_sprites[id] = sprite;
    add(sprite);
}

void SlideShowScreen::clearSprite(unsigned id)
{
    const auto it = m_sprites.find(id);
    if (it == m_sprites.end()) return;
    safeNuke(it->second);
    m_sprites.erase(it);
}

void SlideShowScreen::clearAllSprites()
{
    for (auto& [id, sprite] : m_sprites)
        safeNuke(sprite);
    m_sprites.clear();
}

NewSpriteObject* SlideShowScreen::getSprite(unsigned id) const
{
    const auto it = m_sprites.find(id);
    return it == m_sprites.end() ? nullptr : it->second;
}

// Empties texts and sprites only; the prompt and the typing delay stay as they are.
void SlideShowScreen::reset()
{
    m_texts.clear();
    clearAllSprites();
}

// ---------------------------------------------------------------- player

SlideShowPlayer::SlideShowPlayer(const ResourceRef<ResourceData, 0>& prompt) : m_main(prompt), m_sub(prompt)
{
    // The variable is program-wide, so building a player turns the prompt back on even if an
    // earlier script had cleared it.
    ScriptPlayer::setGlobalVar("showPrompt", 1);
    m_script.subscribe(this);
    m_main.setCameraIndex(0);
    m_sub.setCameraIndex(0);
}

SlideShowPlayer::~SlideShowPlayer()
{
    reset();
}

void SlideShowPlayer::update()
{
    // The script runs first so that a text it sets in this update already counts as typing below.
    // The result is only recorded here; the prompt sprites are not touched.
    m_script.update(this);
    m_promptWanted = !m_sub.isTypingText() && !m_main.isTypingText() && ScriptPlayer::getGlobalVar("showPrompt") != 0;
}

void SlideShowPlayer::receive(const Event<ScriptEvent>& event)
{
    if (event.getData().code != static_cast<int>(SCRIPT_EVENT_TURN_PAGE)) return;
    m_main.nextPage();
    m_sub.nextPage();
}

// Drops just the free-standing sprite; the screens keep their texts and numbered sprites.
void SlideShowPlayer::reset()
{
    safeNuke(m_sprite);
}

void SlideShowPlayer::enableDelay(unsigned frames)
{
    m_main.setTypingDelay(frames);
    m_sub.setTypingDelay(frames);
}

void SlideShowPlayer::stopEffectsAndPlace(SlideShowScreen& screen, const basic_sVector<int>& pos)
{
    // Each running effect ends as at a natural end: stop hook and finish event.
    EffectStopper stopper;
    // The effects are gathered first and stopped by one event, so the screen's list is not being
    // walked while they end. The position is set last, after whatever the stopping effects do.
    for (TemplateEffect<Object>* effect : screen.getRunningEffects())
        if (auto* stoppable = dynamic_cast<EffectObject*>(effect)) stopper.subscribe(stoppable);
    stopper.send(TemplateEffectStopEvent<Object>{true});
    screen.setPosition(pos);
}

void SlideShowPlayer::setPosMain(const basic_sVector<int>& pos)
{
    stopEffectsAndPlace(m_main, pos);
}
void SlideShowPlayer::setPosSub(const basic_sVector<int>& pos)
{
    stopEffectsAndPlace(m_sub, pos);
}

void SlideShowPlayer::loadBitmap(const std::string& name, bool main, unsigned layer)
{
    if (!theDSLib) return;
    // A configured background manager takes the picture by layer alone, and the choice of screen
    // then plays no part. Only without one does the main flag pick the top or bottom root.
    if (theDSLib->bgManager && theDSLib->bgManager->isConfigured()) {
        theDSLib->bgManager->setBg(layer, name, false);
        return;
    }
    if (Screens* screens = theDSLib->screens) {
        Screen* root = main ? screens->getTopRoot() : screens->getBottomRoot();
        if (root) root->setBg(name.c_str(), static_cast<int>(layer), -1);
    }
}

void SlideShowPlayer::setSprite(bool main, const basic_sVector<int>& pos, const char* resource, bool flipX)
{
    // Both screens share this one sprite, so setting it on one takes it off the other. A null or
    // empty name just clears it.
    safeNuke(m_sprite);
    if (!resource || !*resource) return;
    m_sprite = makeSprite(resource);
    m_sprite->setPosition(pos);
    // The flip bit is written both ways, so the other drawing flags survive whichever way the
    // sprite faces.
    if (BillboardNewSprite* drawable = m_sprite->getSprite())
        drawable->m_flags = static_cast<std::uint8_t>(flipX ? drawable->m_flags | NewSprite::FLIP_H
                                                            : drawable->m_flags & ~NewSprite::FLIP_H);
    m_sprite->playAnim(true, false);
    (main ? m_main : m_sub).add(m_sprite);
}

void SlideShowPlayer::setTextMain(unsigned id, const std::string& text)
{
    m_main.setText(id, stringToWstring(text));
}
void SlideShowPlayer::setTextSub(unsigned id, const std::string& text)
{
    m_sub.setText(id, stringToWstring(text));
}

} // namespace dslib
