#include "game/foundation/MinigameState.h"

#include <boost/shared_ptr.hpp>

namespace game {

MinigameState::MinigameState()
{
    // The results screen reads showIntro from the record itself.
    if (const boost::shared_ptr<MinigameStateParameters> record = readStateParameters<MinigameStateParameters>()) {
        isFreePlay = record->isFreePlay;
        for (int i = 0; i < MinigameStateParameters::STAR_COUNT; ++i)
            stars[i] = record->stars[i];
    }
}

MinigameState::~MinigameState() = default;

} // namespace game
