#include "app/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/OwnFile.h"
#include "app/fopenAtomic.h"

namespace platform {

namespace {

Profile s_profile;
std::string s_path;
// The file had unreadable lines, or is another title's to write: changes
// hold for the run only.
bool s_keepFile = false;

// The most a profile file may hold: far more lines than a player's badges,
// milestones, add-ons and create-your-own items fill, and little enough to
// read into memory at once. A larger file is no profile and is not read.
constexpr std::size_t kMaxProfileBytes = 1 << 20;

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Bytes of the file as they may be printed: anything but printable ASCII
// (a terminal's escape sequences among them) as \xNN, and the backslash
// doubled.
std::string printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

bool parseInt(const std::string& text, long lo, long hi, long& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

bool Profile::Parse(const std::string& text, const std::string& name, std::string& error)
{
    Profile p;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::string first; // the first unreadable line's fault
    int unreadable = 0;
    // An unreadable line is passed over: what it would set keeps what it had.
    auto fail = [&](const std::string& why) {
        if (unreadable++ == 0) first = name + ":" + std::to_string(lineNo) + ": " + why;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            fail("expected \"key = value\"");
            continue;
        }
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        long n = 0;
        if (key == "player") {
            if (parseInt(value, 1, INT_MAX, n))
                p.player = tPlayerID(n);
            else
                fail("player must be a number from 1");
        } else if (key == "name") {
            p.name = value;
        } else if (key == "package") {
            if (!value.empty())
                p.package = value;
            else
                fail("package must not be empty");
        } else if (key == "locale") {
            if (!value.empty())
                p.locale = value;
            else
                fail("locale must not be empty");
        } else if (key == "grade") {
            if (parseInt(value, -2, 12, n))
                p.grade = S32(n);
            else
                fail("grade must be a number from -2 to 12");
        } else if (key == "grade_range") {
            std::istringstream v(value);
            std::string a, b, extra;
            long lo = 0, hi = 0;
            if ((v >> a >> b) && !(v >> extra) && parseInt(a, -2, 12, lo) && parseInt(b, -2, 12, hi) && lo <= hi)
                p.gradeRange = tGradeRange{S32(lo), S32(hi)};
            else
                fail("grade_range must be two grades, lowest first");
        } else if (key == "cheats") {
            if (value == "on" || value == "yes" || value == "1" || value == "true")
                p.cheats = true;
            else if (value == "off" || value == "no" || value == "0" || value == "false")
                p.cheats = false;
            else
                fail("cheats must be on or off");
        } else if (key == "badge") {
            if (parseInt(value, 0, INT_MAX, n))
                p.badges.push_back(U32(n));
            else
                fail("badge must be a number");
        } else if (key == "milestone") {
            if (!value.empty())
                p.milestones.push_back(value);
            else
                fail("milestone must not be empty");
        } else if (key == "download") {
            if (!value.empty())
                p.downloads.push_back(value);
            else
                fail("download must name a folder");
        } else if (key == "cyo_id") {
            if (parseInt(value, INT_MIN, INT_MAX, n)) {
                p.hasCyo = true;
                p.cyoId = S32(n);
            } else {
                fail("cyo_id must be a number");
            }
        } else if (key == "cyo_repeat") {
            if (parseInt(value, 1, 1000, n))
                p.cyoRepeat = S32(n);
            else
                fail("cyo_repeat must be a number from 1 to 1000");
        } else if (key == "cyo_item") {
            // "word" or "word status"
            CyoItemEntry item;
            std::size_t sp = value.find_last_of(" \t");
            if (sp != std::string::npos && parseInt(trim(value.substr(sp + 1)), INT_MIN, INT_MAX, n)) {
                item.value = trim(value.substr(0, sp));
                item.status = S32(n);
            } else {
                item.value = value;
            }
            if (!item.value.empty()) {
                p.hasCyo = true;
                p.cyoItems.push_back(item);
            } else {
                fail("cyo_item must not be empty");
            }
        } else {
            fail("unknown key \"" + printable(key) + "\"");
        }
    }
    *this = p;
    if (unreadable == 0) return true;
    error = first;
    if (unreadable > 1)
        error +=
            " (and " + std::to_string(unreadable - 1) + " more unreadable line" + (unreadable > 2 ? "s" : "") + ")";
    return false;
}

std::string Profile::Format() const
{
    std::ostringstream out;
    out << "# Player profile (written back by the platform when badges, milestones or\n"
           "# create-your-own statuses change).\n";
    out << "player = " << player << "\n";
    out << "name = " << name << "\n";
    out << "package = " << package << "\n";
    out << "locale = " << locale << "\n";
    out << "grade = " << grade << "\n";
    out << "grade_range = " << gradeRange.low << " " << gradeRange.high << "\n";
    out << "cheats = " << (cheats ? "on" : "off") << "\n";
    for (U32 b : badges)
        out << "badge = " << b << "\n";
    for (const std::string& m : milestones)
        out << "milestone = " << m << "\n";
    for (const std::string& d : downloads)
        out << "download = " << d << "\n";
    // The repeat count is kept even before a create-your-own set exists.
    if (hasCyo || cyoRepeat != Profile().cyoRepeat) out << "cyo_repeat = " << cyoRepeat << "\n";
    if (hasCyo) {
        out << "cyo_id = " << cyoId << "\n";
        for (const CyoItemEntry& i : cyoItems)
            out << "cyo_item = " << i.value << " " << i.status << "\n";
    }
    return out.str();
}

Profile& CurrentProfile()
{
    return s_profile;
}

bool LoadProfile(const std::string& path, std::string& error, bool own)
{
    s_profile = Profile();
    s_path = path;
    s_keepFile = false;
    if (path.empty()) return true;
    std::string fault;
    std::string text;
    bool longer = false;
    if (own) {
        if (ClaimFolderOf(path))
            fcleanAtomic(path.c_str()); // what a write killed part way left beside it
        else
            s_keepFile = true; // another title's folder: its profile is that title's to write
        std::vector<std::uint8_t> bytes;
        if (ReadOwnFile(path, kMaxProfileBytes, bytes, longer)) {
            text.assign(bytes.begin(), bytes.end());
        } else {
            const int why = errno;
            if (why == ENOENT) return true; // absent: the defaults
            if (why == ELOOP || why == EMLINK) {
                // Its first change writes a profile of the title's own in its
                // place (fopenAtomic replaces, never writes through).
                std::fprintf(stderr,
                             "profile: %s is %s; the defaults stand, and a profile of the title's own takes its "
                             "place when one changes\n",
                             path.c_str(),
                             why == ELOOP ? "a link, which is not followed"
                                          : "a file with other names, which is not read");
                return true;
            }
            fault = path + ":0: cannot read the file (" + OwnFileError(why) + ")";
        }
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return true; // absent: the defaults
        text.resize(kMaxProfileBytes + 1);
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(std::size_t(in.gcount()));
        longer = text.size() > kMaxProfileBytes;
        if (in.bad()) fault = path + ":0: cannot read the file";
    }
    if (longer)
        fault = path + ":0: larger than a profile can be (more than " + std::to_string(kMaxProfileBytes) +
                " bytes), so it is not read";
    if (fault.empty() && s_profile.Parse(text, path, fault)) return true;
    // A profile the title cannot read whole still starts the title. The file
    // is the parent's to mend, so it is never written over.
    s_keepFile = true;
    std::fprintf(stderr, "profile: %s; the defaults stand for what could not be read, and the file is left as it is\n",
                 fault.c_str());
    error.clear();
    return true;
}

bool SaveProfile()
{
    if (s_path.empty() || s_keepFile) return true;
    std::FILE* f = fopenAtomic(s_path.c_str(), "w");
    if (!f) return false;
    std::string text = s_profile.Format();
    std::fwrite(text.data(), 1, text.size(), f);
    return fcloseAtomic(f) == 0;
}

} // namespace platform
