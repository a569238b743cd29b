#pragma once
// Common ground of the sample-reader tests: connection tables and opened-file rows set up by hand, so that
// each reader is called directly on a fixture file without the opening or the curve loader.
#include <string>
#include <vector>

#include "datasources/DataFileTestSupport.h"
#include "datasources/SampleReader.h"
#include "model/Systems.h"

namespace qortest::datafile {

class ReaderTest : public DataFileTest {
protected:
    static constexpr double kStartTime = 44260.5;  // 2021-03-05 12:00

    void SetUp() override;

    // Appends a connection to Connections (files opened in a row: DataSourceMode 2); returns its index.
    int addConnection(int32_t number, double periodMs, int16_t analogChannels = 0);
    // Appends a channel to connection `index`; returns its number.
    int16_t addChannel(int index, const std::string& name, const std::string& type = "REAL",
                       uint16_t len = 0);
    qor::TChannelRecord& channel(int index, int16_t number);

    // Opens the file as the next row of OpenedDataFiles; returns the row.
    int openRow(const std::string& path, int16_t format, int32_t frames = 1000, double clock = 2,
                double startTime = kStartTime);
    // The header text of a row's list position (text-header formats), zero bytes behind it.
    void setHeaderText(int row, const std::string& text);

    // A request as the curve loader makes it: the connection index looked up from the number.
    qor::TSampleReadRequest request(int row, int32_t connection, int16_t channel, int32_t buffer = 1,
                                    uint8_t valueKind = 5) const;

    static std::vector<float> values(int32_t buffer);
    static std::vector<std::string> texts(int32_t buffer);
    static int32_t sampleCount(int32_t buffer);
};

}  // namespace qortest::datafile
