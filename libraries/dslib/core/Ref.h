#pragma once

// Counted shared handle. The count lives in its own heap cell so that any
// object, including plain data records, can be shared without a base class.
// Single-threaded: the count is an ordinary integer.

#include <cstddef>
#include <utility>

// GCC's use-after-free analysis cannot see that a count still shared by
// another handle is never freed, and warns on every copy at -O2.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

template <typename T>
class Ref {
public:
    Ref() = default;

    // Takes ownership of a freshly created object; the handle starts the count at 1.
    explicit Ref(T* object) : m_object(object), m_count(new int(1)) {}

    Ref(const Ref& other) : m_object(other.m_object), m_count(other.m_count)
    {
        if (m_count) ++*m_count;
    }

    // A handle on a derived type shares its count with the new handle on the base.
    template <typename U>
    Ref(const Ref<U>& other) : m_object(other.m_object), m_count(other.m_count)
    {
        if (m_count) ++*m_count;
    }

    ~Ref() { dereference(); }

    Ref& operator=(const Ref& other)
    {
        assignFrom(other.m_object, other.m_count);
        return *this;
    }

    template <typename U>
    Ref& operator=(const Ref<U>& other)
    {
        assignFrom(other.m_object, other.m_count);
        return *this;
    }

    // Releases this handle's share; the last handle deletes the object and the
    // count. The handle is empty afterwards in every case, so that releasing
    // it again (or destroying it) cannot take a second share off the count.
    void dereference()
    {
        if (!m_count) return;
        int* count = m_count;
        T* object = m_object;
        m_count = nullptr;
        m_object = nullptr;
        if (--*count == 0) {
            delete count;
            delete object;
        }
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Number of handles sharing the object (0 for an empty handle).
    int useCount() const { return m_count ? *m_count : 0; }

private:
    template <typename U>
    friend class Ref;

    void assignFrom(T* object, int* count)
    {
        // Count the incoming share first so that self-assignment is harmless.
        if (count) ++*count;
        dereference();
        m_object = object;
        m_count = count;
    }

    T* m_object = nullptr;
    int* m_count = nullptr;
};

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
