#pragma once
// The modal message box: a dialog with a title, a text, a row of up to four
// answer buttons (OK, Cancel, Yes, No) along its bottom edge and the screen
// lock in place from construction, so nothing behind it is touched. Pressing
// an answer sends a QuestionEvent and, with remove-on-answer, lets the parent
// delete the dialog at its next update.
//
// Its look comes from the static members, which the title's start-up sets
// before anything else runs. ms_dialogsOnScreen counts the question dialogs
// that are visible and attached; script players and the cutscene read it so
// that no touch or key reaches what runs under a dialog.

#include "dslib/ui/NewDialog.h"
#include "dslib/ui/NewLabel.h"

#include <cstdint>
#include <vector>

namespace dslib {

struct QuestionEvent {
    std::uint32_t id;
    std::uint32_t answer;
};

// One answer slot; the dialog owns its button.
struct QuestionButton {
    NewButton* button = nullptr;
};

class QuestionDialog : public NewDialog, public Sender<QuestionEvent> {
public:
    enum Answer : unsigned {
        OK = 0,
        CANCEL = 1,
        YES = 2,
        NO = 3,
        ANSWER_COUNT = 4,
    };
    enum VisibleBit : unsigned {
        OK_BIT = 1,
        CANCEL_BIT = 2,
        YES_BIT = 4,
        NO_BIT = 8,
        HIDE_ALL = 0xFFFFFFFFu,
    };
    static constexpr unsigned NO_SOUND = 0xFFFFFFFFu;

    static const char* ms_pDialogBackground;
    static const char* ms_pTitleFont;
    static const char* ms_pTextFont;
    static const char* ms_pOkImage;
    static const char* ms_pCancelImage;
    static const char* ms_pYesImage;
    static const char* ms_pNoImage;
    static std::uint16_t ms_titleColor;
    static std::uint16_t ms_textColor;
    static std::int32_t ms_textKerning;
    static std::int32_t ms_borderWidth;
    static std::uint16_t ms_greyoutColor;
    static std::int32_t ms_greyoutAlpha;
    static bool ms_greyoutOnLock;
    static std::int32_t ms_defaultSFX;
    static bool ms_respectButtonReferencePoints;
    static std::int32_t ms_width;
    static std::int32_t ms_height;
    static std::int32_t ms_posX;
    static std::int32_t ms_posY;
    static int ms_dialogsOnScreen;

    // A sound of NO_SOUND (-1) stands for ms_defaultSFX. Pass names as
    // std::string: a bare string literal converts to bool before it converts
    // to a string, and would pick another form.
    //
    // The look set at start-up: ms_pDialogBackground and the static fonts.
    QuestionDialog(unsigned id, bool removeOnAnswer, bool addToScreen, unsigned sound);
    // A frame with art for the dialog's own minimise/maximise and close buttons.
    QuestionDialog(unsigned id, const std::string& frame, const std::string& minMaxArt, const std::string& closeArt,
                   bool removeOnAnswer, bool addToScreen, unsigned sound);
    QuestionDialog(unsigned id, const std::string& frame, const std::string& textFont, const std::string& titleFont,
                   bool removeOnAnswer, bool addToScreen, bool draggable, unsigned sound);
    QuestionDialog(unsigned id, const std::string& frame, bool removeOnAnswer, bool addToScreen, bool draggable,
                   unsigned sound);
    // The default frame "UI/WarningDialog/warningDialog".
    QuestionDialog(unsigned id, const std::string& titleFont, const std::string& textFont, bool removeOnAnswer,
                   bool addToScreen, unsigned sound);
    ~QuestionDialog() override;

    void setPriority(int priority) override;
    void setParent(Object* parent) override;
    void setVisible(bool visible) override;
    void setBoundingBox(const basic_sBox<int>& box) override;
    void receive(const Event<ButtonEvent>& event) override;

    // Bits OK_BIT..NO_BIT; HIDE_ALL hides every button but keeps the mask.
    void setVisibleButtons(unsigned mask);
    void reposition();
    void lockScreenOnMe(bool greyOut, unsigned short colour, unsigned alpha);
    void concealMe();
    void reparentMe();

    NewButton* getButton(Answer answer) const { return m_slots[answer].button; }
    NewLabel& getTitleLabel() { return m_title; }
    NewLabel& getTextLabel() { return m_text; }
    unsigned getVisibleMask() const { return m_visibleMask; }
    std::size_t getVisibleCount() const { return m_visible.size(); }

private:
    void init(const char* okArt, const char* cancelArt, const char* yesArt, const char* noArt);
    // Every form ends here: init, then the lock with the static grey-out.
    void finishConstruction();
    void addButtonToVisVec(QuestionButton* slot);
    void clearButtonFromVisVec(QuestionButton* slot);

    std::vector<QuestionButton*> m_visible;
    NewLabel m_title;
    NewLabel m_text;
    QuestionButton m_slots[ANSWER_COUNT];
    std::uint32_t m_visibleMask = 0;
    std::uint32_t m_sound;
    std::uint8_t m_removeOnAnswer;
    std::uint8_t m_addToScreen;
    [[maybe_unused]] std::uint8_t m_hasTitle = 1;
};

} // namespace dslib
