#pragma once
// The ball machine on the title's headless frame loop with the built demo
// data (layouts, art), its lines heard through the platform's audio log. The
// voice files are the title's own, or (the default) silent ones of a tenth of
// a second under the same names (TitleLoop::provideVoices).

#include "TitleLoop.h"

#include <boost/shared_ptr.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/SparkleEffects.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/pinwhirl/PinwhirlState.h"
#include "game/progress/PlayerMinigameManager.h"
#include "port/Display.h"
#include "support/ScriptedPen.h"
#include "support/SoundFiles.h"

namespace pinwhirltest {

class PinwhirlLoop : public flowtest::TitleLoop {
protected:
    // realVoices: the title's voice files with their real lengths.
    explicit PinwhirlLoop(bool realVoices = false) : m_realVoices(realVoices) {}

    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!playOnHandheld(m_realVoices)) GTEST_SKIP() << "the demo data is not built (target demodata)";
    }
    void TearDown() override
    {
        // The assembly line's machine count outlives the machines.
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        TitleLoop::TearDown();
    }

    // Enters the machine (free play, or the assembly line with those stars
    // of the machines before it); null when it did not come.
    game::Pinwhirl* enter(bool freePlay, bool star0 = false)
    {
        boost::shared_ptr<dslib::GameStateParameters> params;
        if (!freePlay) params.reset(new game::MinigameStateParameters(false, false, star0, false, false));
        game().setGameState(game::PinwhirlState::ID, params, true);
        if (!runUntilState(game::PinwhirlState::ID, 300)) return nullptr;
        auto* state = dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState());
        return state ? &state->getMachine() : nullptr;
    }
    // Frames until done answers true (at most limit); answers done().
    bool runUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int f = 0; f < limit && !done(); ++f)
            frame();
        return done();
    }
    static bool quiet() { return !game::the.cutscene->isPlaying() && !game::the.brontSound->isVOPlaying(); }

    // A tap on the object's centre, held two frames, then lifted for one.
    void tap(const dslib::Object* object)
    {
        if (!object) return;
        const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
        pen->next = {(box.min.x.toInt() + box.max.x.toInt()) / 2, (box.min.y.toInt() + box.max.y.toInt()) / 2};
        frame();
        frame();
        pen->next = {-1, -1};
        frame();
    }

    bool m_realVoices;
};

// Where in `heard` the first file starting with `prefix` at or after `from`
// stands; heard.size() when none does.
inline std::size_t find(const std::vector<std::string>& heard, const std::string& prefix, std::size_t from)
{
    for (std::size_t i = from; i < heard.size(); ++i)
        if (heard[i].rfind(prefix, 0) == 0) return i;
    return heard.size();
}

} // namespace pinwhirltest
