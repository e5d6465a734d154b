/*
 * Runs the smoke scene as two phases, told apart by whether m_klomper is visible. activateIntro
 * starts the fades of the puffs and the cover, and updateIntro watches the cover until it is
 * opaque, then calls activateInteraction, which shows m_klomper and so ends the first phase. From
 * then on updateInteraction prompts, chatters and passes touches to wipe, which counts dissolved
 * puffs in m_wiped. Once that count reaches PUFF_COUNT, close runs on each update: it stages the
 * reveal, counts down and asks for the hub.
 */
#include "game/flow/DedaveTransformationMenu.h"

#include <cmath>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Letters.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/ProgressRandom.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "port/Display.h"
#include <vo/Lines.h>

namespace game {

namespace {

// The companion's chatter while the child wipes.
const vo::VoiceLine<vo::voice::Klom> transformationExcitedVO[6] = {
    vo::Global_Klom_KlomperTime,  vo::Global_Klom_HappyTransform_Long, vo::Global_Klom_Ooo,
    vo::Global_Klom_LetterTime_1, vo::Global_Klom_LetterTime_2,        vo::Global_Klom_Wow3x,
};

// The companion's line after the reveal.
const vo::VoiceLine<vo::voice::Klom> klomperPostTransformationVO[7] = {
    vo::Global_Klom_Awesome,
    vo::Global_Klom_SoCool,
    vo::Global_Klom_Wow,
    vo::Global_Klom_Yeah_2,
    vo::Global_Klom_HappyTransform_Short,
    vo::Global_Klom_LettersAwesome,
    vo::Global_Klom_LettersFun,
};

// Gives null both for a missing object and for one that is not a sprite, so callers need a single
// null test.
dslib::NewSpriteObject* spriteOf(dslib::Object* object)
{
    return dynamic_cast<dslib::NewSpriteObject*>(object);
}

// Queued effects count as well as running ones, so a puff whose fade has yet to start is also
// busy. The object must not be null.
bool hasEffects(const dslib::Object* object)
{
    return !object->getRunningEffects().empty() || !object->getQueuedEffects().empty();
}

int clampOpacity(int opacity)
{
    return opacity < 0 ? 0 : opacity > fx::ONE ? fx::ONE : opacity;
}

// Largest integer whose square does not exceed n. The double root can be off by rounding for large
// n, and the two loops correct it either way: 24 gives 4, since 16 fits and 25 does not.
std::uint64_t isqrt(std::uint64_t n)
{
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

} // namespace

std::int32_t DedaveTransformationMenu::ms_wipeSound = -1;

DedaveTransformationMenu::DedaveTransformationMenu()
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_DEDAVE_TRANSFORMATION))
{
    if (g_isKvadra) m_smokeHelp = getObject("SmokeHelp");
    m_klomper = spriteOf(getObject("klomper"));
    m_letterSprite = spriteOf(getObject("letter"));
    m_background = getObject("BG");
    m_cover = spriteOf(getObject("coverPixel"));
    m_stylus = getObject("tutorialStylus");
    m_platform = spriteOf(getObject("BluePlatform"));
    m_confetti = spriteOf(getObject("confetti"));

    for (int i = 0; i < PUFF_COUNT; ++i) {
        // The layout names run from smoke0 to smoke10. A missing puff stays null, and every later
        // loop skips it.
        m_puffs[i] = spriteOf(getObject("smoke" + std::to_string(i)));
        if (!m_puffs[i]) continue;
        setResource(m_puffs[i], PUFF_TOUCH);
        m_puffs[i]->setVisible(false);
    }
    if (m_smokeHelp) {
        m_smokeHelp->setPriority(5);
        m_smokeHelp->setVisible(false);
    }
    if (m_cover) {
        // The cover is one pixel: scaled by the screen's size it fills it.
        m_cover->setScale(
            dslib::basic_sVector<int>::fromRaw(dslib::LCD_WIDTH * fx::ONE, dslib::LCD_HEIGHT * fx::ONE, 0));
        // The cover lies above the scene's objects (0 to 3) and below the puffs, which
        // activateIntro puts at 5 to 24, and the stylus at 50. So it hides the scene while the
        // smoke stays in view.
        m_cover->setPriority(4);
        m_cover->setOpacity(0);
        m_cover->setVisible(false);
    }
    // Everything listed starts hidden. For m_klomper this matters beyond looks, because update
    // takes its visibility as the sign that the intro is over.
    const struct {
        dslib::Object* object;
        int priority;
    } looks[] = {{m_klomper, 3}, {m_background, 0}, {m_letterSprite, 2},
                 {m_stylus, 50}, {m_platform, 1},   {m_confetti, 2}};
    for (const auto& look : looks) {
        if (!look.object) continue;
        look.object->setPriority(look.priority);
        look.object->setVisible(false);
    }
    if (dslib::Object* back = getObject("back")) {
        back->setEnabled(false);
        back->setVisible(false);
    }
    logExit = false;
    if (the.player) the.player->m_hintsEnabled = true;
}

