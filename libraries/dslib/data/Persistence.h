#pragma once
// The engine's save manager base. A title derives from it, registers the
// memory blocks (areas) that make up its save data and names the file's magic
// number and version; the areas are written behind a small header of
// CRC-32 checks and read back, checked, at start-up.
//
// The file on disk is never lost to a failure: a save reaches it whole (its
// areas and the header that checks them in one atomic rewrite) or not at
// all; a file that cannot be read is never written over; a file that is
// foreign, of another version or larger than a save is moved aside and a new
// save takes its place (a save of any version or length that cannot go aside
// is left as it is, and the run does not save); and a damaged one is copied
// aside before it is repaired.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"

namespace dslib {

class BufferedForwardBackupStreamWrite;
class NewSpriteObject;
class Object;
class QuestionDialog;
struct QuestionEvent;

// The save display (a question dialog with the save message, an animated
// indicator, a dimming cover) is built by the UI floor; a stepped save that
// ends, a save without a device, an answer to the dialog and destruction all
// take it down.
class Persistence : public Listener<QuestionEvent> {
public:
    enum SaveType : std::uint32_t {
        SAVE_TYPE_SAVE = 0,
        SAVE_TYPE_ERASE = 1,
        SAVE_TYPE_FORMAT = 2,
        SAVE_TYPE_REPAIR = 3,
        SAVE_TYPE_NONE = 4
    };

    static const std::uint32_t AUTOMATIC_OFFSET = 0xFFFFFFFF;

    Persistence(std::uint32_t alignment, std::uint32_t maxAreas);
    virtual ~Persistence();

    // Reads the file: true when the title's data now stands in the areas
    // (loaded, repaired, or defaults without a device); false when the file
    // was formatted, or could not be read (then the file is left alone and
    // saving stays off for this run).
    virtual bool loadGame();
    virtual void saveGame(bool, SaveType, bool);
    virtual void formatCard();
    virtual void eraseCard();
    virtual bool loadGameVersionMismatchHandler();
    virtual void initializeDefaultsOfClearedSlots() = 0;
    virtual std::uint32_t getBackupVersion() const = 0;
    virtual std::uint32_t getMagicNumber() const = 0;
    virtual const char* getLoadingSpriteLocation() const = 0;
    virtual const char* getSaveIndicatorSpriteLocation() const;
    virtual const char* getCoverSpriteLocation() const;
    virtual basic_sVector<int> getLoadingSpritePosition() const;
    virtual basic_sVector<int> getSaveIndicatorSpritePosition() const;
    virtual std::uint32_t getSaveSpriteFlags() const;
    virtual bool getDisplaySaveSpriteOnBottomScreen() const;
    virtual bool getDialogButtonOkPosition(basic_sVector<int>& position) const;

    // Registers a block; offset AUTOMATIC_OFFSET places it after the one
    // before. Returns its index, or maxAreas when every entry is taken.
    std::uint32_t registerMemAreaHelper(void* memory, std::uint32_t length, std::uint32_t offset, bool check);
    // Zeroes exactly the area's bytes and marks it cleared.
    void clearMemArea(std::uint32_t index);

    // Writes every changed page of the areas and the header. True when the
    // save reached the file (or nothing had changed).
    bool saveGameNow();
    void immediateSave();
    void preFrame();

    static void errorCallback(std::uint32_t code, bool flag);

    // Removes the display when the dialog is answered.
    void receive(const Event<QuestionEvent>& event) override;

