#pragma once
// A loaded save record over a test platform (the badge rules need it), plus a
// service table with the screens, the layout factory, the 2D world and an
// in-memory resource manager: enough to build the heads-up display from a
// layout and to put toys in a level.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../progress/ProgressFixture.h"
#include "dslib/core/BroadcastMember.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"
#include "game/foundation/Player.h"
#include "game/foundation/StarEvent.h"
#include "support/SceneFixtures.h"
#include "support/ServiceScope.h"

namespace hudtest {

constexpr std::int32_t ONE = 4096;

inline dslib::basic_sVector<int> px(int x, int y)
{
    return dslib::basic_sVector<int>::fromRaw(x * ONE, y * ONE, 0);
}

// Every star event broadcast while it lives.
class StarLog : public dslib::BroadcastMember<game::StarEvent> {
public:
    void receive(const game::StarEvent& event) override { events.push_back(event); }
    std::vector<game::StarEvent> events;
};

class HudTest : public progresstest::ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        useProfile({});
        loadRecord();
        services.emplace(table);
        services->makeWorld2D();
        services->make(&dslib::GlobalTable::screens);
        table.jsonObjectFactory = &factory;
        library = std::make_unique<testsupport::SpriteLibrary>();
        savedFrameTime = dslib::RootObject::ms_frameTime;
        dslib::RootObject::ms_frameTime = 1;
        player = std::make_unique<game::Player>();
        game::the.player = player.get();
    }
    void TearDown() override
    {
        game::the.player = nullptr;
        player.reset();
        dslib::RootObject::ms_frameTime = savedFrameTime;
        library.reset();
        services.reset();
        ProgressTest::TearDown();
    }

    // One sprite of solid frames (each `duration` updates long).
    void art(const std::string& name, std::uint32_t rgba, int w = 16, int h = 16, int frames = 1,
             std::uint16_t duration = 1)
    {
        std::vector<testsupport::SpriteFrameSpec> list;
        for (int i = 0; i < frames; ++i) {
            testsupport::SpriteFrameSpec f;
            f.width = w;
            f.height = h;
            f.rgba = rgba;
            f.duration = duration;
            list.push_back(f);
        }
        library->add(name, list);
    }
    // Serves text as "json/" + name + ".json".
    void layout(const std::string& name, const std::string& text)
    {
        library->addFont("json/" + name + ".json", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    dslib::Object& topScreen() { return *table.screens->getTopRoot(); }

    dslib::GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
    dslib::JsonObjectFactory factory;
    std::unique_ptr<testsupport::SpriteLibrary> library;
    std::unique_ptr<game::Player> player;
    std::uint8_t savedFrameTime = 1;
};

} // namespace hudtest
