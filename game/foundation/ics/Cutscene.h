#pragma once
// The in-game cutscene engine: a first-in, first-out queue of steps (voice
// lines with talk and idle animations, sprite animations, sound effects,
// showing, hiding and moving objects, pauses, calls back into game code) that
// the title's states step once a frame. The step at the front runs until it
// reports completion, ends, and the next one starts in the same update; any
// number of steps that need no waiting run in one frame.
//
// A run opened with begin() is a major cutscene: keys and touch are off from
// the end of its Begin step until the queue next runs empty (or terminate).
//
// There is one engine, held by the service table from start-up to shut-down.
// Objects a step drives must outlive the step, with one exception: a step
// that drives an actor lets go of it when the actor is destroyed (the step
// then completes at once without touching it).
//
// The talking characters and the cutscene characters are reached through
// templates, so the queueing calls take them by their own types: an actor is
// any game actor with getDefaultState() and setState(unsigned); a character
// is any type with getSprite(), getIdleAnim() and getTalkAnim(). Either says
// lines only when it has a Voice.
//
// Every line a character says is queued here with the voice that says it: an
// actor's or a character's line must be a line of its Voice (vo::LineOf, see
// game/foundation/VoiceLine.h), or the call does not compile, and its file is
// read through that voice's line type (vo::nameOf), whatever name() a type
// derived from the line declares; a line with no
// character on the screen names its voice (dialog(vo::voice::Klom{}, ...)),
// and the plain voice-line step takes only the narrator's lines and effects.

#include <concepts>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <type_traits>

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceLoader.h"
#include "game/foundation/GameActor.h"
#include "game/foundation/VFXEvent.h"
#include "game/foundation/VoiceLine.h"

namespace dslib {
class NewSpriteObject;
class Object;
class ResourceData;
} // namespace dslib

namespace game {
namespace ics {

// 0: move on at once; non-zero: wait for the step to complete.
enum WaitOrNot : unsigned { NO_WAIT = 0, WAIT = 1 };
// 0: leave the sprite shown; non-zero: hide it when the step ends.
enum HideOnComplete : unsigned { NO_HIDE = 0, HIDE = 1 };

template <typename A>
concept TalkingActor = std::derived_from<A, GameActor> && requires(A a, unsigned s)
{
    {
        a.getDefaultState()
        } -> std::convertible_to<unsigned>;
    a.setState(s);
};

template <typename C>
concept ScriptedCharacter = !std::is_pointer_v<C> && requires(C c)
{
    {
        c.getSprite()
        } -> std::convertible_to<dslib::NewSpriteObject*>;
    c.getIdleAnim();
    c.getTalkAnim();
};

class Cutscene : public dslib::BroadcastMember<ActorGoneEvent> {
public:
    using AnimRef = dslib::ResourceRef<dslib::ResourceData, 0>;

    enum SegmentType : std::uint32_t {
        SEGMENT_BEGIN = 0,
        SEGMENT_DIALOG = 1,
        SEGMENT_SFX = 2,
        SEGMENT_CHARACTER_DIALOG = 3,
        SEGMENT_CHARACTER_ANIM = 4,
        SEGMENT_ACTOR_DIALOG = 5,
        SEGMENT_ACTOR_ANIM = 6,
        SEGMENT_SET_VISIBLE = 7,
        SEGMENT_SET_POSITION = 8,
        SEGMENT_SPRITE_ANIM = 9,
        SEGMENT_DELAY = 10,
        SEGMENT_CALLBACK = 11,
    };

    // The talk state of every talking character.
    static constexpr unsigned TALK_STATE = 7;
    // Stands for the talk state in simultaneousDialog.
    static constexpr unsigned DEFAULT_TALK_STATE = 0xFFFFFFFFu;
    static constexpr unsigned FULL_LENGTH = 2000;
    // Lead-in of a randomly picked line when the queue is busy.
    static constexpr int PICKED_LINE_DELAY = 20;

