/*
 * Answers from the shared current profile, looked up again on every call, so an object that keeps
 * only its id follows a change of current player. Reads go through profileOf, which falls back to
 * defaults.
 */
#include "title/CPlayerProfile.h"

#include <algorithm>

#include "app/Profile.h"

namespace {

bool isCurrent(tPlayerID player)
{
    return player == platform::CurrentProfile().player;
}

// Another player's profile reads as a fresh one.
const platform::Profile& profileOf(tPlayerID player)
{
    // Static because callers get a reference to it, which must outlive the call.
    static const platform::Profile s_fresh;
    return isCurrent(player) ? platform::CurrentProfile() : s_fresh;
}

} // namespace

namespace PXM {

CPlayerProfile::CPlayerProfile(tPlayerID player) : m_player(player)
{}

Glib::ustring CPlayerProfile::GetName() const
{
    return profileOf(m_player).name;
}

S32 CPlayerProfile::GetGrade() const
{
    return profileOf(m_player).grade;
}

U32 CPlayerProfile::GetBadges() const
{
    return U32(profileOf(m_player).badges.size());
}

std::vector<U32> CPlayerProfile::GetBadgeList() const
{
    return profileOf(m_player).badges;
}

bool CPlayerProfile::HasBadge(U32 id) const
{
    const std::vector<U32>& b = profileOf(m_player).badges;
    return std::find(b.begin(), b.end(), id) != b.end();
}

void CPlayerProfile::AddBadge(U32 id)
{
    // Without the player test, another id's badge would land in the current player's profile. A
    // badge already held returns before the save.
    if (!isCurrent(m_player) || HasBadge(id)) return;
    platform::CurrentProfile().badges.push_back(id);
    platform::SaveProfile();
}

} // namespace PXM

CPlayerProfile2::CPlayerProfile2(tPlayerID player) : m_player(player)
{}

void CPlayerProfile2::GetGradeRange(tGradeRange& range) const
{
    range = profileOf(m_player).gradeRange;
}
