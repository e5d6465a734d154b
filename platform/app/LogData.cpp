/*
 * Builds usage records and writes them out as JSON. Each record's constructor passes its name to
 * CLogData and then adds its fields one at a time; AddField turns a value into JSON text at once,
 * and ToJson later only joins the pieces. Fields therefore appear in the order of the AddField
 * calls, and changing a call changes the log's format.
 */
#include "app/LogData.h"

#include "app/JsonText.h"

namespace LogData {

// CTitleExit(3) gives {"record":"TitleExit","exitCode":3}. The values go in unescaped, so whatever
// is put in Field::json must already be valid JSON.
std::string CLogData::ToJson() const
{
    std::string out = "{\"record\":" + platform::JsonString(m_name);
    for (const Field& f : m_fields)
        out += "," + platform::JsonString(f.name) + ":" + f.json;
    out += "}";
    return out;
}

void CLogData::AddField(const char* name, unsigned long long value)
{
    m_fields.push_back(Field{name, std::to_string(value)});
}

void CLogData::AddField(const char* name, long long value)
{
    m_fields.push_back(Field{name, std::to_string(value)});
}

// Quotes and escapes the text here, from the string's raw UTF-8 bytes; ToJson must not do so
// again.
void CLogData::AddField(const char* name, const Glib::ustring& text)
{
    m_fields.push_back(Field{name, platform::JsonString(text.raw())});
}

namespace Pelorin {

CTitleStart::CTitleStart(U32 productId, const Glib::ustring& partNumber, const Glib::ustring& packageVersion,
                         U8 logDataVersion)
    : CLogData("TitleStart")
{
    AddField("productId", (unsigned long long)productId);
    AddField("partNumber", partNumber);
    AddField("packageVersion", packageVersion);
    AddField("logDataVersion", (unsigned long long)logDataVersion);
}

CTitleExit::CTitleExit(U8 exitCode) : CLogData("TitleExit")
{
    AddField("exitCode", (unsigned long long)exitCode);
}

CGameStart::CGameStart(const Glib::ustring& game) : CLogData("GameStart")
{
    AddField("game", game);
}

// With no fields the record is just {"record":"GameExit"}; it does not say which game ended.
CGameExit::CGameExit() : CLogData("GameExit")
{}

CGameAreaStart::CGameAreaStart(const Glib::ustring& area) : CLogData("GameAreaStart")
{
    AddField("area", area);
}

CGameAreaExit::CGameAreaExit() : CLogData("GameAreaExit")
{}

CActivityStart::CActivityStart(const Glib::ustring& activity, const Glib::ustring& mode, const Glib::ustring& level)
    : CLogData("ActivityStart")
{
    AddField("activity", activity);
    AddField("mode", mode);
    AddField("level", level);
}

CActivityExit::CActivityExit(long score, U8 exitCode) : CLogData("ActivityExit")
{
    // The signed overload keeps a negative score negative in the log.
    AddField("score", (long long)score);
    AddField("exitCode", (unsigned long long)exitCode);
}

CCorrectAnswer::CCorrectAnswer(unsigned long questionId, const Glib::ustring& question, const Glib::ustring& answer)
    : CLogData("CorrectAnswer")
{
    // The cast picks the overload: an unsigned long converts equally well to both integer types,
    // and the call would be ambiguous without it.
    AddField("questionId", (unsigned long long)questionId);
    AddField("question", question);
    AddField("answer", answer);
}

CWrongAnswer::CWrongAnswer(unsigned long questionId, const Glib::ustring& question, const Glib::ustring& answer)
    : CLogData("WrongAnswer")
{
    AddField("questionId", (unsigned long long)questionId);
    AddField("question", question);
    AddField("answer", answer);
}

CHintRequest::CHintRequest(unsigned long questionId, const Glib::ustring& hint) : CLogData("HintRequest")
{
    AddField("questionId", (unsigned long long)questionId);
    AddField("hint", hint);
}

CLevelUp::CLevelUp(const Glib::ustring& level) : CLogData("LevelUp")
{
    AddField("level", level);
}

CLevelDown::CLevelDown(const Glib::ustring& level) : CLogData("LevelDown")
{
    AddField("level", level);
}

CAchievementEarned::CAchievementEarned(U16 achievementId) : CLogData("AchievementEarned")
{
    AddField("achievementId", (unsigned long long)achievementId);
}

// CCyoExit writes the same two fields, so an exit can be matched to its start by dataSetId and
// kind.
CCyoStart::CCyoStart(long dataSetId, const Glib::ustring& kind) : CLogData("CyoStart")
{
    AddField("dataSetId", (long long)dataSetId);
    AddField("kind", kind);
}

CCyoExit::CCyoExit(long dataSetId, const Glib::ustring& kind) : CLogData("CyoExit")
{
    AddField("dataSetId", (long long)dataSetId);
    AddField("kind", kind);
}

} // namespace Pelorin
} // namespace LogData