    // The steps. Only the queue makes them, through its operations below
    // (each takes a line in the voice that says it, an effect, a sprite...),
    // and only the queue queues them; what is queued may be read.
    struct Segment {
        using Test = bool (*)(const Segment*);
        using Step = void (*)(const Segment*);
        virtual ~Segment() = default;
        SegmentType type;
        Test isComplete;
        Step start;
        Step end;

    protected:
        Segment(SegmentType t, Test complete, Step begin, Step finish)
            : type(t), isComplete(complete), start(begin), end(finish)
        {}
    };

    struct BeginSegment : Segment {
    private:
        friend class Cutscene;
        BeginSegment();
    };
    struct SoundSegment : Segment {
    private:
        friend class Cutscene;
        // Type 1 (voice line, waited for when asked) or 2 (sound effect).
        SoundSegment(SegmentType type, const std::string& name, WaitOrNot wait, const char* voice = nullptr);

    public:
        std::string name;
        const char* voice; // a character's line said with no actor: its voice; else null
    };

    // What the engine asks of a talking actor, fixed per actor type.
    struct ActorOps {
        unsigned (*defaultState)(GameActor*);
        void (*setState)(GameActor*, unsigned);
    };
    struct ActorSegment : Segment {
    protected:
        ActorSegment(SegmentType type, Test complete, Step begin, Step finish, GameActor* a, const ActorOps* o)
            : Segment(type, complete, begin, finish), actor(a), ops(o)
        {}

    public:
        GameActor* actor; // null once the actor is gone
        const ActorOps* ops;
    };
    struct ActorDialogSegment : ActorSegment {
    private:
        friend class Cutscene;
        ActorDialogSegment(GameActor* actor, const ActorOps* ops, const std::string& line, unsigned talkState,
                           WaitOrNot wait, const char* voice);

    public:
        std::string line;
        std::uint32_t talkState;
        const char* voice; // the actor's Voice
    };
    struct ActorAnimSegment : ActorSegment {
    private:
        friend class Cutscene;
        ActorAnimSegment(GameActor* actor, const ActorOps* ops, unsigned state, WaitOrNot wait);

    public:
        std::uint32_t state;
    };

    // What the engine asks of a cutscene character, fixed per character type.
    struct CharacterOps {
        dslib::NewSpriteObject* (*sprite)(void*);
        AnimRef (*idleAnim)(void*);
        AnimRef (*talkAnim)(void*);
    };
    struct CharacterSegment : Segment {
    protected:
        CharacterSegment(SegmentType type, Test complete, Step begin, Step finish, void* c, const CharacterOps* o)
            : Segment(type, complete, begin, finish), character(c), ops(o)
        {}

    public:
        void* character;
        const CharacterOps* ops;
    };
    struct CharacterDialogSegment : CharacterSegment {
    private:
        friend class Cutscene;
        CharacterDialogSegment(void* character, const CharacterOps* ops, const std::string& line, const AnimRef& anim,
                               WaitOrNot wait);

    public:
        std::string line;
        AnimRef anim;
    };
    struct CharacterAnimSegment : CharacterSegment {
    private:
        friend class Cutscene;
        CharacterAnimSegment(void* character, const CharacterOps* ops, const AnimRef& anim, WaitOrNot wait);

    public:
        AnimRef anim;
    };

    struct SetVisibleSegment : Segment {
    private:
        friend class Cutscene;
        SetVisibleSegment(dslib::Object* object, bool visible);

    public:
        dslib::Object* object;
        bool visible;
    };
    struct SetPositionSegment : Segment {
    private:
        friend class Cutscene;
        SetPositionSegment(dslib::Object* object, const dslib::basic_sVector<int>& position);

    public:
        dslib::Object* object;
        dslib::basic_sVector<int> position;
    };
    struct SpriteAnimSegment : Segment {
    private:
        friend class Cutscene;
        SpriteAnimSegment(dslib::NewSpriteObject* sprite, const AnimRef& anim, WaitOrNot wait, bool loop,
                          HideOnComplete hide, bool reverse);

