/*
 * Checks the way from script source to runnable program: the assembler has to reject faulty source
 * with its place, and the loader has to answer null for damaged bytes. Damage is made by
 * overwriting 32-bit words in a copy of a correctly assembled sample, at offsets worked out from
 * the counts that the sample itself holds. The layout relied on is a header, the command records,
 * an 8-byte record per program and then the entry words. Altered data that still loads is also
 * run, because the player has to cope with whatever the loader lets through.
 */
#include "ScriptTestBase.h"

#include "lib/SourceText.h"
#include "support/Mutations.h"

namespace script_data_test {

using namespace scripttest;

namespace {

// The tests below depend on this holding two programs, a set_local with an expression and an if;
// keep those when changing it.
const char* const SAMPLE = R"src(# every argument kind
event turn 2
program main
  set_local n (random 4)
  if (local n) > 1
  call helper
  print "hello (there)"
  send turn
again:
  wait 1
  jump again
  end
program helper
  add_global g 1
  end
)src";

TEST(ScriptAssemblerTest, EveryErrorWithItsPlace)
{
    // A missing end is reported at the line of its program, an unknown label where it is used, and
    // a duplicate name at its second appearance.
    const struct {
        const char* source;
        const char* where;
    } cases[] = {
        {"set_local a 1\n", "s.txt:1:"},
        {"program p\n bogus 1\n end\n", "s.txt:2:"},
        {"program p\n set_local a\n end\n", "s.txt:2:"},
        {"program p\n wait (value 1\n end\n", "s.txt:2:"},
        {"program p\n value 1 2\n end\n", "s.txt:2:"},
        {"program p\n value x\n end\n", "s.txt:2:"},
        {"program p\n if 1 ~ 2\n end\n", "s.txt:2:"},
        {"program p\n\n call nowhere\n end\n", "s.txt:3:"},
        {"program p\n jump nowhere\n end\n", "s.txt:2:"},
        {"program p\n print \"open\n end\n", "s.txt:2:"},
        {"program p\n end\nprogram p\n end\n", "s.txt:3:"},
        {"program p\n set_local a 1\n", "s.txt:1:"},
        {"program p\n end\nx:\nx:\n", "s.txt:4:"},
        {"event e 1\nevent e 2\n", "s.txt:2:"},
        {"# nothing\n", "s.txt:1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            writer::assembleScript(c.source, "s.txt");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            // rfind from position 0 can match at the very start or not at all, so this checks that
            // the message begins with file and line.
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(ScriptDataTest, DamagedFilesAreRefused)
{
    const writer::Bytes valid = writer::assembleScript(SAMPLE, "sample");
    auto good = dslib::ScriptData::load(valid.data(), valid.size());
    ASSERT_TRUE(good);
    ASSERT_EQ(good->programCount(), 2u);
    // Program indexes run from 0 to count - 1; with two programs, 2 is the first one outside and
    // gives null.
    EXPECT_EQ(good->program(2), nullptr);

    const std::size_t header = dslib::ScriptData::HEADER_SIZE;
    const std::uint32_t commands = writer::getU32(valid, 8);
    const std::size_t programsAt = header + commands * dslib::ScriptData::COMMAND_SIZE;
    // Two program records of 8 bytes each lie between the commands and the entries. The second
    // word of a record is its entry count, which is how the last table row finds the final entry
    // of program 0.
    const std::size_t entriesAt = programsAt + 2 * 8;
    const struct {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    } damage[] = {
        {"magic", 0, 0x52435347u ^ 1u},
        {"version", 4, 2},
        {"huge command count", 8, 0xFFFFFFF0u},
        {"one command more than the file holds", 8, commands + 1},
        {"an expression outside the commands", header + 4, 0}, // set_local's name word is checked below
        {"a program past the entries", programsAt, 1000},
        {"an empty program", programsAt + 4, 0},
        {"an entry outside the commands", entriesAt, commands},
        {"a program not ending in opcode 0", entriesAt + 4 * (writer::getU32(valid, programsAt + 4) - 1), 0},
    };
    for (const auto& d : damage) {
        SCOPED_TRACE(d.name);
        // Each row damages a fresh copy, so a refusal can come from that row's change alone.
        writer::Bytes bytes = valid;
        // The position of set_local among the records depends on how the assembler orders
        // expressions, so it is found by its opcode. The count itself is written as the index, the
        // first value past the last command.
        if (std::string(d.name) == "an expression outside the commands") {
            // The first command of opcode 7 (set_local): its expression word.
            for (std::uint32_t i = 0; i < commands; ++i)
                if (writer::getU32(bytes, header + i * 16) == dslib::OP_SET_LOCAL)
                    writer::setU32(bytes, header + i * 16 + 8, commands);
        } else
            writer::setU32(bytes, d.at, d.value);
        EXPECT_EQ(dslib::ScriptData::load(bytes.data(), bytes.size()), nullptr);
    }
    writer::Bytes unterminated = valid;
    // Without its last byte as terminator, the closing text would be read past the end of the
    // buffer.
    unterminated.back() = 'x';
    EXPECT_EQ(dslib::ScriptData::load(unterminated.data(), unterminated.size()), nullptr);
    EXPECT_EQ(dslib::ScriptData::load(nullptr, 0), nullptr);
}

TEST(ScriptDataTest, AConditionOperatorOutsideTheKnownOnesIsRefused)
{
    const writer::Bytes valid = writer::assembleScript(SAMPLE, "sample");
    const std::size_t header = dslib::ScriptData::HEADER_SIZE;
    const std::uint32_t commands = writer::getU32(valid, 8);
    // Operators 0 to 9 load and 10 is the first refused. The words with the top bit set are
    // negative as signed numbers, so a signed check of the upper bound alone would let them pass.
    const struct {
        std::uint32_t word;
        bool loads;
    } cases[] = {{0, true}, {9, true}, {10, false}, {0xFFFFFFFFu, false}, {0x80000000u, false}, {0x7FFFFFFFu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        writer::Bytes bytes = valid;
        bool found = false;
        for (std::uint32_t i = 0; i < commands; ++i)
            if (writer::getU32(bytes, header + i * 16) == dslib::OP_IF) {
                writer::setU32(bytes, header + i * 16 + 8, c.word);
                found = true;
            }
        // Without an if to patch, the rows expected to load would pass while testing nothing.
        ASSERT_TRUE(found);
        EXPECT_EQ(dslib::ScriptData::load(bytes.data(), bytes.size()) != nullptr, c.loads);
    }
}

TEST(ScriptDataTest, VariantsLoadOrAreRefusedAndRunSafely)
{
    const writer::Bytes valid = writer::assembleScript(SAMPLE, "sample");
    testsupport::checkVariants(
        valid,
        [](writer::Bytes& bytes, bool control) {
            auto data = dslib::ScriptData::load(bytes.data(), bytes.size());
            if (!data) return false;
            if (control) {
                EXPECT_EQ(data->programCount(), 2u);
            }
            // Whatever loads runs without harm.
            for (unsigned p = 0; p < data->programCount(); ++p) {
                dslib::ScriptPlayer player(data->program(p));
                // Several updates are needed to get past the wait in the sample and around its
                // jump; the null target means that no object is needed.
                for (int frame = 0; frame < 4; ++frame)
                    player.update(nullptr);
            }
            return true;
        },
        200);
    // These tests do not use the fixture that clears the globals, and the helper program adds to
    // one, so the shared map is emptied by hand for later tests.
    dslib::ScriptPlayer::ms_globalVariables.clear();
}

} // namespace

} // namespace script_data_test
