// An FLI/FLC animation on any bytes, played out from memory and streamed
// from a file.

#include "FuzzHarness.h"

#include "dslib/render/FLCPlayer.h"

namespace fuzz_flc {

namespace {

// Plays on a clock of its own so that every update shows the next frame.
class SteppedPlayer : public dslib::FLCPlayer {
public:
    SteppedPlayer() : FLCPlayer(0, nullptr) {}
    void playOut()
    {
        for (int i = 0; i < 40 && isAnimPlaying(); ++i) {
            clock += 1000000000ull / 10;
            update();
        }
    }

protected:
    std::uint64_t now() const override { return clock; }

private:
    std::uint64_t clock = 1000000;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::services();
    fuzz::Bytes bytes(data, data + size);
    {
        SteppedPlayer player;
        if (player.openFLC(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 1)) player.playOut();
    }
    fuzz::serveRamFile("/fuzz.flc", data, size);
    {
        SteppedPlayer player;
        if (player.openFLC(std::string("/fuzz.flc"), 1)) player.playOut();
    }
    return 0;
}

} // namespace fuzz_flc
