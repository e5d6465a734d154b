// Which pictures the ball machine's quiz may deal as wrong cards, on a small
// picture table and name table: never a picture of the asked letter in either
// case, never one a child may call by a name carrying the letter's sound
// where the letter's pictures carry it (at the start, and at the end for X).

#include "game/minigames/pinwhirl/QuizCards.h"
#include "lib/CurriculumSource.h"
#include "support/ResourceServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quiz_cards_test {

namespace {

writer::Bytes build(const std::string& source)
{
    return writer::buildCurriculum(writer::parseCurriculumSource(source, "test.txt"));
}

unsigned upper(char c)
{
    return unsigned(c - 'A');
}
unsigned lower(char c)
{
    return unsigned(c - 'a' + 26);
}

class QuizCardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.serve(game::IMAGE_INFO_TABLE_LOCS[0], build("table images\n"
                                                             "A apple axe\n"
                                                             "J juice\n"
                                                             "P pig\n"
                                                             "Q queen\n"
                                                             "S sock\n"
                                                             "X box fox\n"));
        services.serve(game::PICTURE_NAME_TABLE_LOC, build("table names\n"
                                                           "queen queen princess\n"
                                                           "juice juice \"juice box\"\n"
                                                           "sock sock socks\n"));
    }
    testsupport::ResourceServices services;
};

} // namespace

TEST_F(QuizCardsTest, AWrongCardNeverCarriesTheAskedLettersSound)
{
    const game::ImageInfoTable pictures(game::ImageInfoTableID::PINWHIRL);
    const game::QuizCards cards(pictures);
    struct Case {
        const char* picture;
        unsigned letter;
        bool fits;
    };
    const Case cases[] = {
        {"box", lower('x'), false},   // X's own picture, drawn for the other case
        {"fox", upper('X'), false},   //
        {"axe", upper('X'), false},   // ends with X's sound
        {"sock", lower('x'), false},  // "socks"
        {"juice", upper('X'), false}, // "juice box"
        {"queen", lower('p'), false}, // "princess"
        {"queen", upper('C'), false}, // "queen" begins with the sound of C and K
        {"pig", upper('Q'), true},    //
        {"apple", upper('X'), true},  //
        {"queen", upper('B'), true},  //
        {"box", upper('B'), false},   // begins with B
        {"moon", upper('M'), false},  // a picture the table does not name goes by its word
        {"", upper('X'), true},       // no picture: nothing to choose from
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " for " + char('a' + c.letter % 26));
        EXPECT_EQ(cards.fitsAsWrongCard(c.picture, c.letter), c.fits);
    }
    const std::string taken[3] = {"box", "fox", ""};
    const std::string first = cards.firstWrongCard(lower('x'), taken);
    EXPECT_EQ(first, "apple") << "the first picture, A to Z, that fits a quiz for x";
}

// A quiz is dealt card by card as drawn; a clashing wrong card is drawn
// again, and only when no redraw fits does it fall back to the first
// fitting picture of the table, which is counted.
TEST_F(QuizCardsTest, DealingRedrawsClashesAndCountsEveryFallback)
{
    const game::ImageInfoTable pictures(game::ImageInfoTableID::PINWHIRL);
    game::QuizCards cards(pictures);
    struct Case {
        const char* name;
        std::vector<std::string> wrong; // the wrong pictures drawn, in turn (the last again and again)
        std::string dealt[game::QuizCards::kCards];
        std::uint64_t fallbacks;
    };
    const Case cases[] = {
        {"no clash", {"pig", "juice"}, {"queen", "pig", "juice"}, 0},
        {"a redraw", {"pig", "pig", "sock"}, {"queen", "sock", "pig"}, 0}, // the first of a pair is drawn again
        {"the fallback", {"pig", "queen"}, {"queen", "pig", "apple"}, 1},
    };
    std::uint64_t wrongDealt = 0, fallbacks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t next = 0;
        game::QuizCards::Cards dealt;
        cards.deal(
            upper('Q'), 0,
            [&](bool right) {
                if (right) return std::string("queen");
                const std::string& w = c.wrong[std::min(next, c.wrong.size() - 1)];
                ++next;
                return w;
            },
            dealt);
        for (int i = 0; i < game::QuizCards::kCards; ++i)
            EXPECT_EQ(dealt[i], c.dealt[i]) << i;
        wrongDealt += game::QuizCards::kCards - 1;
        fallbacks += c.fallbacks;
        EXPECT_EQ(cards.wrongCardsDealt(), wrongDealt);
        EXPECT_EQ(cards.fallbacks(), fallbacks);
    }
}

TEST(QuizCardsSpelling, NamesThatMaySayTheLettersSound)
{
    struct Case {
        const char* name;
        char letter;
        bool carries;
    };
    // A child asked for X's end hears s and z there too (bus, house, nose).
    const Case cases[] = {
        {"princess", 'p', true},  {"city", 's', true},      {"giraffe", 'j', true}, {"phone", 'f', true},
        {"knot", 'n', true},      {"unicorn", 'y', true},   {"queen", 'k', true},   {"cat", 'k', true},
        {"kitty", 'c', true},     {"juice box", 'x', true}, {"socks", 'x', true},   {"axe", 'x', true},
        {"umbrella", 'y', false}, {"ball", 'p', false},     {"fox", 'f', true},     {"frying pan", 'p', false},
        {"bus", 'x', true},       {"house", 'x', true},     {"grapes", 'x', true},  {"juice", 'x', true},
        {"nose", 'x', true},      {"quiz", 'x', true},      {"fish", 'x', false},   {"orange", 'x', false},
        {"ball", 'x', false},     {"snake", 'x', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::QuizCards::nameCarriesLetter(c.name, c.letter), c.carries) << c.name << " for " << c.letter;
}

} // namespace quiz_cards_test
