#pragma once
// A "create your own" data set: a list of items (words) a parent made, each
// with a completion status. The desktop reads it from the profile; statuses
// that change are written back.

#include <vector>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

namespace PXM {

class CCyoItem {
public:
    CCyoItem(S32 dataSetId, U32 index, const Glib::ustring& value, S32 status);
    Glib::ustring GetValue() const { return m_value; }
    S32 GetStatus() const { return m_status; }
    // Sets and stores the item's status.
    void SetStatus(S32 status);

private:
    S32 m_dataSetId;
    U32 m_index;
    Glib::ustring m_value;
    S32 m_status;
};

class CCyo {
public:
    explicit CCyo(S32 curriculumType);

    // False when the profile holds no data set.
    bool IsLoaded() const { return m_loaded; }
    S32 GetID() const { return m_id; }
    U32 size() const;
    // A new item the caller deletes; null for an index out of range.
    CCyoItem* GetItem(U32 index) const;
    S32 GetStatus(U32 index) const;
    // How many times each item is asked before it counts as completed.
    S32 GetCompletionParameters() const { return m_repeat; }

private:
    bool m_loaded = false;
    S32 m_id = 0;
    S32 m_repeat = 1;
};

} // namespace PXM