    public:
        dslib::NewSpriteObject* sprite;
        AnimRef anim; // empty: the sprite's current animation
        bool loop;
        bool reverse;
    };
    struct DelaySegment : Segment {
    private:
        friend class Cutscene;
        explicit DelaySegment(int frames);

    public:
        std::int32_t frames;
    };
    struct CallbackSegment : Segment {
    private:
        friend class Cutscene;
        CallbackSegment(void (*fn)(void*), void* data, bool (*isDone)(void*));

    public:
        void (*function)(void*);
        void* data;
        bool (*isDone)(void*);
    };

    Cutscene();
    Cutscene(const Cutscene&) = delete;
    Cutscene& operator=(const Cutscene&) = delete;
    // Terminates the queue.
    ~Cutscene() override;

    // Runs the queue for this frame.
    virtual void update();
    // Drops every queued step without ending it; input taken by a major
    // cutscene comes back.
    virtual void terminate();
    // True while any step is queued.
    virtual bool isPlaying() const { return !m_queue.empty(); }

    void begin();
    // A narrator's line, or an effect played on the voice queue.
    void dialog(const vo::VoiceLine<vo::voice::Nar>& line, WaitOrNot wait, int delayBefore);
    void dialog(const vo::Effect& effect, WaitOrNot wait, int delayBefore);
    // A character's line said with no actor of it on the screen, in its voice.
    template <class Voice, vo::LineOf<Voice> L>
    void dialog(Voice, const L& line, WaitOrNot wait, int delayBefore)
    {
        leadIn(delayBefore);
        queueSegment(new SoundSegment(SEGMENT_DIALOG, vo::nameOf(line), wait, Voice::name), false);
    }
    template <TalkingActor A, vo::LineOf<typename A::Voice> L>
    void dialog(A* actor, const L& line, unsigned talkState, WaitOrNot wait, int delayBefore, bool allowRepeat)
    {
        leadIn(delayBefore);
        queueSegment(new ActorDialogSegment(actor, &actorOps<A>, vo::nameOf(line), talkState, wait, A::Voice::name),
                     allowRepeat);
    }
    template <ScriptedCharacter C, vo::LineOf<typename C::Voice> L>
    void dialog(C& character, const L& line, const AnimRef& anim, WaitOrNot wait, int delayBefore)
    {
        leadIn(delayBefore);
        queueSegment(new CharacterDialogSegment(&character, &characterOps<C>, vo::nameOf(line), anim, wait), false);
    }
    // An effect, played as the step starts.
    void playSFX(const vo::Effect& effect);
    template <TalkingActor A>
    void anim(A* actor, unsigned state, WaitOrNot wait)
    {
        queueSegment(new ActorAnimSegment(actor, &actorOps<A>, state, wait), false);
    }
    template <TalkingActor A>
    void simultaneousDialog(A* actor, unsigned state = DEFAULT_TALK_STATE)
    {
        anim(actor, state == DEFAULT_TALK_STATE ? TALK_STATE : state, NO_WAIT);
    }
    template <ScriptedCharacter C>
    void anim(C& character, const AnimRef& animation, WaitOrNot wait)
    {
        queueSegment(new CharacterAnimSegment(&character, &characterOps<C>, animation, wait), false);
    }
    template <ScriptedCharacter C>
    void anim(C& character, const std::string& name, WaitOrNot wait)
    {
        anim(character, lookUp(name), wait);
    }
    template <ScriptedCharacter C>
    void simultaneousDialog(C& character, const std::string& name)
    {
        anim(character, name.empty() ? AnimRef(character.getTalkAnim()) : lookUp(name), NO_WAIT);
    }
    void anim(dslib::NewSpriteObject* sprite, const std::string& name, WaitOrNot wait, bool loop, HideOnComplete hide,
              bool reverse);
    void setVisible(dslib::Object* object, bool visible);
    void setPoition(dslib::Object* object, const dslib::basic_sVector<int>& position);
    // A negative count queues nothing; 0 completes in the update it starts.
    void delay(int frames);
    void callback(void (*fn)(void*), void* data, bool (*isDone)(void*));

