/*
 * Runs a small quiz whose answers, levels and hints are written as usage-log records, with further
 * buttons that try other title services. Enter resets the state and builds the screen with only
 * the start button enabled; startActivity enables the other nine and asks the first question. Each
 * Update refreshes the clock, handles touches and then keys, and draws; a touched button reaches
 * its action through buttonSelected. gotAnswer logs the answer, moves the word list or the CYO
 * item on, and calls askQuestion, where mCyoMode picks the source. Exit closes the log records,
 * takes the screen down and saves levels and counters.
 */
#include "OdGameState.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "SampleFrame.h"
#include "app/BaseUtils.h"
#include "app/CAppManager.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "app/CLogFile.h"
#include "app/CMilestones.h"
#include "app/CSystemData.h"
#include "app/LogData.h"
#include "app/OwnFile.h"
#include "app/RTC.h"
#include "app/fopenAtomic.h"
#include "devices/CAudioKSV.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

OdGameState* OdGameState::mState = nullptr;

namespace {

const char* const WORDS[] = {"apple",   "bat",      "cat",       "dog",      "eczema", "fester", "glaucoma",
                             "hair",    "ibex",     "juice",     "kangaroo", "lemon",  "monkey", "nebula",
                             "opulent", "panorama", "queen",     "rat",      "stew",   "tasty",  "under",
                             "vector",  "wasilla",  "xylophone", "yogurt",   "zebra"};
const int WORD_COUNT = sizeof WORDS / sizeof WORDS[0];

const int LEVEL_UP_STREAK = 5;
const int LEVEL_DOWN_STREAK = 4;

// The compiled hint tutorial.
const char* const COMPILED_TUTORIAL_LIBRARY = "libSampleTutorial.so";
const char* const COMPILED_TUTORIAL_ID = "SMP.1.0";

void appendRecord(const LogData::CLogData& record)
{
    CAppManager::Instance()->GetLogFile()->Append(record);
}

// Counters stop at their largest value instead of wrapping to zero.
void bump(std::uint16_t& counter)
{
    if (counter < std::numeric_limits<std::uint16_t>::max()) ++counter;
}

} // namespace

OdGameState::OdGameState() : mDebug(1024)
{}

OdGameState::~OdGameState() = default;

// The activity start and level change records carry this text, so it must be rebuilt after a
// change of level or sublevel and before the record is made. The largest values give
// "65535.65535", eleven characters, one more than fits.
void OdGameState::rewriteLevelText()
{
    // snprintf cuts a text that would not fit the ten characters short.
    const int length = std::snprintf(mLevelText, sizeof mLevelText, "%u.%u", unsigned(mLevel), unsigned(mSublevel));
    // snprintf returns the length the uncut text would have had, so 11 or more means it was cut; a
    // negative result is an error.
    if (length < 0 || length >= int(sizeof mLevelText))
        mDebug.DebugOut(4, "[OdGameState] level text cut to %s\n", mLevelText);
}

Glib::ustring OdGameState::clockText(const std::tm& date)
{
    char text[64];
    // std::tm counts months from 0 and years from 1900, so tm_mon 0 and tm_year 100 print as 01
    // and 2000.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date.tm_mon + 1, date.tm_mday,
                  date.tm_year + 1900, date.tm_hour, date.tm_min, date.tm_sec);
    return text;
}

