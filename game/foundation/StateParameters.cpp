/*
 * Member-by-member equality for the state parameter structs; a member added to one of them affects
 * the result only once it is compared here too.
 */
#include "game/foundation/StateParameters.h"

#include <algorithm>
#include <iterator>

namespace game {

bool MinigameStateParameters::operator==(const MinigameStateParameters& other) const
{
    // This form of std::equal takes no end for the other stars, so both sides must hold the same
    // number of elements.
    return isFreePlay == other.isFreePlay && showIntro == other.showIntro &&
           std::equal(std::begin(stars), std::end(stars), std::begin(other.stars));
}

bool CutsceneStateParameters::operator==(const CutsceneStateParameters& other) const
{
    return cutsceneId == other.cutsceneId && data == other.data && inTestMode == other.inTestMode;
}

bool JSONMenuStateParameters::operator==(const JSONMenuStateParameters& other) const
{
    return menuType == other.menuType && startMenu == other.startMenu && hubFlag == other.hubFlag &&
           extra == other.extra;
}

bool DedaveStateParameters::operator==(const DedaveStateParameters& other) const
{
    return isFreePlay == other.isFreePlay;
}

bool AlphabetStateParameters::operator==(const AlphabetStateParameters& other) const
{
    return browseMode == other.browseMode;
}

} // namespace game
