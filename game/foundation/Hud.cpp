/*
 * Draws the reward meters, achievement banners and buttons over play and keeps the letter meter's
 * points in the save record. A StarEvent adds its points before the meter is redrawn, because the
 * redraw compares the stored points with the threshold. update carries what takes many frames: the
 * drain and the banners, whose requests wait in levelUpPending and in the save's badge flags.
 * hudType decides whether updateMeter works on the letter fill or the assembly stars, so showHud
 * sets it before drawing. Back and select presses become flags for the owner; a hint request goes
 * to the player.
 */
#include "game/foundation/Hud.h"

#include <cstdlib>
#include <string>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/MoveEffects.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewLabel.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/TitleSound.h"
#include <vo/Lines.h>

namespace game {

DEF_GENERIC_MENU_ID(Hud);

namespace {

using Vec = dslib::basic_sVector<int>;

constexpr int TOP_PRIORITY = 250;
constexpr int STAR_PRIORITY = 50;
constexpr unsigned STAR_MOVE_FRAMES = 40;
constexpr unsigned STAR_FADE_FRAMES = 20;
constexpr unsigned BANNER_SLIDE_FRAMES = 30;
constexpr unsigned BANNER_REST_FRAMES = 60;
constexpr int BADGE_8_TEXT_SCALE = fx::ONE * 3 / 4;
// Stars starting this close to the hub's right end start past its seam.
constexpr int STAR_WRAP_MARGIN_PX = 128;

// The save record, or null when none is loaded: the display then reads 0
// and writes nothing.
save::Save* record()
{
    save::Save* s = the.save;
    return s && s->getCurrentSlot() ? s : nullptr;
}

Player* player()
{
    return the.player;
}

void show(dslib::Object* object, bool visible)
{
    if (object) object->setVisible(visible);
}

void place(dslib::Object* object, const Vec& position)
{
    if (object) object->setPosition(position);
}

} // namespace

constexpr unsigned Hud::NUM_POINTS_FOR_FULL_METER[3];

unsigned Hud::pointsForFullMeter(unsigned meterLevel)
{
    return NUM_POINTS_FOR_FULL_METER[meterLevel < 3 ? meterLevel : 2];
}

// The parts are looked up once by layout name and kept as pointers. dynamic_cast gives null both
// for a missing object and for one of another type, so later uses have to allow for null.
Hud::Hud() : dslib::GenericMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_HUD))
{
    back = getObject("back");
    if (!back) DSLIB_DATA_LOG("Hud: the layout has no \"back\"\n");
    if (g_isKvadra) hintButton = dynamic_cast<dslib::NewButton*>(getObject(getButtonName(3)));
    letterMeter = sprite("letter_meter");
    letterFill = sprite("letter_fill");
    letterFrame = sprite("letter_frame");
    fullMeter = sprite("full_meter");
    sparkles = sprite("sparkles");
    assemblyMeter = sprite("assembly_meter");
    assemblyStars[0] = sprite("assembly_star1");
    assemblyStars[1] = sprite("assembly_star2");
    assemblyStars[2] = sprite("assembly_star3");
    achievementBanner = sprite("achievement_banner");
    badgeIcon = sprite("badge_icon");
    badgeName = dynamic_cast<dslib::NewLabel*>(getObject("badge_name"));
    if (!badgeName) DSLIB_DATA_LOG("Hud: the layout has no label \"badge_name\"\n");
    pointsLabel = dynamic_cast<dslib::NewLabel*>(getObject("points"));

    const dslib::Object* marker = getObject("starEndPos");
    if (marker)
        starEndPos = marker->getPosition();
    else
        DSLIB_DATA_LOG("Hud: the layout has no \"starEndPos\"\n");
    if (achievementBanner) bannerStartPos = achievementBanner->getPosition();
    marker = getObject("bannerEndPos");
    if (marker)
        bannerEndPos = marker->getPosition();
    else
        DSLIB_DATA_LOG("Hud: the layout has no \"bannerEndPos\"\n");
    if (assemblyMeter) assemblyMeterHome = assemblyMeter->getPosition();
    for (unsigned i = 0; i < 2; ++i)
        if (assemblyStars[i]) assemblyStarHome[i] = assemblyStars[i]->getPosition();

    if (screenExists(TOP_SCREEN) && getTopRoot()) getTopRoot()->setPriority(TOP_PRIORITY);
    if (player() && player()->m_showMeterPoints) {
        show(pointsLabel, true);
        updatePoints(0);
    }
    hideHud();
}