void OdGameState::Enter(void*)
{
    mDebug.SetDebugLevel(4);
    // The records nest: game, then area, then the activity that startActivity adds. Exit closes
    // them in the reverse order.
    appendRecord(LogData::Pelorin::CGameStart("qp"));
    appendRecord(LogData::Pelorin::CGameAreaStart("gen"));
    ReadGameData();
    mDebug.DebugOut(4, "[OdGameState] GAME STARTED\n\n");

    // Member initialisers run only at construction, so the values are set again here for another
    // visit with the same object.
    mLevel = 1;
    mSublevel = 1;
    mActivityStarted = 0;
    rewriteLevelText();
    mQuestionId = 1000;
    mWrongStreak = mTotalCorrect = mCorrectStreak = 0;

    const Glib::ustring font = samples::prepareInput();
    mPlayerId = PXM::CSystem().GetCurrentPlayerID();
    mDebug.DebugOut(4, "[OdGameState] Got PlayerID: %d\n", int(mPlayerId));
    samples::TitleBar bar = samples::makeTitleBar("Ondrix Sample Project - Game Tests", font);
    mTitleBar = bar.bar;
    mTitle = bar.title;
    mVersion = bar.version;

    const Glib::ustring normal = samples::titleFile("images/buttonSmall.png");
    const Glib::ustring high = samples::titleFile("images/buttonSmallHigh.png");
    const Glib::ustring grey = samples::titleFile("images/buttonSmallGrey.png");
    // The index is both the slot in mButtons and the number buttonSelected switches on, so the two
    // must change together. Buttons are 70 wide and start 75 apart (5, 80, 155, 230), which leaves
    // a gap of 5.
    auto make = [&](int index, const char* caption, int left, int bottom, int enabled) {
        mButtons[index].createButton(normal, high, grey, caption, std::uint16_t(left), std::uint16_t(bottom), 70, 20,
                                     std::uint8_t(enabled));
    };
    make(0, "Activity Start", 5, 195, 1);
    make(5, "Add Badge", 80, 195, 0);
    // The captions of buttons 4 and 1 state a mode, so they must agree with the mCyoMode and
    // mTutorialKind values set beside them; the toggles later change value and caption together.
    make(4, "CYO Off", 155, 195, 0);
    mCyoMode = 0;
    mCyo = std::make_unique<PXM::CCyo>(0);
    make(1, "Tutorial: C++", 230, 195, 0);
    mTutorialKind = 1;
    make(6, "Add Milestone", 5, 170, 0);
    make(7, "Get Milestone", 80, 170, 0);
    mMilestonesText = samples::makeText("Milestones: ", font, 12, 10, 52, 4);
    make(8, "findAudio", 155, 170, 0);
    make(9, "findArt", 230, 170, 0);
    make(2, "CA", 5, 102, 0);
    make(3, "WA", 80, 102, 0);
    mQuestion.clear();
    mQuestionText = samples::makeText("", font, 20, 10, 127, 4);
    mClockText = samples::makeText("time", font, 16, 10, 72, 4);
    mBackground = samples::addPicture("images/bg_game.png", 0, 0, 0);

    // Comes last, when the buttons and texts that the event handlers use have been made.
    samples::listen(&mTouchQueue, mButtonQueue);
}

void OdGameState::Update(CGameStateHandler*)
{
    mDebug.DebugOut(5, "[OdGameState] Begin Update\n");
    CGraphics2D::Instance()->clearBuffer();
    std::tm date{};
    RTC::GetDateStruct(&date);
    mClockText->setText(clockText(date));
    // Input is handled before drawing, so a new question or caption shows in the same frame. When
    // the key loop returns 1, the frame is dropped before anything is drawn or swapped.
    DoTouchEventLoop();
    if (DoKeyEventLoop() == 1) return;
    CDrawManager::Instance()->drawAll();
    mTitle->draw(nullptr);
    mVersion->draw(nullptr);
    for (const OdButton& button : mButtons)
        button.captionText()->draw(nullptr);
    mQuestionText->draw(nullptr);
    mMilestonesText->draw(nullptr);
    mClockText->draw(nullptr);
    CGraphics2D::Instance()->swapBuffer();
    mDebug.DebugOut(5, "[OdGameState] Finished Update\n");
}

int OdGameState::DoKeyEventLoop()
{
    return samples::keyLoop(mButtonQueue, mDebug, "OdGameState", [this](U32 buttons) {
        // This tests one bit of the word, so the hint also works while other buttons are held.
        if (buttons & Corvane::Halvex::kButtonHint) {
            mDebug.DebugOut(4, "\tHINT\n");
            doHint();
        }
    });
}

int OdGameState::DoTouchEventLoop()
{
    return samples::touchLoop(mTouchQueue, mDebug, "OdGameState", mButtons, BUTTON_COUNT,
                              [this](int index) { buttonSelected(index); });
}

void OdGameState::buttonSelected(int index)
{
    mDebug.DebugOut(4, "[OdGameState] button %d selected\n", index);
    switch (index) {
    case 0: startActivity(); break;
    case 1: toggleTutorial(); break;
    case 2: gotAnswer(1); break;
    case 3: gotAnswer(0); break;
    case 4: toggleCYO(); break;
    case 5: addBadge(); break;
    case 6: addMileStone(); break;
    case 7: getMileStone(); break;
    case 8: getAudio(); break;
    case 9: getArt(); break;
    default: mDebug.DebugOut(4, "[OdGameState] Button is not registered...FIXIT!!!\n"); break;
    }
}

