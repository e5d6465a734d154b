/*
 * Base parameters compare unequal even to themselves unless a subclass overrides the operator.
 */
#include "dslib/core/GameStateParameters.h"

namespace dslib {

GameStateParameters::~GameStateParameters() = default;

bool GameStateParameters::operator==(const GameStateParameters&) const
{
    return false;
}

} // namespace dslib
