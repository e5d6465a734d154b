#pragma once

// Frame-stepped effects and the two effect lists every scene object and the
// background manager carry: the effects that run and the ones queued to join.

#include "dslib/core/Sender.h"

#include <algorithm>
#include <list>

namespace dslib {

template <typename T>
class TemplateEffect;

// The 60 Hz ticks of this frame (the root object's frame time).
unsigned effectFrameTime();

// Sent by an effect when it has run its course or was stopped with finish.
template <typename T>
struct TemplateEffectFinishEvent {
    TemplateEffect<T>* effect;
};

// Sent by an effect batch to stop the effects linked to it.
template <typename T>
struct TemplateEffectStopEvent {
    bool finish;
};

template <typename T>
class TemplateEffect : public Sender<TemplateEffectFinishEvent<T>> {
public:
    static constexpr unsigned NEVER_ENDS = 0xFFFFFFFFu;

    TemplateEffect(unsigned startFrame, unsigned endFrame) : m_startFrame(startFrame), m_endFrame(endFrame) {}
    ~TemplateEffect() override = default;

    virtual void init() {}
    virtual void deinit() {}
    virtual void run() {}
    virtual void setBlocking(bool blocking) { m_blocking = blocking; }
    virtual void setTarget(T* target) { m_target = target; }
    virtual void setStartFrame(unsigned frame) { m_startFrame = frame; }
    virtual void setEndFrame(unsigned frame) { m_endFrame = frame; }
    virtual void doStop() {}

    // Steps the effect by the 60 Hz ticks that passed since the last frame.
    void update()
    {
        for (unsigned n = effectFrameTime(); n > 0; --n) {
            if (m_frameCounter == 0) init();
            if (m_frameCounter > m_endFrame) {
                finish();
                return;
            }
            if (m_frameCounter >= m_startFrame) run();
            ++m_frameCounter;
        }
    }

    unsigned getFrameCounter() const { return m_frameCounter; }
    unsigned getStartFrame() const { return m_startFrame; }
    unsigned getEndFrame() const { return m_endFrame; }
    T* getTarget() const { return m_target; }
    bool isAlive() const { return m_alive; }
    void setAlive(bool alive) { m_alive = alive; }
    bool isBlocking() const { return m_blocking; }

protected:
    // Ends the effect once: stop hook, then the finish event to its listeners.
    void finish()
    {
        if (!m_alive) return;
        m_alive = false;
        doStop();
        this->send(TemplateEffectFinishEvent<T>{this});
    }

    unsigned m_frameCounter = 0;
    unsigned m_startFrame;
    unsigned m_endFrame;
    T* m_target = nullptr;
    bool m_alive = true;
    bool m_blocking = false;
};

// The two effect lists of an owner. Both lists own their effects.
template <typename T>
class TemplateEffectObject {
public:
    using EffectList = std::list<TemplateEffect<T>*>;

    TemplateEffectObject() = default;
    TemplateEffectObject(const TemplateEffectObject&) = delete;
    TemplateEffectObject& operator=(const TemplateEffectObject&) = delete;
    ~TemplateEffectObject() { clearEffects(nullptr); }

    // Runs the lists once: removes finished effects, steps the running ones
    // up to the first blocking one, then lets queued effects join.
    void runEffects()
    {
        for (auto it = m_running.begin(); it != m_running.end();) {
            TemplateEffect<T>* effect = *it;
            if (!effect->isAlive()) {
                it = m_running.erase(it);
                effect->deinit();
                delete effect;
                continue;
            }
            effect->update();
            if (effect->isBlocking()) return;
            ++it;
        }
        while (!m_queued.empty()) {
            TemplateEffect<T>* effect = m_queued.front();
            m_queued.pop_front();
            m_running.push_back(effect);
            effect->setTarget(static_cast<T*>(this));
            effect->init();
            if (effect->isBlocking()) return;
        }
    }

    // Queues the effect unless it already stands in either list.
    void pushEffect(TemplateEffect<T>* effect)
    {
        if (contains(m_queued, effect) || contains(m_running, effect)) return;
        m_queued.push_back(effect);
    }

    // Replaces everything by one effect: queued effects are deleted, running
    // ones end at the next run without stop hook or finish event.
    void setEffect(TemplateEffect<T>* effect)
    {
        // The new effect may itself be queued already: it is kept, not deleted.
        for (TemplateEffect<T>* queued : m_queued)
            if (queued != effect) delete queued;
        m_queued.clear();
        for (TemplateEffect<T>* running : m_running)
            running->setAlive(false);
        if (!contains(m_running, effect)) m_queued.push_back(effect);
    }

    // Deletes the queued effects and marks the running ones dead: they end
    // at the next run without stop hook or finish event.
    void killEffects()
    {
        for (TemplateEffect<T>* queued : m_queued)
            delete queued;
        m_queued.clear();
        for (TemplateEffect<T>* running : m_running)
            running->setAlive(false);
    }

    // Removes every effect but keep, without finish events.
    void clearEffects(const void* keep)
    {
        for (auto it = m_queued.begin(); it != m_queued.end();) {
            if (*it == keep) {
                ++it;
                continue;
            }
            delete *it;
            it = m_queued.erase(it);
        }
        for (auto it = m_running.begin(); it != m_running.end();) {
            TemplateEffect<T>* effect = *it;
            if (effect == keep) {
                ++it;
                continue;
            }
            it = m_running.erase(it);
            effect->deinit();
            delete effect;
        }
    }

    const EffectList& getRunningEffects() const { return m_running; }
    const EffectList& getQueuedEffects() const { return m_queued; }

private:
    static bool contains(const EffectList& list, const TemplateEffect<T>* effect)
    {
        return std::find(list.begin(), list.end(), effect) != list.end();
    }

    EffectList m_running;
    EffectList m_queued;
};

} // namespace dslib