void OdGameState::startActivity()
{
    mDebug.DebugOut(4, "[OdGameState] Logging Activity Start\n");
    appendRecord(LogData::Pelorin::CActivityStart("AA", "", mLevelText));
    mActivityStarted = 1;
    mButtons[0].setDisabled();
    mButtons[0].setEnabled(0);
    // Starts at 1 because slot 0 is the start button, which has just been disabled. Look and flag
    // need a call each, as neither sets the other.
    for (int i = 1; i < BUTTON_COUNT; ++i) {
        mButtons[i].setNormal();
        mButtons[i].setEnabled(1);
    }
    // The words must be copied before askQuestion runs; with mWordCount still 0 it would set an
    // empty question.
    getQuestionData();
    mWordIndex = 0;
    askQuestion();
}

void OdGameState::getQuestionData()
{
    // The 26 words go into 30 slots without a check, so the list can grow by four at most before
    // WORD_SLOTS must grow too.
    for (int i = 0; i < WORD_COUNT; ++i)
        mWords[i] = WORDS[i];
    mWordCount = WORD_COUNT;
}

void OdGameState::askQuestion()
{
    if (mCyoMode) {
        // The unique_ptr owns the item GetItem returns and destroys it at the end of this block,
        // so the text is stored in mQuestion first.
        std::unique_ptr<PXM::CCyoItem> item(mCyo ? mCyo->GetItem(mCyoItem) : nullptr);
        // Past the last item (every item complete) there is no question.
        mQuestion = item ? item->GetValue() : Glib::ustring();
    } else {
        mQuestion = mWordIndex < mWordCount ? mWords[mWordIndex] : Glib::ustring();
    }
    if (mQuestionText) mQuestionText->setText(mQuestion);
}

// Logs the answer, updates the counters, then moves on to the next question. The record must be
// made before askQuestion replaces mQuestion. CYO mode returns before the level check, so an
// answer there never changes the sublevel, though it still counts in the streaks.
void OdGameState::gotAnswer(unsigned char correct)
{
    if (correct) {
        mDebug.DebugOut(4, "[OdGameState] Logging CA: %s\n", mQuestion.c_str());
        appendRecord(LogData::Pelorin::CCorrectAnswer(mQuestionId, mQuestion, mQuestion));
        bump(mCorrectStreak);
        bump(mTotalCorrect);
        mWrongStreak = 0;
        if (mCyoMode) {
            // Only an item that exists and has a counter is counted.
            const bool current = mCyo && mCyoItem < mCyo->size() && mCyoItem < CYO_SLOTS;
            if (current) {
                bump(mCyoCounters[mCyoItem]);
                mDebug.DebugOut(4, "[OdGameState] CYO CA # %d of %d\n", int(mCyoCounters[mCyoItem]), int(mCyoRepeat));
                // Equality marks the item on exactly the answer that reaches the count: with
                // mCyoRepeat 3, the third right answer sets status 1. This must come before
                // findNextCyoQuestion, which passes over items whose status is not 0.
                if (mCyoCounters[mCyoItem] == mCyoRepeat) {
                    mDebug.DebugOut(4, "[OdGameState] Completed CYO item %d\n", int(mCyoItem));
                    std::unique_ptr<PXM::CCyoItem> item(mCyo->GetItem(mCyoItem));
                    if (item) item->SetStatus(1);
                }
            }
            findNextCyoQuestion();
            // The search may have switched CYO mode off. askQuestion then goes back to the word at
            // mWordIndex, which CYO answers do not move.
            askQuestion();
            return;
        }
    } else {
        mDebug.DebugOut(4, "[OdGameState] Logging WA: %s\n", mQuestion.c_str());
        appendRecord(LogData::Pelorin::CWrongAnswer(mQuestionId, mQuestion, "icantspell"));
        mCorrectStreak = 0;
        bump(mWrongStreak);
        if (mCyoMode) {
            findNextCyoQuestion();
            askQuestion();
            return;
        }
    }

    // An answer always sets one of the two streaks to 0, so at most one of these branches can
    // apply. From 1.1, the fifth right answer in a row gives 1.2, and both streaks start again.
    if (mCorrectStreak >= LEVEL_UP_STREAK) {
        if (mSublevel < std::numeric_limits<std::uint16_t>::max()) ++mSublevel;
        rewriteLevelText();
        mDebug.DebugOut(4, "[OdGameState] level up to %s\n", mLevelText);
        mCorrectStreak = mWrongStreak = 0;
        mDebug.DebugOut(4, "[OdGameState] Logging Level Up\n");
        appendRecord(LogData::Pelorin::CLevelUp(mLevelText));
    } else if (mWrongStreak >= LEVEL_DOWN_STREAK) {
        // The sublevel is at least 1 here, so the unsigned decrement cannot wrap. From 3 it goes
        // to 2, which is logged; from 1 it reaches 0 and is put back to 1, with no record and the
        // streaks left as they are.
        --mSublevel;
        if (mSublevel == 0) {
            mSublevel = 1;
        } else {
            mCorrectStreak = mWrongStreak = 0;
            rewriteLevelText();
            mDebug.DebugOut(4, "[OdGameState] level down to %s\n", mLevelText);
            mDebug.DebugOut(4, "[OdGameState] Logging Level Down\n");
            appendRecord(LogData::Pelorin::CLevelDown(mLevelText));
        }
    }
    // After the last word, index 25 becomes 26 and wraps to 0, so the list starts over.
    if (++mWordIndex >= mWordCount) mWordIndex = 0;
    askQuestion();
}

