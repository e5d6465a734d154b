// A tiny title: clears to dark blue, draws a red quad, plays "beep.wav" once
// and logs what happens to it in the usage log: a record per touch sample,
// per button change, per suspend and resume. Home pops the title; hint
// launches a tutorial.

#include <string>

#include <GLES/gl.h>

#include "app/CAppInterface.h"
#include "app/CAppManager.h"
#include "app/CGraphics2D.h"
#include "app/CLogFile.h"
#include "app/CSystemData.h"
#include "devices/CAudioKSV.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"
#include "devices/CEventQueues.h"
#include "title/CMetaInfo.h"

namespace {

using namespace Corvane::Halvex;

// Enter sets up what Update uses and Exit gives it back. The two queues are members registered by
// address, so Exit must unregister them before the object is destroyed. Touch, button, sound and
// resume records all carry m_frame, which places them on one time line.
class TestApp : public CAppInterface {
public:
    void Enter() override
    {
        PXM::CMetaInfo meta(CSystemData::Instance()->GetCurrentTitlePath());
        // The record is written even when meta is not valid, with product 0 and placeholder
        // strings; the last argument, 1 or 0, tells the cases apart.
        CLogFile::Instance()->Append(LogData::Pelorin::CTitleStart(
            meta.IsValid() ? meta.GetProductId() : 0, meta.IsValid() ? meta.GetPartNumber() : "000-000000",
            meta.IsValid() ? meta.GetPackageVersion() : "0.0.0.0", meta.IsValid() ? 1 : 0));
        // The size is passed shifted left by 16 bits: 320 becomes 20971520.
        CGraphics2D::Instance()->init(tVect2{320 << 16, 240 << 16}, tColor{0, 0, 128, 255}, 2, 14);
        CEventKSV().RegisterEventListener(&m_touches, 0);
        CButtonKSV().RegisterEventListener(&m_buttons);
        m_sound = m_audio.StartAudio(CSystemData::Instance()->FindAudio("beep.wav"), 100, 255, 0, nullptr, 0, 0);
    }

    void Update() override
    {
        // Counted before anything is logged, so the first Update writes frame 1.
        ++m_frame;
        for (const tTouchData& t : m_touches.GetQueue())
            CAppManager::Instance()->GetLogFile()->Append(LogData::Pelorin::CCorrectAnswer(
                m_frame, std::to_string(t.x) + "," + std::to_string(t.y), t.touchState ? "down" : "up"));
        for (const tButtonData& b : m_buttons.GetQueue()) {
            CLogFile::Instance()->Append(
                LogData::Pelorin::CLevelUp(std::to_string(m_frame) + ":" + std::to_string(b.buttonState)));
            // Two separate bit tests, not a chain: a state with both bits set is logged once, then
            // pops the title and pushes the tutorial.
            if (b.buttonState & kButtonHome) CAppManager::Instance()->PopApp();
            if (b.buttonState & kButtonHint) {
                Glib::ustring query = "tutorialId=TZV.1.0&myLetter=b";
                CAppManager::Instance()->PushApp(CSystemData::Instance()->GetBaseTutorialPath() + "TZV_Tutorials.swf",
                                                 &query);
            }
        }
        // Clearing the id after the record keeps the end of the sound from being logged again on
        // later frames.
        if (m_sound != kNoAudioID && !m_audio.IsAudioPlaying(m_sound)) {
            CLogFile::Instance()->Append(LogData::Pelorin::CAchievementEarned(U16(m_frame)));
            m_sound = kNoAudioID;
        }

        CGraphics2D::Instance()->clearBuffer();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // glOrthof multiplies the current matrix, so without the glLoadIdentity before it the
        // projection would compound every frame. Bottom 240 and top 0 put the origin at the top
        // left, y growing downwards.
        glOrthof(0, 320, 240, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // In strip order the corners give two triangles sharing the edge from (120, 60) to (40,
        // 180). GL reads this array at glDrawArrays, so it must still be in scope there.
        const GLfloat quad[] = {40, 60, 120, 60, 40, 180, 120, 180};
        glColor4f(1, 0, 0, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        CGraphics2D::Instance()->swapBuffer();
    }

    void Exit() override
    {
        CEventKSV().UnregisterEventListener(&m_touches);
        CButtonKSV().UnregisterEventListener(&m_buttons);
        // Logs 1 when a pop was requested, as home does in Update, and 3 for any other exit.
        CLogFile::Instance()->Append(LogData::Pelorin::CTitleExit(CAppManager::Instance()->IsPopRequested() ? 1 : 3));
        CGraphics2D::Instance()->cleanup();
    }

    void Suspend() override { CLogFile::Instance()->Append(LogData::Pelorin::CGameAreaExit()); }
    void Resume() override { CLogFile::Instance()->Append(LogData::Pelorin::CGameAreaStart(std::to_string(m_frame))); }

private:
    unsigned long m_frame = 0;
    CTouchEventQueue m_touches;
    CButtonEventQueue m_buttons;
    CAudioKSV m_audio;
    tAudioID m_sound = kNoAudioID;
};

} // namespace

// Found by its unmangled name by the application manager, which is C++
// itself: the shared pointer crosses no C caller.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" __attribute__((visibility("default"))) CAppInterfacePtr CreateApp(void*)
{
    return CAppInterfacePtr(new TestApp);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