Hud::~Hud() = default;

dslib::NewSpriteObject* Hud::sprite(const char* name) const
{
    dslib::NewSpriteObject* found = dynamic_cast<dslib::NewSpriteObject*>(getObject(name));
    if (!found) DSLIB_DATA_LOG("Hud: the layout has no sprite \"%s\"\n", name);
    return found;
}

void Hud::setMeterVisible(bool visible)
{
    show(letterMeter, visible);
    show(letterFill, visible);
    show(letterFrame, visible);
}

// Stars are hidden first and the closing updateMeter brings back those that starSuccess marks. For
// the letter meter that same call also catches points that arrived while the assembly meter was
// showing, since updateMeter does not test the threshold then.
void Hud::showHud(HudType type)
{
    hudType = type;
    for (dslib::NewSpriteObject* star : assemblyStars)
        show(star, false);
    if (type != LETTER_METER) {
        setMeterVisible(false);
        const save::Save* s = record();
        // Level 0 uses the short backing: it sits 19 pixels from its layout place and stars 1 and
        // 2 sit 21 from theirs, while star 3 is not moved. With no record the layout places are
        // used.
        if (s && s->getAssemblyLineLevel() == 0) {
            if (assemblyMeter) assemblyMeter->setResource(SHORT_ASSEMBLY_METER, true);
            place(assemblyMeter, assemblyMeterHome + pixelPoint(SHORT_ASSEMBLY_METER_OFFSET_PX, 0));
            for (unsigned i = 0; i < 2; ++i)
                place(assemblyStars[i], assemblyStarHome[i] + pixelPoint(SHORT_ASSEMBLY_STAR_OFFSET_PX, 0));
        } else {
            place(assemblyMeter, assemblyMeterHome);
            for (unsigned i = 0; i < 2; ++i)
                place(assemblyStars[i], assemblyStarHome[i]);
        }
        show(assemblyMeter, true);
    } else {
        const save::Save* s = record();
        if (s && s->getIsMeterFull()) {
            fullMeterAnimation();
        } else {
            setMeterVisible(true);
            stopMeterBounce();
            show(fullMeter, false);
            show(sparkles, false);
        }
        show(assemblyMeter, false);
    }
    updateMeter(false);
    setVisible(BOTH_SCREENS, true);
}

void Hud::hideHud()
{
    setVisible(BOTH_SCREENS, false);
}

void Hud::receive(const StarEvent& event)
{
    updatePoints(event.points);
    flyStar(event.position, starEndPos, false);
    playMeterBounce(false);
    updateMeter(true);
}

// The label shows the sum before it is done: 750 stored and 60 new points at level 0 read
// (750+60)/800, and 810 is then stored. No threshold is tested here; updateMeter does that
// afterwards.
void Hud::updatePoints(unsigned points)
{
    save::Save* s = record();
    const unsigned p = s ? s->getMeterPoints() : 0;
    if (pointsLabel && player() && player()->m_showMeterPoints) {
        const unsigned threshold = pointsForFullMeter(s ? s->getMeterLevel() : 0);
        const std::string text =
            "(" + std::to_string(p) + "+" + std::to_string(points) + ")/" + std::to_string(threshold);
        pointsLabel->setText(text.c_str());
    }
    if (s) s->setMeterPoints(p + points);
}

