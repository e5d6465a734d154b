/*
 * Queries and edits the list of codes held in the current profile; the class keeps no codes
 * itself. Add and Remove change that list in place through a reference and then save the profile.
 * Calls that change nothing return before the save.
 */
#include "app/CMilestones.h"

#include <algorithm>
#include <cstdio>

#include "app/Profile.h"

CMilestones* CMilestones::Instance()
{
    static CMilestones s_instance;
    return &s_instance;
}

std::vector<Glib::ustring> CMilestones::Get()
{
    std::vector<Glib::ustring> out;
    for (const std::string& m : platform::CurrentProfile().milestones)
        out.emplace_back(m);
    return out;
}

std::vector<Glib::ustring> CMilestones::GetMatch(std::vector<Glib::ustring> codes)
{
    const std::vector<std::string>& have = platform::CurrentProfile().milestones;
    std::vector<Glib::ustring> out;
    // The given codes are walked, not the recorded ones, so a repeated code is answered twice:
    // "B", "A", "B" against recorded "A", "B" gives "B", "A", "B".
    for (const Glib::ustring& c : codes)
        if (std::find(have.begin(), have.end(), c.raw()) != have.end()) out.push_back(c);
    return out;
}

namespace {

// The profile keeps one code a line with its ends trimmed; a code it could
// not give back unchanged is not recorded.
bool storable(const std::string& code)
{
    return !code.empty() && code.find_first_of("\r\n") == std::string::npos && code.front() != ' ' &&
           code.front() != '\t' && code.back() != ' ' && code.back() != '\t';
}

} // namespace

void CMilestones::Add(Glib::ustring code)
{
    if (!storable(code.raw())) {
        std::fprintf(stderr, "milestones: refused the code \"%s\"\n", code.c_str());
        return;
    }
    std::vector<std::string>& have = platform::CurrentProfile().milestones;
    // Remove erases only the first match, so a code held twice would survive it.
    if (std::find(have.begin(), have.end(), code.raw()) != have.end()) return;
    have.push_back(code.raw());
    platform::SaveProfile();
}

void CMilestones::Remove(Glib::ustring code)
{
    std::vector<std::string>& have = platform::CurrentProfile().milestones;
    auto it = std::find(have.begin(), have.end(), code.raw());
    if (it == have.end()) return;
    have.erase(it);
    platform::SaveProfile();
}
