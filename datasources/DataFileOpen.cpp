#include "datasources/DataFileOpen.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileEnd.h"
#include "datasources/DataFileHeader.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/FileSignalGroups.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SignalGroupHooks.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr std::string_view kOpenLogTag = "OpenDataFiles";
constexpr int32_t kCodeNoReader = 1010;
constexpr int32_t kCodeTooManyFiles = 1030;
constexpr int kOpenSystemInformationKey = 0;  // Message 0 "System information"
constexpr int kOpenFileIllicitKey = 28;       // Message 28 "The data file is illicit or may be destroyed!"

// The list's names, each trimmed as a delimited field is.
std::vector<std::string> splitFileList(std::string_view list) {
    std::vector<std::string> names;
    if (list.empty()) return names;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        names.push_back(
            TrimText(list.substr(start, comma == std::string_view::npos ? list.npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return names;
}

void closeAllCandidates() {
    for (TOpenedDataFile& file : CandidateDataFiles) {
        CloseDataFileHandle(file.Handle);
        file.Handle = 0;
    }
    CandidateDataFileCount = 0;
}

// Candidates 0..count-1 ordered by start time; equal start times keep the list order. Only the identity
// parts move, so every entry keeps its own header buffer through ListIndex.
void sortCandidatesByStartTime(int32_t count) {
    std::vector<TOpenedDataFile> identities(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) CopyDataFileIdentity(CandidateDataFiles[i], identities[i]);
    std::stable_sort(
        identities.begin(), identities.end(),
        [](const TOpenedDataFile& a, const TOpenedDataFile& b) { return a.StartTime < b.StartTime; });
    for (int32_t i = 0; i < count; ++i) CopyDataFileIdentity(identities[i], CandidateDataFiles[i]);
}

// A data file of a format that this program cannot read: refused with a message, never kept.
void refuseUnreadableFormat(TOwnerWindow owner, TOpenedDataFile& file) {
    if (owner != 0)
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kOpenSystemInformationKey),
                       ShownFileName(file.FileName) + "\r\r" + MessageBoxText(LangSection::Message, kOpenFileIllicitKey));
    else
        WriteLogLine(true, std::string(kOpenLogTag), kCodeNoReader,
                     ShownFileName(file.FileName) + "," + LangText(LangSection::Message, kOpenFileIllicitKey));
    CloseDataFileHandle(file.Handle);
    file.Handle = 0;
}

// The curve slots take the display range and the alarm limits of their channels again.
void refreshCurveSlotLimits(bool compare) {
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
            TCurveSlot& curve = CurveSlots[area][slot];
            const std::vector<TConnection>* table = &Connections;
            int index = 0;
            if (compare) {
                index = FindFileConnectionIndex(curve.FileRow, curve.ConnectionNumber);
                if (index > 0) table = &OpenedDataFiles[curve.FileRow].FileConnections;
            } else {
                index = FindConnectionIndex(curve.ConnectionNumber);
            }
            const int channel = curve.ChannelNumber;
            if (index <= 0 || channel <= 0 || static_cast<size_t>(index) >= table->size()) continue;
            const TConnection& connection = (*table)[index];
            if (connection.ChannelCount < channel ||
                static_cast<size_t>(channel) >= connection.Channels.size())
                continue;
            const TChannelRecord& record = connection.Channels[channel];
            curve.LimitRangeMax = record.Max;
            curve.LimitLine1 = record.HH;
            curve.LimitLine2 = record.HI;
            curve.LimitLine3 = record.LO;
            curve.LimitLine4 = record.LL;
            curve.LimitRangeMin = record.Min;
        }
}

void clearFileGroups(TOpenedDataFile& row) {
    row.GroupCounts.fill(0);
    for (std::vector<TConnection>& groups : row.FileGroups) groups.clear();
}

void buildGroups(int row, bool compare) {
    ResetSignalGroups();
    for (const int kind : kOpeningGroupKinds) {
        if (compare) BuildFileSignalGroups(row, kind);
    }
    if (row == 0)
        for (const int kind : kOpeningGroupKinds) BuildSignalGroups(kind);
}

}  // namespace

int32_t CountDelimitedFields(std::string_view text, char delimiter) {
    if (text.empty()) return 0;
    return static_cast<int32_t>(std::count(text.begin(), text.end(), delimiter)) + 1;
}

