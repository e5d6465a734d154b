#pragma once
// Recorders and helpers shared by the slider, scroll panel, list and combo
// box tests.

#include "dslib/ui/Listbox.h"
#include "dslib/ui/Slider.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace scrolltest {

using Pair = std::pair<int, int>;  // (value, previous)

// Every slider event as (value, previous), with the ids they carried.
class SliderLog : public dslib::Listener<dslib::SliderEvent> {
public:
    void receive(const dslib::Event<dslib::SliderEvent>& e) override {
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
    void receive(const dslib::Event<dslib::SelectionChangeEvent>& e) override {
        std::vector<std::uint32_t> selected;
        for (const dslib::Listitem* item : e.getData().listbox->getSelected())
            selected.push_back(item->getId());
        changes.push_back(selected);
    }
    std::vector<std::vector<std::uint32_t>> take() { return std::exchange(changes, {}); }
    std::vector<std::vector<std::uint32_t>> changes;
};

inline int pxHeight(const dslib::basic_sBox<int>& box) { return (box.max.y.raw() - box.min.y.raw()) >> 12; }

} // namespace scrolltest
