#pragma once
// The File menu's and tool bar's pickers: "Open &multi data file..." and "Compare" (the multi-file picker),
// "Search data files" (the search picker), the long-term date range and the time range pickers, and the
// UTC converter of the Setup menu. Each window is made on first use and kept; a picker that ends with OK
// and holds files hands them to the opening with its open mode.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace qor {

class TFormDateRange;
class TFormFileSearch;
class TFormFileSelect;
class TFormTimeRange;
class TfrmUTC;

class TPickerCommands : public QObject {
    Q_OBJECT

public:
    using TOpenFiles = std::function<bool(const std::vector<std::string>& files, int16_t mode)>;
    TPickerCommands(QWidget* window, TOpenFiles open);

    void OpenMultiDataFiles();  // Addnewdatafile1
    void Compare();             // Compare1
    void SearchDataFiles();     // Searchdatafiles1, ToolButton49
    void OpenByDateRange();     // ToolButton64
    void OpenByTimeRange();     // ToolButton65
    void ShowUtc();             // UTC1

    // The pickers once they were opened (null before).
    TFormFileSelect* FileSelect() const;
    TFormFileSearch* FileSearch() const;

private:
    void runFileSelect(int16_t mode);
    void openPicked(const std::vector<std::string>& files, int16_t mode);

    QWidget* window_;
    TOpenFiles open_;
    QPointer<TFormFileSelect> fileSelect_;
    QPointer<TFormFileSearch> fileSearch_;
    QPointer<TFormDateRange> dateRange_;
    QPointer<TFormTimeRange> timeRange_;
    QPointer<TfrmUTC> utc_;
};

}  // namespace qor
