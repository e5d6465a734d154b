#pragma once

// Typed publish/subscribe between one sender object and the listeners that
// subscribed to it. Both sides keep a list of the other, so either may be
// destroyed first. The newest subscriber hears an event first.
//
// Sends are safe against listeners changing the list while it is walked: a
// listener may unsubscribe or destroy itself or any other listener of the same
// sender, and may even destroy the sender, from inside its receive.

#include <list>

namespace dslib {

template <typename E>
class Sender;
template <typename E>
class Listener;

// What a listener receives for one send; lives on the sender's stack.
template <typename E>
struct Event {
    const Sender<E>* sender;
    const E* data;
    const Sender<E>* currentSender;
    unsigned char flag;

    const Sender<E>* getSender() const { return sender; }
    const E& getData() const { return *data; }
};

template <typename E>
class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Unlinks from every sender; no sender keeps a pointer to a dead listener.
    virtual ~Listener()
    {
        while (!m_senders.empty())
            m_senders.front()->unsubscribe(this);
    }

    virtual void receive(const Event<E>& event) = 0;

    // Senders this listener is linked to, newest first, once per subscription.
    const std::list<const Sender<E>*>& getSenders() const { return m_senders; }

private:
    friend class Sender<E>;
    std::list<const Sender<E>*> m_senders;
};

template <typename E>
class Sender {
public:
    Sender() = default;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    virtual ~Sender() = 0;

    // Links the pair at the front of both lists. No duplicate check: a pair
    // subscribed twice hears every event twice.
    void subscribe(Listener<E>* listener) const
    {
        if (!listener) return;
        m_listeners.push_front(listener);
        listener->m_senders.push_front(this);
    }

    // Removes every link between this sender and the listener.
    void unsubscribe(Listener<E>* listener) const
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (*it == listener)
                it = eraseListener(it);
            else
                ++it;
        }
        listener->m_senders.remove(this);
    }

    // Whether the listener is linked to this sender (callers that must link a
    // pair only once ask this first).
    bool isSubscribed(const Listener<E>* listener) const
    {
        for (const Listener<E>* l : m_listeners)
            if (l == listener) return true;
        return false;
    }

    const std::list<Listener<E>*>& getListeners() const { return m_listeners; }

    // Calls every listener, newest subscriber first. Listeners subscribed
    // during the send are not called for this event.
    void send(const E& data) const
    {
        const Event<E> event{this, &data, this, 0};
        Walk walk{m_listeners.begin(), m_walks, false};
        m_walks = &walk;
        while (walk.next != m_listeners.end()) {
            Listener<E>* listener = *walk.next;
            ++walk.next;
            listener->receive(event);
            if (walk.senderGone) return; // the sender is gone; touch nothing of it
        }
        m_walks = walk.outer;
    }

private:
    // One record per send in progress, on that send's stack; unlinking moves
    // a walk that was about to visit the unlinked node on to its successor.
    struct Walk {
        typename std::list<Listener<E>*>::iterator next;
        Walk* outer;
        bool senderGone;
    };

    typename std::list<Listener<E>*>::iterator eraseListener(typename std::list<Listener<E>*>::iterator it) const
    {
        auto following = std::next(it);
        for (Walk* w = m_walks; w; w = w->outer)
            if (w->next == it) w->next = following;
        return m_listeners.erase(it);
    }

    mutable std::list<Listener<E>*> m_listeners;
    mutable Walk* m_walks = nullptr;
};

// Unlinks the sender from its listeners without telling them.
template <typename E>
Sender<E>::~Sender()
{
    for (Walk* w = m_walks; w; w = w->outer)
        w->senderGone = true;
    for (Listener<E>* listener : m_listeners)
        listener->m_senders.remove(this);
}

} // namespace dslib
