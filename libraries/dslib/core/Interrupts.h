#pragma once
// Twelve vertical-blank callback slots. There is no interrupt on this device:
// the root object runs the slots once per frame, so a callback is a per-frame
// callback that removes itself by answering false.

namespace dslib {

struct IntrCallback {
    void* data;
    bool (*function)(void*);
};

class Interrupts {
public:
    static const int VBLANK_SLOTS = 12;

    static void init();
    // The first free slot, lowest index first; false when all are taken.
    static bool addVBlankHandler(const IntrCallback& callback);
    static bool addVBlankHandler(bool (*function)(void*), void* data);
    // Empties every slot holding the pair; true when one was emptied.
    static bool removeVBlankHandler(const IntrCallback& callback);
    static bool removeVBlankHandler(bool (*function)(void*), void* data);
    static void removeAllVBlankHandlers();
    // Runs slots 0 to 11; a callback answering false leaves its slot.
    static void vblankHandler();

    static void pushHBlankHandler(const IntrCallback& callback);
    static void pushHBlankHandler(bool (*function)(void*), void* data);
    static int popHBlankHandler();
    static void removeAllHBlankHandlers();
    static void hblankHandler();

    // The slot table, for inspection.
    static const IntrCallback* vblankSlots();
};

} // namespace dslib
