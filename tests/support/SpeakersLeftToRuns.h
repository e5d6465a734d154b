#pragma once
// The title's call sites whose line or character the source check of the
// speakers (tests/data/SpeakersTest.cpp) cannot read: a line built from the
// letter being taught or picked from a table of records, or a character
// picked at run time. Each is checked where the line is said instead, in
// every whole-title run (tests/game/support/TitleLoop.h), and each names a
// run of tests/game/flow/TranscriptTest.cpp that reaches it and a line it
// says there: the run fails when that line was not said by that character.

namespace speakerstest {

struct LeftToRuns {
    const char* file;      // from the source folder
    const char* function;  // as the source declares it
    const char* character; // who says the line in the run: "Fennet"
    const char* line;      // a line the call site says in the run, or the start of its name
    const char* run;       // the TranscriptTest test that reaches it
};

inline constexpr LeftToRuns kLeftToRuns[] = {
    // A mascot tapped answers with its machine's line, from the table of hosts.
    {"game/hub/FactoryLevel.cpp", "FactoryLevel::answerTouches", "Nubbo", "Factory_Nubbo_Vaultrix_Yes",
     "Transcript.TheStoryAndTheHubAsTheChildHearsThem"},
    // A mascot met for the first time welcomes the companion, from the same table.
    {"game/hub/FactoryLevel.cpp", "FactoryLevel::speakBesideTheNearMascot", "Nubbo", "h_NB_HelloThrChckOtThsClMchnIt_3",
     "Transcript.TheStoryAndTheHubAsTheChildHearsThem"},
    // A conversation's lines go to the companion or to the mascot it is given.
    {"game/progress/CVCutscenes.cpp", "playConversation", "Bront", "Learn5_Bront_1",
     "Transcript.TheHubsScenesAsTheChildHearsThem"},
};

} // namespace speakerstest
