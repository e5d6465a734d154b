#pragma once
// Finds pairs of world objects whose absolute boxes overlap (compared in
// whole pixels, touching counts) and tells both through collidedWith.
//
// List mode (after start-up) keeps a list of registered objects and reports
// a pair of checking objects once per frame; partition mode walks the space
// partition's cells around the checking object instead (over copies of the
// cells when m_copyCells is set) and reports a pair from each side.
//
// A collidedWith that removes or destroys objects never leaves a walk on
// freed memory: removal during a list walk only marks the entry, and an
// object destroyed during any walk is skipped from then on; when the
// checking object itself is destroyed its walk ends.

#include <cstdint>
#include <list>
#include <vector>

#include "dslib/core/Box.h"

namespace dslib {

class GameObject;

class ObjectCollision {
public:
    struct Entry {
        GameObject* object = nullptr;
        std::uint8_t done = 0;
        std::uint8_t removePending = 0;
    };

    ObjectCollision() = default;
    ObjectCollision(const ObjectCollision&) = delete;
    ObjectCollision& operator=(const ObjectCollision&) = delete;

    void add(GameObject* object);
    void remove(GameObject* object);
    // Called by a world object's destructor: removes it and keeps running
    // walks away from it, in either mode.
    void forget(GameObject* object);
    void handleCollision(GameObject* object);
    // Once per frame: clears the done marks (list mode).
    void update();
    // Frees every entry (the standard level does this when it goes).
    void clearEntries();

    // Whole-pixel overlap of two absolute boxes, edges inclusive.
    static bool overlaps(const basic_sBox<int>& a, const basic_sBox<int>& b);

    const std::list<Entry>& getEntries() const { return m_entries; }
    int getCheckDepth() const { return m_checkDepth; }

    std::uint8_t m_usePartition = 0;
    std::uint8_t m_copyCells = 0;

private:
    struct Walk {
        GameObject* checker;
        bool checkerGone;
    };
    void handleInList(GameObject* object);
    void handleInPartition(GameObject* object);
    bool checkerGone() const { return m_walks.back().checkerGone; }

    std::list<Entry> m_entries;
    int m_checkDepth = 0;
    std::vector<Walk> m_walks;
};

} // namespace dslib
