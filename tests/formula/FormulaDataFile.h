#pragma once
// A format 80 data file of one connection whose number channels hold the given samples, for the tests
// that compute logical curves over recorded data.
#include <string>
#include <vector>

#include "datasources/SampleFileTest.h"

namespace qortest::datafile {

inline constexpr double kFormulaFileDay = 44260.5;

// One connection (7 unless given) with the named number channels, the first ones holding the samples.
inline Bytes File80(const std::vector<std::vector<float>>& channels, int32_t connection = 7,
                    const std::vector<std::string>& names = {"a", "b", "Pump"}) {
    BinaryHeaderFacts facts;
    facts.startTime = kFormulaFileDay;
    std::vector<FixtureChannel> fixtureChannels;
    for (const std::string& name : names) fixtureChannels.push_back(Channel(name));
    SampleSectionWriter file(
        80, BinaryDataFile(80, SectionLayout::Version2, {Connection80(connection, fixtureChannels)}, facts));
    for (size_t k = 0; k < channels.size(); ++k) {
        std::vector<std::pair<uint8_t, float>> runs;
        for (const float value : channels[k]) runs.emplace_back(1, value);
        file.entry(connection, 5, static_cast<int16_t>(k + 1), {file.floatBlock(runs)});
    }
    return file.finish();
}

}  // namespace qortest::datafile