    // Says one line of the family, never the same number twice in a row.
    template <TalkingActor A, class V, std::size_t N>
    requires vo::Sings<V, typename A::Voice>::value void chooseAndPlayVO(A* actor, const vo::VoiceFamily<V, N>& family,
                                                                         unsigned* last)
    {
        if (!actor) return;
        const unsigned pick = chooseRandomVOIndex(last, unsigned(N));
        actor->say(family(pick + 1), TALK_STATE, PICKED_LINE_DELAY, false);
    }
    template <ScriptedCharacter C, class V, std::size_t N>
    requires vo::Sings<V, typename C::Voice>::value void
    chooseAndPlayVO(C& character, const vo::VoiceFamily<V, N>& family, unsigned* last)
    {
        const unsigned pick = chooseRandomVOIndex(last, unsigned(N));
        character.say(family(pick + 1), "", PICKED_LINE_DELAY);
    }

    void setCutsceneLength(unsigned length) { m_maxLength = length; }
    unsigned getCutsceneLength() const { return m_maxLength; }
    // A pick in 0..count-1 other than *last, stored back in *last. A count
    // below 2 has one choice: 0.
    static unsigned chooseRandomVOIndex(unsigned* last, unsigned count);
    void touch(const dslib::Object*) {}
    static void endMajorCutscene();
    // Drops the front step without ending it.
    void deleteFrontSegment();
    std::size_t getQueueLength() const { return m_queue.size(); }
    const Segment* getFrontSegment() const { return m_queue.empty() ? nullptr : m_queue.front().get(); }

    // An actor being destroyed: the steps that drive it let go.
    void receive(const ActorGoneEvent& message) override;

    static std::int32_t ms_delayRemaining;
    static bool ms_callEndMajorCutsceneOnQueueEmpty;
    // Told of each character's line as its voice starts, with the actor that
    // says it (null for a line said with no actor: then the voice it is
    // queued in): the one place every character's line is said, where the
    // whole-title tests hold it to the voice it was recorded in. Null in the
    // title.
    static inline void (*ms_actorLineStarted)(const GameActor* actor, const char* voice,
                                              const std::string& line) = nullptr;

private:
    // Takes ownership; a refused step is destroyed at once.
    void queueSegment(Segment* segment, bool allowRepeat);

    template <TalkingActor A>
    static inline const ActorOps actorOps{
        [](GameActor* a) -> unsigned { return static_cast<A*>(a)->getDefaultState(); },
        [](GameActor* a, unsigned s) { static_cast<A*>(a)->setState(s); },
    };
    template <ScriptedCharacter C>
    static inline const CharacterOps characterOps{
        [](void* c) -> dslib::NewSpriteObject* { return static_cast<C*>(c)->getSprite(); },
        [](void* c) -> AnimRef { return AnimRef(static_cast<C*>(c)->getIdleAnim()); },
        [](void* c) -> AnimRef { return AnimRef(static_cast<C*>(c)->getTalkAnim()); },
    };

    // The steps that put a line on the voice queue by name, as only the
    // cutscene queue may (its dialog took each line in its speaker's voice).
    static void startDialogSegment(const Segment* s);
    // The effect step plays its effect by name too, as only the queue may.
    static void startSFXSegment(const Segment* s);
    static void startCharacterDialogSegment(const Segment* s);
    static void startActorDialogSegment(const Segment* s);
    // A lead-in delay before a line when the queue is busy.
    void leadIn(int delayBefore);
    static AnimRef lookUp(const std::string& name);
    void clearQueue();

    std::list<std::unique_ptr<Segment>> m_queue; // front: the running step
    unsigned m_maxLength = FULL_LENGTH;
    // Counts removals from outside the running step, so that update notices a
    // step destroyed under it by a callback.
    std::uint32_t m_removals = 0;
};

} // namespace ics
} // namespace game
