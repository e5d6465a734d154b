/*
 * One file-wide pointer decides where draws come from, and installing a source returns the old
 * pointer so that it can be restored.
 */
#include "game/foundation/ProgressRandom.h"

#include <cstdlib>

namespace game {

namespace {
ProgressRandomSource* s_source = nullptr;
}

std::uint32_t progressRand()
{
    return s_source ? s_source->next() : static_cast<std::uint32_t>(std::rand());
}

ProgressRandomSource* setProgressRandomSource(ProgressRandomSource* source)
{
    ProgressRandomSource* previous = s_source;
    s_source = source;
    return previous;
}

} // namespace game
