#pragma once

namespace dslib {

// Base of the engine's managers. The frame skips a manager until its own
// initialisation has set the flag.
class Manager {
public:
    Manager() = default;
    virtual ~Manager() = 0;

    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    bool isInitialized() const { return m_initialized; }

protected:
    void setInitialized(bool initialized) { m_initialized = initialized; }

    bool m_initialized = false;
};

} // namespace dslib
