#pragma once
// The queue of memory copies into console video memory. Nothing here has
// such memory, so every operation does nothing; the lists stay empty.

#include <cstdint>

namespace dslib {

class DmaList {
public:
    enum TransferType {
        TRANSFER_OAM_MAIN,
        TRANSFER_OAM_SUB,
        TRANSFER_PALETTE,
        TRANSFER_CHARACTER,
        TRANSFER_SCREEN,
        TRANSFER_TEXTURE,
        TRANSFER_GENERAL,
        TRANSFER_TYPE_COUNT
    };

    // One queued copy; a link of an intrusive list.
    struct Node {
        Node* next = nullptr;
        const void* source = nullptr;
        std::uintptr_t destination = 0;
        std::uint32_t length = 0;
    };

    void add(const void* source, std::uintptr_t destination, std::uint32_t length, TransferType kind);
    void clear();
    void clear(TransferType kind);
    void inVBlank();
    void reserve(unsigned count);

    bool isEmpty(TransferType kind) const { return m_lists[kind] == nullptr; }

private:
    Node* m_lists[TRANSFER_TYPE_COUNT] = {};
};

} // namespace dslib

extern "C" {
int dummyReset(void);
void dummySet(void);
}
