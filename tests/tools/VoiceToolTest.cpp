// The voice tool saying its sounds itself: what it says is what the espeak-ng
// program says for the same voice, pitch, speed and text, whether one sound
// is made or a batch of them (the synthesiser keeps no state from one to the
// next); a sound of a batch that cannot be made fails the batch, not the
// sounds after it.

#include "lib/Bytes.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace voice_tool_test {

namespace {

namespace fs = std::filesystem;
using testsupport::quote;
using writer::readFile;

const std::string mkvoice = std::string(GLYPHMILL_BINARY_DIR) + "/tools/mkvoice/mkvoice";

struct Speech {
    std::string voice, pitch, speed, text;
};

// A name, a voice that is a language with a variant, phonemes, and the first
// sound again: said twice by one synthesiser, it would come out differently.
const std::vector<Speech> kSpeech = {
    {"en-us+m6", "30", "140", "A"},
    {"en-gb+f1", "40", "145", "Tap on a letter to hear its song."},
    {"en-us+f2", "60", "150", "[[zzzzzz]]"},
    {"en-us+m6", "30", "140", "A"},
};

// The arguments of one sound said by the tool, tab-separated as a batch line.
std::string batchLine(const Speech& s, const fs::path& wav, const fs::path& out)
{
    return "--level\t-20\t--say\t" + s.voice + "\t" + s.pitch + "\t" + s.speed + "\t" + s.text + "\t" + wav.string() +
           "\t" + out.string() + "\n";
}

TEST(VoiceTool, SaysEachSoundAsTheSpeechProgramDoesAloneAndInABatch)
{
    testsupport::TempDir dir("glyphmill-mkvoice");
    std::ofstream list(dir.path() / "batch.txt");
    for (std::size_t i = 0; i < kSpeech.size(); ++i) {
        const Speech& s = kSpeech[i];
        const fs::path spoken = dir.path() / ("spoken" + std::to_string(i) + ".wav");
        const testsupport::CommandRun speech =
            testsupport::runCommand("espeak-ng -v " + s.voice + " -p " + s.pitch + " -s " + s.speed + " -w " +
                                    quote(spoken.string()) + " " + quote(s.text));
        ASSERT_EQ(speech.status, 0) << speech.output;
        const fs::path expected = dir.path() / ("expected" + std::to_string(i) + ".wav");
        ASSERT_EQ(
            testsupport::runCommand(mkvoice + " --level -20 " + quote(spoken.string()) + " " + quote(expected.string()))
                .status,
            0);

        const fs::path alone = dir.path() / ("alone" + std::to_string(i) + ".wav");
        const testsupport::CommandRun said = testsupport::runCommand(
            mkvoice + " --level -20 --say " + s.voice + " " + s.pitch + " " + s.speed + " " + quote(s.text) + " " +
            quote((dir.path() / ("said" + std::to_string(i) + ".wav")).string()) + " " + quote(alone.string()));
        ASSERT_EQ(said.status, 0) << said.output;
        EXPECT_EQ(readFile(alone), readFile(expected)) << s.voice << " " << s.text;

        list << batchLine(s, dir.path() / ("batch" + std::to_string(i) + ".wav"),
                          dir.path() / ("batched" + std::to_string(i) + ".wav"));
    }
    list.close();

    const testsupport::CommandRun batch =
        testsupport::runCommand(mkvoice + " --batch " + quote((dir.path() / "batch.txt").string()));
    ASSERT_EQ(batch.status, 0) << batch.output;
    for (std::size_t i = 0; i < kSpeech.size(); ++i)
        EXPECT_EQ(readFile(dir.path() / ("batched" + std::to_string(i) + ".wav")),
                  readFile(dir.path() / ("expected" + std::to_string(i) + ".wav")))
            << "sound " << i << " of the batch";
}

TEST(VoiceTool, ABatchNamesTheSoundsItCouldNotMakeAndMakesTheRest)
{
    testsupport::TempDir dir("glyphmill-mkvoice");
    const Speech good = kSpeech[0];
    const Speech noVoice = {"xx-nonesuch", "30", "140", "A"};
    const fs::path list = dir.path() / "batch.txt";
    std::ofstream(list) << batchLine(noVoice, dir.path() / "a.wav", dir.path() / "a.out.wav") << "--level\t-20\t"
                        << (dir.path() / "missing.wav").string() << "\t" << (dir.path() / "b.out.wav").string() << "\n"
                        << "\n"
                        << "--level\t-20\t--say\ten-us\t30\n"
                        << batchLine(good, dir.path() / "c.wav", dir.path() / "c.out.wav");

    const testsupport::CommandRun run = testsupport::runCommand(mkvoice + " --batch " + quote(list.string()));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("no voice \"xx-nonesuch\""), std::string::npos) << run.output;
    for (const char* line : {"batch.txt:1:", "batch.txt:2:", "batch.txt:4:"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("batch.txt:3:"), std::string::npos) << "an empty line is no sound";
    EXPECT_TRUE(fs::exists(dir.path() / "c.out.wav")) << "the sound after the failed ones";
    EXPECT_FALSE(fs::exists(dir.path() / "a.out.wav"));
    EXPECT_FALSE(fs::exists(dir.path() / "b.out.wav"));

    EXPECT_NE(testsupport::runCommand(mkvoice + " --batch " + quote((dir.path() / "none.txt").string())).status, 0);
}

} // namespace

} // namespace voice_tool_test
