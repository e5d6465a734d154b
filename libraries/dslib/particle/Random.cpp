/*
 * Keeps the current source in one plain pointer; passing setRandomSource's result back to it
 * restores the earlier source.
 */
#include "dslib/particle/Random.h"

#include <cstdlib>

namespace dslib::particle {

namespace {
RandomSource* s_source = nullptr;
}

std::uint32_t random()
{
    return s_source ? s_source->next() : std::uint32_t(std::rand());
}

RandomSource* setRandomSource(RandomSource* source)
{
    RandomSource* previous = s_source;
    s_source = source;
    return previous;
}

} // namespace dslib::particle