// Switches between the word list and the CYO data set. Turning it on looks for an incomplete item
// and logs a start only if there is one; turning it off logs the exit. findNextCyoQuestion also
// calls this to leave the mode when no item is left. Without a loaded data set, mode and caption
// stay unchanged.
void OdGameState::toggleCYO()
{
    mDebug.DebugOut(4, "[OdGameState] TOGGLE CYO from %d\n\n", int(mCyoMode));
    if (!mCyo || !mCyo->IsLoaded()) {
        mDebug.DebugOut(4, "[OdGameState] Did not find a CYO file loaded.");
        return;
    }
    mDebug.DebugOut(4, "[OdGameState] CYO is loaded\n");
    mCyoMode = mCyoMode ? 0 : 1;
    mButtons[4].setCaption(mCyoMode ? "CYO On" : "CYO Off");
    mDebug.DebugOut(4, "[OdGameState] TOGGLE CYO to %d\n\n", int(mCyoMode));
    if (!mCyoMode) {
        exitCYO();
        return;
    }
    const U32 count = mCyo->size();
    // The index is 16 bits; a data set larger than that is walked no further.
    const std::uint16_t n = static_cast<std::uint16_t>(count < 0xFFFFu ? count : 0xFFFFu);
    // n is one past the last index, so it stands for "none found" until the walk below stores an
    // incomplete item.
    mCyoItem = n;
    const S32 id = mCyo->GetID();
    mDebug.DebugOut(4, "[OdGameState] CYO Count: %d\n", int(n));
    // Walking down makes the lowest incomplete index the last one stored. With three items of
    // which only item 0 is complete, mCyoItem goes from 3 to 2 to 1 and stays there.
    for (int i = n - 1; i >= 0; --i) {
        mDebug.DebugOut(5, "[OdGameState] Intializing CYO array: %d\n", i);
        // Right answers are counted from zero each time the mode is turned on. The data set can
        // have more items than there are counters, hence the test.
        if (i < CYO_SLOTS) mCyoCounters[i] = 0;
        if (mCyo->GetStatus(U32(i)) != 0) {
            mDebug.DebugOut(5, "[OdGameState] CYO Item %d is already completed!\n", i);
        } else {
            mDebug.DebugOut(4, "[OdGameState] Got an incomplete CYO item: %d\n", i);
            mCyoItem = std::uint16_t(i);
        }
    }
    if (mCyoItem < n) {
        mDebug.DebugOut(4, "[OdGameState] Logging CYO Start\n");
        appendRecord(LogData::Pelorin::CCyoStart(id, "spelling"));
        const S32 repeat = mCyo->GetCompletionParameters();
        // A negative value becomes 0 here; converted straight to unsigned it would turn into a
        // huge count.
        mCyoRepeat = repeat > 0 ? U32(repeat) : 0;
        mDebug.DebugOut(4, "[OdGameState] CYO questions repeat %d times\n", int(mCyoRepeat));
        askQuestion();
    } else {
        mDebug.DebugOut(4, "[OdGameState] CYO already completed!");
    }
}

