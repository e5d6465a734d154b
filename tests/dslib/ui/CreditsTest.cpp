/*
 * Follows credits from source text to the moving lines on screen. The writer turns a source into
 * file bytes, the reader turns those into records, a builder turns records into lines with gaps,
 * and a view scrolls the lines. Damaged files are tried against the reader alone, and the line and
 * gap rules against the builder. For the view the clock is replaced by a counter that the tests
 * advance by hand, and the scroll remainder shared by views is reset, so that movement and waiting
 * times can be checked exactly.
 */
#include "UiTestBase.h"

#include "dslib/scene/FontObject.h"
#include "dslib/ui/Credits.h"
#include "lib/CreditsWriter.h"
#include "support/Mutations.h"
#include "support/TextFixtures.h"

#include <map>
#include <memory>

namespace credits_test {

using namespace dslib;
using namespace uitest;

namespace {

// The two gaps given to the builder. They differ, so an expected gap shows which of them was used
// and how often.
constexpr int S1 = 10, S2 = 20;

// Texts from a map instead of a string table.
class MapBuilder : public CreditsDataBuilder {
public:
    explicit MapBuilder(std::map<std::string, std::wstring> texts)
        : CreditsDataBuilder("fonts/test", 0x7C00, "fonts/test", 0x03E0, S1, S2, 0, 0), m_texts(std::move(texts))
    {}
    // An unknown id comes back as readable text instead of failing, so it shows up in the lines
    // that a test compares.
    std::wstring retrieveStringFromId(const std::string& id) override
    {
        const auto it = m_texts.find(id);
        return it == m_texts.end() ? L"Missing:" + std::wstring(id.begin(), id.end()) : it->second;
    }

private:
    std::map<std::string, std::wstring> m_texts;
};

// Runs the real parser and writer, so the reader is tested on the bytes they produce.
std::vector<std::uint8_t> creditsFile(const std::string& source)
{
    return writer::writeCredits(writer::parseCreditsSource(source, "c.txt"), "c.txt");
}

struct Line {
    std::wstring text;
    int gap;
    bool header;
    bool operator==(const Line&) const = default;
};
// GoogleTest finds this by the type's namespace and uses it to print lines in failure messages.
// Characters are narrowed one by one, which suits the plain ASCII texts here.
void PrintTo(const Line& l, std::ostream* os)
{
    *os << '"' << std::string(l.text.begin(), l.text.end()) << "\" gap " << l.gap << (l.header ? " header" : "");
}

std::vector<Line> linesOf(const CreditsData& data)
{
    std::vector<Line> out;
    for (int i = 0; i < data.getItemCount(); ++i)
        out.push_back({data.getItem(i)->text, data.getItem(i)->gap, data.getItem(i)->isHeader != 0});
    return out;
}

class CreditsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        library.addFont("fonts/test", testsupport::makeTestFont());
        // The fraction of a pixel left over from scrolling outlives a view, and a remainder from
        // an earlier test would shift the positions measured here.
        CreditsView::scrollRemainder() = 0;
        CreditsView::ms_tickSource = [] { return s_now; };
        s_now = 1000;
    }
    void TearDown() override
    {
        CreditsView::ms_tickSource = savedTicks;
        // One test raises the frame time, so it is put back for those that follow.
        RootObject::ms_frameTime = 1;
    }
    // Takes a source through writer, reader and builder. The caller owns the result; ids without
    // an entry in texts become "Missing:" lines.
    std::unique_ptr<CreditsData> build(const std::string& source, std::map<std::string, std::wstring> texts)
    {
        const auto bytes = creditsFile(source);
        std::vector<CreditsRecord> records;
        EXPECT_TRUE(CreditsFile::read(bytes.data(), bytes.size(), records));
        MapBuilder builder(std::move(texts));
        return std::unique_ptr<CreditsData>(
            builder.createFromCSVStructs(records.data(), unsigned(records.size()), "Credits"));
    }
    // Static because the tick source is a plain function pointer, and a lambda that captured the
    // fixture could not be turned into one.
    static inline std::uint64_t s_now = 0;
    // Initialised when the fixture is constructed, before SetUp installs the test clock, so it
    // holds the source to restore.
    std::uint64_t (*savedTicks)() = CreditsView::ms_tickSource;
};

} // namespace

