/*
 * Declares a base that holds a record's name and fields, and one small class per kind of record
 * whose constructor fills them in. The derived classes add no data and override nothing, so a
 * CLogData copied from one of them still writes the same JSON.
 */
#pragma once
// Usage-log records. Each record names itself and lists its fields; the log
// file writes one JSON object per record with every field named.

#include <string>
#include <utility>
#include <vector>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

namespace LogData {

// Fields can be added only from within the class and those derived from it; code outside reads
// them or takes the whole record through ToJson.
class CLogData {
public:
    // A field's value is kept as its JSON text.
    struct Field {
        // Kept unescaped; ToJson quotes it.
        std::string name;
        std::string json;
    };

    explicit CLogData(const char* recordName) : m_name(recordName) {}
    virtual ~CLogData() = default;

    const std::string& GetRecordName() const { return m_name; }
    const std::vector<Field>& GetFields() const { return m_fields; }
    // The record as one JSON object (no line end); time is added by the log.
    std::string ToJson() const;

protected:
    // Only these three kinds of value are taken, so narrower integers must be cast to one of the
    // two wide types by the caller.
    void AddField(const char* name, unsigned long long value);
    void AddField(const char* name, long long value);
    void AddField(const char* name, const Glib::ustring& text);

private:
    // Written first, under the key "record", which no field should use as its own name or the
    // object would hold that key twice.
    std::string m_name;
    std::vector<Field> m_fields;
};

namespace Pelorin {

class CTitleStart : public CLogData {
public:
    CTitleStart(U32 productId, const Glib::ustring& partNumber, const Glib::ustring& packageVersion, U8 logDataVersion);
};

class CTitleExit : public CLogData {
public:
    explicit CTitleExit(U8 exitCode);
};

class CGameStart : public CLogData {
public:
    explicit CGameStart(const Glib::ustring& game);
};

class CGameExit : public CLogData {
public:
    CGameExit();
};

class CGameAreaStart : public CLogData {
public:
    explicit CGameAreaStart(const Glib::ustring& area);
};

class CGameAreaExit : public CLogData {
public:
    CGameAreaExit();
};

class CActivityStart : public CLogData {
public:
    CActivityStart(const Glib::ustring& activity, const Glib::ustring& mode, const Glib::ustring& level);
};

// The score is signed and the exit code is not, and each goes to the AddField overload that
// matches.
class CActivityExit : public CLogData {
public:
    CActivityExit(long score, U8 exitCode);
};

// Has the same fields as CWrongAnswer; only the record name tells the two apart in the log.
class CCorrectAnswer : public CLogData {
public:
    CCorrectAnswer(unsigned long questionId, const Glib::ustring& question, const Glib::ustring& answer);
};

class CWrongAnswer : public CLogData {
public:
    CWrongAnswer(unsigned long questionId, const Glib::ustring& question, const Glib::ustring& answer);
};

class CHintRequest : public CLogData {
public:
    CHintRequest(unsigned long questionId, const Glib::ustring& hint);
};

class CLevelUp : public CLogData {
public:
    explicit CLevelUp(const Glib::ustring& level);
};

class CLevelDown : public CLogData {
public:
    explicit CLevelDown(const Glib::ustring& level);
};

class CAchievementEarned : public CLogData {
public:
    explicit CAchievementEarned(U16 achievementId);
};

class CCyoStart : public CLogData {
public:
    CCyoStart(long dataSetId, const Glib::ustring& kind);
};

class CCyoExit : public CLogData {
public:
    CCyoExit(long dataSetId, const Glib::ustring& kind);
};

} // namespace Pelorin
} // namespace LogData

using LogData::CLogData;
