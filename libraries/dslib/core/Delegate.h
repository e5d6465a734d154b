/*
 * Stores a callback without heap memory: a constructor copies the bytes of the function pointer
 * into m_storage and picks a stub that knows its real type. A call goes to the stub, which copies
 * the bytes back out and calls through them. A null function, object or method leaves m_stub null,
 * which is what empty means here. The object is not owned and must outlive the calls.
 */
#pragma once

// A callback bound to an object and one of its member functions, to a free
// function, or to nothing. Callers test for empty before calling.

#include <cstring>
#include <type_traits>

namespace dslib {

template <typename Signature>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    using FreeFunction = R (*)(Args...);

    Delegate() = default;

    Delegate(FreeFunction function) : m_stub(function ? &callFree : nullptr)
    {
        std::memcpy(m_storage, &function, sizeof function);
    }

    template <typename C>
    Delegate(C* object, R (C::*method)(Args...))
        : m_object(object), m_stub(object && method ? &callMember<C, R (C::*)(Args...)> : nullptr)
    {
        // The buffer has the size of a member pointer of Probe, a class without bases; a method
        // pointer that needs more stops the build here.
        static_assert(sizeof method <= sizeof m_storage);
        std::memcpy(m_storage, &method, sizeof method);
    }

    template <typename C>
    Delegate(const C* object, R (C::*method)(Args...) const)
        : m_object(const_cast<C*>(object)),
          m_stub(object && method ? &callMember<const C, R (C::*)(Args...) const> : nullptr)
    {
        static_assert(sizeof method <= sizeof m_storage);
        std::memcpy(m_storage, &method, sizeof method);
    }

    bool empty() const { return m_stub == nullptr; }
    explicit operator bool() const { return m_stub != nullptr; }

    R operator()(Args... args) const { return m_stub(*this, static_cast<Args>(args)...); }

    bool operator==(const Delegate& other) const
    {
        // The whole buffer is compared, which works for a shorter free function pointer because
        // m_storage starts zeroed and the bytes past the pointer stay zero.
        return m_stub == other.m_stub && m_object == other.m_object &&
               std::memcmp(m_storage, other.m_storage, sizeof m_storage) == 0;
    }

private:
    struct Probe {
        void method();
    };
    using Stub = R (*)(const Delegate&, Args...);

    static R callFree(const Delegate& d, Args... args)
    {
        FreeFunction function;
        std::memcpy(&function, d.m_storage, sizeof function);
        return function(static_cast<Args>(args)...);
    }

    template <typename C, typename Method>
    static R callMember(const Delegate& d, Args... args)
    {
        Method method;
        std::memcpy(&method, d.m_storage, sizeof method);
        return (static_cast<C*>(d.m_object)->*method)(static_cast<Args>(args)...);
    }

    void* m_object = nullptr;
    Stub m_stub = nullptr;
    alignas(void (Probe::*)()) unsigned char m_storage[sizeof(void(Probe::*)())] = {};
};

} // namespace dslib