void Hud::updateMeter(bool playFillSound)
{
    if (hudType != LETTER_METER) {
        updateStars();
        return;
    }
    save::Save* s = record();
    unsigned p = s ? s->getMeterPoints() : 0;
    const unsigned threshold = pointsForFullMeter(s ? s->getMeterLevel() : 0);
    // At level 0, 790 points plus 10 make 800 and draw the strip at 100 percent; one more makes
    // 801 and fills the meter. Clearing the stored points keeps the next call from counting the
    // same fill again.
    if (s && p > threshold) {
        s->setMeterPoints(0);
        s->setMeterFull(true);
        fullMeterAnimation();
        playEffect(engineSound(), vo::fx::Global_Stinger_Success);
        s->incrementNumTimesLeveledUp();
        const unsigned filled = s->getNumTimesLeveledUp();
        if (filled == 1)
            BadgeRuleBook::unlockLetterMeterBadges(Badges::LETTER_METER_FIRST);
        else if (filled == 10)
            BadgeRuleBook::unlockLetterMeterBadges(Badges::LETTER_METER_TENTH);
        p = 0;
    } else if (playFillSound) {
        playEffect(engineSound(), vo::fx::Global_SFX_Meter_Fill);
    }
    fillLetterMeter(p);
}

void Hud::fillLetterMeter(unsigned points)
{
    const save::Save* s = record();
    const unsigned threshold = pointsForFullMeter(s ? s->getMeterLevel() : 0);
    // The product is taken in 64 bits so that a large total cannot overflow before the division.
    // 400 of 800 points give 50 percent; 999 of 1000 give 99, as the fraction is dropped.
    fillLetterMeterByPercent(static_cast<unsigned>(std::uint64_t(points) * 100 / threshold));
}

void Hud::fillLetterMeterByPercent(unsigned percent)
{
    if (percent > 100 || !letterFill) return;
    const int width = percent == 0 ? fx::ONE : fx::fromPixels(int(percent) * FULL_FILL_WIDTH_PX / 100);
    letterFill->setScale(Vec::fromRaw(width, fx::ONE, fx::ONE));
}

// The sparkles' visibility doubles as the mark that the full look has begun: while they are
// visible, a repeated call just reports on their animation. Hiding them, as showHud does for a
// meter that is not full, lets it start again. Without sparkles in the layout the answer is false.
bool Hud::fullMeterAnimation()
{
    if (sparkles && !sparkles->isVisible()) {
        setMeterVisible(false);
        show(fullMeter, true);
        if (fullMeter) fullMeter->playAnim(true, false);
        sparkles->setVisible(true);
        sparkles->playAnim(false, false);
    }
    return sparkles && sparkles->isAnimPlaying();
}

void Hud::updateStars()
{
    for (unsigned i = 0; i < 3; ++i)
        if (starSuccess[i]) show(assemblyStars[i], true);
}

