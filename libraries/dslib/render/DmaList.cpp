/*
 * Defines the copy queue with empty bodies, so arguments are ignored and dummyReset simply answers
 * 0.
 */
#include "dslib/render/DmaList.h"

namespace dslib {

void DmaList::add(const void*, std::uintptr_t, std::uint32_t, TransferType)
{}
void DmaList::clear()
{}
void DmaList::clear(TransferType)
{}
void DmaList::inVBlank()
{}
void DmaList::reserve(unsigned)
{}

} // namespace dslib

extern "C" {
int dummyReset(void)
{
    return 0;
}
void dummySet(void)
{}
}
