// Script programs made of any bytes, run through a sprite object script for
// a bounded number of frames. The first byte chooses the form: even, the
// rest is a compiled script file as it stands (mutated files); odd, the
// rest drives a generator that always writes a well-formed file of random
// commands, so that the player, not only the loader, sees random programs.

#include "dslib/core/Input.h"
#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"
#include "dslib/ui/script/ObjectScript.h"
#include "dslib/ui/script/ScriptData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_script_player {

namespace {

// The least a script needs to act on: two frames, so that frame changes have somewhere to go, and
// a render that draws nothing.
class FuzzSprite : public dslib::Sprite {
public:
    FuzzSprite() : Sprite(TYPE_BILLBOARD) {}
    unsigned getFrameCount() const override { return 2; }
    int getFrameDelay(unsigned) const override { return 1; }
    void render(const dslib::basic_sVector<int>&, int) override {}
};

// Does not own its bytes. Past the end it yields zeros instead of failing, so generate() completes
// on any input, even an empty one.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint32_t byte() { return at < size ? data[at++] : 0; }
    // Low byte first: with only 1 and 2 left to read, the result is 0x0201.
    std::uint32_t word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= byte() << (8 * i);
        return v;
    }
};

void put(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> generate(Reader& in)
{
    // Neither count can be zero, so both can serve as divisors below: 1 to 48 commands and 1 to 4
    // programs.
    const std::uint32_t commands = 1 + in.byte() % 48;
    const std::uint32_t programs = 1 + in.byte() % 4;
    const std::uint32_t events = 2;
    // Three strings at offsets 0, 2 and 4. A Name argument below is one of the first two offsets.
    const char strings[] = "a\0b\0showPrompt";
    std::vector<std::vector<std::uint32_t>> lists(programs);
    std::vector<std::uint8_t> body;
    // Command 0 ends a program; the others are random.
    put(body, dslib::OP_END);
    put(body, 0), put(body, 0), put(body, 0);
    for (std::uint32_t c = 1; c < commands; ++c) {
        const std::uint32_t opcode = in.byte() % 72;
        put(body, opcode);
        const dslib::ScriptLayout layout = dslib::scriptLayout(opcode);
        for (dslib::ScriptArg kind : layout.word) {
            const std::uint32_t v = in.byte();
            switch (kind) {
            // The index may be that of the command itself or of a later one, so expressions can
            // form cycles.
            case dslib::ScriptArg::Expr: put(body, v % commands); break;
            case dslib::ScriptArg::Name: put(body, v % 2 ? 2 : 0); break;
            case dslib::ScriptArg::Program: put(body, v % programs); break;
            case dslib::ScriptArg::Event: put(body, v % events); break;
            // Bytes with the top bit set become negative, 0xFE giving -2; the others give 0 to 7,
            // so 10 becomes 2.
            case dslib::ScriptArg::Int: put(body, v & 0x80 ? 0xFFFFFF00u | v : v % 8); break;
            case dslib::ScriptArg::None: put(body, 0); break;
            }
        }
    }
    std::uint32_t entries = 0;
    for (auto& list : lists) {
        const std::uint32_t length = in.byte() % 12;
        for (std::uint32_t e = 0; e < length; ++e) {
            const std::uint32_t v = in.byte();
            list.push_back(v == 255 ? dslib::ScriptData::NO_COMMAND : v % commands);
        }
        // Entry 0 selects the OP_END command, so a list is never empty and always finishes with an
        // end.
        list.push_back(0);
        entries += static_cast<std::uint32_t>(list.size());
    }
    std::vector<std::uint8_t> out = {'G', 'S', 'C', 'R', 1, 0, 0, 0};
    put(out, commands), put(out, programs), put(out, entries), put(out, events), put(out, sizeof strings);
    out.insert(out.end(), body.begin(), body.end());
    std::uint32_t first = 0;
    for (const auto& list : lists) {
        // Each program is a start and a length in one shared entry table. Lists of 3 and 5 entries
        // give (0, 3) and (3, 5).
        put(out, first), put(out, static_cast<std::uint32_t>(list.size()));
        first += static_cast<std::uint32_t>(list.size());
    }
    for (const auto& list : lists)
        for (std::uint32_t e : list)
            put(out, e);
    put(out, 2), put(out, in.word());
    out.insert(out.end(), strings, strings + sizeof strings);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    Reader in{data + 1, size - 1};
    std::vector<std::uint8_t> file = (data[0] & 1) ? generate(in) : std::vector<std::uint8_t>(data + 1, data + size);
    auto script = dslib::ScriptData::load(file.data(), file.size());
    if (!script) return 0;
    dslib::SpriteObject target;
    target.adoptSprite(new FuzzSprite);
    dslib::Input input;
    // The target and the input are shared, so each program meets the state the one before it left.
    for (unsigned p = 0; p < script->programCount(); ++p) {
        dslib::SpriteObjectScript player(script->program(p));
        input.subscribe(&player);
        // Derived from the input alone, so a finding replays the same way.
        player.setRandomSeed(size);
        // Random programs may never end, hence the limit of 32 frames. Touch is down on odd frames
        // only.
        for (int frame = 0; frame < 32 && player.isRunning(); ++frame) {
            dslib::InputEvent event;
            event.keys = static_cast<std::uint16_t>(frame * 7);
            event.touching = static_cast<std::uint8_t>(frame & 1);
            input.send(event);
            player.update(&target);
            target.update();
        }
    }
    // The variables are static and would otherwise leak into the next input.
    dslib::ScriptPlayer::ms_globalVariables.clear();
    return 0;
}

} // namespace fuzz_script_player
