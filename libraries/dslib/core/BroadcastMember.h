#pragma once

// Messages without a sender object: every live member of BroadcastMember<E>
// hears every E that anybody broadcasts, newest member first. A member may be
// destroyed (itself or another one) while a broadcast is running.

namespace dslib {

template <typename E>
class BroadcastMember {
public:
    BroadcastMember() { link(); }
    BroadcastMember(const BroadcastMember&) { link(); }
    BroadcastMember& operator=(const BroadcastMember&) { return *this; }

    virtual ~BroadcastMember()
    {
        for (Walk* w = ms_walks; w; w = w->outer)
            if (w->next == this) w->next = m_next;
        if (m_prev)
            m_prev->m_next = m_next;
        else
            ms_listeners = m_next;
        if (m_next) m_next->m_prev = m_prev;
    }

    virtual void receive(const E& message) = 0;

    static void broadcast(const E& message)
    {
        Walk walk{ms_listeners, ms_walks};
        ms_walks = &walk;
        while (BroadcastMember* member = walk.next) {
            walk.next = member->m_next;
            member->receive(message);
        }
        ms_walks = walk.outer;
    }

    // The newest member (front of the member list), or null.
    static BroadcastMember* firstMember() { return ms_listeners; }
    BroadcastMember* nextMember() const { return m_next; }

private:
    struct Walk {
        BroadcastMember* next;
        Walk* outer;
    };

    void link()
    {
        m_prev = nullptr;
        m_next = ms_listeners;
        if (ms_listeners) ms_listeners->m_prev = this;
        ms_listeners = this;
    }

    BroadcastMember* m_prev = nullptr;
    BroadcastMember* m_next = nullptr;

    // Plain pointers, constant-initialised, so members built by static
    // initialisers in any order find the list ready.
    static inline BroadcastMember* ms_listeners = nullptr;
    static inline Walk* ms_walks = nullptr;
};

} // namespace dslib
