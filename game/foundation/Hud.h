#pragma once
// The heads-up display over the hub and the letter machines: a layout menu
// ("Hud", "KVAD_Hud" on the tablet) showing either the letter meter or the
// assembly meter with up to three stars, achievement banners (level-up, new
// badges) and the back, select and (tablet) hint buttons.
//
// Rewards arrive as StarEvent broadcasts: the points go into the save
// record's letter meter, a star flies from the event's position into the
// meter and the fill is redrawn. Passing the threshold of the meter level
// (800, 1000, 1300 points; reaching it is not enough) empties the points,
// marks the meter full and celebrates; the excess is dropped.
//
// The layout is outside data: an object it lacks is logged once when the
// display is built and is then left alone (the display does what it can
// without it). Without a save record the meter stays empty and no badge
// banner shows.

#include <cstdint>

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/Vector.h"
#include "dslib/ui/GenericMenu.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Leveling.h"
#include "game/foundation/StarEvent.h"

namespace dslib {
class NewButton;
class NewLabel;
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {

class Hud : public dslib::GenericMenu, public dslib::BroadcastMember<StarEvent> {
public:
    enum HudType : std::uint32_t { LETTER_METER = 0, ASSEMBLY_METER = 1 };

    // Built hidden.
    Hud();
    ~Hud() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void receive(const StarEvent& event) override;
    // Per frame: the drain step, then at most one banner start.
    void update() override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override { return id == ID || id == GENERIC_MENU_ID; }

    void showHud(HudType type);
    void hideHud();
    void updatePoints(unsigned points);
    void updateMeter(bool playFillSound);
    void fillLetterMeter(unsigned points);
    // 0 draws the strip one pixel wide, 1 to 100 percent of 53 pixels (1
    // percent is width 0); above 100 changes nothing.
    void fillLetterMeterByPercent(unsigned percent);
    // Starts the full look once; answers whether the sparkles still play.
    bool fullMeterAnimation();
    void updateStars();
    // The star sprite goes to the top screen and deletes itself when done.
    void flyStar(const dslib::basic_sVector<int>& start, const dslib::basic_sVector<int>& end, bool scatter);
    void setShouldEmptyMeter(const dslib::basic_sVector<int>& target);
    void bannerEvent(Badges::Enum badge);
    void levelUp(Leveling::Enum result);
    bool isBannerAnimPlaying() const;
    // Copies three flags.
    void getSuccessfulAtMinigame(const bool* success);
    void setHintButtonEnable(bool on);
    void playMeterBounce(bool loop);
    void stopMeterBounce();

    // The threshold of a meter level (levels above 2 use level 2's).
    static unsigned pointsForFullMeter(unsigned meterLevel);

    static const dslib::GenericMenuID ID;

    static constexpr unsigned NUM_POINTS_FOR_FULL_METER[3] = {800, 1000, 1300};
    static constexpr const char* STAR_RESOURCE = "ui/HUD/MeterGain";
    static constexpr const char* SHORT_ASSEMBLY_METER = "ui/HUD/AssemblyMeter/backingShort";
    static constexpr const char* LEVEL_UP_RESOURCE = "ui/banner/LevelUp";
    static constexpr const char* NEW_BADGE_RESOURCE = "ui/badges/BadgePopup/achievement";
    static constexpr const char* BADGE_ICON_PATH = "ui/badges/BadgePopup/";
    static constexpr int SHORT_ASSEMBLY_METER_OFFSET_PX = 19;
    static constexpr int SHORT_ASSEMBLY_STAR_OFFSET_PX = 21;
    static constexpr int BADGE_ICON_OFFSET_PX = 15;
    static constexpr int BADGE_NAME_OFFSET_PX = 50;
    // The fill strip's width at 100 percent, in pixels.
    static constexpr int FULL_FILL_WIDTH_PX = 53;
    // The hub's width, which flying stars wrap into.
    static constexpr int HUB_WIDTH_PX = 1600;

    // Read and cleared by the owner.
    bool backPressed = false;
    bool selectPressed = false;

    HudType getHudType() const { return hudType; }
    bool isDraining() const { return draining; }
    int getDrainPercent() const { return drainPercent; }
    bool isLevelUpPending() const { return levelUpPending; }
    dslib::NewSpriteObject* getLetterFill() const { return letterFill; }
    dslib::NewSpriteObject* getAchievementBanner() const { return achievementBanner; }
    dslib::NewSpriteObject* getBadgeIcon() const { return badgeIcon; }
    dslib::NewLabel* getBadgeName() const { return badgeName; }
    dslib::NewSpriteObject* getAssemblyMeter() const { return assemblyMeter; }
    dslib::NewSpriteObject* getAssemblyStar(unsigned i) const { return i < 3 ? assemblyStars[i] : nullptr; }
    dslib::NewSpriteObject* getFullMeter() const { return fullMeter; }
    dslib::NewSpriteObject* getSparkles() const { return sparkles; }
    dslib::NewLabel* getPointsLabel() const { return pointsLabel; }
    const dslib::basic_sVector<int>& getStarEndPos() const { return starEndPos; }

private:
    dslib::NewSpriteObject* sprite(const char* name) const;
    void setMeterVisible(bool visible);
    void slide(dslib::Object* object, const dslib::basic_sVector<int>& offset);

    dslib::Object* back = nullptr;
    dslib::NewButton* hintButton = nullptr;
    HudType hudType = LETTER_METER;
    dslib::NewSpriteObject* letterMeter = nullptr;
    dslib::NewSpriteObject* letterFill = nullptr;
    dslib::NewSpriteObject* letterFrame = nullptr;
    dslib::NewSpriteObject* fullMeter = nullptr;
    dslib::NewSpriteObject* sparkles = nullptr;
    dslib::NewSpriteObject* assemblyMeter = nullptr;
    dslib::NewSpriteObject* assemblyStars[3] = {};
    bool starSuccess[3] = {};
    dslib::basic_sVector<int> starEndPos;
    dslib::NewSpriteObject* achievementBanner = nullptr;
    dslib::NewSpriteObject* badgeIcon = nullptr;
    dslib::NewLabel* badgeName = nullptr;
    bool levelUpPending = false;
    dslib::basic_sVector<int> bannerStartPos;
    dslib::basic_sVector<int> bannerEndPos;
    dslib::basic_sVector<int> drainTarget;
    int drainPercent = 0;
    int drainCounter = 0;
    bool draining = false;
    dslib::NewLabel* pointsLabel = nullptr;

    // Where the layout put the assembly backing and stars 1 and 2, so the
    // short backing's shift is placed from there rather than added again on
    // every showHud.
    dslib::basic_sVector<int> assemblyMeterHome;
    dslib::basic_sVector<int> assemblyStarHome[2];
};

} // namespace game
