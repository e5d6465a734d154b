// The four letter-progress conversations: each script's exact steps, who
// speaks each line in which talk state, the fallback speaker and the record
// of the conversation once the queue has played it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../foundation/CutsceneFixture.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/Save.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/progress/CVCutscenes.h"

namespace progress_conversation_test {

namespace {

using game::CVActor;
using game::CVCutscenes;
using game::ics::Cutscene;

// One queued step as the test reads it back.
struct Step {
    // Begin and callback steps have no speaker, line or delay to read, so they keep these values.
    Cutscene::SegmentType type = Cutscene::SEGMENT_BEGIN;
    const game::GameActor* speaker = nullptr;
    std::string line;
    unsigned talkState = 0;
    int delay = 0;
};

// Owns the engine and the four characters. Queued dialog steps point at the characters without
// owning them, so the engine has to be emptied before they go.
class ProgressConversation : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        // The scripts are static functions that take only the actor list, so they reach their
        // queue through this table entry.
        game::the.cutscene = &engine;
        for (const char* folder :
             {"characters/klomper/", "characters/bront/", "characters/fennet/", "characters/nubbo/"})
            for (const char* suffix : {"idle", "idle2", "talk1", "talk2", "talk3", "ca1", "wa1", "front_talk"})
                sprite(std::string(folder) + suffix, {4, 4});
        klomper = std::make_unique<game::Klomper>(actortest::px(40, 100), "characters/klomper/");
        bront = std::make_unique<game::Bront>(actortest::px(80, 100), "characters/bront/");
        fennet = std::make_unique<game::Fennet>(actortest::px(120, 100), "characters/fennet/");
        nubbo = std::make_unique<game::Nubbo>(actortest::px(160, 100), "characters/nubbo/");
    }
    void TearDown() override
    {
        // Terminating comes first because steps still in the queue hold plain pointers to the
        // characters reset below.
        engine.terminate();
        game::the.cutscene = nullptr;
        // The playback test stores the address of a record on its own stack here, and that record
        // is gone by the time this runs.
        game::the.save = nullptr;
        klomper.reset();
        bront.reset();
        fennet.reset();
        nubbo.reset();
        CutsceneTest::TearDown();
    }
    // Reads the queue from the front, emptying it.
    std::vector<Step> drain()
    {
        std::vector<Step> steps;
        // The segment is deleted at the end of each pass, so its values are copied into the step
        // before that. A null front segment means the queue is empty and ends the loop.
        while (const Cutscene::Segment* s = engine.getFrontSegment()) {
            Step step;
            step.type = s->type;
            if (s->type == Cutscene::SEGMENT_ACTOR_DIALOG) {
                // The cast is unchecked, so the type tag alone decides which fields may be read.
                const auto* d = static_cast<const Cutscene::ActorDialogSegment*>(s);
                step.speaker = d->actor;
                step.line = d->line;
                step.talkState = d->talkState;
            } else if (s->type == Cutscene::SEGMENT_DELAY) {
                step.delay = static_cast<const Cutscene::DelaySegment*>(s)->frames;
            }
            steps.push_back(step);
            engine.deleteFrontSegment();
        }
        return steps;
    }

    Cutscene engine;
    std::unique_ptr<game::Klomper> klomper;
    std::unique_ptr<game::Bront> bront;
    std::unique_ptr<game::Fennet> fennet;
    std::unique_ptr<game::Nubbo> nubbo;
};

// A line of a script: true when the companion says it.
struct Line {
    bool companion;
    const char* name;
};