DedaveTransformationMenu::~DedaveTransformationMenu() = default;

void DedaveTransformationMenu::setResource(dslib::NewSpriteObject* sprite, const std::string& name)
{
    if (!sprite) return;
    if (the.resourceManager)
        sprite->setResource(the.resourceManager->get(name), true);
    else
        sprite->setResource(name, true);
}

// The companion's art is always the upper-case form, while the large letter keeps the case it was
// given: 27 pairs a capital B companion with a lower-case b. The index is kept for close, which
// has the letter named.
void DedaveTransformationMenu::setLetter(unsigned letter)
{
    m_letter = letter;
    setResource(m_klomper, getFullGlyphResourcePath(convertLetterIndex(letter, LETTER_UPPER), 15) + "_dance");
    setResource(m_letterSprite, getFullGlyphResourcePath(letter, 5));
}

void DedaveTransformationMenu::activateIntro()
{
    for (dslib::NewSpriteObject* puff : m_puffs) {
        if (!puff) continue;
        puff->setVisible(true);
        puff->setPriority(int(progressRand() % 20) + 5);
        puff->setOpacity(0);
        // The draw gives 0 to 89, so the first argument lies between 30 and 119, below the cover's
        // COVER_FRAMES of 120.
        const unsigned delay = progressRand() % PUFF_DELAY_RANGE;
        puff->pushEffect(new dslib::FadeEffect(delay + PUFF_FADE_FRAMES, PUFF_FULL_OPACITY, delay, PUFF_START_OPACITY));
    }
    if (m_cover) {
        m_cover->setVisible(true);
        m_cover->pushEffect(new dslib::FadeEffect(COVER_FRAMES, fx::ONE, 0, 0));
    }
    if (dslib::Object* back = getObject("back")) back->setVisible(true);
    if (m_smokeHelp) m_smokeHelp->setVisible(true);
}

// Showing m_klomper is what moves update on to updateInteraction, so this must not run before the
// cover hides the scene.
void DedaveTransformationMenu::activateInteraction()
{
    if (m_background) m_background->setVisible(true);
    if (m_letterSprite) m_letterSprite->setVisible(true);
    if (m_klomper) {
        m_klomper->setVisible(true);
        m_klomper->playAnim(true, false);
    }
    if (m_platform) {
        m_platform->setVisible(true);
        m_platform->playAnim(true, false);
    }
}

void DedaveTransformationMenu::evalButtonPress(dslib::ButtonState::Type state, unsigned id)
{
    if (state == dslib::ButtonState::GO_DOWN && id == HINT_BUTTON && the.player) the.player->m_hintRequested = true;
}

