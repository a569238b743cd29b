#include "app/shell/ReportJobFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "datasources/BinaryHeaderSection.h"
#include "datasources/DataFileEnd.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

// What the opening reads of a binary file's header before any sample: its frame count and its connection
// section, which ends where the samples begin.
std::string binaryHeaderProblem(const std::string& dataFile, TDataFileFormat format) {
    const int32_t handle = OpenDataFileForReading(dataFile);
    if (!IsOpenDataFileHandle(handle)) return "cannot be read";
    std::string problem;
    TFileConfiguration configuration;
    int64_t samplesBegin = 0;
    if (ReadHeaderFrameCount(handle) <= 0) {
        problem = "its header counts no sample";
    } else if (!ReadBinaryHeaderSection(format, handle, ReadHeaderConnectionCount(handle), configuration,
                                        problem, &samplesBegin)) {
        problem = "its header is damaged: " + problem;
    } else if (DataFileSize(handle) <= samplesBegin) {
        problem = "cut short after its header: it holds no sample";
    }
    CloseDataFileHandle(handle);
    return problem;
}

bool sameFile(const std::string& one, const std::string& other) {
    std::error_code error;
    return one == other || std::filesystem::equivalent(one, other, error);
}

}  // namespace

std::string ReportDataFileProblem(const std::string& dataFile) {
    std::ifstream file(dataFile, std::ios::binary);
    if (!file) return "cannot be read";
    std::string first(kSignatureLength, '\0');
    file.read(first.data(), static_cast<std::streamsize>(first.size()));
    first.resize(static_cast<size_t>(file.gcount()));
    if (first.empty()) return "empty: it holds no sample";
    const TDataFileFormat format = IdentifyDataFileFormat(first);
    if (format == kFormatNone) return "not a data file";
    if (!HasDataFileReader(format)) return "a data file of a format this program does not read";
    if (IsTextHeaderFormat(format)) return {};
    std::error_code error;
    const auto size = std::filesystem::file_size(dataFile, error);
    if (!error && size < static_cast<uintmax_t>(kBinaryHeaderBytes))
        return "cut short within its header: it holds no sample";
    return binaryHeaderProblem(dataFile, format);
}

std::string ViewDataProblem(const std::string& dataFile) {
    if (OpenedDataFileCount < 1 || OpenedDataFiles.empty()) return "not opened";
    const TOpenedDataFile& opened = OpenedDataFiles[0];
    if (OpenedDataFileCount != 1 || !sameFile(opened.FileName, dataFile))
        return "another data file is shown: " + opened.FileName;
    if (opened.FrameCount <= 0) return "it holds no sample";
    const TDataFileEnd end = InspectDataFileEnd(0);
    if (end.Early && end.IndexLost && !end.WholeBlocksRead) return DataFileEndText(dataFile, end);
    // Curves shown, but none of them found a sample in the file.
    if (AreaCount > 0 && DataEndTime <= DataBeginTime) return "the view holds no sample of it";
    return {};
}

}  // namespace qor
