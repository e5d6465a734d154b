#pragma once

// The on-screen property editor and scrolling debug console. Neither draws,
// takes input or keeps messages on this device; the console only remembers
// whether it is visible and which screen configuration it uses. Both leave
// every input sender they listen to when destroyed.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/tools/DebugStream.h"

#include <cstdint>
#include <list>
#include <string>

namespace dslib {

class PropertyManager : public Listener<InputEvent> {
public:
    PropertyManager() = default;
    ~PropertyManager() override = default;

    void linkToInput(Input*) {}
    void setFont(ResourceRef<BinaryResourceData, 1>, unsigned, unsigned) {}
    void setFont(const char*, unsigned, unsigned) {}
    void clearFont() {}
    void update() {}
    void receive(const Event<InputEvent>&) override {}
    void render() {}
};

class ConsoleManager : public Listener<InputEvent> {
public:
    ConsoleManager() = default;
    ~ConsoleManager() override = default;

    void receive(const Event<InputEvent>&) override {}
    void render() {}
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // Kept only when its two lowest bits are not both clear.
    void setScreenConfig(unsigned flags);
    unsigned getScreenConfig() const { return m_screenConfig; }
    static bool debugMessageHook(Debug::DebugLevel, const char*, int) { return false; }
    void setConfigFlags(unsigned) {}
    void preTransition() {}
    void postTransition() {}
    void addMessage(const char*, bool) {}
    void addMessage(const std::string&, bool) {}
    void addMessage(const wchar_t*, bool) {}
    void addMessage(const std::wstring&, bool) {}
    void clearMessages() {}
    void setDimensions(const basic_sVector<int>&) {}
    void setBGOpacity(int) {}
    void setTextOpacity(int) {}
    void setScrollSpeed(int) {}
    void createText() {}
    void destroyText() {}
    void checkTextOverflow(bool) {}
    void updateText() {}
    const std::list<std::wstring>& getMessages() const { return m_messages; }

private:
    bool m_visible = false;
    unsigned m_screenConfig = 3;
    std::list<std::wstring> m_messages;
};

} // namespace dslib
