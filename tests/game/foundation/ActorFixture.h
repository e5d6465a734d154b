#pragma once
// A service table with the side-view world's services, the numbered sound
// layer and a resource manager of in-memory sprites (made in the stored form
// the data tools write), installed as the engine's for one test; plus a
// plain 2D actor driven by a handler that only counts its frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/Sound.h"
#include "dslib/world/Accelerator.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/GameObject.h"
#include "dslib/world/ObjectCollision.h"
#include "dslib/world/SpacePartition.h"
#include "dslib/world/VectorCollision.h"
#include "game/foundation/GameActor2D.h"
#include "game/foundation/GenericStateHandler.h"
#include "port/Display.h"
#include "support/SceneFixtures.h"
#include "support/ServiceScope.h"

namespace actortest {

constexpr std::int32_t ONE = 4096;

inline dslib::basic_sVector<int> px(double x, double y, double z = 0)
{
    return dslib::basic_sVector<int>::fromRaw(int(x * ONE), int(y * ONE), int(z * ONE));
}

// Frames of the given durations (60 Hz updates), 16 x 16 pixels each.
inline std::vector<testsupport::SpriteFrameSpec> frames(std::initializer_list<std::uint16_t> durations,
                                                        std::uint32_t rgba = 0xFFFFFFFF)
{
    std::vector<testsupport::SpriteFrameSpec> out;
    for (std::uint16_t d : durations) {
        testsupport::SpriteFrameSpec f;
        f.duration = d;
        f.rgba = rgba;
        out.push_back(f);
    }
    return out;
}

// A handler whose states do nothing but count the frames they ran.
class CountingHandler : public game::GenericStateHandler {
public:
    void stateUpdate() override { ++updates; }
    int updates = 0;
};

// A 2D actor with its own handler installed (state 0 entered).
class Actor : public game::GameActor2D {
public:
    explicit Actor(const Handle& resource, const dslib::SpawnObject* spawn = nullptr) : GameActor2D(spawn, resource)
    {
        setFlag(FLAG_OWNED, false);
        setStateHandler(&handler);
        handler.setOwner(this);
    }
    Actor(const std::string& folder, const dslib::SpawnObject* spawn) : GameActor2D(spawn, folder, 0)
    {
        setFlag(FLAG_OWNED, false);
        setStateHandler(&handler);
        handler.setOwner(this);
    }
    ~Actor() override { setStateHandler(nullptr); }
    // Notes the states whose animation the handler asked for.
    void setAnimation(unsigned state) override { animations.push_back(state); }
    using GameActor2D::setAnimation;
    // The actor's attack data table, as a subclass's state table sets it.
    void setAttackTable(std::vector<const AttackData*> table) { m_attackData = std::move(table); }
    void setContacts(std::uint16_t contacts) { m_vectorContacts = contacts; }

    CountingHandler handler;
    std::vector<unsigned> animations;
};

class ActorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.emplace(table);
        services->makeWorld2D();
        services->make(&dslib::GlobalTable::sound);
        library = std::make_unique<testsupport::SpriteLibrary>();
        savedGravity = dslib::Accelerator::ms_gravity;
        savedTerminal = dslib::Accelerator::ms_terminal;
        savedFrameTime = dslib::RootObject::ms_frameTime;
        savedClassFlags = dslib::GameObject::ms_flags;
        dslib::RootObject::ms_frameTime = 1;
        savedScreen[0] = dslib::LCD_WIDTH;
        savedScreen[1] = dslib::LCD_HEIGHT;
        savedScreen[2] = dslib::LCD_WIDTH_HALF;
        savedScreen[3] = dslib::LCD_HEIGHT_HALF;
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
        dslib::LCD_WIDTH_HALF = 160;
        dslib::LCD_HEIGHT_HALF = 120;
        table.camera2D->m_position = px(160, 120);
        // The title gives art back from actors hidden or switched off.
        dslib::GameObject::ms_flags =
            dslib::GameObject::MS_UNLOAD_WHEN_INACTIVE | dslib::GameObject::MS_UNLOAD_WHEN_INVISIBLE;
    }
    void TearDown() override
    {
        library.reset();
        services.reset();
        dslib::Accelerator::ms_gravity = savedGravity;
        dslib::Accelerator::ms_terminal = savedTerminal;
        dslib::RootObject::ms_frameTime = savedFrameTime;
        dslib::GameObject::ms_flags = savedClassFlags;
        dslib::LCD_WIDTH = savedScreen[0];
        dslib::LCD_HEIGHT = savedScreen[1];
        dslib::LCD_WIDTH_HALF = savedScreen[2];
        dslib::LCD_HEIGHT_HALF = savedScreen[3];
    }

    game::GameActor2D::Handle sprite(const std::string& name, std::initializer_list<std::uint16_t> durations,
                                     const std::vector<writer::RdtParam>& params = {})
    {
        return library->add(name, frames(durations), params);
    }
    int soundsPlayed() const { return table.sound->getPlayRequests(); }

    dslib::GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
    std::unique_ptr<testsupport::SpriteLibrary> library;
    dslib::basic_sVector<int> savedGravity, savedTerminal;
    std::uint8_t savedFrameTime = 1;
    std::uint8_t savedClassFlags = 0;
    int savedScreen[4] = {};
};

} // namespace actortest
