#include "dslib/data/Persistence.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Object.h"
#include "dslib/data/Backup.h"
#include "dslib/data/BufferedForwardBackupStream.h"
#include "dslib/data/Localization.h"
#include "dslib/data/PlayerFiles.h"
#include "dslib/data/Strings.h"
#include "dslib/tools/PanicScreen.h"
#include "port/Print.h"
#include "port/Tick.h"

namespace dslib {

namespace {

// How long a save message stays up at least.
const std::uint64_t SAVE_MESSAGE_MIN_TIME = OS_MilliSecondsToTicks(2500);

std::uint32_t roundUpToPowerOfTwo(std::uint32_t value)
{
    std::uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

// The notice for a save that could not be loaded, as the string table has
// it; when the table is damaged too, the notice still reads as words rather
// than as a missing string's name.
std::wstring loadErrorNotice(const std::wstring& fromTable)
{
    if (fromTable.empty() || fromTable.compare(0, 8, L"Missing:") == 0)
        return L"Your progress could not be loaded.\nA new game will be started.";
    return fromTable;
}

std::uint32_t alignUp(std::uint64_t value, std::uint32_t alignment)
{
    return static_cast<std::uint32_t>((value + alignment - 1) / alignment * alignment);
}

// A stepped save that ends hands input back, for every source and both kinds.
void enableInput()
{
    if (theDSLib && theDSLib->input) theDSLib->input->enable(INPUT_SOURCE_ALL, INPUT_BOTH);
}

// While a load runs, the load itself tells the child once what it found; the
// device's own error reports stay in the log.
bool s_loading = false;

struct LoadingScope {
    LoadingScope() { s_loading = true; }
    ~LoadingScope() { s_loading = false; }
};

// Whether this run said on stderr that the child's progress is not being
// kept. It is said once, beside the title's other warnings about the player's
// files, and not at all when the save's writer already said it with its
// reason.
bool s_notKeptTold = false;

// Whether another title holds the player's folder. This title then says
// nothing of the folder or of what lies there (the claim's one line is all),
// writes nothing there, and plays on with what it could read.
bool s_folderHeld = false;

// The save manager's own report on the title's output; none in a folder
// another title holds.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    if (s_folderHeld) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    OSi_Printf("%s", line);
}

void tellProgressNotKept(const char* what, const char* why)
{
    if (s_notKeptTold) return;
    s_notKeptTold = true;
    // In a folder another title holds, the claim said that nothing is kept.
    if (playerFolderHeld()) return;
    const char* path = Backup::getPath();
    if (playerFileFailureTold(path)) return;
    std::fprintf(stderr, "%s: %s%s%s%s; the title plays on, but the child's progress is not being kept\n",
                 *path ? path : "the save file", what, *why ? " (" : "", why, *why ? ")" : "");
}

} // namespace

std::uint64_t Persistence::ms_saveStartTime = 0;
const char* const Persistence::DEFAULT_COVER_SPRITE_LOC = "gui/coverPixel";
// From the screen-half sizes the engine has when the program is loaded (128 by 96).
const basic_sVector<int> Persistence::DEFAULT_LOADING_SPRITE_POS(128 / 2 + 30, 96 / 2 + 50, 0);

Persistence::Persistence(std::uint32_t alignment, std::uint32_t maxAreas)
    : m_maxAreas(maxAreas), m_headerLength((maxAreas + 2) * 4), m_header(maxAreas + 2, 0), m_areas(maxAreas),
      m_cleared(maxAreas, 0), m_alignment(roundUpToPowerOfTwo(alignment))
{
    s_notKeptTold = false;
    s_folderHeld = playerFolderHeld();
    if (!Backup::init()) {
        m_deviceFailed = true;
        tellProgressNotKept("no save device", Backup::initFailure());
    } else {
        Backup::setErrorCallback(&Persistence::errorCallback);
        if (m_alignment < 1024) {
            m_alignment = 1024;
            m_alignmentKept = false;
        }
    }
    BufferedForwardBackupStream::initCRCArray();
    createSaveDisplayText();
}

Persistence::~Persistence()
{
    delete m_retired;
    deleteSaveGUI();
    deleteSaveDisplayText();
    finishSteppedSave();
    Backup::deinit();
}

std::uint32_t Persistence::registerMemAreaHelper(void* memory, std::uint32_t length, std::uint32_t offset, bool check)
{
    if (m_maxAreas == 0) return 0;
    std::uint32_t index = 0;
    while (index < m_maxAreas && m_areas[index].length != 0)
        ++index;
    if (index == m_maxAreas) return m_maxAreas;
    if (offset == AUTOMATIC_OFFSET) {
        if (index == 0) {
            offset = alignUp(m_headerLength, m_alignment);
        } else {
            const Area& previous = m_areas[index - 1];
            offset = alignUp(std::uint64_t(previous.offset) + previous.length, m_alignment);
        }
    }
    Area& area = m_areas[index];
    area.memory = memory;
    area.length = length;
    area.offset = offset;
    area.check = check;
    if (!check) m_headerLength -= 4;
    return index;
}

void Persistence::clearMemArea(std::uint32_t index)
{
    if (index >= m_maxAreas) index = 0;
    if (m_maxAreas == 0) return;
    Area& area = m_areas[index];
    if (area.length == 0) return;
    std::memset(area.memory, 0, area.length);
    m_cleared[index] = 1;
}

std::uint32_t Persistence::getAreaOffset(std::uint32_t index) const
{
    return index < m_maxAreas ? m_areas[index].offset : 0;
}

bool Persistence::isAreaCleared(std::uint32_t index) const
{
    return index < m_maxAreas && m_cleared[index] != 0;
}

std::uint32_t Persistence::checkWord(std::uint32_t index) const
{
    std::uint32_t word = 2;
    for (std::uint32_t i = 0; i < index; ++i)
        if (m_areas[i].length != 0 && m_areas[i].check) ++word;
    return word;
}

void Persistence::resetData()
{
    std::fill(m_header.begin(), m_header.end(), 0u);
    m_header[0] = getMagicNumber();
    m_header[1] = getBackupVersion();
    for (std::uint32_t i = 0; i < m_maxAreas; ++i)
        clearMemArea(i);
    initializeDefaultsOfClearedSlots();
}

void Persistence::showLoadError()
{
    if (s_folderHeld) return;
    if (theDSLib && theDSLib->strings) {
        const std::wstring text =
            loadErrorNotice(theDSLib->strings->get("LOAD_ERROR_TEXT", "savegamestrings", -1)) + L"\n";
        PanicScreen::showDirect(text.c_str(), true); // reports and returns
    }
}

bool Persistence::giveUpOnFile(const char* why)
{
    say("Persistence: %s; the save file is left as it is and this run will not save\n", why);
    // The reason, where a look at the file's head finds it still.
    std::string reason;
    Backup::readHead(getMagicNumber(), reason);
    // This load's one line of the file, whatever an earlier load of the
    // process said of it.
    if (!s_notKeptTold && !playerFolderHeld()) {
        const std::string path = *Backup::getPath() ? Backup::getPath() : "the save file";
        tellPlayerFileFailure(path, path + ": cannot be read" + (reason.empty() ? "" : " (" + reason + ")") +
                                        ", so it is left as it is; the title plays on, but the child's progress "
                                        "is not being kept");
    }
    s_notKeptTold = true;
    showLoadError();
    m_writesBlocked = true;
    resetData();
    return false;
}

bool Persistence::replaceDamagedFile(const char* why)
{
    showLoadError();
    if (!Backup::setAside(why, getMagicNumber())) {
        say("Persistence: the old save could not be set aside; it is left as it is and this run will not save\n");
        s_notKeptTold = true; // said by the device with its reason
        resetData();
        return false;
    }
    m_writesBlocked = false;
    formatCard();
    return false;
}

bool Persistence::keepDamagedAside() const
{
    return Backup::keepAside(getMagicNumber());
}

bool Persistence::loadGame()
{
    // A link at the aside name is said once: by this load's line about that
    // name, when one names it, or else here, once the load is done.
    struct AsideLinkTold {
        ~AsideLinkTold() { tellPlayerFileLinks(); }
    } const asideLink;
    // What a stopped write left under a private name whose own name was
    // taken is judged by the title's magic, known here first.
    settleStrandedLeftovers(getMagicNumber());
    if (m_deviceFailed) {
        if (Backup::foundSaveFile()) {
            say("Persistence: no save device; starting with defaults\n");
            showLoadError();
        } else {
            // Nothing to load is no failed load, even where no save can be
            // made: the panic screen is set up, as the device's is when
            // handed the text it does not show, but the text is not printed.
            say("Persistence: no save yet; starting a new one\n");
            PanicScreen::setup();
        }
        formatCard();
        return true;
    }
    std::fill(m_cleared.begin(), m_cleared.end(), 0);
    // Nothing may be written until this load knows what the file holds.
    m_writesBlocked = true;
    const LoadingScope loading;
    Backup::beginLoad();

    // A file larger than a save holds no save this version reads: neither
    // read whole nor written into, it goes aside for a new save (a save of
    // this title, padded so, only where it can go aside). One whose head
    // cannot be read may be a save: it is left as it is.
    if (Backup::isOversized()) {
        std::string unread;
        const Backup::Head head = Backup::readHead(getMagicNumber(), unread);
        if (head == Backup::HEAD_UNREADABLE) return giveUpOnFile("the save file's head could not be read");
        const bool save = head == Backup::HEAD_MAGIC;
        say("Persistence: the save file %s; setting it aside for a new save\n",
            save ? "is a save longer than a save can be" : "holds more than a save can");
        return replaceDamagedFile(save ? "a save longer than a save can be" : "larger than a save can be");
    }

    std::vector<std::uint8_t> bytes(m_headerLength, 0);
    {
        BufferedForwardBackupStreamRead stream(0, m_headerLength);
        stream.serialize(bytes.data(), m_headerLength);
        if (stream.hasFailed()) return giveUpOnFile("the save file could not be read");
    }
    std::fill(m_header.begin(), m_header.end(), 0u);
    for (std::uint32_t i = 0; i < m_headerLength / 4; ++i)
        m_header[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
                      std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;

    if (m_header[0] == getMagicNumber() && m_header[1] == getBackupVersion()) {
        bool anyCleared = false;
        for (std::uint32_t i = 0; i < m_maxAreas; ++i) {
            const Area& area = m_areas[i];
            if (area.length == 0) continue;
            BufferedForwardBackupStreamRead stream(area.offset, area.length);
            stream.serialize(area.memory, area.length);
            if (stream.hasFailed()) return giveUpOnFile("the save file could not be read");
            if (area.check && stream.getCRC32() != m_header[checkWord(i)]) {
                say("Persistence: save area %u is damaged; it gets its defaults\n", i);
                clearMemArea(i);
                anyCleared = true;
            }
        }
        if (anyCleared) {
            showLoadError();
            initializeDefaultsOfClearedSlots();
            // Repaired in place, a copy kept aside where one can be.
            if (!keepDamagedAside()) {
                say("Persistence: the damaged save cannot be repaired; this run will not save\n");
                s_notKeptTold = true; // said by the device with its reason
                return true;
            }
            m_writesBlocked = false;
            saveGame(true, SAVE_TYPE_REPAIR, false);
            return true;
        }
        m_writesBlocked = false;
        return true;
    }

    if (m_header[0] == getMagicNumber() && loadGameVersionMismatchHandler()) {
        m_writesBlocked = false;
        return true;
    }

    if (m_header[0] == 0 && m_header[1] == 0 && Backup::isBlank()) {
        say("Persistence: no save yet; starting a new one\n");
        m_writesBlocked = false;
        formatCard();
        return false;
    }
    if (m_header[0] == getMagicNumber()) {
        say("Persistence: the save file is a save of version %u, not %u; setting it aside for a new save\n",
            m_header[1], getBackupVersion());
        return replaceDamagedFile("a save of another version");
    }
    say("Persistence: the save file holds magic 0x%08x version %u, not this title's; formatting\n", m_header[0],
        m_header[1]);
    return replaceDamagedFile("not a save of this title");
}

void Persistence::saveGame(bool, SaveType, bool)
{
    m_queueWrites = false;
    m_saveCountdown = 0;
    saveGameNow();
}

void Persistence::formatCard()
{
    resetData();
    saveGame(true, SAVE_TYPE_FORMAT, false);
}

void Persistence::eraseCard()
{
    resetData();
    saveGame(true, SAVE_TYPE_ERASE, false);
}

bool Persistence::loadGameVersionMismatchHandler()
{
    return false;
}

bool Persistence::saveGameNow()
{
    if (m_deviceFailed) {
        m_queueWrites = false;
        deleteSaveGUI();
        return false;
    }
    // Another title's folder is its to write: nothing is tried there.
    if (s_folderHeld) {
        m_queueWrites = false;
        deleteSaveGUI();
        return false;
    }
    if (m_writesBlocked) {
        m_queueWrites = false;
        say("Persistence: saving is off for this run; the save file is left as it was\n");
        return false;
    }
    // A save still being stepped is finished first, so saves never interleave.
    finishSteppedSave();

    ms_saveStartTime = OS_GetTick();
    m_saveMessageEnd = ms_saveStartTime + SAVE_MESSAGE_MIN_TIME;
    const bool queued = m_queueWrites;
    bool failed = false;

    Backup::beginBatch();
    auto hand = [&](std::unique_ptr<BufferedForwardBackupStreamWrite> stream) {
        if (queued) {
            m_queue.push_back(std::move(stream));
        } else {
            stream->flush();
            failed |= stream->hasFailed();
        }
    };
    // The areas first, then the header that checks them.
    for (std::uint32_t i = 0; i < m_maxAreas; ++i) {
        const Area& area = m_areas[i];
        if (area.length == 0) continue;
        auto stream = std::make_unique<BufferedForwardBackupStreamWrite>(area.offset, area.length);
        stream->serialize(area.memory, area.length);
        if (area.check) m_header[checkWord(i)] = stream->getCRC32();
        hand(std::move(stream));
    }
    std::vector<std::uint8_t> bytes(m_header.size() * 4);
    for (std::size_t i = 0; i < m_header.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(m_header[i] >> (8 * b));
    auto header = std::make_unique<BufferedForwardBackupStreamWrite>(0, m_headerLength);
    header->serialize(bytes.data(), m_headerLength);
    hand(std::move(header));
    m_queueWrites = false;

    if (queued) {
        m_stepFailed = false;
        return true;
    }
    if (Backup::commitBatch() != 0) {
        BufferedForwardBackupStream::forgetCRCs();
        failed = true;
    }
    if (failed) say("Persistence: the save did not reach the save file; the next save writes it again\n");
    return !failed;
}

void Persistence::immediateSave()
{
    if (m_saving) return;
    m_queueWrites = false;
    saveGameNow();
}

bool Persistence::commitSteppedSave()
{
    bool failed = m_stepFailed;
    m_stepFailed = false;
    if (Backup::isBatching() && Backup::commitBatch() != 0) {
        BufferedForwardBackupStream::forgetCRCs();
        failed = true;
    }
    if (failed) say("Persistence: the save did not reach the save file; the next save writes it again\n");
    return !failed;
}

void Persistence::finishSteppedSave()
{
    if (m_queue.empty() && !Backup::isBatching()) return;
    while (!m_queue.empty()) {
        m_queue.front()->flush();
        m_stepFailed |= m_queue.front()->hasFailed();
        m_queue.pop_front();
    }
    commitSteppedSave();
}

void Persistence::preFrame()
{
    delete m_retired;
    m_retired = nullptr;
    if (!m_saving) return;
    if (m_saveCountdown > 0) {
        if (--m_saveCountdown == 0) saveGameNow();
        return;
    }
    if (m_queue.empty()) {
        if (Backup::isBatching()) commitSteppedSave();
        m_saving = false;
        enableInput();
        deleteSaveGUI();
        return;
    }
    for (int step = 0; step < 2; ++step) {
        BufferedForwardBackupStreamWrite& stream = *m_queue.front();
        if (!stream.update()) {
            m_stepFailed |= stream.hasFailed();
            m_queue.pop_front();
            if (m_queue.empty()) {
                commitSteppedSave();
                return;
            }
        }
    }
}

void Persistence::errorCallback(std::uint32_t code, bool)
{
    say("Persistence: save device error %u\n", code);
    if (s_loading || !theDSLib || !theDSLib->localization) return;
    // The device hands its load-error text to the panic screen, which shows
    // nothing and returns; the stream goes on. Our panic screen would print
    // the text, and after a save that failed it is not so: the load went
    // well and no new game starts. So the panic screen is only set up, as
    // the device's is, and what is so is said once where the title's other
    // warnings go, unless the save's writer already said it.
    PanicScreen::setup();
    tellProgressNotKept("a save failed", "");
}

const char* Persistence::getSaveIndicatorSpriteLocation() const
{
    return getLoadingSpriteLocation();
}

const char* Persistence::getCoverSpriteLocation() const
{
    return DEFAULT_COVER_SPRITE_LOC;
}

basic_sVector<int> Persistence::getLoadingSpritePosition() const
{
    return DEFAULT_LOADING_SPRITE_POS;
}

basic_sVector<int> Persistence::getSaveIndicatorSpritePosition() const
{
    return getLoadingSpritePosition();
}

std::uint32_t Persistence::getSaveSpriteFlags() const
{
    return 0;
}

bool Persistence::getDisplaySaveSpriteOnBottomScreen() const
{
    return true;
}

bool Persistence::getDialogButtonOkPosition(basic_sVector<int>&) const
{
    return false;
}

} // namespace dslib