void DedaveTransformationMenu::update()
{
    dslib::GenericMenu::update();
    // close plays the confetti once; this takes it off the screen when that run has ended,
    // whichever phase is active.
    if (m_confetti && m_confetti->isVisible() && !m_confetti->isAnimPlaying()) m_confetti->setVisible(false);
    // Without this sprite there is no phase to tell, so neither the intro nor the wiping runs.
    if (!m_klomper) return;
    if (!m_klomper->isVisible())
        updateIntro();
    else
        updateInteraction();
}

void DedaveTransformationMenu::updateIntro()
{
    // The cover's fade ends exactly at fx::ONE, and wipe cannot thin it during the intro, so the
    // equality test holds. The puffs are still served in this call; the next update takes the
    // other branch.
    if (m_cover && m_cover->getOpacity() == fx::ONE) activateInteraction();
    for (dslib::NewSpriteObject* puff : m_puffs) {
        // A puff gets a new animation only when the last one has ended. It starts at opacity 0 and
        // so first plays the reversed dissolve; when that is over and its fade has lifted it above
        // IDLE_OPACITY, it changes to the drifting art.
        if (!puff || !puff->isVisible() || puff->isAnimPlaying()) continue;
        if (puff->getOpacity() > IDLE_OPACITY) {
            setResource(puff, PUFF_IDLE);
            puff->playAnim(true, false);
            // Drifting puffs start out of step. An animation without frames
            // has only frame 0 to start on.
            const dslib::SpriteResourceData* data = puff->getSpriteData();
            const unsigned frames = puff->getSprite() && data ? data->getFrameCount() : 0;
            puff->setFrame(frames ? progressRand() % frames : 0);
        } else {
            // Still forming: the dissolve played backwards.
            puff->playAnim(false, true);
        }
    }
}

void DedaveTransformationMenu::updateInteraction()
{
    const bool voice = the.brontSound && the.brontSound->isVOPlaying();
    if (m_wiped < PUFF_COUNT && the.player) {
        if (the.player->m_inactiveTime >= HELP_FRAMES) {
            if (m_stylus) m_stylus->setVisible(true);
            if (the.cutscene) the.cutscene->dialog(vo::Dedave_Nar_Help_WipeSmoke, ics::WAIT, 20);
            // Restarting the clock spaces the prompts: a child who stays idle hears the next one
            // only after another HELP_FRAMES.
            the.player->resetInactiveTime();
        }
        if (!voice) {
            // Only updates without a voice count, and a voice pauses the count instead of clearing
            // it: 25 quiet updates, a spoken line and 15 more quiet updates make up the 40.
            ++m_chatterCounter;
            if (m_chatterCounter >= CHATTER_FRAMES) {
                if (the.cutscene)
                    the.cutscene->dialog(vo::voice::Klom{}, transformationExcitedVO[the.player->getRandIDNotLast(6)],
                                         ics::WAIT, 20);
                m_chatterCounter = 0;
            }
        }
    }
    // Wiping comes before the test for the end, so the last dissolve starts the reveal in the same
    // update. Touches go on thinning the cover during the countdown.
    if (the.player && the.player->m_input.touching) wipe();
    if (m_wiped >= PUFF_COUNT) close();
}

