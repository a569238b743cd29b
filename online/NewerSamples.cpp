#include "online/NewerSamples.h"

#include <cstring>

#include "platform/ByteLayout.h"

namespace qor {

void ChooseNewerSamples(const uint8_t* times, size_t n, double newest, TNewerSamples& chosen) {
    chosen.All = true;
    chosen.Taken.clear();
    chosen.Count = 0;
    for (size_t i = 0; i < n; ++i) {
        const double stamp = getLE<double>(times, i * 8);
        if (stamp > newest) {
            newest = stamp;
            if (!chosen.All) chosen.Taken.push_back(static_cast<uint32_t>(i));
            ++chosen.Count;
            continue;
        }
        if (chosen.All) {
            // The first sample left out: the ones before it are listed.
            chosen.All = false;
            for (uint32_t before = 0; before < i; ++before) chosen.Taken.push_back(before);
        }
    }
    chosen.Newest = newest;
}

const uint8_t* GatherChosenSamples(const uint8_t* items, size_t width, const TNewerSamples& chosen,
                                   std::vector<uint8_t>& scratch) {
    if (chosen.All) return items;
    scratch.resize(chosen.Taken.size() * width);
    for (size_t k = 0; k < chosen.Taken.size(); ++k)
        std::memcpy(scratch.data() + k * width, items + static_cast<size_t>(chosen.Taken[k]) * width, width);
    return scratch.data();
}

}  // namespace qor