void Hud::flyStar(const Vec& start, const Vec& end, bool scatter)
{
    if (!theDSLib || !theDSLib->resourceManager) return;
    dslib::NewSpriteObject* star = new dslib::NewSpriteObject(theDSLib->resourceManager->get(STAR_RESOURCE),
                                                              dslib::NewSpriteObject::TYPE_BILLBOARD);
    star->setFlag(dslib::Object::FLAG_OWNED, true);
    star->setPriority(STAR_PRIORITY);

    // Whole pixels stay 20.12 here; the scattered start keeps only an x.
    std::int64_t x = start.x.raw();
    Vec from = start;
    if (scatter) {
        // The third result picks one of eight steps from 0 to 14 pixels: a start of (100, 20) with
        // r = 3 gives x = 100 + 20 + 6 = 126. The other three are dropped but still advance the
        // shared std::rand sequence.
        std::rand();
        std::rand();
        const int r = std::rand() & 7;
        std::rand();
        x = (std::int64_t(start.x.toInt()) + start.y.toInt() + 2 * r) * fx::ONE;
        from = Vec();
    }
    // A start at 1500 pixels is past 1600 - 128 = 1472 and becomes -100, and one at -10 becomes
    // 1590. The tests exclude each other, so a start just moved below zero is not wrapped back.
    if (x >= std::int64_t(HUB_WIDTH_PX - STAR_WRAP_MARGIN_PX) * fx::ONE)
        x -= std::int64_t(HUB_WIDTH_PX) * fx::ONE;
    else if (x < 0)
        x += std::int64_t(HUB_WIDTH_PX) * fx::ONE;
    from.x = Vec::value_type::fromRaw(int(x));

    star->setPosition(from);
    star->setCameraIndex(0);
    star->setSwappedCameraIndex(0);
    if (theDSLib->screens && theDSLib->screens->getTopRoot()) theDSLib->screens->getTopRoot()->add(star);

    // The effects run in this order: 40 frames of flight, 20 of fading, then the kill. Blocking
    // makes the next one wait; without it the star could be removed in mid-flight.
    auto* move = new dslib::MoveLinearEffect(end, true, 0, STAR_MOVE_FRAMES);
    move->setBlocking(true);
    star->pushEffect(move);
    auto* fade = new dslib::FadeEffect(STAR_FADE_FRAMES, 0, 0, fx::ONE);
    fade->setBlocking(true);
    star->pushEffect(fade);
    star->pushEffect(new dslib::KillEffect());
    // With no parent, no screen took the star and nothing would run its effects, so it has to be
    // deleted here.
    if (!star->getParent()) delete star;
}

// Drains only what is drawn; the points and the full mark in the save are not changed here. One
// star leaves for the target at once, and update sends the rest as the percentage falls.
void Hud::setShouldEmptyMeter(const Vec& target)
{
    drainPercent = 100;
    draining = true;
    drainTarget = target;
    flyStar(starEndPos, target, false);
    show(fullMeter, false);
    setMeterVisible(true);
    playMeterBounce(true);
    queueVoice(engineSound(), vo::fx::Global_SFX_Meter_Drain, false);
}

void Hud::update()
{
    GenericMenu::update();

    if (draining && drainPercent != 0) {
        // One percent goes every second update, so a drain from 100 takes 200 updates. A star
        // leaves at 95, 90 and so on down to 0, twenty in all, and reaching 0 ends this block.
        if (++drainCounter == 2) {
            drainCounter = 0;
            --drainPercent;
            if (drainPercent % 5 == 0) flyStar(starEndPos, drainTarget, true);
        }
        fillLetterMeterByPercent(unsigned(drainPercent));
    }

    // Nothing below runs while a banner is moving, so banners follow one another; the drain above
    // is not held up by it.
    if (isBannerAnimPlaying()) return;
    show(achievementBanner, false);
    if (levelUpPending) {
        // bannerEvent chooses its look from levelUpPending, so the flag is cleared only after the
        // call. The badge argument goes unused in that case.
        bannerEvent(Badges::NONE);
        levelUpPending = false;
        return;
    }
    save::Save* s = record();
    if (!s || s->getNumBadgesToDisplay() == 0) return;
    // The lowest badge number goes first, one per call. Its flag is cleared as soon as the banner
    // starts, so the next search passes over it.
    for (unsigned badge = 0; badge < Badges::NONE; ++badge) {
        if (!s->badgeIsToBeDisplayed(badge)) continue;
        bannerEvent(static_cast<Badges::Enum>(badge));
        s->setBadgeToDisplay(badge, false);
        return;
    }
}

// The same offset is added at both ends of the path, so the banner, its icon and its name move as
// one piece. The trip is 30 frames in, 60 at rest and 30 back, 120 in all.
void Hud::slide(dslib::Object* object, const Vec& offset)
{
    if (!object) return;
    object->setPosition(bannerStartPos + offset);
    object->setVisible(true);
    auto* in = new dslib::MoveLinearEffect(bannerEndPos + offset, true, 0, BANNER_SLIDE_FRAMES);
    in->setBlocking(true);
    object->pushEffect(in);
    auto* rest = new dslib::DelayEffect(BANNER_REST_FRAMES);
    rest->setBlocking(true);
    object->pushEffect(rest);
    object->pushEffect(new dslib::MoveLinearEffect(bannerStartPos + offset, true, 0, BANNER_SLIDE_FRAMES));
}

