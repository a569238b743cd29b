// libFuzzer target: the readers of the compressed formats 70, 86 and 88 on arbitrary file contents. The
// first input byte chooses the format and the kind of channel; the rest is the data file. Every channel of
// a small connection table is read, so that damaged indexes, entries, run heads and zlib streams are met
// with the same checks a user's file gets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datasources/CompressedReaders.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleReader.h"
#include "fuzz/FuzzSupport.h"
#include "model/CurveModel.h"
#include "model/Systems.h"

namespace {

using namespace qor;
using namespace qor::fuzz;

constexpr int32_t kConnection = 3;
constexpr int kChannels = 4;  // 1, 2 analog; 3 a bit; 4 a text of 6 characters

void SetUpConnections() {
    TConnection connection;
    connection.Number = kConnection;
    connection.PeriodMs = 10;
    connection.AnalogChannelCount = 2;
    connection.ChannelCount = kChannels;
    connection.Channels.resize(kChannels + 1);
    InstallOnlyConnection(connection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr int16_t kFormats[] = {kFormatCompressed70, kFormatCompressed86, kFormatCompressed88};
    const int16_t format = kFormats[data[0] % 3];
    const bool startOffset = (data[0] & 0x80) != 0;

    const std::string path = ScratchFile("compressed");
    WriteScratchFile(path, data + 1, size - 1);
    SetUpConnections();
    TOpenedDataFile& row = UseOnlyFileRow(OpenDataFileForReading(path), path, format);
    row.StartTime = 44260.5;
    BeginSampleLoadGeneration();

    for (int channel = 1; channel <= kChannels; ++channel) {
        EmptyCurveBuffers();  // one channel's samples at a time, as small as the fuzzer's memory limit wants
        TSampleReadRequest request;
        request.FileRow = 0;
        request.ConnectionNumber = kConnection;
        request.ChannelNumber = static_cast<int16_t>(channel);
        request.BufferIndex = channel;
        request.ValueKind = channel == 3 ? 9 : channel == 4 ? 7 : 5;
        request.Len = 6;
        request.Gain = channel == 2 ? 2.0f : 1.0f;
        request.PeriodMs = 10;
        request.StartOffsetMs = startOffset ? 35 : 0;
        EnsureCurveBufferIndex(channel);
        CurveBufferInfos[channel].SampleCount = 0;
        if (format == kFormatCompressed88)
            ReadChannelSamplesV88(request);
        else
            ReadChannelSamplesV70(request);
    }

    CloseOnlyFileRow();
    return 0;
}