    bool showingSaveGUI() const { return m_dialog || m_display; }
    // The message of the current save type in the dialog (or, for plain
    // saves of a title that asks for it, the indicator and its cover).
    void showSaveGUI();
    // Replaces any display by a question dialog showing text; withOk adds
    // the OK button and turns input on so that it can be pressed.
    void showDialog(const std::wstring& text, bool withOk);
    void deleteSaveGUI();
    // A sprite object over the named art, or over the placeholder art when
    // nothing supplies the name. The caller owns it.
    NewSpriteObject* createSaveAnimSprite(const char* name);
    QuestionDialog* getSaveDialog() const { return m_dialog; }
    Object* getSaveDisplay() const { return m_display; }
    // The save display's text object: made hidden with the manager and kept
    // until it goes.
    Object* getSaveDisplayText() const { return m_displayText; }
    bool isDialogAnswered() const { return m_dialogAnswered; }
    void printSaveTime() {}
    void printMemMap() {}

    bool isSaving() const { return m_saving; }
    bool isDeviceFailed() const { return m_deviceFailed; }
    // False after a load that could not read the file, or could not keep a
    // damaged file aside: saving is then refused so the file stays as it is.
    bool isSavingAllowed() const { return !m_deviceFailed && !m_writesBlocked; }
    bool isAlignmentKept() const { return m_alignmentKept; }
    std::uint32_t getAlignment() const { return m_alignment; }
    std::uint32_t getMaxAreas() const { return m_maxAreas; }
    std::uint32_t getHeaderLength() const { return m_headerLength; }
    std::uint32_t getAreaOffset(std::uint32_t index) const;
    bool isAreaCleared(std::uint32_t index) const;

    static std::uint64_t ms_saveStartTime;
    static const char* const DEFAULT_COVER_SPRITE_LOC;
    static const basic_sVector<int> DEFAULT_LOADING_SPRITE_POS;

protected:
    struct Area {
        void* memory = nullptr;
        std::uint32_t length = 0; // 0: free entry
        std::uint32_t offset = 0;
        bool check = false;
    };

    // The header word that holds area index's check: the checked areas'
    // words follow the magic and version in index order.
    std::uint32_t checkWord(std::uint32_t index) const;
    void resetData();
    // Nothing could be read: the run goes on with defaults, the file untouched
    // (a file whose head cannot be read may be a save); one line says it
    // cannot be read, with the reason.
    bool giveUpOnFile(const char* why);
    // The file holds no save this version reads (`why`, what it is): it is
    // set aside and a new save of the defaults takes its place; when it
    // cannot be set aside (or is a save, of another version or padded, whose
    // aside name is taken), the run goes on with defaults and the file
    // untouched.
    bool replaceDamagedFile(const char* why);
    // Keeps a copy of a damaged save aside before a repair writes over it,
    // never over a save, of any version, or anything else that is not a file
    // read whole holding no save, at the aside name; where none can be kept
    // the repair goes on all the same. False only when the repair cannot be
    // made: the file cannot be read whole, or the folder refuses writes
    // (Backup::keepAside).
    bool keepDamagedAside() const;
    // The load-error text on the panic screen (which reports and returns).
    static void showLoadError();
    void finishSteppedSave();
    bool commitSteppedSave();
    // The text object lives with the display code above this floor.
    void createSaveDisplayText();
    void deleteSaveDisplayText();

    std::deque<std::unique_ptr<BufferedForwardBackupStreamWrite>> m_queue;
    std::uint32_t m_maxAreas;
    std::uint32_t m_headerLength;
    std::vector<std::uint32_t> m_header;
    std::vector<Area> m_areas;
    std::vector<std::uint8_t> m_cleared;
    QuestionDialog* m_dialog = nullptr;
    Object* m_display = nullptr;
    Object* m_displayText = nullptr;
    Object* m_retired = nullptr; // an answered dialog, deleted at the next frame
    std::uint64_t m_saveMessageEnd = 0;
    std::uint32_t m_saveType = SAVE_TYPE_NONE;
    std::int32_t m_saveCountdown = 0;
    std::uint32_t m_alignment;
    bool m_saving = false;
    bool m_deviceFailed = false;
    bool m_queueWrites = false;
    bool m_dialogAnswered = false;
    bool m_alignmentKept = true;
    bool m_writesBlocked = false;
    bool m_stepFailed = false;
};

} // namespace dslib