TEST_F(CreditsTest, DamagedFilesAreRefusedWhole)
{
    const std::vector<std::uint8_t> good = creditsFile("header A_H\nentry B\n");
    // Record 0: offset 8 (its id starts at byte 12), record 1: offset 8 (byte 16).
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Bytes 0 to 3 are the count, low byte first, and each record's offset counts from the record
    // itself. So b[4] = 2 points record 0 at byte 6, inside the table that ends at 12, and b[8] =
    // 0xF0 points record 1 at byte 248. With b[3] = 0xFF the count times 4 bytes no longer fits 32
    // bits, so a size check must not wrap.
    const Case cases[] = {
        {"no count", [](auto& b) { b.resize(3); }},
        {"count beyond the size", [](auto& b) { b[0] = 200; }},
        {"count of four billion", [](auto& b) { b[3] = 0xFF; }},
        {"id inside the record table", [](auto& b) { b[4] = 2; }},
        {"id past the end", [](auto& b) { b[8] = 0xF0; }},
        {"id without its terminator", [](auto& b) { b.back() = 'x'; }},
    };
    std::vector<CreditsRecord> records;
    ASSERT_TRUE(CreditsFile::read(good.data(), good.size(), records));
    ASSERT_EQ(records.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bad = good;
        c.damage(bad);
        EXPECT_FALSE(CreditsFile::read(bad.data(), bad.size(), records));
        // The first case finds the two records of the good read still in the vector, so a refusal
        // has to clear it.
        EXPECT_TRUE(records.empty());
    }
    // A count of zero is a valid file without records, not a damaged one.
    const std::uint8_t empty[4] = {0, 0, 0, 0};
    EXPECT_TRUE(CreditsFile::read(empty, sizeof empty, records));
    EXPECT_TRUE(records.empty());

    testsupport::VariantTally tally;
    // A changed copy may still be readable, so both outcomes are allowed; an accepted one must not
    // yield an id as long as the file itself.
    testsupport::forEachVariant(good, [&](std::vector<std::uint8_t>& bytes) {
        std::vector<CreditsRecord> r;
        (CreditsFile::read(bytes.data(), bytes.size(), r) ? tally.accepted : tally.refused)++;
        for (const CreditsRecord& rec : r)
            EXPECT_LT(rec.id.size(), bytes.size());
    });
    EXPECT_GT(tally.refused, 0);
}

