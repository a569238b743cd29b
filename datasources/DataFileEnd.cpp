#include "datasources/DataFileEnd.h"

#include <array>
#include <memory>

#include "datasources/CompressedIndex.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleBlocks.h"
#include "datasources/SampleReader.h"
#include "datasources/TextHeaderReaders.h"
#include "model/LogWriter.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kBoxCaptionKey = 0;      // Message 0 "System information"
constexpr int kEndsEarlyKey = 880;     // Label 880 "The data file ends early: ..."
constexpr int kMissingBytesKey = 881;  // Label 881 "At least %d bytes are missing at its end."
constexpr int kWholeBlocksKey =
    882;                            // Label 882 "Its index at the end is missing; the samples of ... shown."
constexpr int kIndexLostKey = 883;  // Label 883 "Its index at the end is missing: ... cannot be found ..."
constexpr int kUnplacedKey = 884;   // Label 884 "%d of its channels cannot be placed without the index ..."
constexpr int kIndexCutKey = 889;   // Label 889 "Its index at the end is cut short: ... stay empty."
constexpr int32_t kEarlyEndLogCode = 1030;

// The block formats: the index at the end lists every block; format 80's is rebuilt when it is lost.
TDataFileEnd BlockIndexEnd(int16_t row) {
    TDataFileEnd end;
    const std::shared_ptr<const TBlockIndex> index = BlockIndexOfFile(row);
    if (index->rebuilt()) {
        end.Early = end.IndexLost = true;
        // Whole blocks are shown only when a channel can have them; when none can be placed, the box says
        // that the samples cannot be found without the index.
        if (index->placedSignals() > 0) {
            end.WholeBlocksRead = true;
            end.UnplacedChannels = index->unplacedSignals();
        }
    } else if (index->cut()) {
        end.Early = end.IndexCut = true;
    } else if (IndexLostAtEnd(*index)) {
        end.Early = end.IndexLost = true;
    }
    return end;
}

// The compressed formats: each channel's series is found only through the index at the end; what stands
// there is no index when it does not fit the file or holds no entry at all.
TDataFileEnd CompressedIndexEnd(int16_t row) {
    TDataFileEnd end;
    const std::shared_ptr<const TCompressedFileIndex> index = CompressedIndexOfRow(row);
    end.Early = end.IndexLost =
        index == nullptr || index->State == TCompressedIndexState::Damaged || index->Keys.empty();
    if (!end.Early && index->Cut) end.Early = end.IndexCut = true;
    return end;
}

// The text-header formats: the header says where every sample lies; the samples before the end are read.
TDataFileEnd TextSamplesEnd(int16_t row) {
    TDataFileEnd end;
    const int64_t needed = TextFormatSamplesEnd(row);
    const int64_t size = DataFileSize(OpenedDataFiles[static_cast<size_t>(row)].Handle);
    if (size >= 0 && needed > size) {
        end.Early = true;
        end.MissingBytes = needed - size;
    }
    return end;
}

struct TEndInspector {
    TDataFileFormat Format;
    TDataFileEnd (*Inspect)(int16_t row);
};
constexpr std::array<TEndInspector, 10> kEndInspectors = {{
    {kFormatCommon18, TextSamplesEnd},
    {kFormatText19, TextSamplesEnd},
    {kFormatText20, TextSamplesEnd},
    {kFormatBinary32, BlockIndexEnd},
    {kFormatBinary33, BlockIndexEnd},
    {kFormatBinary68, BlockIndexEnd},
    {kFormatBinary80, BlockIndexEnd},
    {kFormatCompressed70, CompressedIndexEnd},
    {kFormatCompressed86, CompressedIndexEnd},
    {kFormatCompressed88, CompressedIndexEnd},
}};

}  // namespace

TDataFileEnd InspectDataFileEnd(int16_t row) {
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return {};
    const TDataFileFormat format = OpenedDataFiles[static_cast<size_t>(row)].Format;
    for (const TEndInspector& inspector : kEndInspectors)
        if (inspector.Format == format) return inspector.Inspect(row);
    return {};
}

std::string DataFileEndText(const std::string& fileName, const TDataFileEnd& end) {
    std::string text = ShownFileName(fileName) + "\r\r" + LangText(LangSection::Label, kEndsEarlyKey);
    if (end.MissingBytes > 0)
        text += "\r" + FillNumberFields(LangText(LangSection::Label, kMissingBytesKey), {end.MissingBytes});
    if (end.IndexLost)
        text += "\r" + LangText(LangSection::Label, end.WholeBlocksRead ? kWholeBlocksKey : kIndexLostKey);
    if (end.IndexCut) text += "\r" + LangText(LangSection::Label, kIndexCutKey);
    if (end.UnplacedChannels > 0)
        text += "\r" + FillNumberFields(LangText(LangSection::Label, kUnplacedKey), {end.UnplacedChannels});
    return text;
}

bool ReportEarlyDataFileEnds(TOwnerWindow owner) {
    BeginSampleLoadGeneration();  // the rows name the files just opened
    std::string message;
    for (int16_t row = 0; row < OpenedDataFileCount; ++row) {
        const TDataFileEnd end = InspectDataFileEnd(row);
        if (!end.Early) continue;
        const std::string text = DataFileEndText(OpenedDataFiles[static_cast<size_t>(row)].FileName, end);
        if (owner == 0) WriteLogLine(true, "OpenDataFiles", kEarlyEndLogCode, text);
        message += (message.empty() ? "" : "\r\r") + text;
    }
    if (message.empty()) return false;
    if (owner != 0) ShowMessageBox(owner, LangText(LangSection::Message, kBoxCaptionKey), message);
    return true;
}

}  // namespace qor
