#pragma once
// A two-screen presenter. SlideShowPlayer holds a main and a sub
// SlideShowScreen; each screen has numbered texts that type themselves out
// and fall into pages, numbered sprites and a prompt sprite. One more
// free-standing sprite may stand on either screen. The player's script
// ties it to the program-wide variables "showPrompt" and "wipeSpeed", and
// the player turns every page on a script event of code 2 (from its own
// script or any other it is subscribed to).
//
// The screens are members of the player, not its children: the owner puts
// the player and both screens in the scene tree. A screen's own update and
// render do nothing, so its texts are drawn by whoever owns it (getText);
// its sprites are its children and draw as children do. Text ids must be
// set up (setupText) before setText, setTextPriority or setTextAlignment;
// other ids are ignored with a debug line.

#include "dslib/core/Input.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/script/SlideShowScript.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace dslib {

class SlideShowScreen : public Object, public Listener<InputEvent> {
public:
    struct SlideShowText {
        std::unique_ptr<FontOverlay> overlay;
        basic_sVector<int> position; // 20.12
        basic_sVector<int> size;     // 20.12; the height as set up (see setupText)
        std::uint16_t value0 = 0;
        std::uint16_t value1 = 0;
        int priority = 0;
        bool flag = false;
        std::uint8_t byteValue = 0;
    };

    // The prompt sprite is made from the resource (hidden); subscribes to
    // the input service when the table holds one.
    explicit SlideShowScreen(const ResourceRef<ResourceData, 0>& prompt);
    ~SlideShowScreen() override;

    void update() override {}
    void render() override {}
    void receive(const Event<InputEvent>& event) override;

    // A text box at pos of size (whole pixels in 20.12; a negative height
    // is a number of lines). A font that cannot be made leaves no text.
    void setupText(unsigned id, const char* fontFile, const basic_sVector<int>& pos, unsigned short colour,
                   const basic_sVector<int>& size, unsigned short value0, int byteValue, unsigned short value1,
                   bool flag);
    void setText(unsigned id, const std::wstring& text);
    void setTextPriority(unsigned id, int priority);
    // 0x00 left, 0x10 centre, 0x20 right.
    void setTextAlignment(unsigned id, int alignment);
    void clearText(unsigned id);
    bool isTypingText() const;
    bool isPaged() const;
    void nextPage();
    // Null for an id without a text.
    const SlideShowText* getText(unsigned id) const;
    const std::map<unsigned, SlideShowText>& getTexts() const { return m_texts; }

    // A sprite under an id that has one replaces (and deletes) it.
    void loadSprite(unsigned id, const std::string& resource);
    void clearSprite(unsigned id);
    void clearAllSprites();
    NewSpriteObject* getSprite(unsigned id) const;
    NewSpriteObject& getPrompt() { return m_prompt; }

    void setTypingDelay(unsigned frames) { m_typingDelay = static_cast<int>(frames); }
    void reset();

private:
    SlideShowText* findText(unsigned id, const char* operation);

    std::map<unsigned, SlideShowText> m_texts;
    std::map<unsigned, NewSpriteObject*> m_sprites;
    NewSpriteObject m_prompt;
    int m_typingDelay = 2;
};

class SlideShowPlayer : public Object, public Listener<ScriptEvent> {
public:
    explicit SlideShowPlayer(const ResourceRef<ResourceData, 0>& prompt);
    ~SlideShowPlayer() override;

    void update() override;
    void receive(const Event<ScriptEvent>& event) override;

    void reset();
    void enableDelay(unsigned frames);
    void setPosMain(const basic_sVector<int>& pos);
    void setPosSub(const basic_sVector<int>& pos);
    void loadBitmap(const std::string& name, bool main, unsigned layer);
    void setSprite(bool main, const basic_sVector<int>& pos, const char* resource, bool flipX);

    void setTextMain(unsigned id, const std::wstring& text) { m_main.setText(id, text); }
    void setTextSub(unsigned id, const std::wstring& text) { m_sub.setText(id, text); }
    void setTextMain(unsigned id, const std::string& text);
    void setTextSub(unsigned id, const std::string& text);
    void setTextPriorityMain(unsigned id, int priority) { m_main.setTextPriority(id, priority); }
    void setTextPrioritySub(unsigned id, int priority) { m_sub.setTextPriority(id, priority); }
    void setTextAlignmentMain(unsigned id, int alignment) { m_main.setTextAlignment(id, alignment); }
    void setTextAlignmentSub(unsigned id, int alignment) { m_sub.setTextAlignment(id, alignment); }
    void setupTextMain(unsigned id, const char* font, const basic_sVector<int>& pos, unsigned short colour,
                       const basic_sVector<int>& size, unsigned short v0, int b, unsigned short v1, bool flag)
    {
        m_main.setupText(id, font, pos, colour, size, v0, b, v1, flag);
    }
    void setupTextSub(unsigned id, const char* font, const basic_sVector<int>& pos, unsigned short colour,
                      const basic_sVector<int>& size, unsigned short v0, int b, unsigned short v1, bool flag)
    {
        m_sub.setupText(id, font, pos, colour, size, v0, b, v1, flag);
    }
    void clearTextMain(unsigned id) { m_main.clearText(id); }
    void clearTextSub(unsigned id) { m_sub.clearText(id); }

    SlideShowScreen& getMainScreen() { return m_main; }
    SlideShowScreen& getSubScreen() { return m_sub; }
    SlideShowScript& getScript() { return m_script; }
    NewSpriteObject* getSprite() const { return m_sprite; }
    bool isPromptWanted() const { return m_promptWanted; }

private:
    static void stopEffectsAndPlace(SlideShowScreen& screen, const basic_sVector<int>& pos);

    SlideShowScreen m_main;
    SlideShowScreen m_sub;
    SlideShowScript m_script;
    NewSpriteObject* m_sprite = nullptr;
    bool m_promptWanted = false;
};

} // namespace dslib
