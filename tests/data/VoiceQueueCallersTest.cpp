// The engine's voice queue takes a file name, so a line queued on it directly
// would pass no check of its speaker. The title reaches it only through
// game/foundation/TitleSound.cpp, whose queueVoice takes typed lines alone: no
// other source under game/ may name the engine's queueVO at all, in a call, a
// pointer to it or anything else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voice_queue_callers_test {

namespace {

const std::string ENGINE_QUEUE = "queueVO";
const std::string THE_WRAPPER = "game/foundation/TitleSound.cpp";

bool identifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the text holds the identifier queueVO as a token of its own.
bool namesEngineQueue(const std::string& text)
{
    for (std::size_t at = text.find(ENGINE_QUEUE); at != std::string::npos; at = text.find(ENGINE_QUEUE, at + 1)) {
        const std::size_t end = at + ENGINE_QUEUE.size();
        if ((at == 0 || !identifierChar(text[at - 1])) && (end == text.size() || !identifierChar(text[end])))
            return true;
    }
    return false;
}

// The sources under game/, other than the wrapper, that name the engine's
// voice queue.
std::vector<std::string> directCallers(const std::filesystem::path& root)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "game")) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        if (relative == THE_WRAPPER) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (namesEngineQueue(text.str())) found.push_back(relative);
    }
    return found;
}

} // namespace

TEST(VoiceQueueCallers, OnlyTheTitlesWrapperNamesTheEnginesVoiceQueue)
{
    const std::filesystem::path root = GLYPHMILL_SOURCE_DIR;
    ASSERT_TRUE(std::filesystem::is_regular_file(root / THE_WRAPPER));
    std::ifstream wrapper(root / THE_WRAPPER);
    std::ostringstream text;
    text << wrapper.rdbuf();
    ASSERT_TRUE(namesEngineQueue(text.str())) << "the wrapper no longer calls the engine's voice queue";
    const std::vector<std::string> callers = directCallers(root);
    for (const std::string& file : callers)
        ADD_FAILURE() << file << " calls the engine's voice queue (queueVO) itself: queue a typed line through "
                      << "game::queueVoice (game/foundation/TitleSound.h)";
}

// A source planted beside the wrapper in a tree of its own is found in each
// way a direct use spells the identifier, and not for near names that are
// other calls.
TEST(VoiceQueueCallers, APlantedDirectUseIsFoundInEachForm)
{
    const struct {
        const char* source;
        bool names;
    } cases[] = {
        {"sound->queueVO(\"Global_Fennet_Right.ogg\", false);", true},
        {"the.brontSound->queueVO(name.c_str(), true);", true},
        {"auto queue = &dslib::BrontSound::queueVO;", true},
        {"(sound->*&BrontSound::queueVO)(file, false);", true},
        {"queueVO", true},
        {"sound->stopVO(); sound->isVOPlaying();", false},
        {"game::queueVoice(sound, vo::ExitGame, false);", false},
        {"m_queueVO = 1; queueVOice();", false},
    };
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "voice_queue_callers";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "game/foundation");
    std::filesystem::create_directories(root / "game/hub");
    std::ofstream(root / THE_WRAPPER) << "sound->queueVO(file.c_str(), interrupt);\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::ofstream(root / "game/hub/Planted.cpp") << c.source << "\n";
        const std::vector<std::string> expected =
            c.names ? std::vector<std::string>{"game/hub/Planted.cpp"} : std::vector<std::string>{};
        EXPECT_EQ(directCallers(root), expected);
    }
    std::filesystem::remove_all(root);
}

} // namespace voice_queue_callers_test