TEST_F(ProgressConversation, EachScriptQueuesBeginThenEveryLineAfterADelayThenTheCallback)
{
    struct Script {
        const char* name;
        void (*play)(const CVCutscenes::Actors&);
        int mascot; // 0 Bront, 1 Fennet, 2 Nubbo
        std::vector<Line> lines;
    };
    const std::vector<Script> scripts = {
        {"letter 5",
         &CVCutscenes::progressionCutscene1,
         0,
         {{false, "Learn5_Bront_1"},
          {true, "Learn5_Klom_2"},
          {false, "Learn5_Bront_3"},
          {false, "Learn5_Bront_4"},
          {true, "Learn5_Klom_5"},
          {true, "Learn5_Klom_6"}}},
        {"letter 10",
         &CVCutscenes::progressionCutscene2,
         1,
         {{false, "Learn10_Fennet_1"},
          {true, "Global_Klom_Yeah_1"},
          {false, "Learn10_Fennet_3"},
          {true, "Learn10_Klomper_5"},
          {false, "Learn10_Fennet_6"}}},
        {"letter 15",
         &CVCutscenes::progressionCutscene3,
         2,
         {{false, "Learn15_Nubbo_1"},
          {true, "Learn15_Klomper_2"},
          {false, "Learn15_Nubbo_3"},
          {true, "Learn15_Klomper_4"},
          {false, "Learn15_Nubbo_5"},
          {true, "Global_Klom_Yeah_1"},
          {true, "Learn15_Klomper_7"}}},
        {"letter 20",
         &CVCutscenes::progressionCutscene4,
         1,
         {{false, "Learn20_Fennet_1"},
          {true, "Learn20_Klomper_2"},
          {false, "Learn20_Fennet_3"},
          {true, "Global_Klom_Wow"},
          {false, "Learn20_Fennet_5"},
          {true, "Learn20_Klomper_6"},
          {true, "Learn20_Klomper_7"}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        CVActor* mascots[3] = {bront.get(), fennet.get(), nubbo.get()};
        // The hub passes the companion first; a bystander in the list changes nothing.
        CVActor* bystander = script.mascot == 2 ? static_cast<CVActor*>(bront.get()) : nubbo.get();
        // The mascot stands last, behind another mascot, so a script that picked its speaker by
        // position would give the lines to the bystander.
        const CVCutscenes::Actors actors = {klomper.get(), bystander, mascots[script.mascot]};
        script.play(actors);
        const std::vector<Step> steps = drain();
        // One begin, a delay and a line for each entry, and one callback: letter 5 has six lines,
        // so 2 + 2 * 6 = 14 steps. A wrong count must end the test here, since the indexing below
        // relies on it.
        ASSERT_EQ(steps.size(), 2 + 2 * script.lines.size());
        EXPECT_EQ(steps.front().type, Cutscene::SEGMENT_BEGIN);
        EXPECT_EQ(steps.back().type, Cutscene::SEGMENT_CALLBACK);
        for (std::size_t i = 0; i < script.lines.size(); ++i) {
            SCOPED_TRACE(script.lines[i].name);
            // The pairs start right after the begin step: entry 0 sits at steps 1 and 2, and entry
            // 5 of letter 5 at steps 11 and 12, just before the callback at 13.
            const Step& delay = steps[1 + 2 * i];
            const Step& line = steps[2 + 2 * i];
            EXPECT_EQ(delay.type, Cutscene::SEGMENT_DELAY);
            EXPECT_EQ(delay.delay, 20);
            EXPECT_EQ(line.type, Cutscene::SEGMENT_ACTOR_DIALOG);
            EXPECT_EQ(line.line, script.lines[i].name);
            if (script.lines[i].companion) {
                EXPECT_EQ(line.speaker, klomper.get());
                // The companion may speak in any of three talk states, while a mascot is held to
                // exactly 7.
                EXPECT_TRUE(line.talkState == 7 || line.talkState == 26 || line.talkState == 27) << line.talkState;
            } else {
                EXPECT_EQ(line.speaker, mascots[script.mascot]);
                EXPECT_EQ(line.talkState, 7u);
            }
        }
    }
}

TEST_F(ProgressConversation, AMissingMascotLeavesItsLinesToTheFirstActorAndAnEmptyListQueuesNothing)
{
    // With no Nubbo in the list the search falls back to the first entry. Null is the answer for
    // an empty list, as the third check shows.
    EXPECT_EQ(CVCutscenes::findActorOfType(CVCutscenes::NUBBO_CLASS, {klomper.get(), fennet.get()}), klomper.get());
    EXPECT_EQ(CVCutscenes::findActorOfType(CVCutscenes::FENNET_CLASS, {klomper.get(), fennet.get()}), fennet.get());
    EXPECT_EQ(CVCutscenes::findActorOfType(CVCutscenes::KLOMPER_CLASS, {}), nullptr);

    // Letter 15 needs Nubbo, who is absent. Fennet is there but must not stand in: all seven lines
    // go to the first actor.
    CVCutscenes::progressionCutscene3({klomper.get(), fennet.get()});
    for (const Step& step : drain())
        if (step.type == Cutscene::SEGMENT_ACTOR_DIALOG) {
            EXPECT_EQ(step.speaker, klomper.get()) << step.line;
        }

    CVCutscenes::progressionCutscene1({});
    EXPECT_FALSE(engine.isPlaying());
}

TEST_F(ProgressConversation, PlayedToTheEndItRecordsTheLetterAndGivesInputBack)
{
    save::Save record;
    game::the.save = &record;
    // Ten steps bring the line to this conversation's letter while the record still says 5, so a
    // later 10 has to come from the playback.
    for (int i = 0; i < 10; ++i)
        record.incrementAssemblyLineLetterIdx();
    record.setHighestLevelProgressCutsceneHasBeenPlayedFor(5);

    CVCutscenes::progressionCutscene2({klomper.get(), fennet.get()});
    // The frame limit turns a queue that never finishes into a failed check below instead of an
    // endless loop.
    for (int frame = 0; frame < 400 && engine.isPlaying(); ++frame) {
        engine.update();
        // The update that ends the conversation may already have recorded the letter, so the check
        // for the old value must not run after it.
        if (!engine.isPlaying()) break;
        EXPECT_EQ(record.getHighestLevelProgressCutsceneHasBeenPlayedFor(), 5u) << "recorded only at the end";
        finishVoice();
        klomper->update();
        fennet->update();
    }
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(record.getHighestLevelProgressCutsceneHasBeenPlayedFor(), 10u);
    EXPECT_TRUE(inputOn());
}

} // namespace

} // namespace progress_conversation_test
