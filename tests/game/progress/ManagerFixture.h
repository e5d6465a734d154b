#pragma once
// A progression manager's world: a fresh save record (free-play and assembly
// levels 0), a player in US English, curriculum tables served by name, a
// scripted random source and the usage log read back as records.

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "game/foundation/Player.h"
#include "game/foundation/ProgressRandom.h"
#include "game/progress/PlayerMinigameManager.h"
#include "lib/CurriculumWriter.h"
#include "support/ResourceServices.h"

namespace progresstest {

// Draws the values queued, then 0; counts every draw.
class ScriptedRandom : public game::ProgressRandomSource {
public:
    std::uint32_t next() override
    {
        ++draws;
        if (values.empty()) return 0;
        const std::uint32_t v = values.front();
        values.pop_front();
        return v;
    }
    std::deque<std::uint32_t> values;
    int draws = 0;
};

// "T:IFL H X" lists a sublevel's letters, each with its distractors after ':'.
inline writer::LetterTable letterTable(const std::vector<std::vector<std::string>>& levels)
{
    writer::LetterTable table;
    for (const auto& level : levels) {
        table.emplace_back();
        for (const std::string& sublevel : level) {
            table.back().emplace_back();
            std::istringstream in(sublevel);
            for (std::string token; in >> token;) {
                writer::LetterSlot slot;
                slot.letter = token[0];
                if (token.size() > 2 && token[1] == ':') slot.distractors = token.substr(2);
                table.back().back().push_back(slot);
            }
        }
    }
    return table;
}

// The letter index of a character: 'A'-'Z' 0-25, 'a'-'z' 26-51.
inline std::uint32_t L(char c)
{
    return c >= 'a' ? std::uint32_t(c - 'a' + 26) : std::uint32_t(c - 'A');
}

inline std::string letterName(std::uint32_t index)
{
    return std::string(1, index < 26 ? char('A' + index) : char('a' + index - 26));
}

class ManagerTest : public ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        ProfileSpec firstGrade;
        firstGrade.grade = 0; // the range's first grade: every level starts at 0
        useProfile(firstGrade);
        loadRecord();
        m_player = std::make_unique<game::Player>();
        m_player->m_language = game::Language::US;
        game::the.player = m_player.get();
        m_previousRandom = game::setProgressRandomSource(&random);
        Manager::m_correctLetter = 0;
        Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        Manager::ms_correctWordIDX = 0;
        m_logStart = usageLines().size();
    }
    void TearDown() override
    {
        game::setProgressRandomSource(m_previousRandom);
        game::the.player = nullptr;
        m_player.reset();
        ProgressTest::TearDown();
    }

    using Manager = game::PlayerMinigameManager;

    void serveLetters(unsigned minigame, const std::vector<std::vector<std::string>>& levels)
    {
        services.serve(game::LETTER_INFO_TABLE_LOCS[minigame], writer::buildLetterInfo(letterTable(levels)));
    }
    void serveWords(const writer::WordTable& table)
    {
        services.serve(game::WORD_INFO_TABLE_LOCS[0], writer::buildWordInfo(table));
    }
    void serveImages(const writer::ImageTable& table)
    {
        services.serve(game::IMAGE_INFO_TABLE_LOCS[0], writer::buildImageInfo(table));
    }

    void setLevel(unsigned minigame, unsigned level, unsigned subLevel)
    {
        slot().minigames[minigame].level = std::uint8_t(level);
        slot().minigames[minigame].subLevel = std::uint8_t(subLevel);
    }
    void setAssemblyLine(unsigned level, unsigned position, unsigned original = 0)
    {
        slot().assemblyLineLevel = std::uint8_t(level);
        slot().curAssemblyLineLetterIdx = std::uint8_t(position);
        slot().originalAssemblyLineLevel = std::uint8_t(original);
    }
    void setUK(bool uk) { m_player->m_language = uk ? game::Language::UK : game::Language::US; }

    std::vector<std::string> usageLines() const { return platformtest::readLines(m_dir / "data/usage.log"); }
    // The records appended since SetUp, without their time: "CorrectAnswer
    // questionId=1" style is too loose, so each is its JSON after "time".
    std::vector<std::string> records() const
    {
        std::vector<std::string> out;
        const std::vector<std::string> lines = usageLines();
        for (std::size_t i = m_logStart; i < lines.size(); ++i) {
            const std::size_t at = lines[i].find("\"record\"");
            out.push_back(at == std::string::npos ? lines[i] : lines[i].substr(at));
        }
        return out;
    }

    testsupport::ResourceServices services;
    ScriptedRandom random;
    std::unique_ptr<game::Player> m_player;

private:
    game::ProgressRandomSource* m_previousRandom = nullptr;
    std::size_t m_logStart = 0;
};

inline std::string achievement(unsigned id)
{
    return "\"record\":\"AchievementEarned\",\"achievementId\":" + std::to_string(id) + "}";
}

inline std::string levelRecord(const char* kind, const std::string& level)
{
    return std::string("\"record\":\"") + kind + "\",\"level\":\"" + level + "\"}";
}

} // namespace progresstest
