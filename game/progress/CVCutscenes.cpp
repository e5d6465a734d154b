#include "game/progress/CVCutscenes.h"

#include <initializer_list>
#include <utility>

#include "game/foundation/CVActor.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "game/foundation/ics/Cutscene.h"

namespace game {

namespace {

// One line of a conversation: the companion or the mascot speaks.
enum Speaker { COMPANION, MASCOT };
using Line = std::pair<Speaker, const char*>;

void playConversation(const CVCutscenes::Actors& actors, unsigned mascotClass, std::initializer_list<Line> lines)
{
    CVActor* companion = CVCutscenes::findActorOfType(CVCutscenes::KLOMPER_CLASS, actors);
    CVActor* mascot = CVCutscenes::findActorOfType(mascotClass, actors);
    if (!companion || !mascot || !the.cutscene) return;
    the.cutscene->begin();
    for (const Line& line : lines)
        (line.first == COMPANION ? companion : mascot)->say(line.second, CVActor::STATE_TALK, 20, false);
    the.cutscene->callback(CVCutscenes::ms_completeCallback, nullptr, nullptr);
}

} // namespace

CVActor* CVCutscenes::findActorOfType(unsigned type, const Actors& actors)
{
    for (CVActor* actor : actors)
        if (actor && actor->instanceOf(type)) return actor;
    return actors.empty() ? nullptr : actors.front();
}

void CVCutscenes::progressionCutscene1(const Actors& actors)
{
    playConversation(actors, BRONT_CLASS,
                     {{MASCOT, "Learn5_Bront_1"},
                      {COMPANION, "Learn5_Klom_2"},
                      {MASCOT, "Learn5_Bront_3"},
                      {MASCOT, "Learn5_Bront_4"},
                      {COMPANION, "Learn5_Klom_5"},
                      {COMPANION, "Learn5_Klom_6"}});
}

void CVCutscenes::progressionCutscene2(const Actors& actors)
{
    playConversation(actors, FENNET_CLASS,
                     {{MASCOT, "Learn10_Fennet_1"},
                      {COMPANION, "Global_Klom_Yeah_1"},
                      {MASCOT, "Learn10_Fennet_3"},
                      {COMPANION, "Learn10_Klomper_5"},
                      {MASCOT, "Learn10_Fennet_6"}});
}

void CVCutscenes::progressionCutscene3(const Actors& actors)
{
    playConversation(actors, NUBBO_CLASS,
                     {{MASCOT, "Learn15_Nubbo_1"},
                      {COMPANION, "Learn15_Klomper_2"},
                      {MASCOT, "Learn15_Nubbo_3"},
                      {COMPANION, "Learn15_Klomper_4"},
                      {MASCOT, "Learn15_Nubbo_5"},
                      {COMPANION, "Global_Klom_Yeah_1"},
                      {COMPANION, "Learn15_Klomper_7"}});
}

void CVCutscenes::progressionCutscene4(const Actors& actors)
{
    playConversation(actors, FENNET_CLASS,
                     {{MASCOT, "Learn20_Fennet_1"},
                      {COMPANION, "Learn20_Klomper_2"},
                      {MASCOT, "Learn20_Fennet_3"},
                      {COMPANION, "Global_Klom_Wow"},
                      {MASCOT, "Learn20_Fennet_5"},
                      {COMPANION, "Learn20_Klomper_6"},
                      {COMPANION, "Learn20_Klomper_7"}});
}

void CVCutscenes::recordConversationPlayed(void*)
{
    if (the.save) the.save->setHighestLevelProgressCutsceneHasBeenPlayedFor(the.save->getCurAssemblyLineLetterIdx());
}

} // namespace game