// Moves mCyoItem to the next incomplete item and returns 1, or returns 0 after calling toggleCYO
// because no item is left.
int OdGameState::findNextCyoQuestion()
{
    const U32 count = mCyo ? mCyo->size() : 0;
    const std::uint16_t n = static_cast<std::uint16_t>(count < 0xFFFFu ? count : 0xFFFFu);
    // n tries look at each item once and at the current one last, so a single incomplete item is
    // found again. With three items and mCyoItem 2, the order is 0, 1, 2.
    for (std::uint16_t tries = 0; tries < n; ++tries) {
        if (++mCyoItem >= n) mCyoItem = 0;
        std::unique_ptr<PXM::CCyoItem> item(mCyo->GetItem(mCyoItem));
        if (item && item->GetStatus() == 0) return 1;
        mDebug.DebugOut(5, "[OdGameState] CYO Item %d is already completed!", int(mCyoItem));
    }
    toggleCYO();
    return 0;
}

void OdGameState::exitCYO()
{
    mDebug.DebugOut(4, "[OdGameState] Logging CYO Exit\n");
    appendRecord(LogData::Pelorin::CCyoExit(mCyo ? mCyo->GetID() : 0, "spelling"));
}

void OdGameState::toggleTutorial()
{
    mTutorialKind = mTutorialKind ? 0 : 1;
    mButtons[1].setCaption(mTutorialKind ? "Tutorial: C++" : "Tutorial: Flash");
}

void OdGameState::doHint()
{
    // Before the activity starts no question has been asked, so there is nothing to log a hint
    // for.
    if (!mActivityStarted) return;
    mDebug.DebugOut(4, "[OdGameState] Logging Hint Request\n");
    appendRecord(LogData::Pelorin::CHintRequest(mQuestionId, mQuestion));
    const Glib::ustring base = CSystemData::Instance()->GetBaseTutorialPath();
    Glib::ustring path;
    Glib::ustring vars;
    if (mTutorialKind == 0) {
        // Nothing is put between the base path and the file name, so the base has to end in a
        // slash.
        path = base + "TZV_Tutorials.swf";
        vars = "tutorialId=TZV.1.0&myLetter=b";
    } else {
        path = base + COMPILED_TUTORIAL_LIBRARY;
        // The finished text is "tutorialId=SMP.1.0&operand1=12&operand2=6&result=6".
        vars = Glib::ustring("tutorialId=") + COMPILED_TUTORIAL_ID + "&operand1=" + BaseUtils::itoa(12) +
               "&operand2=" + BaseUtils::itoa(6) + "&result=" + BaseUtils::itoa(6);
    }
    mDebug.DebugOut(4, "[OdGameState] Launching tutorial \n");
    mDebug.DebugOut(4, "[OdGameState]  **Tutorial path: %s\n", path.c_str());
    mDebug.DebugOut(4, "[OdGameState]  **Tutorial vars: %s\n", vars.c_str());
    CAppManager::Instance()->PushApp(path, &vars);
}

void OdGameState::addBadge()
{
    mDebug.DebugOut(4, "[OdGameState] Adding Badge for PlayerID: %d\n", int(mPlayerId));
    PXM::CPlayerProfile(mPlayerId).AddBadge(15);
}

void OdGameState::addMileStone()
{
    mDebug.DebugOut(4, "[OdGameState] Adding Milestone\n");
    // Each press logs and adds the same three, milestoneId0 to milestoneId2; nothing here checks
    // whether they were added before.
    for (U16 n = 0; n < 3; ++n) {
        appendRecord(LogData::Pelorin::CAchievementEarned(n));
        CMilestones::Instance()->Add("milestoneId" + std::to_string(n));
    }
}

