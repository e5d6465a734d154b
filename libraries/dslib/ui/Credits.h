#pragma once
// The credits roll: a list of string ids becomes a list of header and entry
// lines (CreditsData, made by CreditsDataBuilder), which CreditsView scrolls
// up the screen, giving each line a text object just before it comes into
// view and releasing it as soon as it has left.
//
// The credits data file ("csv/credits.dat", little-endian):
//   0      u32  record count N
//   4      N records of 4 bytes, in display order:
//            u16 offset of the record's id, counted from the record's start
//            u8  header flag (non-zero: a header line)
//            u8  unused
//   4+4N   the ids: NUL-terminated byte strings
// CreditsFile::read checks the count against the size, every offset against
// the id area and every id's terminator before it hands out a record; a
// damaged file is refused whole with one debug line.

#include "dslib/core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

class FontObject;

// One checked record of the credits data file.
struct CreditsRecord
{
    std::string id;
    bool header = false;
};

class CreditsFile
{
public:
    static constexpr std::size_t RECORD_SIZE = 4;

    // False, with one debug line and records emptied, for a damaged file.
    static bool read(const std::uint8_t* data, std::size_t size, std::vector<CreditsRecord>& records);
    // Through the resource manager; false when the file is missing or damaged.
    static bool load(const std::string& name, std::vector<CreditsRecord>& records);
};

struct CreditsItem
{
    CreditsItem() = default;
    CreditsItem(const CreditsItem&) = delete;
    CreditsItem& operator=(const CreditsItem&) = delete;
    // Releases the text object: through its parent when it has one.
    ~CreditsItem();
    void releaseTextObject();

    std::uint32_t isHeader = 0;
    std::int32_t gap = 0; // pixels of free space below the item
    FontObject* textObject = nullptr;
    std::wstring text;
};

class CreditsData
{
public:
    CreditsData() = default;
    CreditsData(const CreditsData&) = delete;
    CreditsData& operator=(const CreditsData&) = delete;
    virtual ~CreditsData();

    int getItemCount() const { return static_cast<int>(m_items.size()); }
    // No range check: callers stay below the count.
    CreditsItem* getItem(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    // Takes ownership.
    void addItem(CreditsItem* item) { m_items.push_back(item); }

    // A fresh text object for the item, word-wrapped and centred across the
    // screen; nothing for a null item.
    void createFontObjectForItem(CreditsItem* item);
    // Moves every shown item up by dy (20.12) and releases those whose box has
    // left the pixel rows [minY, maxY]. Answers how many are still on screen.
    int updateActiveCredits(int minY, int maxY, int dy);

    std::string headerFont;
    std::string entryFont;
    std::uint16_t headerColour = 0x7FFF;
    std::uint16_t entryColour = 0x7FFF;
    std::uint32_t headerSpacing = 0;
    std::uint32_t entrySpacing = 0;

private:
    std::vector<CreditsItem*> m_items;
};

class CreditsDataBuilder
{
public:
    // s1 is the gap under a header and a blank line; s2 is added under the
    // last line of every id, and twice more between two headers.
    CreditsDataBuilder(const std::string& headerFont, unsigned short headerColour, const std::string& entryFont,
                       unsigned short entryColour, int s1, int s2, unsigned headerSpacing, unsigned entrySpacing);
    CreditsDataBuilder(const CreditsDataBuilder&) = delete;
    CreditsDataBuilder& operator=(const CreditsDataBuilder&) = delete;
    virtual ~CreditsDataBuilder() = default;

    virtual CreditsData* createDataObject();
    virtual void createCreditsItem(CreditsData* data, const std::string& id, bool isHeader, bool nextIsHeader,
                                   const std::string& endId);
    virtual std::wstring retrieveStringFromId(const std::string& id);

    // The caller owns the data. A null table means "GameStrings".
    CreditsData* createFromCSVStructs(const CreditsRecord* records, unsigned count, const char* table);
    // ids must contain endId; headers are the ids that isTitleStringID names.
    CreditsData* create(const char* const* ids, const std::string& endId, const char* table);

    const std::string& getTable() const { return m_table; }

private:
    std::string m_headerFont;
    std::string m_entryFont;
    std::uint16_t m_headerColour;
    std::uint16_t m_entryColour;
    std::int32_t m_s1;
    std::int32_t m_s2;
    std::uint32_t m_headerSpacing;
    std::uint32_t m_entrySpacing;
    std::string m_table = "GameStrings";
};

// An id ending in "_HEADER" (longer than 6 characters) or "_H".
bool isTitleStringID(const std::string& id);

extern const int SCREENS_HEIGHT;

// Not a scene object: its owner calls update once per frame and asks
// shouldLeaveCredits.
class CreditsView
{
public:
    enum ScreenSetup
    {
        BOTH_SCREENS = 0,
        BOTTOM_SCREEN = 1,
        TOP_SCREEN = 2,
    };
    enum MusicSetup
    {
        MUSIC_SONG = 0,
        MUSIC_LOOPED_SOUND = 1,
    };
    struct CreditsFontSettings
    {
        std::int32_t priority = 0;
        std::uint16_t colour = 0x7FFF; // 0x7fff keeps the data's colours
    };

    static int ms_scrollSpeed;  // 20.12 pixels per 60 Hz tick
    static int ms_endTimer;     // 20.12 seconds after the last item has left
    static int ms_musicVolume;
    // The clock of the end wait (microsecond ticks).
    static std::uint64_t (*ms_tickSource)();

    // Takes ownership of data (may be null: the view leaves at once).
    CreditsView(CreditsData* data, unsigned music, CreditsFontSettings font, ScreenSetup screens, MusicSetup musicSetup);
    CreditsView(const CreditsView&) = delete;
    CreditsView& operator=(const CreditsView&) = delete;
    virtual ~CreditsView();

    virtual bool shouldLeaveCredits();
    virtual void update();
    virtual void addItemToScreens(CreditsItem* item);

    void setMaxYPos(unsigned y) { m_maxY = y; }
    static void setCreditsScrollSpeed(int speed) { ms_scrollSpeed = speed; }

    bool isFinished() const { return m_finished != 0; }
    CreditsData* getData() const { return m_data; }
    // The fraction of a pixel carried between frames, shared by all views.
    static int& scrollRemainder();

private:
    std::uint8_t m_finished = 0;
    std::int32_t m_distance = 0;
    std::int32_t m_next = 0;
    CreditsData* m_data;
    CreditsFontSettings m_font;
    std::uint64_t m_endTime = 0;
    std::int32_t m_cameras[2] = {-1, -1};
    std::uint32_t m_maxY;
    ScreenSetup m_screens;
    MusicSetup m_musicSetup;
    std::uint32_t m_music;
};

} // namespace dslib
