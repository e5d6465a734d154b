#pragma once
// A player's profile: name, grade, grade range and badges. The desktop keeps
// one player, the current one; a profile of another id reads the defaults
// and takes no badges. Added badges are written back to the profile file.

#include <vector>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

namespace PXM {

class CPlayerProfile {
public:
    explicit CPlayerProfile(tPlayerID player);

    Glib::ustring GetName() const;
    S32 GetGrade() const;
    // The number of badges the player holds.
    U32 GetBadges() const;
    std::vector<U32> GetBadgeList() const;
    bool HasBadge(U32 id) const;
    // Enters a badge; a badge already held is kept once.
    void AddBadge(U32 id);

private:
    tPlayerID m_player;
};

} // namespace PXM

class CPlayerProfile2 {
public:
    explicit CPlayerProfile2(tPlayerID player);
    void GetGradeRange(tGradeRange& range) const;

private:
    tPlayerID m_player;
};