void Hud::bannerEvent(Badges::Enum badge)
{
    playEffect(engineSound(), vo::fx::h_KROM_Level_Up_6);
    dslib::Strings* strings = theDSLib ? theDSLib->strings : nullptr;
    if (levelUpPending) {
        if (achievementBanner) achievementBanner->setResource(LEVEL_UP_RESOURCE, true);
        if (badgeName) {
            badgeName->setText(strings ? strings->get("LEVEL_UP", "GameStrings", -1) : std::wstring());
            badgeName->setScale(Vec::fromRaw(fx::ONE, fx::ONE, fx::ONE));
            if (badgeName->getOverlay()) badgeName->getOverlay()->setTextOffset(0);
            badgeName->reposition();
        }
    } else {
        const std::string number = std::to_string(unsigned(badge));
        if (achievementBanner) achievementBanner->setResource(NEW_BADGE_RESOURCE, true);
        if (badgeIcon) badgeIcon->setResource(BADGE_ICON_PATH + number, true);
        if (badgeName) {
            badgeName->setText(strings ? strings->get("BADGE_" + number, "GameStrings", -1) : std::wstring());
            // Badge 8's name is the long one; the next banner draws at full size again.
            const int scale = badge == Badges::PINS_50 ? BADGE_8_TEXT_SCALE : fx::ONE;
            badgeName->setScale(Vec::fromRaw(scale, scale, fx::ONE));
        }
        slide(badgeIcon, pixelPoint(BADGE_ICON_OFFSET_PX, 0));
    }
    slide(achievementBanner, Vec());
    slide(badgeName, pixelPoint(BADGE_NAME_OFFSET_PX, 0));
}

void Hud::levelUp(Leveling::Enum result)
{
    if (result == Leveling::LEVEL_UP || result == Leveling::SUBLEVEL_UP) levelUpPending = true;
}

// Both lists count, because an effect that has begun may have left the queue while it still moves
// the banner. With no banner in the layout the answer is false.
bool Hud::isBannerAnimPlaying() const
{
    return achievementBanner &&
           (!achievementBanner->getQueuedEffects().empty() || !achievementBanner->getRunningEffects().empty());
}

void Hud::getSuccessfulAtMinigame(const bool* success)
{
    if (!success) return;
    for (unsigned i = 0; i < 3; ++i)
        starSuccess[i] = success[i];
}

void Hud::setHintButtonEnable(bool on)
{
    if (player()) player()->m_hintsEnabled = on;
    if (g_isKvadra && hintButton) hintButton->setEnabled(on);
}

void Hud::playMeterBounce(bool loop)
{
    if (letterMeter) letterMeter->playAnim(loop, false);
    if (letterFrame) letterFrame->playAnim(loop, false);
}

void Hud::stopMeterBounce()
{
    for (dslib::NewSpriteObject* part : {letterMeter, letterFrame}) {
        if (!part) continue;
        part->stopAnim();
        part->setFrame(0);
    }
}

void Hud::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& button = event.getData();
    if (button.state != dslib::ButtonState::GO_DOWN) return;
    // Presses during a screen transition are dropped, so a second tap cannot ask for another
    // change while one is under way.
    if (theDSLib && theDSLib->baseGame && theDSLib->baseGame->getTransitionStep() != 0) return;
    switch (button.id) {
    case 1:
        playEffect(engineSound(), vo::fx::h_KROM_BackSfx_6);
        backPressed = true;
        break;
    case 2:
        playEffect(engineSound(), vo::fx::h_KROM_MenuSelectSfx_6);
        selectPressed = true;
        break;
    case 3:
        if (player()) player()->m_hintRequested = true;
        break;
    default: break;
    }
}

} // namespace game
