#pragma once
// A framed window: a border panel with a title bar that can drag it, a client
// area that receives everything added to the dialog, a minimise/maximise
// button, a close button and a screen lock that catches touches outside the
// window. State changes asked for with notify reach listeners as DialogEvent;
// the dialog's own buttons change the state at once and never notify.
//
// Content added with add() lives in the client area, so minimising hides it.
// A closed dialog stays in the scene, hidden and inactive, until its owner
// removes it. With keep-on-screen set (the default) every position is
// corrected so that the dialog's box stays on the screen where it fits.

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Sender.h"
#include "dslib/ui/Button.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/Lock.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewButton.h"

#include <cstdint>
#include <string>

namespace dslib {

class NewDialog;

struct DialogState {
    enum Type {
        MAXIMIZED = 0,
        MINIMIZED = 1,
        MAXIMIZING = 2,
        MINIMIZING = 3,
        CLOSING = 4,
        CLOSED = 5,
    };
    static const char* name(unsigned type);
};

struct DialogEvent {
    NewDialog* dialog;
    std::uint32_t id;
    std::uint8_t state;
};

class NewDialog : public NewBorderPanel, public Sender<DialogEvent>, public Listener<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 10;
    static constexpr std::uint32_t TITLE_ID = 5012;
    static constexpr std::uint32_t CLOSE_ID = 5013;
    static constexpr std::uint32_t MIN_MAX_ID = 5014;

    // The invisible title bar: dragging it drags the dialog. A legacy button
    // without art, so its box is the one the dialog gives it.
    class TitleButton : public Button {
    public:
        TitleButton();
        void dragging(const InputEvent& event, Object* target) override;
    };

    NewDialog(unsigned id, const std::string& resource, bool draggable);
    NewDialog(unsigned id, const std::string& resource, const std::string& minMaxArt, const std::string& closeArt,
              bool draggable);
    ~NewDialog() override;

    bool instanceOf(unsigned id) const override;
    void update() override {}
    void add(Object* child) override;
    void remove(Object* child) override;
    void render() override;
    void setPosition(const basic_sVector<int>& position) override;
    void setBoundingBox(const basic_sBox<int>& box) override;
    void startDragging(const InputEvent&) override {}
    void dragging(const InputEvent&, Object*) override {}
    void endDragging(const InputEvent&, Object*) override {}
    std::string toString() const override;

    virtual void setState(DialogState::Type type, bool notify);
    virtual void clear();
    void receive(const Event<ButtonEvent>& event) override;

    void init();
    void setHorCentered();
    void setVertCentered();

    DialogState::Type getState() const { return static_cast<DialogState::Type>(m_state); }
    Component& getClientArea() { return m_clientArea; }
    Lock& getLock() { return m_lock; }
    TitleButton& getTitleButton() { return m_titleButton; }
    NewButton& getMinMaxButton() { return m_minMaxButton; }
    NewButton& getCloseButton() { return m_closeButton; }

    // With grey-out-on-lock also set, the screen is greyed under the dialog.
    void setLockOn(bool on) { m_lockOn = on ? 1 : 0; }
    bool isLockOn() const { return m_lockOn != 0; }
    void setGreyOutOnLock(bool on) { m_greyOutOnLock = on ? 1 : 0; }
    void setGreyOut(std::uint16_t colour, std::uint8_t alpha) { m_greyOutColour = colour, m_greyOutAlpha = alpha; }
    void setKeepOnScreen(bool keep) { m_keepOnScreen = keep ? 1 : 0; }

private:
    void build(bool draggable);
    bool isPart(const Object* child) const;

    std::uint32_t m_state = DialogState::MAXIMIZED;
    Component m_clientArea;
    Lock m_lock;
    // (0, 0)-(-1, 20): a negative maximum stands for the dialog box's own.
    basic_sBox<int> m_titleBarBox{basic_sVector<int>::fromRaw(0, 0, 0),
                                  basic_sVector<int>::fromRaw(-fx::ONE, 20 * fx::ONE, 0)};
    TitleButton m_titleButton;
    NewButton m_minMaxButton;
    NewButton m_closeButton;
    std::uint16_t m_greyOutColour = 0;
    std::uint8_t m_greyOutAlpha = 0;
    std::uint8_t m_greyOutOnLock = 0;
    std::uint8_t m_lockOn = 0;
    std::uint8_t m_keepOnScreen = 1;
};

} // namespace dslib
