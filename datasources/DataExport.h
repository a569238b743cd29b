#pragma once
// The export of ticked channels of the opened data files (the export window's work): every channel is read
// again from every opened file, in the order of the opened rows, through the reader of the file's format,
// into a scratch buffer of the export's own (never into a curve of the panel); every step-th sample is kept
// and written either as a CSV table (CsvExportTable.h) or as a reduced data file of format 86, written by
// the import's data-file writer (ImportDataFile.h).
//
// The job is put together on the GUI thread (copies of the channels' records and the settings); the export
// itself runs on any thread while CurveLoadBusy keeps loaders and drawing away from the opened files and
// the time lists.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/CsvExportTable.h"
#include "datasources/ImportDataFile.h"
#include "datasources/WorkProgress.h"
#include "model/CurveModel.h"
#include "model/Systems.h"

namespace qor {

inline constexpr int kBinaryExportMaxChannels = 256;

// One ticked channel: its connection's header (without channel records), where the connection stands in
// Connections, and a copy of the channel's record.
struct TExportChannel {
    TConnection Connection;
    int16_t ConnectionIndex = 0;
    int16_t ChannelNumber = 0;
    TChannelRecord Channel;
};

struct TDataExportJob {
    std::vector<TExportChannel> Channels;  // in tree order
    uint16_t Step = 1;                     // ExportSampleStep; 0 is taken as 1
    double FileStartTime = 0;
    bool RealtimeData = false;    // the curve model carries time lists (RealtimeDataMode)
    bool WithTimeStamps = false;  // "With time stamp": the data file gets the time lists
    uint32_t FrameCount = 0;      // WriterFrameCount, for the header
    void* Owner = nullptr;        // owner of the readers' message boxes
    // The time lists of the curve model by connection row (entry 0 the common list).
    const std::array<std::vector<double>, kCurveBufferCount>* TimeLists = &CommonTimeStamps;

    uint16_t step() const { return Step == 0 ? 1 : Step; }
};

// The channel of a connection row and channel number of Connections (GUI thread); false when there is none.
bool MakeExportChannel(int16_t connectionIndex, int16_t channelNumber, TExportChannel& channel);

// The formats the export reads: 18, 19, 20, 32, 33, 68, 70, 80, 86.
bool IsExportableFormat(int format);

// The samples of one channel from every opened file (values with the given factor and offset for number
// channels), every step-th kept.
struct TExportSeries {
    std::vector<float> Values;
    std::vector<std::string> Texts;
    size_t ReadCount = 0;  // samples read before the step was applied
    // Where each opened file's samples begin among those read, and the file's row, in reading order.
    struct TFilePiece {
        int Row = 0;
        size_t First = 0;
    };
    std::vector<TFilePiece> FilePieces;
};
TExportSeries ReadExportSeries(const TDataExportJob& job, const TExportChannel& channel, bool scaled);

// The CSV table of the job (the header rows and rows of the export window's CSV). Without time-stamped data
// the rows of each opened file carry that file's own times (its start plus its samples' periods), so that
// files opened side by side or with a gap between them keep their times.
TCsvTable BuildExportCsvTable(const TDataExportJob& job, TWorkProgress* progress = nullptr);
// The reduced data file's contents: at most 256 channels; their connections in order of first appearance.
TImportData BuildExportDataFile(const TDataExportJob& job, TWorkProgress* progress = nullptr);

// Writes the data file of an export (the export window's, the area pop-up's, the same-compare data's): data
// without a single sample writes nothing and says so (NoSamples), as the CSV table does.
TImportWriteResult WriteExportDataFile(const std::string& fileName, const TImportData& data,
                                       TWorkProgress* progress = nullptr);

TCsvWriteResult ExportChannelsCsv(const TDataExportJob& job, const std::string& fileName,
                                  TWorkProgress* progress = nullptr);
TImportWriteResult ExportChannelsBinary(const TDataExportJob& job, const std::string& fileName,
                                        TWorkProgress* progress = nullptr);

}  // namespace qor
