#pragma once
// Holder of the scripted letter-progress conversations, kept by the service
// table from start-up to shut-down. At letters 5, 10, 15 and 20 of the
// assembly line the hub hands one of the four scripts its companion and the
// stage's mascot; the script only queues steps on the in-game cutscene queue
// (input off from its first step until the queue runs empty), so both
// characters must outlive the queued script. Its last step is the completion
// callback, which by default marks the conversation of the current
// assembly-line letter as played in the save record.

#include <vector>

namespace game {

class CVActor;

class CVCutscenes {
public:
    // The character class ids the scripts look their speakers up by.
    static constexpr unsigned KLOMPER_CLASS = 1035;
    static constexpr unsigned BRONT_CLASS = 1036;
    static constexpr unsigned FENNET_CLASS = 1037;
    static constexpr unsigned NUBBO_CLASS = 1038;

    using Actors = std::vector<CVActor*>;
    using CompleteCallback = void (*)(void*);

    CVCutscenes() = default;
    CVCutscenes(const CVCutscenes&) = delete;
    CVCutscenes& operator=(const CVCutscenes&) = delete;
    virtual ~CVCutscenes() = default;

    // The first character of that class, else the first of the list (the
    // companion then speaks the mascot's lines); null for an empty list.
    static CVActor* findActorOfType(unsigned type, const Actors& actors);

    // Letter 5 (Bront), 10 (Fennet), 15 (Nubbo), 20 (Fennet). An empty list
    // queues nothing.
    static void progressionCutscene1(const Actors& actors);
    static void progressionCutscene2(const Actors& actors);
    static void progressionCutscene3(const Actors& actors);
    static void progressionCutscene4(const Actors& actors);

    void playOpeningCutscene() {}
    void playClosingCutscene() {}

    // Records the current assembly-line letter index as the highest one whose
    // conversation has been played.
    static void recordConversationPlayed(void*);
    // The last step of every script; the hub may point it at its own.
    static inline CompleteCallback ms_completeCallback = &CVCutscenes::recordConversationPlayed;
};

} // namespace game
