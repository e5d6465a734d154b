#pragma once
// The three mascots: talking characters that greet the child in the hub, host
// the letter machines and appear in menus, results screens and scenes. They
// behave alike and differ in their class number, their state table (the lead
// mascot shows "ca1" for all three correct answers) and the folder their
// creators pass ("characters/bront/", "characters/fennet/",
// "characters/nubbo/"). Their handlers run one table of state operations; a
// state of 12 or more runs nothing, not even the inactivity counter.

#include "game/foundation/CVActor.h"

namespace game {

constexpr unsigned MASCOT_STATE_COUNT = 12;

extern const GameActor2D::AnimationMapData BrontAnimationData[MASCOT_STATE_COUNT];
extern const GameActor2D::AnimationMapData FennetAnimationData[MASCOT_STATE_COUNT];
extern const GameActor2D::AnimationMapData NubboAnimationData[MASCOT_STATE_COUNT];

// The dispatch the three mascot handlers share.
class MascotStateHandler : public CVActorStateHandler {
public:
    using StateOperation = void (CVActorStateHandler::*)();
    void stateUpdate() override;

protected:
    virtual const StateOperation* stateTable() const = 0;
};

class BrontStateHandler : public MascotStateHandler {
public:
    static const StateOperation ms_BrontStateTable[MASCOT_STATE_COUNT];

protected:
    const StateOperation* stateTable() const override { return ms_BrontStateTable; }
};

class FennetStateHandler : public MascotStateHandler {
public:
    static const StateOperation ms_FennetStateTable[MASCOT_STATE_COUNT];

protected:
    const StateOperation* stateTable() const override { return ms_FennetStateTable; }
};

class NubboStateHandler : public MascotStateHandler {
public:
    static const StateOperation ms_NubboStateTable[MASCOT_STATE_COUNT];

protected:
    const StateOperation* stateTable() const override { return ms_NubboStateTable; }
};

class Bront : public CVActor, public Speaks<Bront, vo::voice::Bront> {
public:
    static constexpr unsigned CLASS_ID = 1036;
    Bront(const dslib::SpawnObject* spawn, const char* folder);
    Bront(const dslib::basic_sVector<int>& position, const char* folder);
    bool instanceOf(unsigned id) const override { return id == CLASS_ID || CVActor::instanceOf(id); }
};

class Fennet : public CVActor, public Speaks<Fennet, vo::voice::Fennet> {
public:
    static constexpr unsigned CLASS_ID = 1037;
    Fennet(const dslib::SpawnObject* spawn, const char* folder);
    Fennet(const dslib::basic_sVector<int>& position, const char* folder);
    bool instanceOf(unsigned id) const override { return id == CLASS_ID || CVActor::instanceOf(id); }
};

class Nubbo : public CVActor, public Speaks<Nubbo, vo::voice::Nubbo> {
public:
    static constexpr unsigned CLASS_ID = 1038;
    Nubbo(const dslib::SpawnObject* spawn, const char* folder);
    Nubbo(const dslib::basic_sVector<int>& position, const char* folder);
    bool instanceOf(unsigned id) const override { return id == CLASS_ID || CVActor::instanceOf(id); }
};

} // namespace game
