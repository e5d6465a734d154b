#pragma once
// The records a switch of game state may carry to the title's states. Whoever
// asks for the switch makes one with new, wraps it at once in a
// boost::shared_ptr and hands it to the base game; the new state reads it
// once, in its constructor, through readStateParameters and copies what it
// needs. A switch without a record, or with a record of another type, reads
// as no record and the state takes its fixed defaults.
//
// The typed equalities compare fields; the engine never calls them (it
// compares records only through the base, which answers false).

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/GameStateParameters.h"
#include "dslib/core/GlobalTable.h"

namespace game {

// The record of the switch being made, or of the running state, when it is a
// T; empty otherwise (no record, a record of another type, no base game).
template <class T>
boost::shared_ptr<T> readStateParameters()
{
    const dslib::BaseGame* game = theDSLib ? theDSLib->baseGame : nullptr;
    if (!game) return {};
    return boost::dynamic_pointer_cast<T>(game->getGameStateParameters<dslib::GameStateParameters>());
}

// The hub state's record: where the child comes from.
class MainGameStateParameters : public dslib::GameStateParameters {
public:
    enum LastStateInfo : std::int32_t {
        FROM_MAIN_MENU = 0,
        FROM_ALPHABET_BOOK = 1,
        FROM_VAULTRIX = 2,
        FROM_PINWHIRL = 3,
        FROM_STROKEBY = 4,
        FROM_THUMPWICK = 5,
        FROM_ASSEMBLY_LINE_STAR_MISSED = 6,
        FROM_ASSEMBLY_LINE_LEFT = 7,
        FROM_DEDAVE = 8,
    };

    explicit MainGameStateParameters(LastStateInfo from = FROM_MAIN_MENU) : lastStateInfo(from) {}

    LastStateInfo lastStateInfo;
};

// The record of a machine minigame or the results screen.
class MinigameStateParameters : public dslib::GameStateParameters {
public:
    // The stars of the assembly line, one per machine in this order.
    enum Star { STAR_VAULTRIX = 0, STAR_PINWHIRL = 1, STAR_STROKEBY = 2, STAR_COUNT = 3 };

    MinigameStateParameters() = default;
    MinigameStateParameters(bool freePlay, bool intro, bool vaultrixStar = false, bool pinwhirlStar = false,
                            bool strokebyStar = false)
        : isFreePlay(freePlay), showIntro(intro), stars{vaultrixStar, pinwhirlStar, strokebyStar}
    {}

    using dslib::GameStateParameters::operator==;
    virtual bool operator==(const MinigameStateParameters& other) const;

    // Without a record a machine plays free play with no stars.
    bool isFreePlay = true;
    bool showIntro = false;
    bool stars[STAR_COUNT] = {false, false, false};
};

// The cutscene state's record. Without one the state runs cutscene -1.
class CutsceneStateParameters : public dslib::GameStateParameters {
public:
    static constexpr std::int32_t SPLASH = 0;
    static constexpr std::int32_t NO_CUTSCENE = -1;

    CutsceneStateParameters() = default;
    CutsceneStateParameters(std::int32_t id, std::uint32_t word, bool testMode)
        : cutsceneId(id), data(word), inTestMode(testMode)
    {}

    using dslib::GameStateParameters::operator==;
    virtual bool operator==(const CutsceneStateParameters& other) const;

    std::int32_t cutsceneId = SPLASH;
    std::uint32_t data = 0;
    // The first request to end the scene only turns test mode off.
    bool inTestMode = false;
};

// The menu state's record: which menu hub to build (0, the title menu hub, is
// the only one) and the two values handed to it.
class JSONMenuStateParameters : public dslib::GameStateParameters {
public:
    static constexpr std::uint32_t MAIN_MENU_HUB = 0;

    JSONMenuStateParameters() = default;
    JSONMenuStateParameters(std::uint32_t type, std::uint32_t first, std::uint32_t flag, std::uint32_t spare = 0)
        : menuType(type), startMenu(first), hubFlag(flag), extra(spare)
    {}

    using dslib::GameStateParameters::operator==;
    virtual bool operator==(const JSONMenuStateParameters& other) const;

    std::uint32_t menuType = MAIN_MENU_HUB;
    std::uint32_t startMenu = 0;
    std::uint32_t hubFlag = 0;
    // Not read by the menu state.
    std::uint32_t extra = 0;
};

// The letter reveal's record: free play (a full star meter) or the end of the
// assembly line with its learned letter (0-25).
class DedaveStateParameters : public dslib::GameStateParameters {
public:
    DedaveStateParameters() = default;
    DedaveStateParameters(bool freePlay, std::uint32_t learned) : isFreePlay(freePlay), letter(learned) {}

    using dslib::GameStateParameters::operator==;
    // Compares the free-play flags only: the letter does not make a
    // different reveal.
    virtual bool operator==(const DedaveStateParameters& other) const;

    bool isFreePlay = true;
    std::uint32_t letter = 0;
};

// The alphabet book's record: browse mode (the hub's door) or learned mode
// (the end of an assembly-line run with a star from every machine). Without
// a record the book opens in browse mode.
class AlphabetStateParameters : public dslib::GameStateParameters {
public:
    AlphabetStateParameters() = default;
    explicit AlphabetStateParameters(bool browse) : browseMode(browse) {}

    using dslib::GameStateParameters::operator==;
    virtual bool operator==(const AlphabetStateParameters& other) const;

    bool browseMode = true;
};

} // namespace game
