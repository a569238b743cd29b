#pragma once
// The area pop-up's commands on the loaded curves: the "Export data" submenu (the cursor range, the whole
// range and the whole range within a value band, each as CSV or as a data file), the same-compare
// collection ("Add x1~x2 to same compare data", "Save same compare data to data file..."), the time shifts
// ("Cut this area data before x1", "Curve span...") and "Copy view and statistics". The writing runs on a
// thread of its own behind a progress dialog that can cancel; a cancelled or failed write leaves no file.
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "curves/commands/AreaTimeShift.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/WorkProgress.h"

class QMenu;
class QWidget;

namespace qor {

class TPanelA;

class TAreaDataMenus : public QObject {
    Q_OBJECT

public:
    struct TContext {
        QWidget* Window = nullptr;
        TPanelA* Panel = nullptr;
        TOwnerWindow Owner = 0;
    };
    explicit TAreaDataMenus(TContext context);

    // The items at the end of the area pop-up.
    void AddAreaPopupItems(QMenu* popup);

    // The six export commands; `file` as the save dialog returned it.
    void x1x2asExcel1Click();
    void AllasExcel1Click();
    void AllwithasExcel1Click();
    void x1x2asBinary1Click();
    void AllasBinary1Click();
    void AllwithasBinary1Click();
    // The writers: true when the file was written (its extension is added when missing).
    bool ExportAreaCsv(const std::string& file, bool band, double lower, double upper, double endTime,
                       double startTime);
    bool ExportAreaBinary(const std::string& file, double startTime, double endTime);
    bool ExportAreaBinaryAll(const std::string& file, bool band, double lower, double upper);

    void Addsamecomparedata1Click();
    void Savesamecomparedatatodatafile1Click();
    void Cutthisareadatabeforex11Click();
    void Curvespan1Click();
    void Copyviewandstaticgrid1Click();

    // What the commands ask the user; tests replace them. An empty file name or no value is a cancel.
    std::function<std::string(const QString& title, const QString& filter)> ChooseSaveFile;
    // The "within range" exports: asks for the value band and the file for the reference curve's label,
    // then writes through `write` (csv, file, lower, upper); a cancel writes nothing.
    using TBandExport = std::function<void(bool csv, const std::string& file, double lower, double upper)>;
    std::function<void(const QString& label, bool csv, const TBandExport& write)> AskBandExport;
    // The span in ms and its direction.
    std::function<std::optional<std::pair<double, TShiftDirection>>()> AskSpan;
    std::function<std::string(const QString& title, TWorkProgress& progress,
                              const std::function<void()>& work)>
        RunInBackground;

private:
    struct TWriteOutcome {
        bool Ok = false;
        bool Cancelled = false;
        bool NoSamples = false;  // nothing to write: Error says so, no file was made
        std::string Error;
    };
    bool RunWrite(const std::string& target, const std::function<TWriteOutcome(TWorkProgress&)>& write);
    void CursorExport(bool csv);
    void WholeExport(bool csv);
    void BandExport(bool csv);
    std::string SaveFile(LangSection section, int key, bool csv);
    void ShowBox(const std::string& text) const;
    void EndCommand() const;

    TContext context_;
    std::string lastExportFolder_;
};

}  // namespace qor
