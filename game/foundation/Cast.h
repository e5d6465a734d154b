#pragma once
// The talking characters of a scene, one per voice, for lines whose speaker
// is known only at run time (a table of hosts, a conversation's records): an
// AnyLine is said by the actor of its own voice, so the two cannot disagree.
// A line whose voice has no actor in the cast is not said.

#include <initializer_list>

#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/VoiceLine.h"

namespace game {

class Cast {
public:
    Cast() = default;
    // Each actor in the place of its class (the first one of a class).
    Cast(std::initializer_list<CVActor*> actors)
    {
        for (CVActor* actor : actors)
            add(actor);
    }
    // Takes the actor's place unless an actor of its class has it.
    void add(CVActor* actor)
    {
        if (!actor) return;
        if (!klomper && actor->instanceOf(Klomper::CLASS_ID)) klomper = static_cast<Klomper*>(actor);
        if (!bront && actor->instanceOf(Bront::CLASS_ID)) bront = static_cast<Bront*>(actor);
        if (!fennet && actor->instanceOf(Fennet::CLASS_ID)) fennet = static_cast<Fennet*>(actor);
        if (!nubbo && actor->instanceOf(Nubbo::CLASS_ID)) nubbo = static_cast<Nubbo*>(actor);
    }

    Klomper* klomper = nullptr;
    Bront* bront = nullptr;
    Fennet* fennet = nullptr;
    Nubbo* nubbo = nullptr;

    // The actor of the line's voice; null when the cast has none.
    CVActor* actorOf(const vo::AnyLine& line) const
    {
        switch (line.voice()) {
        case vo::VoiceId::Klom: return klomper;
        case vo::VoiceId::Bront: return bront;
        case vo::VoiceId::Fennet: return fennet;
        case vo::VoiceId::Nubbo: return nubbo;
        default: return nullptr;
        }
    }

    void say(const vo::AnyLine& line, unsigned talkState, int delayBefore, bool allowRepeat) const
    {
        switch (line.voice()) {
        case vo::VoiceId::Klom:
            if (klomper) klomper->say(line.as<vo::voice::Klom>(), talkState, delayBefore, allowRepeat);
            break;
        case vo::VoiceId::Bront:
            if (bront) bront->say(line.as<vo::voice::Bront>(), talkState, delayBefore, allowRepeat);
            break;
        case vo::VoiceId::Fennet:
            if (fennet) fennet->say(line.as<vo::voice::Fennet>(), talkState, delayBefore, allowRepeat);
            break;
        case vo::VoiceId::Nubbo:
            if (nubbo) nubbo->say(line.as<vo::voice::Nubbo>(), talkState, delayBefore, allowRepeat);
            break;
        default: break;
        }
    }
};

} // namespace game