void DedaveTransformationMenu::wipe()
{
    const dslib::InputEvent& input = the.player->m_input;
    if (m_stylus) m_stylus->setVisible(false);
    // Rubbing cuts short only the two wipe instructions; other voice lines play on.
    if (the.brontSound && (the.brontSound->isVOPlaying("Dedave_Bront_WipeSmoke_Short") ||
                           the.brontSound->isVOPlaying("Dedave_Bront_WipeSmoke")))
        the.brontSound->stopVO();

    int brush = BRUSH;
    if (input.touchingLastFrame) {
        const dslib::basic_sVector<int> d = input.getTouchDelta();
        // The raw fixed-point values are squared in 64 bits because the squares can outgrow 32.
        // The root is again on the raw scale, so it converts straight to pixels: a move of 3
        // across and 4 down is 5 pixels and gives a brush of 40. A finger held still gives 0.
        const std::int64_t x = d.x.raw(), y = d.y.raw(), z = d.z.raw();
        const std::uint64_t length = isqrt(std::uint64_t(x * x + y * y + z * z));
        brush = BRUSH * int(fx::toPixels64(std::int64_t(length)));
    }

    const dslib::basic_sVector<int> point = input.getTouchPos();
    for (dslib::NewSpriteObject* puff : m_puffs) {
        // Skipping puffs with effects leaves alone those still fading in and those already
        // dissolving. Together with the opacity test it keeps a puff from being counted twice in
        // m_wiped, on which the end of the scene depends.
        if (!puff || !insideInWholePixels(puff->getAbsBoundingBox(), point) || puff->getOpacity() <= 0 ||
            hasEffects(puff))
            continue;
        const int opacity = clampOpacity(puff->getOpacity() - brush);
        puff->setOpacity(opacity);
        // From 3686, a brush of 40 leaves 2686 after 25 updates and 2646 after the next, which is
        // at or below 2662 and starts the dissolve.
        if (opacity > DISSOLVE_OPACITY) continue;
        setResource(puff, PUFF_TOUCH);
        puff->playAnim(false, false);
        // The fade begins at the puff's present opacity, so there is no jump as the dissolve
        // starts.
        puff->pushEffect(new dslib::FadeEffect(DISSOLVE_FRAMES, 0, 0, opacity));
        ++m_wiped;
    }
    // The cover thins wherever the finger is, even when no puff lies under it.
    if (m_cover && m_cover->getOpacity() > 0) m_cover->setOpacity(clampOpacity(m_cover->getOpacity() - brush));

    // The shared id keeps a second wipe sound from starting over one that still plays, and the
    // last dissolve starts none.
    if (the.brontSound && !effectPlaying(the.brontSound, ms_wipeSound) && m_wiped < PUFF_COUNT)
        ms_wipeSound = playEffect(the.brontSound, WIPE_SFX);
}

void DedaveTransformationMenu::close()
{
    if (m_freePlay) BadgeRuleBook::unlockFreePlayLetterTransformationBadge();
    // The countdown holds its full value only on the first call, because the same call lowers it
    // below. That makes this block run once.
    if (m_revealCountdown == REVEAL_UPDATES) {
        if (the.player) the.player->m_hintsEnabled = false;
        if (m_smokeHelp) m_smokeHelp->setEnabled(false);
        if (m_confetti) {
            m_confetti->setVisible(true);
            m_confetti->playAnim(false, false);
        }
        // Old dialogue and sound are ended first; done later, this would cut off the stinger and
        // the two lines queued below.
        if (the.cutscene) the.cutscene->terminate();
        if (dslib::BrontSound* sound = the.brontSound) {
            sound->stopAll();
            playEffect(sound, REVEAL_STINGER);
        }
        // The letter's name, then the companion's cheer, queued in turn (the
        // companion is a sprite here: its line is queued in its voice).
        if (ics::Cutscene* cutscene = the.cutscene) {
            cutscene->dialog(vo::letterLine<vo::voice::Nar>(m_letter, 0), ics::NO_WAIT, 0);
            cutscene->dialog(vo::voice::Klom{}, klomperPostTransformationVO[progressRand() % 7], ics::NO_WAIT, 0);
        }
    }
    if (m_revealCountdown > 0) {
        --m_revealCountdown;
        return;
    }
    dslib::BaseGame* game = the.baseGame;
    // The request is tried again on each update until the voice has ended and the engine is idle,
    // so a long line delays the exit beyond the countdown.
    if ((the.brontSound && the.brontSound->isVOPlaying()) || !game ||
        game->getTransitionStep() != dslib::BaseGame::STEP_IDLE)
        return;
    boost::shared_ptr<dslib::GameStateParameters> record(
        new MainGameStateParameters(MainGameStateParameters::FROM_DEDAVE));
    game->setGameState(MainGameState::ID, record, true);
}

} // namespace game
