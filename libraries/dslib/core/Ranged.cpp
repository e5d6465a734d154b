/*
 * Empty bodies for the hooks that Ranged calls after it has clamped a value.
 */
#include "dslib/core/Ranged.h"

namespace dslib {
namespace rangedInt {
void reportSignedOutOfBounds(long long, long long, long long, long long, int)
{}
void reportUnsignedOutOfBounds(unsigned long long, unsigned long long, unsigned long long, unsigned long long, int)
{}
} // namespace rangedInt
} // namespace dslib
