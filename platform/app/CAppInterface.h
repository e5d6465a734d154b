#pragma once
// The interface every title application implements. The application manager
// creates it through the library's exported CreateApp, enters it once, updates
// it once per display refresh, suspends and resumes it around interruptions,
// exits it once and then releases it.

#include <boost/shared_ptr.hpp>

class CAppInterface {
public:
    CAppInterface() = default;
    virtual ~CAppInterface() = default;
    CAppInterface(const CAppInterface&) = delete;
    CAppInterface& operator=(const CAppInterface&) = delete;

    virtual void Enter() = 0;
    virtual void Update() = 0;
    virtual void Exit() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
};

typedef boost::shared_ptr<CAppInterface> CAppInterfacePtr;

// The factory a title library exports with C linkage under the name "CreateApp".
typedef CAppInterfacePtr (*CreateAppFunc)(void* userData);
