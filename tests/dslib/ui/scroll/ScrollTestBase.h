#pragma once
// Recorders and helpers shared by the slider, scroll panel, list and combo
// box tests.

#include "dslib/ui/Listbox.h"
#include "dslib/ui/Slider.h"
#include "support/SceneFixtures.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scrolltest {

using Pair = std::pair<int, int>; // (value, previous)

// Every slider event as (value, previous), with the ids they carried.
class SliderLog : public dslib::Listener<dslib::SliderEvent> {
public:
    void receive(const dslib::Event<dslib::SliderEvent>& e) override
    {
        pairs.emplace_back(e.getData().value, e.getData().previous);
        ids.push_back(e.getData().id);
    }
    std::vector<Pair> take() { return std::exchange(pairs, {}); }
    std::vector<Pair> pairs;
    std::vector<std::uint32_t> ids;
};

// The ids of the selected items at every selection change.
class SelectionLog : public dslib::Listener<dslib::SelectionChangeEvent> {
public:
    void receive(const dslib::Event<dslib::SelectionChangeEvent>& e) override
    {
        std::vector<std::uint32_t> selected;
        for (const dslib::Listitem* item : e.getData().listbox->getSelected())
            selected.push_back(item->getId());
        changes.push_back(selected);
    }
    std::vector<std::vector<std::uint32_t>> take() { return std::exchange(changes, {}); }
    std::vector<std::vector<std::uint32_t>> changes;
};

// The object, marked to be deleted by its parent.
template <typename T>
T* owned(T* object)
{
    object->setFlags(object->getFlags() | dslib::Object::FLAG_OWNED);
    return object;
}

// A one-frame sprite of one colour under a name.
inline void solid(testsupport::SpriteLibrary& library, const std::string& name, int w, int h,
                  std::uint32_t rgba = 0xFFFFFFFF, const std::vector<writer::RdtParam>& params = {})
{
    testsupport::SpriteFrameSpec f;
    f.width = w;
    f.height = h;
    f.rgba = rgba;
    library.add(name, {f}, params);
}

inline int pxHeight(const dslib::basic_sBox<int>& box)
{
    return (box.max.y.raw() - box.min.y.raw()) >> 12;
}

} // namespace scrolltest
