#pragma once
// The sample test bench of the platform's title services: usage-log records
// of a game, a game area and an activity; a word quiz answered with "CA" and
// "WA" that moves the sublevel up after five right and down after four wrong
// (never below 1); questions from the platform's CYO data set; hint
// tutorials; badges, milestones, art and audio look-ups; a live clock; and a
// three-line "gameData" file written into the player's data folder on exit.

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "app/CBillboard.h"
#include "app/CGameStateBase.h"
#include "app/CText.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"
#include "samples/OdButton.h"
#include "title/CCyo.h"

class OdGameState : public CGameStateBase {
public:
    static const int BUTTON_COUNT = 10;
    static const int WORD_SLOTS = 30;
    static const int CYO_SLOTS = 30;

    OdGameState();
    ~OdGameState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* userData) override;
    void Update(CGameStateHandler* handler) override;
    void Exit() override;

    int DoKeyEventLoop();
    int DoTouchEventLoop();
    void buttonSelected(int index);

    void startActivity();
    void toggleTutorial();
    void gotAnswer(unsigned char correct);
    void toggleCYO();
    void exitCYO();
    int findNextCyoQuestion();
    void askQuestion();
    void getQuestionData();
    void addBadge();
    void addMileStone();
    void getMileStone();
    void getAudio();
    void getArt();
    void doHint();
    void SaveGameData();
    void ReadGameData() {}

    // "MM/DD/YYYY hh:mm:ss" of a calendar record.
    static Glib::ustring clockText(const std::tm& date);

    const char* levelText() const { return mLevelText; }
    std::uint16_t sublevel() const { return mSublevel; }
    const Glib::ustring& question() const { return mQuestion; }
    const OdButton& button(int index) const { return mButtons[index]; }
    const boost::shared_ptr<CText>& milestonesText() const { return mMilestonesText; }
    const boost::shared_ptr<CText>& clock() const { return mClockText; }
    std::uint8_t cyoMode() const { return mCyoMode; }
    std::uint16_t cyoItem() const { return mCyoItem; }
    std::uint16_t cyoCounter(int item) const { return mCyoCounters[item]; }

    static OdGameState* mState;

private:
    void rewriteLevelText();

    Corvane::Halvex::CDebugKSV mDebug;
    tPlayerID mPlayerId = 0;
    boost::shared_ptr<CBillboard> mTitleBar;
    boost::shared_ptr<CText> mTitle;
    boost::shared_ptr<CText> mVersion;
    boost::shared_ptr<CText> mQuestionText;
    boost::shared_ptr<CText> mMilestonesText;
    boost::shared_ptr<CText> mClockText;
    boost::shared_ptr<CBillboard> mBackground;
    OdButton mButtons[BUTTON_COUNT];
    Corvane::Halvex::CTouchEventQueue mTouchQueue;
    Corvane::Halvex::CButtonEventQueue mButtonQueue;
    std::uint8_t mTutorialKind = 1;
    std::uint8_t mCyoMode = 0;
    std::uint8_t mActivityStarted = 0;
    char mLevelText[11] = "1.1";
    std::uint16_t mLevel = 1;
    std::uint16_t mSublevel = 1;
    std::uint16_t mTotalCorrect = 0;
    std::uint16_t mCorrectStreak = 0;
    std::uint16_t mWrongStreak = 0;
    std::uint16_t mQuestionId = 1000;
    std::array<Glib::ustring, WORD_SLOTS> mWords;
    Glib::ustring mQuestion;
    std::uint16_t mWordIndex = 0;
    std::uint16_t mWordCount = 0;
    std::unique_ptr<PXM::CCyo> mCyo;
    std::uint16_t mCyoItem = 0;
    std::array<std::uint16_t, CYO_SLOTS> mCyoCounters{};
    std::uint32_t mCyoRepeat = 0;
};
