#pragma once
// The usage log: each appended record becomes one line of JSON in the
// usage-log file, {"time": seconds since the platform
// started, "record": name,
// then every field by name}. Lines are flushed as they are written.

#include <cstdio>
#include <string>

#include "app/LogData.h"

namespace platform {
enum class NotOwn; // app/OwnFile.h
}

class CLogFile {
public:
    static CLogFile* Instance();

    void Append(const CLogData& record);

    // Host side: where lines go (empty: nowhere). Opening appends to an
    // existing file. Answers false when the file cannot be opened.
    bool Open(const std::string& path);
    // As Open, for a log in the player's folder: a link (or a file with
    // other names) at its name is never written through but replaced by a
    // new log (OwnFile.h), and `notOwn` says which stood there. On failure
    // errno holds the reason.
    bool OpenOwn(const std::string& path, platform::NotOwn& notOwn);
    void Close();
    const std::string& GetPath() const { return m_path; }
    // Writes a line that is not a title record (launches, home requests).
    void AppendLine(const std::string& recordName, const std::string& fieldsJson);

private:
    CLogFile() = default;
    std::FILE* m_file = nullptr;
    std::string m_path;
};
