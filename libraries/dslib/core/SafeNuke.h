#pragma once
// Releasing a scene object that may hang in a tree: with a parent it is
// marked remove-pending and owned, so the parent takes it out and deletes it
// at its next tree update (never in the middle of a walk); without a parent
// it is deleted at once. The caller's pointer is cleared either way.

#include "dslib/core/Object.h"

namespace dslib {

template <typename T>
void safeNuke(T*& object)
{
    if (!object) return;
    if (object->getParent())
        object->setFlags(object->getFlags() | Object::FLAG_REMOVE_PENDING | Object::FLAG_OWNED);
    else
        delete object;
    object = nullptr;
}

} // namespace dslib