bool DataFilesCanBeOpened(TOwnerWindow owner, const std::string& fileList) {
    const std::vector<std::string> names = splitFileList(fileList);
    if (names.empty() || names.size() > static_cast<size_t>(INT16_MAX)) return false;
    CandidateDataFileCount = static_cast<int32_t>(names.size());
    for (size_t r = 0; r < names.size(); ++r) GetRawDataFileInfo(owner, names[r], static_cast<int16_t>(r));
    const int32_t count = CandidateDataFileCount;  // 0 once a file of the list failed (each reported)
    bool readable = false;
    for (int32_t i = 0; i < count; ++i) readable = readable || HasDataFileReader(CandidateDataFiles[i].Format);
    if (!readable)
        for (int32_t i = 0; i < count; ++i) refuseUnreadableFormat(owner, CandidateDataFiles[i]);
    closeAllCandidates();
    return readable;
}

bool OpenDataFiles(TOwnerWindow owner, const std::string& fileList, bool compare, bool rebuildGroups) {
    {
        // The live view draws on its own thread and holds the curve data lock while it does: waiting for
        // the lock lets its drawing end, so that only a load or a drawing this opening interrupts refuses it
        // (a command from another program is not lost because a live round was drawing).
        const TCurveDataLock lock = LockCurveData();
        if (CurveLoadBusy.load() || CurveDrawBusy.load()) return false;
    }

    const std::vector<std::string> names = splitFileList(fileList);
    if (names.size() > static_cast<size_t>(INT16_MAX)) {
        WriteLogLine(
            true, std::string(kOpenLogTag), kCodeTooManyFiles,
            std::to_string(names.size()) + " files, at most " + std::to_string(INT16_MAX) + " at once");
        return false;
    }

    // 1. Header facts of every file; a file that fails voids the list, the rest are still identified.
    CandidateDataFileCount = static_cast<int32_t>(names.size());
    for (size_t r = 0; r < names.size(); ++r) GetRawDataFileInfo(owner, names[r], static_cast<int16_t>(r));
    const int32_t count = CandidateDataFileCount;
    sortCandidatesByStartTime(count);

    // 2. The files that can be read, in start-time order.
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < count; ++i) {
        TOpenedDataFile& file = CandidateDataFiles[i];
        if (HasDataFileReader(file.Format))
            kept.push_back(i);
        else
            refuseUnreadableFormat(owner, file);
    }
    if (kept.empty()) {
        closeAllCandidates();
        return false;
    }

    // 3. Their connection sections, read apart from the configuration in use: a damaged one fails the
    // opening before anything is replaced. Files in a row share the earliest file's configuration.
    const size_t sectionCount = compare ? kept.size() : 1;
    std::vector<TFileConfiguration> configurations(sectionCount);
    for (size_t n = 0; n < sectionCount; ++n) {
        std::string problem;
        const TOpenedDataFile& file = CandidateDataFiles[kept[n]];
        if (!ReadFileConfiguration(file, configurations[n], problem)) {
            ReportDamagedConnectionSection(owner, file.FileName);
            closeAllCandidates();
            return false;
        }
    }

    {
        // 4. Publish: the new rows replace the opened files. A live copy or drawing may be in a round: they
        // read the opened files, the slots and the configuration under the curve data lock.
        const TCurveDataLock lock = LockCurveData();
        CloseOpenedDataFiles();
        if (OpenedDataFiles.size() < kept.size()) OpenedDataFiles.resize(kept.size());
        for (size_t n = 0; n < kept.size(); ++n) {
            TOpenedDataFile& candidate = CandidateDataFiles[kept[n]];
            TOpenedDataFile& row = OpenedDataFiles[n];
            CopyDataFileIdentity(candidate, row);
            candidate.Handle = 0;  // the row owns the file now
            clearFileGroups(row);
            row.FileConnections.clear();
        }
        OpenedDataFileCount = static_cast<int32_t>(kept.size());
        FileStartTime = OpenedDataFiles[0].StartTime;

        // 5. Each read row gets its own table; walking down leaves row 0's as the configuration in use.
        for (size_t step = sectionCount; step-- > 0;) {
            TOpenedDataFile& row = OpenedDataFiles[step];
            TFileConfiguration& configuration = configurations[step];
            row.FileConnectionCount = static_cast<int16_t>(configuration.ConnectionCount);
            row.FileConnections = configuration.Connections;
            if (!IsTextHeaderFormat(row.Format)) ApplyConnectionPeriodsToCurveSlots(row.FileConnections);
            if (step == 0) InstallFileConfiguration(std::move(configuration));
            if (rebuildGroups) buildGroups(static_cast<int>(step), compare);
        }

        refreshCurveSlotLimits(compare);
        DataSourceMode = compare ? kDataSourceSideBySide : kDataSourceOnlineCfg;
    }
    // A file cut short (or still being written) is opened for what it holds, and said so.
    ReportEarlyDataFileEnds(owner);
    return true;
}

}  // namespace qor
