#include "title/CCyo.h"

#include "app/Profile.h"

namespace PXM {

CCyoItem::CCyoItem(S32 dataSetId, U32 index, const Glib::ustring& value, S32 status)
    : m_dataSetId(dataSetId), m_index(index), m_value(value), m_status(status)
{}

void CCyoItem::SetStatus(S32 status)
{
    m_status = status;
    platform::Profile& p = platform::CurrentProfile();
    // Only an item of the data set still in the profile is stored.
    if (p.hasCyo && p.cyoId == m_dataSetId && m_index < p.cyoItems.size() && p.cyoItems[m_index].status != status) {
        p.cyoItems[m_index].status = status;
        platform::SaveProfile();
    }
}

CCyo::CCyo(S32 curriculumType)
{
    (void)curriculumType; // the desktop keeps one data set, whatever the curriculum
    const platform::Profile& p = platform::CurrentProfile();
    m_loaded = p.hasCyo;
    m_id = p.cyoId;
    m_repeat = p.cyoRepeat;
}

U32 CCyo::size() const
{
    return m_loaded ? U32(platform::CurrentProfile().cyoItems.size()) : 0;
}

CCyoItem* CCyo::GetItem(U32 index) const
{
    if (index >= size()) return nullptr;
    const platform::CyoItemEntry& e = platform::CurrentProfile().cyoItems[index];
    return new CCyoItem(m_id, index, e.value, e.status);
}

S32 CCyo::GetStatus(U32 index) const
{
    if (index >= size()) return 0;
    return platform::CurrentProfile().cyoItems[index].status;
}

} // namespace PXM
