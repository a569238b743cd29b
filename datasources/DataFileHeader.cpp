/*
 * Reads the connection section of an opened data file and makes it the current configuration.
 * GetConInfoFromDataFile drives this: it works on its own copy of the file's row, lets
 * ReadFileConfiguration choose the text or the binary reader, and installs the result only after
 * the read has succeeded. A failure is reported and nothing is installed. For binary formats the
 * connection periods then go on to the curve slots.
 */
#include "datasources/DataFileHeader.h"

#include <algorithm>
#include <utility>

#include "datasources/BinaryHeaderSection.h"
#include "datasources/TextHeaderSection.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kHeaderSystemInformationKey = 0;  // Message 0 "System information"

}  // namespace

bool ReadFileConfiguration(const TOpenedDataFile& file, TFileConfiguration& out, std::string& problem) {
    bool read = false;
    if (IsTextHeaderFormat(file.Format)) {
        // A negative list index is taken as 0, and an index beyond the kept texts gives the reader
        // an empty header.
        const size_t position = static_cast<size_t>(std::max<int16_t>(file.ListIndex, 0));
        const std::string_view header = position < DataFileHeaderTexts.size()
                                            ? std::string_view(DataFileHeaderTexts[position])
                                            : std::string_view();
        read = ReadTextHeaderSection(file.Format, header, out, problem);
    } else {
        read = ReadBinaryHeaderSection(file.Format, file.Handle, file.FileConnectionCount, out, problem);
    }
    if (!read) return false;
    FinishFileConfiguration(out);
    return true;
}

void ReportDamagedConnectionSection(TOwnerWindow owner, const std::string& fileName) {
    const std::string quoted = "\"" + ShownFileName(fileName) + "\"";
    // A box with an owner window, a log line without one; no ".bad" marker, which stands for damaged
    // sample blocks only.
    if (owner != 0) {
        ShowMessageBox(owner, LangText(LangSection::Message, kHeaderSystemInformationKey),
                       quoted + " is error!");
        return;
    }
    WriteLogLine(true, "GetConInfoFromDataFile", 1000, "! " + quoted + " is error");
}

void ApplyConnectionPeriodsToCurveSlots(const std::vector<TConnection>& table) {
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
            TCurveSlot& curve = CurveSlots[area][slot];
            const int index = curve.ConnectionIndex;
            if (index < 1 || static_cast<size_t>(index) >= table.size()) continue;
            // A period of zero or less leaves the slot's earlier value in place.
            if (table[index].PeriodMs > 0) curve.SamplePeriodMs = table[index].PeriodMs;
        }
}

bool GetConInfoFromDataFile(TOwnerWindow owner, int16_t row, int32_t handle, const std::string& fileName) {
    if (row < 0 || static_cast<size_t>(row) >= OpenedDataFiles.size()) return false;
    TOpenedDataFile file;
    // The handle and name passed in replace those of the copy, so the read uses the caller's
    // handle while the shared row stays unchanged.
    CopyDataFileIdentity(OpenedDataFiles[row], file);
    file.Handle = handle;
    file.FileName = fileName;
    TFileConfiguration configuration;
    std::string problem;
    if (!ReadFileConfiguration(file, configuration, problem)) {
        ReportDamagedConnectionSection(owner, fileName);
        return false;
    }
    InstallFileConfiguration(std::move(configuration));
    // This must follow the install, since it takes the periods from Connections.
    if (!IsTextHeaderFormat(file.Format)) ApplyConnectionPeriodsToCurveSlots(Connections);
    return true;
}

}  // namespace qor
