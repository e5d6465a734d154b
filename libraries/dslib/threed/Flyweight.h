#pragma once

// Shared, counted records kept in one process-wide list per record type. A
// Flyweight is one pointer to a holder (the record and its count); copying
// counts one more user, releasing the last user unlinks the holder from the
// list and frees it. Single-threaded like the rest of the engine.

#include <list>
#include <utility>

namespace dslib {

template <typename T>
struct FlyweightHolder {
    T record;
    int count;
};

template <typename T>
class Flyweight {
public:
    using Holders = std::list<FlyweightHolder<T>>;

    Flyweight() = default;
    // A new holder for the record, with one user (this handle).
    explicit Flyweight(const T& record) : m_holder(&ms_storedHolders.emplace_back(FlyweightHolder<T>{record, 1})) {}
    Flyweight(const Flyweight& other) : m_holder(other.m_holder) { take(); }
    Flyweight& operator=(const Flyweight& other)
    {
        if (this != &other) {
            Flyweight copy(other);
            std::swap(m_holder, copy.m_holder);
        }
        return *this;
    }
    ~Flyweight() { release(); }

    const T& operator*() const { return m_holder->record; }
    const T* operator->() const { return &m_holder->record; }
    explicit operator bool() const { return m_holder != nullptr; }
    int useCount() const { return m_holder ? m_holder->count : 0; }

    void release()
    {
        if (!m_holder) return;
        if (--m_holder->count <= 0) {
            Holders& holders = ms_storedHolders;
            for (auto it = holders.begin(); it != holders.end(); ++it) {
                if (&*it == m_holder) {
                    holders.erase(it);
                    break;
                }
            }
        }
        m_holder = nullptr;
    }

    // Every live holder of this record type.
    static inline Holders ms_storedHolders;

private:
    void take()
    {
        if (m_holder) ++m_holder->count;
    }

    FlyweightHolder<T>* m_holder = nullptr;
};

} // namespace dslib
