#pragma once
// The operator's live history, kept while a report job draws in a view of its own and given back after it:
// the job's file empties the curve buffers, and a live view would otherwise come back with its curves
// started anew (a paused one over its window with no curve in it). The buffers themselves are taken, not
// copied, right before the job empties them. Each curve is kept by its place in the areas and its channel,
// so that the buffer it is given back to is the one the given-back view shows it in.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/LiveBreaks.h"

namespace qor {

struct TKeptLiveCurve {
    int Area = 0, Slot = 0;
    int32_t ConnectionNumber = 0;
    int16_t Channel = 0;
    uint8_t ValueKind = 0;
    std::vector<double> Times;
    std::vector<float> Values;       // number and bit curves
    std::vector<std::string> Texts;  // text curves
    double DataMax = 0, DataMin = 0;
    std::vector<TLiveBreak> Breaks;
};

// The channel curves of the areas in use with their samples (taken out of their buffers, which are left
// empty), their range and their breaks (a formula's curve is computed again from its sources). Takes the
// curve data lock.
std::vector<TKeptLiveCurve> KeepLiveCurves();

// Each kept curve back into the buffer of the slot that shows the same channel at its place; what the read
// cycle appended there since the switch-on goes on after it, where it is newer; a formula's curve is
// emptied, so that the next rounds compute it over its given-back sources. Under the curve data lock.
void GiveBackLiveCurves(std::vector<TKeptLiveCurve> kept);

}  // namespace qor
