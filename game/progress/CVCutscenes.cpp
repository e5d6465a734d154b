/*
 * Turns fixed lists of voice lines into queued cutscene steps. Each progression script passes its
 * lines, in spoken order, to playConversation, which matches them to the given actors, queues the
 * talking and ends with the completion callback. The default callback writes the progress to the
 * save record, so a script that is not queued leaves no mark there.
 */
#include "game/progress/CVCutscenes.h"

#include <initializer_list>

#include "game/foundation/CVActor.h"
#include "game/foundation/Cast.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "game/foundation/ics/Cutscene.h"
#include <vo/Lines.h>

namespace game {

namespace {

// A conversation's lines, each said by the actor of its own voice among the
// scene's actors; played only when every voice has its actor there.
void playConversation(const CVCutscenes::Actors& actors, std::initializer_list<vo::AnyLine> lines)
{
    Cast cast;
    for (CVActor* actor : actors)
        cast.add(actor);
    // Every line is checked before the first step is queued, so a missing speaker drops the whole
    // conversation instead of leaving it half played.
    for (const vo::AnyLine& line : lines)
        if (!cast.actorOf(line)) return;
    if (!the.cutscene) return;
    the.cutscene->begin();
    for (const vo::AnyLine& line : lines)
        cast.say(line, CVActor::STATE_TALK, 20, false);
    // Queued after the last line, so the conversation is not recorded before its lines have had
    // their turn.
    the.cutscene->callback(CVCutscenes::ms_completeCallback, nullptr, nullptr);
}

} // namespace

CVActor* CVCutscenes::findActorOfType(unsigned type, const Actors& actors)
{
    for (CVActor* actor : actors)
        if (actor && actor->instanceOf(type)) return actor;
    // The search skips null entries, but this fallback hands back the first entry as it stands.
    return actors.empty() ? nullptr : actors.front();
}

void CVCutscenes::progressionCutscene1(const Actors& actors)
{
    playConversation(actors, {vo::Learn5_Bront_1, vo::Learn5_Klom_2, vo::Learn5_Bront_3, vo::Learn5_Bront_4,
                              vo::Learn5_Klom_5, vo::Learn5_Klom_6});
}

void CVCutscenes::progressionCutscene2(const Actors& actors)
{
    playConversation(actors, {vo::Learn10_Fennet_1, vo::Global_Klom_Yeah_1, vo::Learn10_Fennet_3, vo::Learn10_Klomper_5,
                              vo::Learn10_Fennet_6});
}

void CVCutscenes::progressionCutscene3(const Actors& actors)
{
    playConversation(actors, {vo::Learn15_Nubbo_1, vo::Learn15_Klomper_2, vo::Learn15_Nubbo_3, vo::Learn15_Klomper_4,
                              vo::Learn15_Nubbo_5, vo::Global_Klom_Yeah_1, vo::Learn15_Klomper_7});
}

void CVCutscenes::progressionCutscene4(const Actors& actors)
{
    playConversation(actors, {vo::Learn20_Fennet_1, vo::Learn20_Klomper_2, vo::Learn20_Fennet_3, vo::Global_Klom_Wow,
                              vo::Learn20_Fennet_5, vo::Learn20_Klomper_6, vo::Learn20_Klomper_7});
}

void CVCutscenes::recordConversationPlayed(void*)
{
    // The letter index is read when the callback runs, not when the script was queued.
    if (the.save) the.save->setHighestLevelProgressCutsceneHasBeenPlayedFor(the.save->getCurAssemblyLineLetterIdx());
}

} // namespace game
