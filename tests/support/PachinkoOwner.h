#pragma once
// The ball machine's side of the pachinko board, for tests, fuzz targets and
// benchmarks that run the board without the machine: it holds the peg layout
// (by name) and the catcher sprite, and answers every outcome by doing
// nothing. A test that wants to see outcomes overrides the ones it records.

#include <string>

#include "dslib/scene/NewSpriteObject.h"
#include "game/minigames/pinwhirl/PachinkoWorld.h"
#include "game/minigames/pinwhirl/PegLayout.h"

namespace testsupport {

class PachinkoOwner : public game::PachinkoWorldOwner {
public:
    explicit PachinkoOwner(const std::string& layoutName) : layout(layoutName) {}
    ~PachinkoOwner() override { delete catcher; }
    PachinkoOwner(const PachinkoOwner&) = delete;
    PachinkoOwner& operator=(const PachinkoOwner&) = delete;

    game::PegLayout& getPegLayout() override { return layout; }
    dslib::NewSpriteObject* getCatcherSprite() override { return catcher; }
    dslib::NewButton* getLauncherButton() override { return nullptr; }
    void clearAlmostCaught() override {}
    void ballAlmostCaught() override {}
    void receivePoints(dslib::basic_sVector<int>) override {}
    void ballCaught() override {}
    void hitKeyPin() override {}
    void dropConfetti() override {}
    void adjustStoredBallsBy(int) override {}
    void pinsAllCleared() override {}

    game::PegLayout layout;
    // Owned: set it before the world is built, which starts the catcher here.
    dslib::NewSpriteObject* catcher = nullptr;
};

} // namespace testsupport
