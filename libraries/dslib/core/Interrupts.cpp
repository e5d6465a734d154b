/*
 * Holds a fixed table of per-frame callbacks in file-level storage shared by the whole program.
 * Handlers are added to the first free slot and run in slot order by vblankHandler; the
 * horizontal-blank functions do nothing.
 */
#include "dslib/core/Interrupts.h"

namespace dslib {

namespace {
IntrCallback s_vblank[Interrupts::VBLANK_SLOTS];
IntrCallback s_hblank[Interrupts::VBLANK_SLOTS]; // kept for its shape; never used
} // namespace

void Interrupts::init()
{
    removeAllVBlankHandlers();
    removeAllHBlankHandlers();
}

bool Interrupts::addVBlankHandler(const IntrCallback& callback)
{
    for (IntrCallback& slot : s_vblank)
        if (!slot.function) {
            slot = callback;
            return true;
        }
    return false;
}

bool Interrupts::addVBlankHandler(bool (*function)(void*), void* data)
{
    return addVBlankHandler(IntrCallback{data, function});
}

bool Interrupts::removeVBlankHandler(const IntrCallback& callback)
{
    bool removed = false;
    for (IntrCallback& slot : s_vblank)
        if (slot.function && slot.function == callback.function && slot.data == callback.data) {
            slot.function = nullptr;
            slot.data = nullptr;
            removed = true;
        }
    return removed;
}

bool Interrupts::removeVBlankHandler(bool (*function)(void*), void* data)
{
    return removeVBlankHandler(IntrCallback{data, function});
}

void Interrupts::removeAllVBlankHandlers()
{
    for (IntrCallback& slot : s_vblank)
        slot = IntrCallback{nullptr, nullptr};
}

void Interrupts::vblankHandler()
{
    // Slots are read live, so a handler added during the pass runs in the same frame if it lands
    // in a later slot, and next frame if in an earlier one.
    for (IntrCallback& slot : s_vblank)
        if (slot.function && !slot.function(slot.data)) slot.function = nullptr;
}

void Interrupts::pushHBlankHandler(const IntrCallback&)
{}
void Interrupts::pushHBlankHandler(bool (*)(void*), void*)
{}
int Interrupts::popHBlankHandler()
{
    return 0;
}
void Interrupts::removeAllHBlankHandlers()
{
    (void)s_hblank;
}
void Interrupts::hblankHandler()
{}

const IntrCallback* Interrupts::vblankSlots()
{
    return s_vblank;
}

} // namespace dslib
