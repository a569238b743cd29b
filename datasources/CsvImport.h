#pragma once
// The five imports of comma-separated and text data. Each turns its input into one pseudo-connection whose
// channels are the input's columns (or files, or lines) and hands back the data of the import data file
// (ImportDataFile.h); the five differ in the layout they accept and in a few values of the file:
//
//  Plain      a CSV with the channel names in line 1 and one sample per column in every further line;
//             sample period CsvTimeBase, start time the moment of the import.
//  Exported   the CSV of the area export: names, notes, units, period, types and lengths in lines 5 to 10,
//             from line 12 a date-time and the values; bit and text columns, a time block.
//  TextFiles  several text files, each one channel of comma, tab or line separated values.
//  Realtime   a CSV with names, notes, fields, units, types, lengths and groups in lines 1 to 7 and from
//             line 10 a date-time and the values; the period from the date-times of lines 8 and 9; at most
//             1,080,000 samples; a time block of evenly spaced times.
//  RowWise    one channel per line after the first: texts, start, period in seconds, sample count, samples.
//
// Each reads its inputs and their fields through ImportReading.h: an input that is no text, or whose quote is
// never closed, is refused; what a read that succeeded could not read as it stands comes back in
// TImportRead::Notice. The realtime CSV takes its period over the whole run of its times where they run
// evenly, so that times written more coarsely than the period do not make the samples drift.
//
// Nothing here touches a setting: what an import changes (CsvTimeBase, the data-file name settings) comes
// back in TImportRead::Settings. The readers run on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/ImportDataFile.h"
#include "datasources/WorkProgress.h"

namespace qor {

enum class TCsvImportKind : uint8_t { Plain, Exported, TextFiles, Realtime, RowWise };

inline constexpr size_t kRealtimeImportMaxSamples = 1080000;

// What a reader is given besides the kind.
struct TImportSource {
    std::vector<std::string> Files;  // the chosen files, in the dialog's order
    double Now = 0;                  // the moment of the import
    double CsvTimeBase = 10.0;       // the setting as it stands
    uint32_t FrameCounter = 0;       // the data-file writer's frame counter, for the header
};

// The data file an import writes: beside the input, named after it.
std::string CsvImportOutputName(TCsvImportKind kind, const std::vector<std::string>& files);

TImportRead ReadCsvImport(TCsvImportKind kind, const TImportSource& source,
                          TWorkProgress* progress = nullptr);

}  // namespace qor
