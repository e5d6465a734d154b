#pragma once
// The current player's curriculum milestones: a set of codes kept in the
// player's profile. Added and removed codes are written back to the profile
// file at once.

#include <vector>

#include <glibmm/ustring.h>

class CMilestones {
public:
    static CMilestones* Instance();

    // Every recorded code, in the order recorded.
    std::vector<Glib::ustring> Get();
    // The recorded codes among those given, in the order given.
    std::vector<Glib::ustring> GetMatch(std::vector<Glib::ustring> codes);
    // Records a code; a code already recorded is kept once.
    void Add(Glib::ustring code);
    // Removes a recorded code; an unknown code changes nothing.
    void Remove(Glib::ustring code);

private:
    CMilestones() = default;
};
