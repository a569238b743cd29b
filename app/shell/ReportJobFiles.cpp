/*
 * Decides in stages whether a data file can be pictured; each stage answers with a worded reason,
 * or with an empty string for yes. The first stage looks only at the file on disk and touches no
 * shared state. The later ones judge the global list of opened files, so they mean something only
 * after an opening. The trial opening runs the opened-file check on each file in turn and, once
 * one passes, leaves the data layer as the last opening left it.
 */
#include "app/shell/ReportJobFiles.h"

#include <filesystem>
#include <system_error>

#include "app/shell/ReportJobTexts.h"
#include "datasources/DataFileEnd.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Equal names match without asking the disk; different spellings match when they lead to the same
// file, and a failed lookup counts as different.
bool sameFile(const std::string& one, const std::string& other) {
    std::error_code error;
    return one == other || std::filesystem::equivalent(one, other, error);
}

}  // namespace

std::string ReportDataFileProblem(const std::string& dataFile) {
    const TReadOpening file = OpenForReading(dataFile, {.MayBeEmpty = true});
    if (file.Status == TReadOpeningStatus::Missing) return ReportJobMissingFileText();
    if (file.Status == TReadOpeningStatus::Unreadable) return ReportJobUnreadableText(file.Error);
    if (!file.opened()) return ReportJobText(ReportJobTextKey::NotADataFile);
    std::string first(kSignatureLength, '\0');
    int readError = 0;
    // Cut to the bytes really read, so that an empty file is told as holding no sample and no
    // padding reaches the format check.
    first.resize(ReadOpenedAt(file.Handle, 0, first.data(), first.size(), readError));
    if (first.empty()) return ReportJobText(ReportJobTextKey::NoSample);
    const TDataFileFormat format = IdentifyDataFileFormat(first);
    if (format == kFormatNone || !HasDataFileReader(format)) return ReportJobText(ReportJobTextKey::NotADataFile);
    std::error_code error;
    const auto size = std::filesystem::file_size(dataFile, error);
    // Only binary formats have the fixed header size to reach; a size that cannot be read refuses
    // nothing.
    if (!IsTextHeaderFormat(format) && !error && size < static_cast<uintmax_t>(kBinaryHeaderBytes))
        return ReportJobText(ReportJobTextKey::NoSample);
    return {};
}

std::string OpenedFileProblem(const std::string& dataFile) {
    if (OpenedDataFileCount < 1 || OpenedDataFiles.empty()) return ReportJobText(ReportJobTextKey::NotOpened);
    const TOpenedDataFile& opened = OpenedDataFiles[0];
    // A second opened file is refused too, even when the first is the right one.
    if (OpenedDataFileCount != 1 || !sameFile(opened.FileName, dataFile))
        return ReportJobText(ReportJobTextKey::OtherFileShown, {ShownFileName(opened.FileName)});
    if (opened.FrameCount <= 0) return ReportJobText(ReportJobTextKey::NoSample);
    const TDataFileEnd end = InspectDataFileEnd(0);
    if (end.Early && end.IndexLost && !end.WholeBlocksRead) return DataFileEndText(dataFile, end);
    return {};
}

// With no area in use the time range is not judged.
std::string ViewDataProblem(const std::string& dataFile) {
    if (std::string problem = OpenedFileProblem(dataFile); !problem.empty()) return problem;
    // Curves shown, but none of them found a sample in the file.
    if (AreaCount > 0 && DataEndTime <= DataBeginTime) return ReportJobText(ReportJobTextKey::NoSample);
    return {};
}

std::vector<std::string> OpenedDataFileProblems(const std::vector<std::string>& dataFiles,
                                                TOwnerWindow owner) {
    // Noted before the first trial opening replaces the list, as "a,b" for two files.
    std::string userFiles;
    for (int32_t row = 0; row < OpenedDataFileCount && row < static_cast<int32_t>(OpenedDataFiles.size());
         ++row)
        userFiles += (userFiles.empty() ? "" : ",") + OpenedDataFiles[static_cast<size_t>(row)].FileName;
    const bool userCompared = DataSourceMode == kDataSourceSideBySide;
    const int16_t userSource = DataSourceMode;
    std::vector<std::string> problems;
    bool anyFound = false;
    for (const std::string& file : dataFiles) {
        // A refused file leaves everything as it was; the data layer's box says why.
        problems.push_back(OpenDataFiles(owner, file, false) ? OpenedFileProblem(file)
                                                             : ReportJobText(ReportJobTextKey::NotOpened));
        anyFound = anyFound || problems.back().empty();
    }
    if (!anyFound) {
        if (!userFiles.empty())
            OpenDataFiles(0, userFiles, userCompared);
        else if (OpenedDataFileCount > 0)
            CloseOpenedDataFiles();
        // Set last, so that no mode left by the trials or the reopening stays.
        DataSourceMode = userSource;
    }
    return problems;
}

}  // namespace qor
