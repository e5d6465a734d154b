/*
 * Appends JSON lines to one file shared through Instance. Open and OpenOwn differ only in how they
 * obtain the file; both close the previous one first, so a failed open leaves logging off. While
 * no file is open, Append and AppendLine do nothing.
 */
#include "app/CLogFile.h"

#include "app/JsonText.h"
#include "app/OwnFile.h"
#include "app/PlatformHost.h"

namespace {

// Seconds since the platform started, with millisecond precision.
std::string timeText()
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", platform::SecondsSinceStart());
    return buf;
}

} // namespace

CLogFile* CLogFile::Instance()
{
    static CLogFile s_instance;
    return &s_instance;
}

bool CLogFile::Open(const std::string& path)
{
    Close();
    if (path.empty()) return true;
    m_file = std::fopen(path.c_str(), "a");
    if (!m_file) return false;
    m_path = path;
    return true;
}

bool CLogFile::OpenOwn(const std::string& path, platform::NotOwn& notOwn)
{
    Close();
    notOwn = platform::NotOwn::NOTHING;
    if (path.empty()) return true;
    m_file = platform::OpenOwnFileToWrite(path, true, notOwn);
    if (!m_file) return false;
    m_path = path;
    return true;
}

void CLogFile::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
}

void CLogFile::Append(const CLogData& record)
{
    if (!m_file) return;
    // Cutting the first character relies on ToJson giving an object that starts with its brace and
    // has at least one field.
    std::string json = record.ToJson();
    // {"record":... becomes {"time":t,"record":...
    std::string line = "{\"time\":" + timeText() + "," + json.substr(1) + "\n";
    std::fputs(line.c_str(), m_file);
    std::fflush(m_file);
}

void CLogFile::AppendLine(const std::string& recordName, const std::string& fieldsJson)
{
    if (!m_file) return;
    std::string line = "{\"time\":" + timeText() + ",\"record\":" + platform::JsonString(recordName);
    // The fields are inserted as given, so they must be ready name and value pairs without outer
    // braces; with none, the comma is left out too.
    if (!fieldsJson.empty()) line += "," + fieldsJson;
    line += "}\n";
    std::fputs(line.c_str(), m_file);
    std::fflush(m_file);
}
