// The tracing machine's side of the tracing: reading the letter's reference
// points from its art, the marks, the demonstrations, the writing sound and
// the idle prompt. The rules themselves are StrokeTracer's.

#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/SpriteResourceData.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/strokeby/Strokeby.h"
#include <vo/Lines.h>

namespace game {

namespace {

using Vec = dslib::basic_sVector<int>;

// Works on the raw fixed-point values and halves by shifting, so the centre keeps its fraction
// instead of snapping to whole pixels; raw edges 3 and 6 give 9 >> 1 = 4.
Vec centreOf(const dslib::basic_sBox<int>& box)
{
    return Vec::fromRaw((box.min.x.raw() + box.max.x.raw()) >> 1, (box.min.y.raw() + box.max.y.raw()) >> 1,
                        (box.min.z.raw() + box.max.z.raw()) >> 1);
}

// The capital G of the UK handwriting goes from its arc into its bar without
// a lift; its bar is a stroke of its own all the same.
constexpr std::uint32_t LETTER_UPPER_G = 6;

} // namespace

// Steps the paint letter through its frames and hands the tracer one pen-tip point per frame, so a
// point's index is also the frame to show. A frame without a box repeats the point before it, and
// a first frame without one falls back to the centre of the bounding box. Without sprite data the
// list is empty.
void Strokeby::extractRefPointData()
{
    paintLetter.stopAnim();
    const dslib::SpriteResourceData* data = paintLetter.getSpriteData();
    const unsigned n = data ? data->getFrameCount() : 0;
    std::vector<Vec> points(n);
    for (unsigned i = 0; i < n; ++i) {
        paintLetter.setFrame(i);
        if (paintLetter.getVulnerableBoxCount() > 0)
            points[i] = centreOf(paintLetter.getVulnerableBox());
        else if (i > 0)
            points[i] = points[i - 1];
        else
            points[i] = centreOf(paintLetter.getBoundingBox());
    }
    // The loop leaves the sprite on its last frame, so it is wound back before tracing starts.
    paintLetter.setFrame(0);
    tracer.setLetter(std::move(points), letter == LETTER_UPPER_G && ukLocale());
}

void Strokeby::startNewStroke()
{
    tracer.startNewStroke();
}

// Until the tutorial is done, a demonstration stylus is put at the start mark: the downward one
// for stroke 0, the across one for later strokes. It copies the start indicator's position, so
// that mark has to be placed before this runs. The letter t swaps in its own demonstration art for
// each stroke.
void Strokeby::TracerHooks::strokeSetUp(unsigned stroke, const Vec& end)
{
    Strokeby& m = *machine;
    if (!m.isTutorialComplete()) {
        CutsceneSprite& demo = stroke == 0 ? m.tutorialStylusDown : m.tutorialStylusAcross;
        if (dslib::NewSpriteObject* sprite = demo.getSprite()) {
            if (m.startIndicator) sprite->setPosition(m.startIndicator->getAbsPosition());
            if (m.letter == convertAsciiToAlphaNumIdx('t'))
                sprite->setResource(stroke == 0 ? "ui/tutorials/Strokeby/lower_t_stroke1"
                                                : "ui/tutorials/Strokeby/lower_t_stroke2",
                                    true);
        }
    }
    m.showIndicator(m.endIndicator, end);
}

void Strokeby::TracerHooks::showFrame(unsigned frame)
{
    machine->paintLetter.setFrame(frame);
}

void Strokeby::TracerHooks::showStartMark(const Vec& point)
{
    machine->showIndicator(machine->startIndicator, point);
}

void Strokeby::TracerHooks::penWentDown()
{
    machine->hideIndicator(machine->startIndicator);
    machine->hideStyluses();
}

// The tutorial test comes before the last-stroke test: a stroke finished before the demonstration
// has been shown leads to playStrokeTutorial, not to the next stroke or the end of the letter.
void Strokeby::TracerHooks::strokeFinished(bool lastStroke)
{
    Strokeby& m = *machine;
    playEffect(the.brontSound, vo::fx::SB_SFX_CorrectStroke);
    if (!m.isTutorialComplete() && !m.strokeTutorialShown)
        m.playStrokeTutorial();
    else if (lastStroke) {
        m.hud.setHintButtonEnable(false);
        m.letterComplete();
    } else
        m.startNewStroke();
}

void Strokeby::TracerHooks::failureRun(FailureType type)
{
    Strokeby& m = *machine;
    if (the.player) the.player->playWrongAnswerSFX();
    m.hadFailureRun = true;
    // A running cutscene is not talked over; the failure is still counted below.
    const bool busy = the.cutscene && the.cutscene->isPlaying();
    if (!busy && (type == StrokeTracer::OFF_PATH || type == StrokeTracer::LIFTED))
        m.say(m.nubbo, vo::SB_Nubbo_StayInLine, WRONG_ANSWER);
    // After the tutorial a failure run costs the round its correct mark. During the tutorial it
    // costs nothing, and the stroke counter goes back to 1 instead.
    if (m.isTutorialComplete())
        m.roundCorrect = false;
    else
        m.tracer.strokeCounter = 1;
}

void Strokeby::TracerHooks::writingSound(bool on)
{
    if (on)
        machine->updateStrokeSound();
    else
        machine->stopStrokeSound();
}

void Strokeby::hideStyluses()
{
    for (dslib::NewSpriteObject* sprite : {stylus, tutorialStylusDown.getSprite(), tutorialStylusAcross.getSprite()})
        if (sprite && sprite->isVisible()) {
            sprite->setVisible(false);
            sprite->stopAnim();
        }
}

void Strokeby::tracingReceive(const dslib::InputEvent& input)
{
    // The prompt is checked here, as input arrives, not in a mode update. Resetting the idle time
    // at its end means another 600 idle frames must pass before it comes again.
    if (the.player && the.player->m_inactiveTime >= static_cast<std::uint32_t>(IDLE_PROMPT_FRAMES)) {
        if (tracer.strokeCounter == 1) {
            // A visible demonstration stylus already shows the child where to go, so the idle one
            // stays hidden beside it.
            const bool demonstrating =
                (tutorialStylusDown.getSprite() && tutorialStylusDown.getSprite()->isVisible()) ||
                (tutorialStylusAcross.getSprite() && tutorialStylusAcross.getSprite()->isVisible());
            if (!demonstrating && stylus) {
                stylus->setPosition(tracer.targetPoint);
                stylus->setVisible(true);
                stylus->playAnim(true, false);
            }
            queueVoice(the.brontSound, vo::SB_Nar_TouchLetter, false);
        } else
            queueVoice(the.brontSound, vo::SB_Nar_NextStroke, false);
        the.player->resetInactiveTime();
    }
    tracer.touch(input.getTouchPos(), input.touching != 0, input.touchingLastFrame != 0, input.getTouchDelta());
}

// May be called repeatedly while the child writes: a new sound starts only when there is no handle
// or its sound has ended, so copies don't pile up.
void Strokeby::updateStrokeSound()
{
    dslib::BrontSound* sound = the.brontSound;
    if (!sound) return;
    if (strokeSound == -1 || !sound->isSFXPlaying(strokeSound))
        strokeSound = playEffect(sound, vo::fx::SFX_Letter_Writing);
}

// A handle whose sound ended by itself is left as it is; updateStrokeSound asks whether it still
// plays and replaces it.
void Strokeby::stopStrokeSound()
{
    dslib::BrontSound* sound = the.brontSound;
    if (sound && strokeSound != -1 && sound->isSFXPlaying(strokeSound)) {
        sound->stopSFX(strokeSound);
        strokeSound = -1;
    }
}

void Strokeby::showIndicator(dslib::NewSpriteObject* sprite, const Vec& point)
{
    if (!sprite) return;
    sprite->setPosition(point);
    sprite->setVisible(true);
    sprite->playAnim(true, false);
}

void Strokeby::hideIndicator(dslib::NewSpriteObject* sprite)
{
    if (!sprite) return;
    sprite->setVisible(false);
    sprite->stopAnim();
}

} // namespace game