TEST_F(CreditsTest, LinesAndGaps)
{
    struct Case {
        const char* name;
        std::string source;
        std::map<std::string, std::wstring> texts;
        std::vector<Line> lines;
    };
    // A header is followed by S1, or by S1 + 2 * S2 = 50 when another header comes next. Lines
    // within an entry have no gap, a blank one among them has S1, and the entry's last line has
    // S2. An entry that is just a newline makes no line but adds its S2 to the one before: 20 + 20
    // = 40.
    const Case cases[] = {
        {"header then entry",
         "header T\nentry E\n",
         {{"T", L"Team"}, {"E", L"Ann"}},
         {{L"Team", S1, true}, {L"Ann", S2, false}}},
        {"two headers in a row",
         "header T\nheader U\nentry E\n",
         {{"T", L"T"}, {"U", L"U"}, {"E", L"E"}},
         {{L"T", S1 + 2 * S2, true}, {L"U", S1, true}, {L"E", S2, false}}},
        {"the last header has no next",
         "entry E\nheader T\n",
         {{"T", L"T"}, {"E", L"E"}},
         {{L"E", S2, false}, {L"T", S1, true}}},
        {"a blank line between two",
         "entry E\n",
         {{"E", L"Ann\n\nBob"}},
         {{L"Ann", 0, false}, {L"\n", S1, false}, {L"Bob", S2, false}}},
        {"a trailing newline stays", "entry E\n", {{"E", L"Ann\nBob\n"}}, {{L"Ann", 0, false}, {L"Bob\n", S2, false}}},
        {"a lone newline adds to the line before",
         "entry E\nentry F\n",
         {{"E", L"Ann"}, {"F", L"\n"}},
         {{L"Ann", 2 * S2, false}}},
        {"a missing id", "entry NOPE\n", {}, {{L"Missing:NOPE", S2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(*build(c.source, c.texts)), c.lines);
    }
}

TEST_F(CreditsTest, IdArraysNameTheirHeadersByEnding)
{
    struct Case {
        const char* id;
        bool header;
    };
    // The id must end in _H or _HEADER. The ending alone is enough, but the same word further
    // inside does not count.
    const Case cases[] = {
        {"TEAM_HEADER", true}, {"A_H", true},     {"_H", true}, {"X_HEADER_2", false},
        {"_HEADER", true},     {"ABCDEF", false}, {"H", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isTitleStringID(c.id), c.header);
    }
    // The list stops after the id named as the last one, which is still included, so AFTER makes
    // no line. The texts are empty, so each line shows its id.
    const char* const ids[] = {"TEAM_H", "CAST_H", "ANN", "END", "AFTER", nullptr};
    MapBuilder builder({});
    std::unique_ptr<CreditsData> data(builder.create(ids, "END", nullptr));
    EXPECT_EQ(builder.getTable(), "GameStrings");
    const std::vector<Line> expected = {{L"Missing:TEAM_H", S1 + 2 * S2, true},
                                        {L"Missing:CAST_H", S1, true},
                                        {L"Missing:ANN", S2, false},
                                        {L"Missing:END", S2, false}};
    EXPECT_EQ(linesOf(*data), expected);
}

TEST_F(CreditsTest, RollScrollsFivePixelsEveryEightTicksAndLeavesAfterTwoSeconds)
{
    // Two one-line items with gap 10 + 20 between them, then the end.
    auto* data = build("header T\nentry E\n", {{"T", L"Team"}, {"E", L"Ann"}}).release();
    CreditsView view(data, 0, CreditsView::CreditsFontSettings{40, 0x380A}, CreditsView::TOP_SCREEN,
                     CreditsView::MUSIC_SONG);
    view.setMaxYPos(100);
    // The height in raw units, 4096 to a pixel, or -1 while the item has no text object because it
    // has not entered or has already left.
    auto yOf = [&](int i) {
        const FontObject* t = data->getItem(i)->textObject;
        return t ? t->getPosition().y.raw() : -1;
    };
    view.update();
    ASSERT_NE(data->getItem(0)->textObject, nullptr) << "the first item starts at once";
    EXPECT_EQ(data->getItem(0)->textObject->getPosition().x.toInt(), 10);
    EXPECT_EQ(data->getItem(0)->textObject->getColor(), 0x380A);
    EXPECT_EQ(data->getItem(0)->textObject->getPriority(), 40);
    EXPECT_EQ(data->getItem(1)->textObject, nullptr);
    // 0.625 pixels a tick: whole pixels move, the fraction is carried.
    const int start = yOf(0);
    // Eight ticks of 0.625 pixels make 5 whole pixels, so nothing of the carried fraction is left
    // to blur the comparison.
    for (int tick = 0; tick < 8; ++tick)
        view.update();
    EXPECT_EQ(start - yOf(0), 5 * 4096);
    // The second item enters once the first one and its gap have passed.
    while (!data->getItem(1)->textObject)
        view.update();
    const Box first = data->getItem(0)->textObject->getAbsBoundingBox();
    const Box second = data->getItem(1)->textObject->getAbsBoundingBox();
    // An entry follows the header, so the gap is S1. One pixel either way is allowed, as the lines
    // move by whole pixels.
    EXPECT_NEAR(second.min.y.toInt() - first.max.y.toInt(), S1, 1);
    // Both scroll off the top; the view finishes, then waits two seconds.
    int frames = 0;
    // The bound makes a roll that never finishes fail the test instead of hanging it.
    while (!view.isFinished() && frames++ < 1000)
        view.update();
    ASSERT_TRUE(view.isFinished());
    EXPECT_EQ(data->getItem(0)->textObject, nullptr);
    EXPECT_FALSE(view.shouldLeaveCredits());
    // The clock stood still during the roll, so the wait counts from its first value. Exactly
    // 2,000,000 ticks are not enough; the view leaves one tick later.
    s_now += 2'000'000;
    EXPECT_FALSE(view.shouldLeaveCredits());
    s_now += 1;
    EXPECT_TRUE(view.shouldLeaveCredits());
}

TEST_F(CreditsTest, LongFramesMoveFurtherAndEmptyRollsEndAtOnce)
{
    // The data is handed over to the view; the pointer kept here is just for looking at the items
    // while the view exists.
    auto* data = build("entry E\n", {{"E", L"Ann"}}).release();
    CreditsView view(data, 0, {}, CreditsView::TOP_SCREEN, CreditsView::MUSIC_SONG);
    view.update();
    const int start = data->getItem(0)->textObject->getPosition().y.raw();
    // One update with a frame time of 8 must move as far as eight updates with a frame time of 1.
    RootObject::ms_frameTime = 8;
    view.update();
    EXPECT_EQ(start - data->getItem(0)->textObject->getPosition().y.raw(), 5 * 4096);

    // A roll without items finishes at its first update. With no data at all the view asks to
    // leave before it has been updated once.
    CreditsView empty(new CreditsData, 0, {}, CreditsView::TOP_SCREEN, CreditsView::MUSIC_SONG);
    empty.update();
    EXPECT_TRUE(empty.isFinished());
    CreditsView none(nullptr, 0, {}, CreditsView::TOP_SCREEN, CreditsView::MUSIC_SONG);
    EXPECT_TRUE(none.shouldLeaveCredits());
}

} // namespace credits_test