void OdGameState::getMileStone()
{
    mDebug.DebugOut(4, "[OdGameState] Getting Milestone\n");
    const std::vector<Glib::ustring> list = CMilestones::Instance()->Get();
    Glib::ustring text = "Milestones: ";
    for (std::size_t i = 0; i < list.size(); ++i) {
        mDebug.DebugOut(4, "mID[%d]: %s\n", int(i), list[i].c_str());
        // The separator goes before each entry but the first: a and b give "Milestones: a, b", and
        // an empty list leaves the bare label.
        if (i) text += ", ";
        text += list[i];
    }
    mMilestonesText->setText(text);
}

void OdGameState::getAudio()
{
    mDebug.DebugOut(4, "[OdGameState] Getting Audio\n");
    const Glib::ustring path = CSystemData::Instance()->FindAudio("L_QROM_Zipping_3.ogg");
    mDebug.DebugOut(4, "Got path: %s\n", path.c_str());
    Corvane::Halvex::CAudioKSV().StartAudio(path, 100, 255, 0, nullptr, 0, 1);
}

// Tries only the look-up: the path goes to the debug output and no picture is loaded or drawn.
void OdGameState::getArt()
{
    mDebug.DebugOut(4, "[OdGameState] Getting Art\n");
    const Glib::ustring path = CSystemData::Instance()->FindArt("tutorials_btn_b_up.png");
    mDebug.DebugOut(4, "Got path: %s\n", path.c_str());
}

void OdGameState::SaveGameData()
{
    CSystemData* system = CSystemData::Instance();
    // Written, as every file of the player's folder, only in a folder this
    // title holds: another title's is that one's to write (the claim said so
    // once, on standard error).
    const std::string folder = system->GetBasePath().raw();
    // An empty base path skips the claim, and the write goes ahead.
    if (!folder.empty() && !platform::ClaimOwnFolder(folder)) {
        mDebug.DebugOut(4, "[OdGameState] The player's folder is another title's; gameData is not written\n");
        return;
    }
    Glib::ustring path = system->GetLocalDataPath(system->GetCurrentPlayerID(), system->GetCurrentGamePackageID());
    // The file belongs inside the player's folder, not beside it.
    if (!path.empty() && path[path.size() - 1] != '/') path += '/';
    // A folder of "/p" or "/p/" gives "/p/gameData" either way. An empty path gets no slash, which
    // would otherwise place the file in the root directory.
    path += "gameData";
    mDebug.DebugOut(4, "[OdGameState] Opening %s for writing using Atomic.\n", path.c_str());
    FILE* file = fopenAtomic(path.c_str(), "w");
    if (!file) {
        mDebug.DebugOut(4, "[OdGameState] Error Opening File %s \n", path.c_str());
        return;
    }
    mDebug.DebugOut(4, "[OdGameState] File %s Opened for writing\n", path.c_str());
    std::string status = "[";
    // Writes all 30 counters, so two right answers on item 0 alone give "[2,0,0" and so on. These
    // are the right answers counted for an item, not its completion status.
    for (int i = 0; i < CYO_SLOTS; ++i) {
        if (i) status += ",";
        status += std::to_string(mCyoCounters[i]);
    }
    status += "]";
    if (std::fprintf(file, " level=%d\n sublevel=%d\n cyoStatus=%s\n", int(mLevel), int(mSublevel), status.c_str()) <=
        0)
        mDebug.DebugOut(4, "[OdGameState] Error writing content to file.\n");
    fcloseAtomic(file);
}

void OdGameState::Exit()
{
    // The activity is closed only if startActivity opened one, which keeps the start and exit
    // records paired.
    if (mActivityStarted) appendRecord(LogData::Pelorin::CActivityExit(mTotalCorrect, 3));
    appendRecord(LogData::Pelorin::CGameAreaExit());
    appendRecord(LogData::Pelorin::CGameExit());
    CDrawManager* manager = CDrawManager::Instance();
    manager->remove(mTitleBar);
    manager->remove(mBackground);
    manager->deleteAll();
    samples::stopListening(&mTouchQueue, mButtonQueue);
    SaveGameData();
    // Enter makes a new one; until then the CYO methods test for null.
    mCyo.reset();
}

void OdGameState::Suspend()
{
    samples::suspend(mDebug, "OdGameState", &mTouchQueue, mButtonQueue);
}

void OdGameState::Resume()
{
    samples::resume(mDebug, "OdGameState", &mTouchQueue, mButtonQueue);
}
