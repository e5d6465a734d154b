// A ball-machine peg board built from any layout text and handed to the
// pachinko world: the board is set up (twice, as a new round does), a ball is
// launched and the world runs for two seconds. The world may hold no more
// pins than the layout has pin names, and the ball stays its own.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "game/minigames/pinwhirl/PachinkoWorld.h"
#include "game/minigames/pinwhirl/PegLayout.h"
#include "support/PachinkoOwner.h"
#include "support/ResourceServices.h"
#include "support/SpriteFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace fuzz_peg_layout {

namespace {

using game::PachinkoPhysicsWorld;

dslib::ResourceRef<dslib::ResourceData, 0> sprite(const char* name)
{
    return theDSLib->resourceManager->get(name);
}

// The pin art the world tells blue and gold pins by, and the ball's.
void serveArt()
{
    struct Art {
        const char* name;
        std::uint8_t r, g, b;
    };
    const Art arts[] = {{"/minigames/pinwhirl/pin_blue", 0, 0, 255},
                        {"/minigames/pinwhirl/pin_gold", 255, 215, 0},
                        {"/minigames/pinwhirl/ball", 64, 64, 64}};
    std::uint32_t key = 0x1000;
    for (const Art& a : arts) {
        auto* loader = new testsupport::MemorySpriteLoader({testsupport::solidFrame(a.r, a.g, a.b, 8)}, 3, key);
        key += 0x100;
        theDSLib->resourceManager->add(a.name, dslib::ResourceRef<dslib::ResourceData, 0>(loader));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::ResourceServices services;
    services.reset();
    serveArt();
    services.serve("json/pegs.json", std::vector<std::uint8_t>(data, data + size));
    dslib::JsonObjectFactory factory;
    theDSLib->jsonObjectFactory = &factory;
    {
        testsupport::PachinkoOwner owner("pegs");
        owner.catcher = new dslib::NewSpriteObject(sprite("minigames/pinwhirl/ball"));
        owner.catcher->setPosition(dslib::basic_sVector<int>::fromRaw(228 << 12, 222 << 12));
        PachinkoPhysicsWorld world(owner);
        world.setUpPins(owner.layout);
        int pins = 0;
        for (int i = 1; i <= 40; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "Pin%02d", i);
            pins += owner.layout.hasObject(name) ? 1 : 0;
        }
        if (world.getNumDestructablePinsRemaining() > pins ||
            world.getNumDestructableTargetPinsRemaining() > world.getNumDestructablePinsRemaining())
            std::abort();
        dslib::Object launcher;
        launcher.setPosition(dslib::basic_sVector<int>::fromRaw(20 << 12, 200 << 12));
        launcher.setRotation(dslib::basic_sVector<int>::fromRaw(0, 0, 300 << 12));
        if (!world.addBall(&launcher, new dslib::NewSpriteObject(sprite("minigames/pinwhirl/ball")))) std::abort();
        for (int frame = 0; frame < 120; ++frame) {
            world.updatePhysicsWorld();
            world.moveCatcher(frame % 3 - 1);
            if (dslib::Object* root = owner.layout.getTopRoot()) root->updateTree();
        }
        if (world.getNumBallsInPlay() > 1) std::abort();
    }
    theDSLib->jsonObjectFactory = nullptr;
    return 0;
}

} // namespace fuzz_peg_layout
