// Letter and word choice: the teaching order of the assembly line, the case
// rules of US and UK English, the distractor rules of each machine, the word
// machine's words and missing letters, pictures, and what empty or missing
// tables give.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace {

using namespace progresstest;
using game::PlayerMinigameManager;
using MinigamesEnum::PINWHIRL;
using MinigamesEnum::STROKEBY;
using MinigamesEnum::THUMPWICK;
using MinigamesEnum::VAULTRIX;

class LetterChoiceTest : public ManagerTest {};

TEST_F(LetterChoiceTest, AssemblyLineTeachesTheLettersInTheTeachingOrder)
{
    const std::string order = "THXVOSCLUZADFNWPKYJEIBMRQG";
    for (unsigned level : {0u, 1u}) {
        for (unsigned position = 0; position < 26; ++position) {
            SCOPED_TRACE(testing::Message() << "assembly level " << level << ", position " << position);
            setAssemblyLine(level, position);
            PlayerMinigameManager manager(VAULTRIX, false, false);
            EXPECT_EQ(manager.getCorrectLetter(), L(order[position])) << "upper case in a first round, US English";
            EXPECT_EQ(Manager::m_correctLetter, L(order[position]));
        }
    }
}

} // namespace
