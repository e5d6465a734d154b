/*
 * Runs a queue of scripted steps, each carrying three function pointers: a completion test, a
 * start and an end. The public calls build a step and hand it to queueSegment, which owns it from
 * then on and starts it at once if it is alone in the queue. After that, update tests the front
 * step, ends and removes it when complete, and starts the one behind it, looping until a step has
 * to wait. Callbacks may change the queue in the middle of this, so m_removals tells update when
 * the step it holds may be gone.
 */
#include "game/foundation/ics/Cutscene.h"

#include <cstdlib>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Object.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/TitleSound.h"

namespace game {
namespace ics {

// One counter serves all delay steps, because only the front step runs and each delay overwrites
// the value when it starts.
std::int32_t Cutscene::ms_delayRemaining = 0;
// True from the end of a Begin step until endMajorCutscene runs; while it is set, this engine owes
// the player an input enable.
bool Cutscene::ms_callEndMajorCutsceneOnQueueEmpty = false;

namespace {

using Segment = Cutscene::Segment;

// Voice lines and effects named without ".wav" or ".ogg" are ".ogg" files.
std::string withExtension(const std::string& name)
{
    // The length test also keeps the substr below in range. "a.wav" has five characters and is
    // kept as it is, while "door" has four and becomes "door.ogg".
    if (name.size() <= 4) return name + ".ogg";
    const std::string tail = name.substr(name.size() - 4);
    return tail == ".wav" || tail == ".ogg" ? name : name + ".ogg";
}

// A missing sprite counts as not running, so a step waiting on one completes instead of holding
// the queue.
bool spriteAnimRunning(const dslib::NewSpriteObject* sprite)
{
    return sprite && sprite->isAnimPlaying();
}

// The resource is set before playAnim so that the new animation is the one that plays. The second
// playAnim argument is the reverse flag, off for character animations.
void bindAndPlay(dslib::NewSpriteObject* sprite, const Cutscene::AnimRef& anim, bool loop)
{
    if (!sprite) return;
    sprite->setResource(anim, true);
    sprite->playAnim(loop, false);
}

// Puts the actor into a state, unless it is in it already.
void playAnim(const Cutscene::ActorSegment* s, unsigned state)
{
    if (s->actor && s->actor->getCurrentAnimState() != state) s->ops->setState(s->actor, state);
}

// Checked downcast by type tag: a step with another tag gives null, which the callers treat as
// nothing to do or already complete. The tag is a separate parameter because SoundSegment serves
// both SEGMENT_DIALOG and SEGMENT_SFX.
template <typename T, Cutscene::SegmentType TYPE>
const T* as(const Segment* s)
{
    return s->type == TYPE ? static_cast<const T*>(s) : nullptr;
}

bool noWait(const Segment*)
{
    return true;
}
// Fills the start or end slot of a step that has nothing to do there, since update and
// queueSegment call those pointers without a null test.
void noAction(const Segment*)
{}

// Holds a Begin step until the game's state transition is idle. With no service table or no game
// there is nothing to wait for, and the step passes.
bool isGameStateTransitionComplete(const Segment*)
{
    const dslib::BaseGame* game = theDSLib ? theDSLib->baseGame : nullptr;
    return !game || game->getTransitionStep() == dslib::BaseGame::STEP_IDLE;
}

void endBeginSegment(const Segment*)
{
    // Input is switched off once per major cutscene: the one enable at its
    // end must give it back, however many Begin steps the run held.
    if (Cutscene::ms_callEndMajorCutsceneOnQueueEmpty) return;
    if (dslib::Input* input = theDSLib ? theDSLib->input : nullptr)
        input->disable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    Cutscene::ms_callEndMajorCutsceneOnQueueEmpty = true;
}

// Asks whether any voice is playing, not whether this step's own line is, so a voice started
// elsewhere also holds a waiting step. Without a sound engine the wait is over at once.
bool isVOComplete(const Segment*)
{
    const dslib::BrontSound* s = engineSound();
    return !s || !s->isVOPlaying();
}

// End step of a character's line: puts the character back in its idle loop. The sprite and
// animation are asked for at this moment, not stored when the line was queued.
void playCharacterIdleAnimLooped(const Segment* s)
{
    auto* d = as<Cutscene::CharacterDialogSegment, Cutscene::SEGMENT_CHARACTER_DIALOG>(s);
    if (d) bindAndPlay(d->ops->sprite(d->character), d->ops->idleAnim(d->character), true);
}

void playCharacterTalkAnimLooped(const Segment* s)
{
    auto* d = as<Cutscene::CharacterDialogSegment, Cutscene::SEGMENT_CHARACTER_DIALOG>(s);
    if (d) bindAndPlay(d->ops->sprite(d->character), d->ops->talkAnim(d->character), true);
}

bool isCharacterAnimComplete(const Segment* s)
{
    auto* d = as<Cutscene::CharacterAnimSegment, Cutscene::SEGMENT_CHARACTER_ANIM>(s);
    return !d || !spriteAnimRunning(d->ops->sprite(d->character));
}

void startCharacterAnimSegment(const Segment* s)
{
    auto* d = as<Cutscene::CharacterAnimSegment, Cutscene::SEGMENT_CHARACTER_ANIM>(s);
    if (d) bindAndPlay(d->ops->sprite(d->character), d->anim, false);
}

// A line of an actor that is gone is over.
bool isActorVOComplete(const Segment* s)
{
    auto* d = as<Cutscene::ActorDialogSegment, Cutscene::SEGMENT_ACTOR_DIALOG>(s);
    return !d || !d->actor || isVOComplete(s);
}

void playActorIdleAnim(const Segment* s)
{
    auto* d = as<Cutscene::ActorDialogSegment, Cutscene::SEGMENT_ACTOR_DIALOG>(s);
    if (d && d->actor) playAnim(d, d->ops->defaultState(d->actor));
}

// Complete once the actor has left the requested state, whatever state it went to. With WAIT, the
// queue therefore stands still until something moves the actor out of that state.
bool isActorAnimComplete(const Segment* s)
{
    auto* d = as<Cutscene::ActorAnimSegment, Cutscene::SEGMENT_ACTOR_ANIM>(s);
    return !d || !d->actor || d->actor->getCurrentAnimState() != d->state;
}

void startActorAnimSegment(const Segment* s)
{
    auto* d = as<Cutscene::ActorAnimSegment, Cutscene::SEGMENT_ACTOR_ANIM>(s);
    if (d) playAnim(d, d->state);
}

void startSetVisibleSegment(const Segment* s)
{
    auto* d = as<Cutscene::SetVisibleSegment, Cutscene::SEGMENT_SET_VISIBLE>(s);
    if (d && d->object) d->object->setVisible(d->visible);
}

void startSetPositionSegment(const Segment* s)
{
    auto* d = as<Cutscene::SetPositionSegment, Cutscene::SEGMENT_SET_POSITION>(s);
    if (d && d->object) d->object->setPosition(d->position);
}

bool isSpriteAnimComplete(const Segment* s)
{
    auto* d = as<Cutscene::SpriteAnimSegment, Cutscene::SEGMENT_SPRITE_ANIM>(s);
    return !d || !spriteAnimRunning(d->sprite);
}

// Shows the sprite first, so a sprite hidden by an earlier step needs no separate setVisible step.
// An empty anim keeps the resource the sprite already has and just plays it.
void startSpriteAnimSegment(const Segment* s)
{
    auto* d = as<Cutscene::SpriteAnimSegment, Cutscene::SEGMENT_SPRITE_ANIM>(s);
    if (!d || !d->sprite) return;
    d->sprite->setVisible(true);
    if (d->anim) d->sprite->setResource(d->anim, true);
    d->sprite->playAnim(d->loop, d->reverse);
}

void hideObject(const Segment* s)
{
    auto* d = as<Cutscene::SpriteAnimSegment, Cutscene::SEGMENT_SPRITE_ANIM>(s);
    if (d && d->sprite) d->sprite->setVisible(false);
}

bool isDelayComplete(const Segment*)
{
    return Cutscene::ms_delayRemaining <= 0;
}

void startDelaySegment(const Segment* s)
{
    if (auto* d = as<Cutscene::DelaySegment, Cutscene::SEGMENT_DELAY>(s)) Cutscene::ms_delayRemaining = d->frames;
}

// Clears any overshoot: with a frame time of 2, a delay of 3 counts 3, 1, -1 and ends below zero.
void onDelayComplete(const Segment*)
{
    Cutscene::ms_delayRemaining = 0;
}

void startCallbackSegment(const Segment* s)
{
    auto* d = as<Cutscene::CallbackSegment, Cutscene::SEGMENT_CALLBACK>(s);
    // The function may clear the queue and so destroy this step; nothing of d may be read after
    // the call.
    if (d && d->function) d->function(d->data);
}

bool isCallbackComplete(const Segment* s)
{
    auto* d = as<Cutscene::CallbackSegment, Cutscene::SEGMENT_CALLBACK>(s);
    return !d || !d->isDone || d->isDone(d->data);
}

// Picks the test when the step is built, so an unwaited step completes the first time update looks
// at it, and its end step runs then too.
Segment::Test waitOr(WaitOrNot wait, Segment::Test test)
{
    return wait ? test : &noWait;
}

} // namespace

// Only a line queued with a voice is reported to the hook; narrator lines and effects have a null
// voice and go straight to the voice queue.
void Cutscene::startDialogSegment(const Segment* s)
{
    auto* d = as<Cutscene::SoundSegment, Cutscene::SEGMENT_DIALOG>(s);
    if (!d) return;
    if (d->voice && Cutscene::ms_actorLineStarted) Cutscene::ms_actorLineStarted(nullptr, d->voice, d->name);
    queueVoice(engineSound(), withExtension(d->name), CutsceneVoiceKey{});
}

void Cutscene::startSFXSegment(const Segment* s)
{
    auto* d = as<Cutscene::SoundSegment, Cutscene::SEGMENT_SFX>(s);
    if (d) playEffect(engineSound(), withExtension(d->name), CutsceneVoiceKey{});
}

// The given animation loops while the line is spoken; if it stops early, update switches the
// sprite to the talk loop. The ".ogg" is added without a check, so the line must be a bare name.
void Cutscene::startCharacterDialogSegment(const Segment* s)
{
    auto* d = as<Cutscene::CharacterDialogSegment, Cutscene::SEGMENT_CHARACTER_DIALOG>(s);
    if (!d) return;
    bindAndPlay(d->ops->sprite(d->character), d->anim, true);
    queueVoice(engineSound(), d->line + ".ogg", CutsceneVoiceKey{});
}

// If the actor is gone by the time its turn comes, the line is neither reported nor spoken, and
// isActorVOComplete lets the queue move on.
void Cutscene::startActorDialogSegment(const Segment* s)
{
    auto* d = as<Cutscene::ActorDialogSegment, Cutscene::SEGMENT_ACTOR_DIALOG>(s);
    if (!d || !d->actor) return;
    playAnim(d, d->talkState);
    if (Cutscene::ms_actorLineStarted) Cutscene::ms_actorLineStarted(d->actor, d->voice, d->line);
    queueVoice(engineSound(), d->line + ".ogg", CutsceneVoiceKey{});
}

// Input is taken in the end slot, not the start slot, so the player keeps control until the
// transition test has passed.
Cutscene::BeginSegment::BeginSegment()
    : Segment(SEGMENT_BEGIN, &isGameStateTransitionComplete, &noAction, &endBeginSegment)
{}

// The type picks both test and start function. A sound effect ignores the wait argument and never
// holds the queue.
Cutscene::SoundSegment::SoundSegment(SegmentType type, const std::string& n, WaitOrNot wait, const char* v)
    : Segment(type, type == SEGMENT_DIALOG ? waitOr(wait, &isVOComplete) : &noWait,
              type == SEGMENT_DIALOG ? &startDialogSegment : &startSFXSegment, &noAction),
      name(n), voice(v)
{}

Cutscene::ActorDialogSegment::ActorDialogSegment(GameActor* actor, const ActorOps* ops, const std::string& l,
                                                 unsigned talk, WaitOrNot wait, const char* v)
    : ActorSegment(SEGMENT_ACTOR_DIALOG, waitOr(wait, &isActorVOComplete), &startActorDialogSegment, &playActorIdleAnim,
                   actor, ops),
      line(l), talkState(talk), voice(v)
{}

Cutscene::ActorAnimSegment::ActorAnimSegment(GameActor* actor, const ActorOps* ops, unsigned s, WaitOrNot wait)
    : ActorSegment(SEGMENT_ACTOR_ANIM, waitOr(wait, &isActorAnimComplete), &startActorAnimSegment, &noAction, actor,
                   ops),
      state(s)
{}

Cutscene::CharacterDialogSegment::CharacterDialogSegment(void* character, const CharacterOps* ops, const std::string& l,
                                                         const AnimRef& a, WaitOrNot wait)
    : CharacterSegment(SEGMENT_CHARACTER_DIALOG, waitOr(wait, &isVOComplete), &startCharacterDialogSegment,
                       &playCharacterIdleAnimLooped, character, ops),
      line(l), anim(a)
{}

Cutscene::CharacterAnimSegment::CharacterAnimSegment(void* character, const CharacterOps* ops, const AnimRef& a,
                                                     WaitOrNot wait)
    : CharacterSegment(SEGMENT_CHARACTER_ANIM, waitOr(wait, &isCharacterAnimComplete), &startCharacterAnimSegment,
                       &noAction, character, ops),
      anim(a)
{}

Cutscene::SetVisibleSegment::SetVisibleSegment(dslib::Object* o, bool v)
    : Segment(SEGMENT_SET_VISIBLE, &noWait, &startSetVisibleSegment, &noAction), object(o), visible(v)
{}

Cutscene::SetPositionSegment::SetPositionSegment(dslib::Object* o, const dslib::basic_sVector<int>& p)
    : Segment(SEGMENT_SET_POSITION, &noWait, &startSetPositionSegment, &noAction), object(o), position(p)
{}

// The hide choice is settled here by selecting the end function. Without WAIT the step ends in the
// first update that tests it, so HIDE then takes the sprite away almost as soon as it is shown.
Cutscene::SpriteAnimSegment::SpriteAnimSegment(dslib::NewSpriteObject* s, const AnimRef& a, WaitOrNot wait, bool l,
                                               HideOnComplete hide, bool r)
    : Segment(SEGMENT_SPRITE_ANIM, waitOr(wait, &isSpriteAnimComplete), &startSpriteAnimSegment,
              hide ? &hideObject : &noAction),
      sprite(s), anim(a), loop(l), reverse(r)
{}

Cutscene::DelaySegment::DelaySegment(int f)
    : Segment(SEGMENT_DELAY, &isDelayComplete, &startDelaySegment, &onDelayComplete), frames(f)
{}

// Without a done test the step completes right after its function has run; with one, update calls
// the test each time it checks the step, until it returns true.
Cutscene::CallbackSegment::CallbackSegment(void (*fn)(void*), void* d, bool (*done)(void*))
    : Segment(SEGMENT_CALLBACK, done ? &isCallbackComplete : &noWait, &startCallbackSegment, &noAction), function(fn),
      data(d), isDone(done)
{}

// Both values are static and would otherwise carry over from an earlier engine object.
Cutscene::Cutscene()
{
    ms_delayRemaining = 0;
    ms_callEndMajorCutsceneOnQueueEmpty = false;
}

Cutscene::~Cutscene()
{
    Cutscene::terminate();
}

void Cutscene::clearQueue()
{
    // Must change on each removal made outside update's own pop, because update compares it to
    // learn whether its front pointer is still good.
    ++m_removals;
    // Taken out first: a step's destructor must not find itself still queued.
    std::list<std::unique_ptr<Segment>> dropped;
    dropped.swap(m_queue);
    dropped.clear();
}

void Cutscene::terminate()
{
    clearQueue();
    // Needed because dropped steps do not run their end functions and update does not reach its
    // own queue-empty branch for them; without this, input would stay off.
    if (ms_callEndMajorCutsceneOnQueueEmpty) endMajorCutscene();
    ms_delayRemaining = 0;
}

void Cutscene::deleteFrontSegment()
{
    if (m_queue.empty()) return;
    ++m_removals;
    // Moved to a local so that the step is destroyed only on return, when the list no longer holds
    // it.
    std::unique_ptr<Segment> front = std::move(m_queue.front());
    m_queue.pop_front();
}

void Cutscene::endMajorCutscene()
{
    if (dslib::Input* input = theDSLib ? theDSLib->input : nullptr)
        input->enable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    ms_callEndMajorCutsceneOnQueueEmpty = false;
}

void Cutscene::update()
{
    // Each pass reads the front afresh, so steps added or removed by a callback are picked up in
    // the same update.
    while (!m_queue.empty()) {
        Segment* front = m_queue.front().get();
        if (front->type == SEGMENT_CHARACTER_DIALOG) {
            // A dialog animation that has stopped falls back to the talk loop.
            auto* d = static_cast<CharacterDialogSegment*>(front);
            if (!spriteAnimRunning(d->ops->sprite(d->character))) playCharacterTalkAnimLooped(front);
        } else if (front->type == SEGMENT_ACTOR_DIALOG) {
            // An actor that drifted back to idle during its line talks again.
            auto* d = static_cast<ActorDialogSegment*>(front);
            // The fallback is the common TALK_STATE, not the talkState the line was queued with.
            if (d->actor && d->actor->getCurrentAnimState() == d->ops->defaultState(d->actor)) playAnim(d, TALK_STATE);
        }
        // The test and the end function may reach code that clears the queue. If the counter has
        // moved, front may be destroyed, so the loop starts over without touching it.
        const std::uint32_t removals = m_removals;
        const bool complete = front->isComplete(front);
        if (removals != m_removals) continue; // the test's callback changed the queue
        if (!complete) {
            // Runs for whichever step is waiting, but only a delay reads it. With a frame time of
            // 1, a delay of 3 counts to 2, 1 and 0 over three updates and completes in the fourth.
            ms_delayRemaining -= dslib::RootObject::ms_frameTime;
            return;
        }
        front->end(front);
        if (removals != m_removals) continue;
        // The pop destroys the step, so it has to follow end. It leaves m_removals alone, since
        // that counter is for removals update did not make itself.
        m_queue.pop_front();
        if (!m_queue.empty()) {
            Segment* next = m_queue.front().get();
            next->start(next);
        } else if (ms_callEndMajorCutsceneOnQueueEmpty) {
            endMajorCutscene();
        }
    }
}

void Cutscene::queueSegment(Segment* segment, bool allowRepeat)
{
    if (!segment) return;
    // Takes ownership before any check, so the early returns below free a refused step.
    std::unique_ptr<Segment> owned(segment);
    const SegmentType type = segment->type;
    const bool limited = type == SEGMENT_CHARACTER_DIALOG || type == SEGMENT_CHARACTER_ANIM ||
                         type == SEGMENT_ACTOR_DIALOG || type == SEGMENT_ACTOR_ANIM;
    // Only character and actor steps are refused, but all queued steps count towards the limit.
    // With a limit of 2 and two delays queued, an actor's line is dropped while a third delay
    // still goes in.
    if (limited && m_queue.size() >= m_maxLength) return;
    if (type == SEGMENT_ACTOR_DIALOG && !allowRepeat) {
        const std::string& line = static_cast<const ActorDialogSegment*>(segment)->line;
        // Compares with the most recently queued actor line only, skipping other kinds of step.
        // After lines A and B, another B is refused but A is accepted.
        for (auto it = m_queue.rbegin(); it != m_queue.rend(); ++it) {
            if ((*it)->type != SEGMENT_ACTOR_DIALOG) continue;
            if (static_cast<const ActorDialogSegment*>(it->get())->line == line) return;
            break;
        }
        // Catches a line that has left the queue but is still being heard, as happens with lines
        // queued without waiting.
        if (const dslib::BrontSound* s = engineSound(); s && s->isVOPlaying(line)) return;
    }
    m_queue.push_back(std::move(owned));
    // A step alone in the queue starts inside the caller's call, without waiting for update. This
    // must stay the last statement, since a callback step can clear the queue and destroy the
    // segment.
    if (m_queue.size() == 1) segment->start(segment);
}

void Cutscene::begin()
{
    queueSegment(new BeginSegment(), false);
}

void Cutscene::leadIn(int delayBefore)
{
    // The delay goes in as a step of its own ahead of the line. With an empty queue it is left
    // out, so the line starts immediately.
    if (delayBefore > 0 && !m_queue.empty()) delay(delayBefore);
}

void Cutscene::dialog(const vo::VoiceLine<vo::voice::Nar>& line, WaitOrNot wait, int delayBefore)
{
    leadIn(delayBefore);
    queueSegment(new SoundSegment(SEGMENT_DIALOG, line.name(), wait), false);
}

void Cutscene::dialog(const vo::Effect& effect, WaitOrNot wait, int delayBefore)
{
    leadIn(delayBefore);
    queueSegment(new SoundSegment(SEGMENT_DIALOG, effect.name(), wait), false);
}

void Cutscene::playSFX(const vo::Effect& effect)
{
    queueSegment(new SoundSegment(SEGMENT_SFX, effect.name(), NO_WAIT), false);
}

void Cutscene::anim(dslib::NewSpriteObject* sprite, const std::string& name, WaitOrNot wait, bool loop,
                    HideOnComplete hide, bool reverse)
{
    // The name is looked up when the step is queued, not when it starts. An empty name gives an
    // empty reference, which keeps the sprite's current animation.
    queueSegment(new SpriteAnimSegment(sprite, name.empty() ? AnimRef() : lookUp(name), wait, loop, hide, reverse),
                 false);
}

void Cutscene::setVisible(dslib::Object* object, bool visible)
{
    queueSegment(new SetVisibleSegment(object, visible), false);
}

void Cutscene::setPoition(dslib::Object* object, const dslib::basic_sVector<int>& position)
{
    queueSegment(new SetPositionSegment(object, position), false);
}

void Cutscene::delay(int frames)
{
    if (frames < 0) return;
    queueSegment(new DelaySegment(frames), false);
}

void Cutscene::callback(void (*fn)(void*), void* data, bool (*isDone)(void*))
{
    queueSegment(new CallbackSegment(fn, data, isDone), false);
}

unsigned Cutscene::chooseRandomVOIndex(unsigned* last, unsigned count)
{
    unsigned scratch = 0;
    if (!last) last = &scratch;
    // One choice or none: nothing to alternate with, and nothing to divide by.
    if (count < 2) {
        *last = 0;
        return 0;
    }
    // Draws from one value fewer than count, then shifts results at or above the last pick up by
    // one to skip it. With count 4 and last 1, draws 0, 1 and 2 become 0, 2 and 3, equally spaced
    // over the allowed picks.
    unsigned r = static_cast<unsigned>(std::rand()) % (count - 1);
    if (r >= *last) ++r;
    *last = r;
    return r;
}

// Gives an empty reference when there is no service table or resource manager.
Cutscene::AnimRef Cutscene::lookUp(const std::string& name)
{
    dslib::ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    return manager ? manager->get(name) : AnimRef();
}

void Cutscene::receive(const ActorGoneEvent& message)
{
    // Goes through the whole queue, as several waiting steps may drive the same actor. The steps
    // stay in place with a null actor, so the order of the rest is kept and m_removals need not
    // change.
    for (const std::unique_ptr<Segment>& s : m_queue)
        if (s->type == SEGMENT_ACTOR_DIALOG || s->type == SEGMENT_ACTOR_ANIM) {
            // The cast holds because the two types tested above are the ones built on
            // ActorSegment; a new actor step type must be added to that test.
            auto* a = static_cast<ActorSegment*>(s.get());
            if (a->actor == message.actor) a->actor = nullptr;
        }
}

} // namespace ics
} // namespace game
