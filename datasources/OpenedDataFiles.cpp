/*
 * Keeps the tables of opened and candidate data files, closes their handles and looks up
 * connections and channels. Each table has a separate row count that may differ from the vector's
 * size, so the lookups check both. The data source mode decides whether a channel comes from the
 * shared Connections table or from the opened row's own one.
 */
#include "datasources/OpenedDataFiles.h"

#include <unistd.h>

#include <algorithm>

namespace qor {

std::vector<TOpenedDataFile> OpenedDataFiles;
int32_t OpenedDataFileCount = 0;
std::vector<TOpenedDataFile> CandidateDataFiles;
int32_t CandidateDataFileCount = 0;
int16_t DataSourceMode = kDataSourceNone;
double FileStartTime = 0;

namespace {

// Both 0 and -1 stand for no open file, so neither is passed to close.
bool holdsHandle(const TOpenedDataFile& file) {
    return file.Handle != 0 && file.Handle != -1;
}

// Closes the entry's file (a failing close is ignored) and clears what identifies it.
void closeAndClear(TOpenedDataFile& file) {
    if (holdsHandle(file)) ::close(file.Handle);
    // A cleared handle makes a second close of the same entry harmless. The connection table and
    // the fields not named here keep their old values.
    file.Handle = 0;
    file.FileName.clear();
    file.StartTime = 0;
    file.Format = 0;
    file.FileConnectionCount = 0;
    file.GroupCounts.fill(0);
}

// The opened row, or null for a row outside 0..OpenedDataFileCount-1 (or beyond the array).
const TOpenedDataFile* openedRow(int row) {
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return nullptr;
    return &OpenedDataFiles[row];
}

}  // namespace

// Copies the handle's number without duplicating the descriptor, so both entries then refer to one
// open file. The connection table and group counts are not copied.
void CopyDataFileIdentity(const TOpenedDataFile& from, TOpenedDataFile& to) {
    to.Handle = from.Handle;
    to.FileName = from.FileName;
    to.StartTime = from.StartTime;
    to.Format = from.Format;
    to.FileConnectionCount = from.FileConnectionCount;
    to.ListIndex = from.ListIndex;
    to.FrameCount = from.FrameCount;
    to.HeaderStart = from.HeaderStart;
    to.Clock = from.Clock;
    to.RealtimeClock = from.RealtimeClock;
}

void CloseOpenedDataFiles() {
    // A negative count closes nothing, and a count of 5 over 3 rows closes 3.
    const size_t rows = std::min<size_t>(std::max(OpenedDataFileCount, 0), OpenedDataFiles.size());
    for (size_t row = 0; row < rows; ++row) closeAndClear(OpenedDataFiles[row]);
    OpenedDataFileCount = 0;
}

void CloseCandidateDataFiles() {
    if (CandidateDataFileCount <= 0) return;
    // Goes through the whole array, not just the counted rows, but only when the count is above
    // zero.
    for (TOpenedDataFile& file : CandidateDataFiles) closeAndClear(file);
    CandidateDataFileCount = 0;
}

// Connections and channels are numbered from 1. The row matters only in side-by-side mode. On
// false the outputs stay untouched; on true they point into the tables, so they hold only until
// those vectors are resized.
bool GetChannelRecord(int row, int connectionIndex, int channel, TChannelRecord** channelRecord,
                      TConnection** connection) {
    if (connectionIndex <= 0 || channel <= 0) return false;
    std::vector<TConnection>* table = &Connections;
    if (DataSourceMode == kDataSourceSideBySide) {
        const TOpenedDataFile* file = openedRow(row);
        if (file == nullptr) return false;
        table = &OpenedDataFiles[row].FileConnections;
    }
    if (static_cast<size_t>(connectionIndex) >= table->size()) return false;
    TConnection& found = (*table)[connectionIndex];
    if (static_cast<size_t>(channel) >= found.Channels.size()) return false;
    if (channelRecord != nullptr) *channelRecord = &found.Channels[channel];
    if (connection != nullptr) *connection = &found;
    return true;
}

int16_t FindFileConnectionIndex(int row, int32_t number) {
    const TOpenedDataFile* file = openedRow(row);
    if (file == nullptr || file->FileConnectionCount <= 0 || file->FileConnections.empty()) return 0;
    // Entry 0 is not searched, which leaves 0 free to mean not found. With a count of 4 and 4
    // elements the last index is 3.
    const size_t last = std::min<size_t>(file->FileConnectionCount, file->FileConnections.size() - 1);
    for (size_t k = 1; k <= last; ++k)
        if (file->FileConnections[k].Number == number) return static_cast<int16_t>(k);
    return 0;
}

}  // namespace qor
