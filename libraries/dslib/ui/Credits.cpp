/*
 * Turns a list of string ids into rolling credits. CreditsFile checks and copies the records,
 * CreditsDataBuilder looks up their texts and cuts them into items with gaps, and CreditsView
 * rolls these up the screen. In each update the view counts down the distance to the next item,
 * builds its font object when the distance runs out, moves the live ones and drops those that have
 * left. Once none remain, shouldLeaveCredits starts a closing delay. The view deletes the data it
 * is given, and with it the items.
 */
#include "dslib/ui/Credits.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/LittleEndian.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/core/Sound.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/FontObject.h"
#include "port/Display.h"
#include "port/Tick.h"

#include <cstring>

namespace dslib {

namespace {

bool endsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::uint64_t systemTick()
{
    return OS_GetTick();
}

// The fraction of a pixel the roll still owes, shared by every view.
int s_scrollInc = 0;

} // namespace

// Worked out from the screen height the program starts with (192).
const int SCREENS_HEIGHT = (192 + 16) * 2;

// ---------------------------------------------------------------------------
// The data file

bool CreditsFile::read(const std::uint8_t* data, std::size_t size, std::vector<CreditsRecord>& records)
{
    records.clear();
    if (!data || size < 4) {
        DSLIB_DATA_LOG("credits: file of %zu bytes has no record count\n", size);
        return false;
    }
    const std::uint64_t count = le32(data);
    // The count is widened to 64 bits before the product, so a huge count fails the next test
    // instead of wrapping, and the vector is not sized until the table is known to fit in the
    // file.
    const std::uint64_t idsStart = 4 + count * RECORD_SIZE;
    if (idsStart > size) {
        DSLIB_DATA_LOG("credits: %llu records do not fit in %zu bytes\n", static_cast<unsigned long long>(count), size);
        return false;
    }
    std::vector<CreditsRecord> out(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint64_t at = 4 + i * RECORD_SIZE;
        // The offset counts from the start of its own record: record 0 sits at byte 4, so an
        // offset of 12 names the id at byte 16.
        const std::uint64_t id = at + le16(data + at);
        // Ids live after the record table; each ends with its NUL inside the file.
        if (id < idsStart || id >= size) {
            DSLIB_DATA_LOG("credits: record %zu points outside the ids (offset %llu of %zu)\n", i,
                           static_cast<unsigned long long>(id), size);
            return false;
        }
        const auto* begin = reinterpret_cast<const char*>(data + id);
        const void* nul = std::memchr(begin, 0, size - static_cast<std::size_t>(id));
        if (!nul) {
            DSLIB_DATA_LOG("credits: id of record %zu runs past the end of the file\n", i);
            return false;
        }
        out[i].id.assign(begin, static_cast<const char*>(nul));
        out[i].header = data[at + 2] != 0;
    }
    // Records are built aside and moved out at the end, so a bad record late in the file leaves
    // the caller's list empty, not half filled.
    records = std::move(out);
    return true;
}

bool CreditsFile::load(const std::string& name, std::vector<CreditsRecord>& records)
{
    records.clear();
    if (!theDSLib || !theDSLib->resourceManager) return false;
    const ResourceRef<BinaryResourceData, 1> file(theDSLib->resourceManager->getNonSafe(name));
    if (!file.get()) {
        DSLIB_DATA_LOG("credits: %s not found\n", name.c_str());
        return false;
    }
    return read(file->getPayload(), file->getPayloadSize(), records);
}

// ---------------------------------------------------------------------------
// Items and data

CreditsItem::~CreditsItem()
{
    releaseTextObject();
}

void CreditsItem::releaseTextObject()
{
    safeNuke(textObject);
}

CreditsData::~CreditsData()
{
    for (CreditsItem* item : m_items)
        delete item;
}

void CreditsData::createFontObjectForItem(CreditsItem* item)
{
    if (!item) return;
    const bool header = item->isHeader != 0;
    auto* text = new FontObject((header ? headerFont : entryFont).c_str());
    text->setColor(header ? headerColour : entryColour);
    item->releaseTextObject();
    item->textObject = text;
    FontOverlay* overlay = text->getOverlay();
    if (!overlay) return;
    overlay->kerning = static_cast<std::uint8_t>(header ? headerSpacing : entrySpacing);
    overlay->setText(item->text.c_str());
    overlay->setTextOffset(0);
    overlay->flags =
        static_cast<std::uint8_t>((overlay->flags & ~FontOverlay::FLAG_HALIGN_MASK) | FontOverlay::FLAG_WRAP |
                                  (FontOverlay::ALIGN_CENTRE << FontOverlay::FLAG_HALIGN_SHIFT) |
                                  FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED);
    // Every state of this title sets the screens up as one full screen.
    const Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    overlay->boxWidth = !screens || screens->getConfig() == 3 ? LCD_WIDTH - 15 : 241;
}

// Takes the limits in whole pixels and dy as a raw fixed-point value. Items without a font object
// are still to come or already gone, so they are skipped. The count covers those left after this
// move.
int CreditsData::updateActiveCredits(int minY, int maxY, int dy)
{
    int onScreen = 0;
    for (CreditsItem* item : m_items) {
        FontObject* text = item->textObject;
        if (!text) continue;
        const basic_sVector<int> p = text->getPosition();
        text->setPosition(basic_sVector<int>::fromRaw(p.x.raw(), p.y.raw() - dy, p.z.raw()));
        const basic_sBox<int> box = text->getAbsBoundingBox();
        // The limits themselves count as on screen, so a new item whose box starts at exactly maxY
        // survives a step of 0.
        if (box.max.y.toInt() < minY || box.min.y.toInt() > maxY)
            item->releaseTextObject();
        else
            ++onScreen;
    }
    return onScreen;
}

// ---------------------------------------------------------------------------
// Builder

bool isTitleStringID(const std::string& id)
{
    return (id.size() > 6 && endsWith(id, "_HEADER")) || endsWith(id, "_H");
}

CreditsDataBuilder::CreditsDataBuilder(const std::string& headerFont, unsigned short headerColour,
                                       const std::string& entryFont, unsigned short entryColour, int s1, int s2,
                                       unsigned headerSpacing, unsigned entrySpacing)
    : m_headerFont(headerFont), m_entryFont(entryFont), m_headerColour(headerColour), m_entryColour(entryColour),
      m_s1(s1), m_s2(s2), m_headerSpacing(headerSpacing), m_entrySpacing(entrySpacing)
{}

CreditsData* CreditsDataBuilder::createDataObject()
{
    auto* data = new CreditsData;
    data->headerFont = m_headerFont;
    data->entryFont = m_entryFont;
    data->headerColour = m_headerColour;
    data->entryColour = m_entryColour;
    data->headerSpacing = m_headerSpacing;
    data->entrySpacing = m_entrySpacing;
    return data;
}

std::wstring CreditsDataBuilder::retrieveStringFromId(const std::string& id)
{
    // Without a string table the id itself is shown, so "ART_H" becomes "Missing:ART_H".
    if (!theDSLib || !theDSLib->strings) return L"Missing:" + std::wstring(id.begin(), id.end());
    return theDSLib->strings->get(id.c_str(), m_table.c_str(), -1);
}

void CreditsDataBuilder::createCreditsItem(CreditsData* data, const std::string& id, bool isHeader, bool nextIsHeader,
                                           const std::string& endId)
{
    auto append = [data](std::wstring text, int gap, bool header) {
        auto* item = new CreditsItem;
        item->isHeader = header ? 1 : 0;
        item->gap = gap;
        item->text = std::move(text);
        data->addItem(item);
    };
    std::wstring text = retrieveStringFromId(id);
    // With m_s1 = 8 and m_s2 = 4, a header before an entry gets a gap of 8 and one before another
    // header 8 + 2 * 4 = 16; a header whose id equals endId keeps 8.
    if (isHeader) {
        // Two headers in a row leave room for the missing entries.
        append(std::move(text), m_s1 + (nextIsHeader && id != endId ? 2 * m_s2 : 0), true);
        return;
    }
    // Each line becomes an item of its own. "A\n\nB" gives "A" with gap 0, a blank line with gap
    // m_s1 and "B" with gap 0, to which m_s2 is added below. A newline at the very end stops the
    // loop and stays with the last piece.
    for (std::size_t nl = text.find(L'\n'); nl != std::wstring::npos && nl + 1 < text.size(); nl = text.find(L'\n')) {
        if (nl == 0)
            append(L"\n", m_s1, false); // a blank line
        else
            append(text.substr(0, nl), 0, false);
        text.erase(0, nl + 1);
    }
    if (!text.empty() && text != L"\n") append(std::move(text), 0, false);
    // Added rather than set, as the last item may be a blank line that already has m_s1. If the
    // text gave no item, the gap of the entry before it grows.
    if (data->getItemCount() > 0) data->getItem(data->getItemCount() - 1)->gap += m_s2;
}

CreditsData* CreditsDataBuilder::createFromCSVStructs(const CreditsRecord* records, unsigned count, const char* table)
{
    CreditsData* data = createDataObject();
    m_table = table ? table : "GameStrings";
    if (!records || count == 0) return data;
    const std::string& endId = records[count - 1].id;
    for (unsigned i = 0; i < count; ++i)
        createCreditsItem(data, records[i].id, records[i].header, i + 1 < count && records[i + 1].header, endId);
    return data;
}

CreditsData* CreditsDataBuilder::create(const char* const* ids, const std::string& endId, const char* table)
{
    CreditsData* data = createDataObject();
    m_table = table ? table : "GameStrings";
    // The list ends at a null pointer or after endId, which is still included; an endId that does
    // not occur means the whole list.
    for (std::size_t i = 0; ids && ids[i]; ++i) {
        const std::string id = ids[i];
        const bool last = id == endId;
        const std::string next = last || !ids[i + 1] ? std::string() : std::string(ids[i + 1]);
        createCreditsItem(data, id, isTitleStringID(id), isTitleStringID(next), endId);
        if (last) break;
    }
    return data;
}

// ---------------------------------------------------------------------------
// View

int CreditsView::ms_scrollSpeed = 2560;
int CreditsView::ms_endTimer = 8192;
int CreditsView::ms_musicVolume = 32;
std::uint64_t (*CreditsView::ms_tickSource)() = systemTick;

int& CreditsView::scrollRemainder()
{
    return s_scrollInc;
}

CreditsView::CreditsView(CreditsData* data, unsigned music, CreditsFontSettings font, ScreenSetup screens,
                         MusicSetup musicSetup)
    : m_data(data), m_font(font), m_maxY(static_cast<std::uint32_t>(SCREENS_HEIGHT)), m_screens(screens),
      m_musicSetup(musicSetup), m_music(music)
{
    Screens* s = theDSLib ? theDSLib->screens : nullptr;
    if (screens == BOTH_SCREENS && s) {
        const basic_sBox<int> box(
            basic_sVector<int>::fromRaw(0, 0, fx::ONE),
            basic_sVector<int>(LCD_WIDTH, LCD_HEIGHT, fx::toPixels(Camera3D::ms_defaultFarPlane)));
        const basic_uVector<int> up = basic_uVector<int>::fromRaw(0, fx::ONE, 0);
        for (int i = 0; i < 2; ++i) {
            m_cameras[i] = s->addCamera(Camera3D::ORTHOGRAPHIC, box, true, "");
            Camera3D* camera = s->getCamera(m_cameras[i]);
            if (!camera) continue;
            // The second camera sits one screen height further down the same strip, so the two
            // cameras show adjoining parts of it.
            const int y = i == 0 ? 0 : LCD_HEIGHT * fx::ONE;
            camera->positionCamera(basic_uVector<int>::fromRaw(0, y, fx::ONE), basic_uVector<int>::fromRaw(0, y, 0),
                                   up);
            camera->setWScale(1024 * fx::ONE);
        }
    }
    if (Sound* sound = theDSLib ? theDSLib->sound : nullptr) {
        // A looped sound is started as an effect, and update starts it again when it has ended; a
        // song is handed over once here.
        if (musicSetup == MUSIC_LOOPED_SOUND)
            sound->playSound(static_cast<int>(music), ms_musicVolume, 128, 0, 0);
        else
            sound->setSong(static_cast<int>(music), ms_musicVolume, false);
    }
}

CreditsView::~CreditsView()
{
    delete m_data;
}

void CreditsView::update()
{
    Sound* sound = theDSLib ? theDSLib->sound : nullptr;
    if (m_musicSetup == MUSIC_LOOPED_SOUND && sound && !sound->isSndPlaying(static_cast<int>(m_music), -1))
        sound->playSound(static_cast<int>(m_music), ms_musicVolume, 128, 0, 0);
    if (!m_data) {
        m_finished = 1;
        return;
    }

    // Whole pixels move; the fraction waits for the next frame.
    s_scrollInc += ms_scrollSpeed * RootObject::ms_frameTime;
    // At 0.75 pixels a frame the first frame moves 0 and keeps 0.75; the second has 1.5, moves 1
    // and keeps 0.5.
    const int step = fx::fromPixels(fx::toPixels(s_scrollInc));
    m_distance -= step;
    if (m_distance <= 0 && m_next < m_data->getItemCount()) {
        CreditsItem* item = m_data->getItem(m_next++);
        m_data->createFontObjectForItem(item);
        addItemToScreens(item);
        int height = 0;
        if (item->textObject) {
            const basic_sBox<int> box = item->textObject->getAbsBoundingBox();
            height = box.max.y.toInt() - box.min.y.toInt();
        }
        // Added, not assigned, so the overshoot counts: with 1 pixel left and a step of 3 the
        // distance is -2, and an item 12 high with a gap of 8 makes it 18.
        m_distance += (item->gap + height) * fx::ONE;
    }
    // This runs after the new item is added, so it moves by the same step and keeps its spacing to
    // the others.
    const int onScreen = m_data->updateActiveCredits(0, static_cast<int>(m_maxY), step);
    s_scrollInc -= step;
    // An empty screen alone is not the end, as a long gap can leave nothing visible while items
    // remain.
    if (onScreen == 0 && m_next >= m_data->getItemCount()) m_finished = 1;
}

void CreditsView::addItemToScreens(CreditsItem* item)
{
    FontObject* text = item ? item->textObject : nullptr;
    if (!text) return;
    // Placed at the lower limit of the roll, so the text comes in from below; SCREENS_HEIGHT is
    // (192 + 16) * 2 = 416.
    text->setPosition(basic_sVector<int>(10, static_cast<int>(m_maxY), 0));
    text->setPriority(m_font.priority);
    // The value 0x7FFF keeps the separate header and entry colours; another value replaces both.
    if (m_font.colour != 0x7FFF) text->setColor(m_font.colour);
    text->setCameraIndex(0);
    text->setSwappedCameraIndex(0);
    Screens* s = theDSLib ? theDSLib->screens : nullptr;
    if (!s) return;
    Object* root = nullptr;
    switch (m_screens) {
    case BOTH_SCREENS: root = s->getExtraRoot(); break;
    case BOTTOM_SCREEN: root = s->getBottomRoot(); break;
    case TOP_SCREEN: root = s->getTopRoot(); break;
    }
    if (root) root->add(text);
}

bool CreditsView::shouldLeaveCredits()
{
    if (!m_data) return true;
    if (!m_finished) return false;
    const std::uint64_t now = ms_tickSource();
    // Zero means the delay has not begun; it starts with the first call after the roll has
    // finished, not with the finish itself. With now = 1000 and a delay of 500 ticks the deadline
    // is 1500, and the answer turns true from 1501.
    if (m_endTime == 0) {
        m_endTime = now + OS_MilliSecondsToTicks(static_cast<std::uint64_t>(fx::mul64(ms_endTimer, 1000)));
        return false;
    }
    return now > m_endTime;
}

} // namespace dslib
