/*
 * Parses a package's meta.inf once, in the constructor, one "key = value" line at a time. The
 * first failure puts a message in m_error and stops the parse, while values from earlier lines
 * stay in their members. Only m_valid, set as the last step, marks a complete read.
 */
#include "title/CMetaInfo.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/PlatformHost.h"

namespace PXM {

namespace {

// A meta file is a few lines; anything far larger is not one.
constexpr std::size_t kMaxMetaBytes = 4096;

std::string trim(const std::string& s)
{
    // The file is read in binary and split at '\n', so CRLF lines still end in '\r'.
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

CMetaInfo::CMetaInfo(const Glib::ustring& packagePath)
{
    std::string path = platform::JoinPath(packagePath.raw(), "meta.inf");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_error = path + ": cannot open";
        return;
    }
    // One byte over the limit tells a full file from an oversized one: 4096 bytes pass, 4097 are
    // refused.
    std::string text(kMaxMetaBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    if (text.size() > kMaxMetaBytes) {
        m_error = path + ": too large";
        return;
    }
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    bool haveProduct = false;
    while (std::getline(lines, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so "name = a=b" gives "a=b".
        std::size_t eq = line.find('=');
        auto fail = [&](const std::string& why) { m_error = path + ":" + std::to_string(lineNo) + ": " + why; };
        if (eq == std::string::npos) {
            fail("expected \"key = value\"");
            return;
        }
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (key == "product_id" || key == "mdl_type") {
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(value.c_str(), &end, 0);
            // Base 0 takes "0x10" as 16 and "010" as 8. An empty value would otherwise parse as 0.
            if (value.empty() || *end || errno || v < 0 || v > 0xFFFFFFFFLL) {
                fail(key + " must be a number");
                return;
            }
            if (key == "product_id") {
                m_productId = U32(v);
                haveProduct = true;
            } else {
                m_mdlType = int(v);
            }
        } else if (key == "part_number") {
            m_partNumber = value;
        } else if (key == "package_version") {
            m_packageVersion = value;
        } else if (key == "name") {
            m_name = value;
        }
        // Other keys belong to other tools; they are skipped.
    }
    if (!haveProduct) {
        m_error = path + ": no product_id";
        return;
    }
    m_valid = true;
}

} // namespace PXM
