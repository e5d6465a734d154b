#include "app/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/fopenAtomic.h"

namespace platform {

namespace {

Profile s_profile;
std::string s_path;

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool parseInt(const std::string& text, long lo, long hi, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

bool Profile::Parse(const std::string& text, const std::string& name, std::string& error) {
    Profile p;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected \"key = value\"");
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        long n = 0;
        if (key == "player") {
            if (!parseInt(value, 1, INT_MAX, n)) return fail("player must be a number from 1");
            p.player = tPlayerID(n);
        } else if (key == "name") {
            p.name = value;
        } else if (key == "package") {
            if (value.empty()) return fail("package must not be empty");
            p.package = value;
        } else if (key == "locale") {
            if (value.empty()) return fail("locale must not be empty");
            p.locale = value;
        } else if (key == "grade") {
            if (!parseInt(value, -2, 12, n)) return fail("grade must be a number from -2 to 12");
            p.grade = S32(n);
        } else if (key == "grade_range") {
            std::istringstream v(value);
            std::string a, b, extra;
            long lo = 0, hi = 0;
            if (!(v >> a >> b) || (v >> extra) || !parseInt(a, -2, 12, lo) || !parseInt(b, -2, 12, hi) || lo > hi)
                return fail("grade_range must be two grades, lowest first");
            p.gradeRange = tGradeRange{S32(lo), S32(hi)};
        } else if (key == "cheats") {
            if (value == "on" || value == "yes" || value == "1" || value == "true") p.cheats = true;
            else if (value == "off" || value == "no" || value == "0" || value == "false") p.cheats = false;
            else return fail("cheats must be on or off");
        } else if (key == "badge") {
            if (!parseInt(value, 0, INT_MAX, n)) return fail("badge must be a number");
            p.badges.push_back(U32(n));
        } else if (key == "milestone") {
            if (value.empty()) return fail("milestone must not be empty");
            p.milestones.push_back(value);
        } else if (key == "download") {
            if (value.empty()) return fail("download must name a folder");
            p.downloads.push_back(value);
        } else if (key == "cyo_id") {
            if (!parseInt(value, INT_MIN, INT_MAX, n)) return fail("cyo_id must be a number");
            p.hasCyo = true;
            p.cyoId = S32(n);
        } else if (key == "cyo_repeat") {
            if (!parseInt(value, 1, 1000, n)) return fail("cyo_repeat must be a number from 1 to 1000");
            p.cyoRepeat = S32(n);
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
            if (item.value.empty()) return fail("cyo_item must not be empty");
            p.hasCyo = true;
            p.cyoItems.push_back(item);
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    *this = p;
    return true;
}

std::string Profile::Format() const {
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
    for (U32 b : badges) out << "badge = " << b << "\n";
    for (const std::string& m : milestones) out << "milestone = " << m << "\n";
    for (const std::string& d : downloads) out << "download = " << d << "\n";
    // The repeat count is kept even before a create-your-own set exists.
    if (hasCyo || cyoRepeat != Profile().cyoRepeat) out << "cyo_repeat = " << cyoRepeat << "\n";
    if (hasCyo) {
        out << "cyo_id = " << cyoId << "\n";
        for (const CyoItemEntry& i : cyoItems) out << "cyo_item = " << i.value << " " << i.status << "\n";
    }
    return out.str();
}

Profile& CurrentProfile() { return s_profile; }

bool LoadProfile(const std::string& path, std::string& error) {
    s_profile = Profile();
    s_path = path;
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // absent: the defaults
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = path + ":0: cannot read the file";
        return false;
    }
    return s_profile.Parse(text.str(), path, error);
}

bool SaveProfile() {
    if (s_path.empty()) return true;
    std::FILE* f = fopenAtomic(s_path.c_str(), "w");
    if (!f) return false;
    std::string text = s_profile.Format();
    std::fwrite(text.data(), 1, text.size(), f);
    return fcloseAtomic(f) == 0;
}

} // namespace platform
