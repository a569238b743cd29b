// libFuzzer target: the readers of the text-header formats 18, 19 and 20 on arbitrary header texts and
// file contents. The input is: one byte choosing the format and the channel's type, one byte of period
// ratio, two bytes giving the header's length, the header text, then the data file. Unless the first
// byte's top bit is set, an entry of the read channel is put in front of the header (with the next four
// input bytes as its offset), so that most inputs reach the sample data quickly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "datasources/ChannelHeaderFields.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/TextHeaderReaders.h"
#include "fuzz/FuzzSupport.h"
#include "model/CurveModel.h"
#include "model/Systems.h"

namespace {

using namespace qor;
using namespace qor::fuzz;

constexpr int32_t kConnection = 2;
constexpr int16_t kChannel = 1;
constexpr uint32_t kChannelId = 77;

const char* const kTypes[] = {"REAL", "SINT",  "BYTE",   "INT", "DINT",
                              "WORD", "DWORD", "DOUBLE", "BIT", "STRING"};

std::string Hex(uint64_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int k = digits - 1; k >= 0; --k) text += kDigits[(value >> (4 * k)) & 0xFu];
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static constexpr int16_t kFormats[] = {kFormatCommon18, kFormatText19, kFormatText20};
    const int16_t format = kFormats[(data[0] & 0x7F) % 3];
    const char* type = kTypes[((data[0] & 0x7F) / 3) % std::size(kTypes)];
    const bool guided = (data[0] & 0x80) == 0;
    const uint16_t ratio = data[1];
    size_t headerLength = static_cast<size_t>(data[2]) | static_cast<size_t>(data[3]) << 8;
    size_t at = 4;
    headerLength = std::min(headerLength, size - at);

    std::string header;
    if (guided && size >= at + 4) {
        const uint32_t offset = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                                static_cast<uint32_t>(data[at + 2]) << 16 |
                                static_cast<uint32_t>(data[at + 3]) << 24;
        at += 4;
        headerLength = std::min(headerLength, size - at);
        if (format == kFormatCommon18)
            header = "beginchannel:" + std::to_string(kConnection * 65536 + kChannel) +
                     "\r\nchannel_offset:" + std::to_string(offset % 4096) +
                     "\r\nnum:" + std::to_string(offset >> 20) + "\r\n";
        else
            header =
                "beginchannel:" + std::to_string(kChannelId) + "\r\nchannel_offset:" +
                (format == kFormatText19 ? std::to_string(offset % 4096) : "O" + Hex(offset % 4096, 16)) +
                "\r\n";
    }
    header.append(reinterpret_cast<const char*>(data + at), headerLength);
    at += headerLength;

    const std::string path = ScratchFile("text");
    WriteScratchFile(path, data + at, size - at);

    TConnection connection;
    connection.Number = kConnection;
    connection.PeriodMs = 10;
    connection.ChannelCount = 1;
    connection.Channels.resize(2);
    TChannelRecord& record = connection.Channels[kChannel];
    record.Name = "fuzz";
    record.Type = type;
    record.Len = 5;
    SetChannelId(record, kChannelId);
    SetPeriodRatio(record, ratio);
    InstallOnlyConnection(connection);

    TOpenedDataFile& row = UseOnlyFileRow(OpenDataFileForReading(path), path, format);
    row.FrameCount = 2000;
    row.Clock = 10;
    row.ListIndex = 0;
    if (DataFileHeaderTexts.empty()) DataFileHeaderTexts.resize(1);
    DataFileHeaderTexts[0] = header + std::string(kHeaderBufferPadding, '\0');

    EmptyCurveBuffers();
    TSampleReadRequest request;
    request.FileRow = 0;
    request.ConnectionNumber = kConnection;
    request.ChannelNumber = kChannel;
    request.ConnectionIndex = 1;
    request.BufferIndex = 1;
    request.ValueKind = std::string(type) == "STRING" ? 7 : std::string(type) == "BIT" ? 9 : 5;
    request.Len = 5;
    request.PeriodMs = 10;
    EnsureCurveBufferIndex(1);
    CurveBufferInfos[1].SampleCount = 0;
    if (format == kFormatCommon18)
        ReadChannelSamplesV18(request);
    else
        ReadChannelSamplesV19(request);

    CloseOnlyFileRow();
    return 0;
}
