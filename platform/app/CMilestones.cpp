#include "app/CMilestones.h"

#include <algorithm>

#include "app/Profile.h"

CMilestones* CMilestones::Instance() {
    static CMilestones s_instance;
    return &s_instance;
}

std::vector<Glib::ustring> CMilestones::Get() {
    std::vector<Glib::ustring> out;
    for (const std::string& m : platform::CurrentProfile().milestones) out.emplace_back(m);
    return out;
}

std::vector<Glib::ustring> CMilestones::GetMatch(std::vector<Glib::ustring> codes) {
    const std::vector<std::string>& have = platform::CurrentProfile().milestones;
    std::vector<Glib::ustring> out;
    for (const Glib::ustring& c : codes)
        if (std::find(have.begin(), have.end(), c.raw()) != have.end()) out.push_back(c);
    return out;
}

void CMilestones::Add(Glib::ustring code) {
    std::vector<std::string>& have = platform::CurrentProfile().milestones;
    if (std::find(have.begin(), have.end(), code.raw()) != have.end()) return;
    have.push_back(code.raw());
    platform::SaveProfile();
}

void CMilestones::Remove(Glib::ustring code) {
    std::vector<std::string>& have = platform::CurrentProfile().milestones;
    auto it = std::find(have.begin(), have.end(), code.raw());
    if (it == have.end()) return;
    have.erase(it);
    platform::SaveProfile();
}
