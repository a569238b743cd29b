/*
 * Adds the data commands to an area's popup menu: exports as CSV or binary, collecting and saving
 * compare data, cutting and shifting curves, and copying the view as a picture. An export asks for
 * a file, takes its filter from the panel's globals and ends in RunWrite, which runs the build and
 * the write behind a progress dialog and reports a failure. The dialogs and the background run are
 * reached through function members that the constructor fills, so the commands depend only on
 * their results. CurveLoadBusy is shared with the loaders and the drawing: RunWrite raises it for
 * the time of a write, and EndCommand clears it.
 */
#include "app/AreaDataMenus.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include <algorithm>

#include "app/LanguageSwitch.h"
#include "app/MainWindowGlobals.h"
#include "app/ViewPictures.h"
#include "app/WorkProgressDialog.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/commands/AreaDataExport.h"
#include "curves/commands/SameCompareData.h"
#include "curves/commands/ViewStatisticsPicture.h"
#include "curves/dialogs/AreaValueDialogs.h"
#include "curves/dialogs/ViewDialogOpeners.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CsvExportTable.h"
#include "datasources/DataExport.h"
#include "datasources/DataFileWriter.h"
#include "datasources/OnlineState.h"
#include "datasources/OutputFromInput.h"
#include "datasources/ViewRange.h"
#include "model/FileDialogTexts.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kAreaBoxCaptionKey = 0;   // Message 0 "System information"
constexpr int kCreateFailedKey = 1;     // Message 1 "Cannot create file!"
constexpr int kSwitchCursorsKey = 34;   // Message 34 "Please switch x1 and x2 on!"
constexpr int kNotStringKey = 282;      // Label 282 "The first curve cannot be a string!"
constexpr int kSpanTitleKey = 787;      // Label 787 "Span area curves"
constexpr int kNoCompareDataKey = 899;  // Label 899 "Same compare data is not selected!"
constexpr int kSaveCompareKey = 900;    // Label 900 "Export same compare data(x1~x2) as"

// One export item of the submenu: its component, the title of its save dialog, whether it writes CSV.
struct TAreaExportItem {
    const char* Component;
    LangSection TitleSection;
    int TitleKey;
    void (TAreaDataMenus::*Run)();
};

// Keys 32 to 35 appear again in CursorExport and WholeExport as titles of the save dialog, so a
// changed key has to be changed there too.
constexpr TAreaExportItem kAreaExportItems[] = {
    {"x1x2asExcel1", LangSection::Popu, 32, &TAreaDataMenus::x1x2asExcel1Click},
    {"AllasExcel1", LangSection::Popu, 34, &TAreaDataMenus::AllasExcel1Click},
    {"AllwithasExcel1", LangSection::Label, 435, &TAreaDataMenus::AllwithasExcel1Click},
    {"x1x2asBinary1", LangSection::Popu, 33, &TAreaDataMenus::x1x2asBinary1Click},
    {"AllasBinary1", LangSection::Popu, 35, &TAreaDataMenus::AllasBinary1Click},
    {"AllwithasBinary1", LangSection::Label, 436, &TAreaDataMenus::AllwithasBinary1Click},
};

// Captions are taken from language 0, not from CurrentLang.
QString DesignCaption(LangSection section, int key, const char* suffix = "") {
    return toQString(LangText(0, section, key) + suffix, 0);
}

// The earlier and the later time at the two cursors over the panel's view.
std::pair<double, double> CursorViewTimes() {
    // Times are worked out from the cursors' pixel columns and then sorted, because the user may
    // drag x1 to the right of x2: x1 at 12.5 and x2 at 3.0 give {3.0, 12.5}.
    const TViewWindow view = ViewRangeNow();
    const double t1 = CursorColumnTime(view.Begin, view.End, CursorX1PlotX, PlotWidth);
    const double t2 = CursorColumnTime(view.Begin, view.End, CursorX2PlotX, PlotWidth);
    return {std::min(t1, t2), std::max(t1, t2)};
}

// Copies the export step, the selected area and the data mode out of the globals when the command
// is given, so the later work uses these values even if the globals change meanwhile. Lower and
// upper are stored in either case; the band flag tells whether they are meant to count.
TAreaSampleFilter AreaFilter(bool band, double lower, double upper) {
    TAreaSampleFilter filter;
    filter.Step = ExportStep;
    filter.ValueBand = band;
    filter.Lower = lower;
    filter.Upper = upper;
    filter.ReferenceArea = SelectedArea;
    filter.RealtimeData = RealtimeDataMode;
    return filter;
}

}  // namespace

TAreaDataMenus::TAreaDataMenus(TContext context) : QObject(context.Window), context_(std::move(context)) {
    // A cancelled dialog gives an empty string, which the callers take as "no file". Names cross
    // between Qt and std::string through encodeName and decodeName, so both directions have to
    // stay a matching pair.
    ChooseSaveFile = [this](const QString& title, const QString& filter) {
        TSaveFileDialog dialog(context_.Window);
        if (!lastExportFolder_.empty())
            dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(lastExportFolder_)));
        dialog.setNameFilter(filter);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    };
    // The range dialog asks for the band and then for the file, and hands both to the export.
    AskBandExport = [this](const QString& label, bool csv, const TBandExport& write) {
        // The dialog is held by reference and outlives this call, so label, mode and callback are
        // set anew each time.
        TFormRange& dialog = RangeDialog(context_.Window);
        dialog.Label3->setText(label);
        dialog.Mode = csv ? 1 : 0;
        dialog.Export = write;
        dialog.exec();
        // The callback captures the caller's objects; clearing it keeps the dialog from holding on
        // to them after it has closed.
        dialog.Export = nullptr;
    };
    // No value means the user cancelled, which differs from a span of 0.
    AskSpan = [this]() -> std::optional<std::pair<double, TShiftDirection>> {
        TfrmSpan& dialog = SpanDialog(context_.Window);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return std::make_pair(dialog.Span, dialog.RadioButton1->isChecked() ? TShiftDirection::Earlier
                                                                            : TShiftDirection::Later);
    };
    // The returned text is a failure message; RunWrite takes an empty one as a run that went
    // through.
    RunInBackground = [this](const QString& title, TWorkProgress& progress,
                             const std::function<void()>& work) {
        return RunWithProgressDialog(context_.Window, title, progress, work);
    };
}

void TAreaDataMenus::AddAreaPopupItems(QMenu* popup) {
    if (popup == nullptr) return;
    // The component name becomes the action's object name, so the action can be found by it
    // independently of its caption.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TAreaDataMenus::*run)()) {
        QAction* action = menu->addAction(caption, this, run);
        action->setObjectName(name);
    };
    popup->addSeparator();
    QMenu* exports = popup->addMenu(DesignCaption(LangSection::Popu, 31));
    exports->menuAction()->setObjectName("Exportanalysisdata1");
    for (const TAreaExportItem& export_ : kAreaExportItems)
        item(exports, export_.Component, DesignCaption(export_.TitleSection, export_.TitleKey, "..."),
             export_.Run);
    item(popup, "Addsamecomparedata1", DesignCaption(LangSection::Label, 442),
         &TAreaDataMenus::Addsamecomparedata1Click);
    item(popup, "Savesamecomparedatatodatafile1", DesignCaption(LangSection::Label, 443, "..."),
         &TAreaDataMenus::Savesamecomparedatatodatafile1Click);
    item(popup, "Cutthisareadatabeforex11", DesignCaption(LangSection::Label, 485),
         &TAreaDataMenus::Cutthisareadatabeforex11Click);
    item(popup, "Curvespan1", DesignCaption(LangSection::Label, kSpanTitleKey, "..."),
         &TAreaDataMenus::Curvespan1Click);
    item(popup, "Copyviewandstaticgrid1", DesignCaption(LangSection::Label, 406),
         &TAreaDataMenus::Copyviewandstaticgrid1Click);
}

void TAreaDataMenus::ShowBox(const std::string& text) const {
    ShowMessageBox(context_.Owner, MessageBoxText(LangSection::Message, kAreaBoxCaptionKey), text);
}

// Qt stacks override cursors, and one restore undoes only the latest, so the loop runs until the
// stack is empty. Commands that set the wait cursor themselves, such as Addsamecomparedata1Click,
// rely on this to get the normal one back. The busy flag ends as false whatever it was before,
// whereas RunWrite puts the earlier value back.
void TAreaDataMenus::EndCommand() const {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    QCursor::setPos(QCursor::pos());
    CurveLoadBusy = false;
}

// Remembers the folder only when a file was chosen, so a cancelled dialog keeps the earlier one.
// After "/data/run/a.csv" the next dialog starts in "/data/run".
std::string TAreaDataMenus::SaveFile(LangSection section, int key, bool csv) {
    const std::string file =
        ChooseSaveFile(TitleText(section, key), FileKindFilter({csv ? "csv" : "dat"}));
    if (!file.empty())
        lastExportFolder_ =
            QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray::fromStdString(file))).absolutePath())
                .toStdString();
    return file;
}

// The common path of the file writes here. Expects the target with its final extension, since the
// check against opened files has to see the name that is really written. Returns true only when
// the writer reported success.
bool TAreaDataMenus::RunWrite(const std::string& target,
                              const std::function<TWriteOutcome(TWorkProgress&)>& write) {
    // Comes before the cursor and the busy flag are touched, so a refusal can return without
    // undoing anything.
    if (const std::string refusal = OutputReplacesOpenedFile(target); !refusal.empty()) {
        ShowBox(refusal);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The exchange sets the flag and fetches its old value in one step; the old value is put back
    // after the run.
    const bool wasBusy = CurveLoadBusy.exchange(true);  // loaders and drawing stay away from the curves
    TWorkProgress progress;
    TWriteOutcome outcome;
    // The work refers to progress, outcome and write on this stack frame, so RunInBackground must
    // not return before the work has ended.
    const std::string failure =
        RunInBackground(QString::fromStdString(target), progress, [&] { outcome = write(progress); });
    CurveLoadBusy = wasBusy;
    QApplication::restoreOverrideCursor();
    // A failure of the run itself takes the place of any error text the writer left.
    if (!failure.empty()) outcome.Error = failure;
    // A cancel is the user's own choice and shows no box. Missing samples are told in their own
    // words alone; any other failure gets the general text with the reason behind it, as in
    // "Cannot create file! disk full".
    if (!outcome.Ok && !outcome.Cancelled)
        ShowBox(ShownFileName(target) + "\r\r" +
                (outcome.NoSamples ? outcome.Error
                                   : MessageBoxText(LangSection::Message, kCreateFailedKey) +
                                         (outcome.Error.empty() ? "" : " " + outcome.Error)));
    return outcome.Ok;
}

// Mind the order of the times: the end comes before the start here, while ExportAreaBinary takes
// the start first. Both are plain doubles, so the compiler does not notice a swap.
bool TAreaDataMenus::ExportAreaCsv(const std::string& file, bool band, double lower, double upper,
                                   double endTime, double startTime) {
    const std::string target = WithExtension(file, ".csv");
    const TAreaSampleFilter filter = AreaFilter(band, lower, upper);
    return RunWrite(target, [&](TWorkProgress& progress) {
        // Only building the table runs inside TakenWithCurveData; the slower write then works on
        // the finished table without touching the curves.
        const TCsvTable table =
            TakenWithCurveData([&] { return BuildAreaCsvTable(filter, startTime, endTime); });
        const TCsvWriteResult result = WriteCsvTable(target, table, &progress);
        return TWriteOutcome{result.Ok, result.Cancelled, result.NoSamples, result.Error};
    });
}

bool TAreaDataMenus::ExportAreaBinary(const std::string& file, double startTime, double endTime) {
    const std::string target = WithExtension(file, ".dat");
    TAreaSampleFilter filter = AreaFilter(false, 0, 0);
    // The span travels in the filter here, while the CSV road hands it to the table builder as
    // arguments.
    filter.TimeWindow = true;
    filter.Start = startTime;
    filter.End = endTime;
    // The file's time begins at the start of the span, not at the start of the loaded data.
    const TAreaDataFileOptions options{startTime, ExportTimeBase, WriterFrameCount};
    return RunWrite(target, [&](TWorkProgress& progress) {
        const TImportData data = TakenWithCurveData([&] { return BuildAreaDataFile(filter, options); });
        const TImportWriteResult result = WriteExportDataFile(target, data, &progress);
        return TWriteOutcome{result.Ok, result.Cancelled, result.NoSamples, result.Error};
    });
}

// Sets no time window, so the filter limits the samples by the value band at most, and the file's
// time begins at DataBeginTime.
bool TAreaDataMenus::ExportAreaBinaryAll(const std::string& file, bool band, double lower, double upper) {
    const std::string target = WithExtension(file, ".dat");
    const TAreaSampleFilter filter = AreaFilter(band, lower, upper);
    const TAreaDataFileOptions options{DataBeginTime, ExportTimeBase, WriterFrameCount};
    return RunWrite(target, [&](TWorkProgress& progress) {
        const TImportData data = TakenWithCurveData([&] { return BuildAreaDataFile(filter, options); });
        const TImportWriteResult result = WriteExportDataFile(target, data, &progress);
        return TWriteOutcome{result.Ok, result.Cancelled, result.NoSamples, result.Error};
    });
}

// Exports the span between the two cursors and needs them switched on. The early returns skip
// EndCommand because nothing has been changed yet; in the busy case it would also clear a flag
// that belongs to other work.
void TAreaDataMenus::CursorExport(bool csv) {
    if (CurveLoadBusy) return;
    if (ShowX1X2 == 0) {
        ShowBox(MessageBoxText(LangSection::Message, kSwitchCursorsKey));
        return;
    }
    const std::string file = SaveFile(LangSection::Popu, csv ? 32 : 33, csv);
    if (!file.empty()) {
        // The view and the cursors are read after the save dialog has closed, so the span matches
        // their state at that moment.
        const TViewWindow view = ViewRangeNow();
        // The globals keep x1 and x2 as they stand, unsorted, and
        // Savesamecomparedatatodatafile1Click later uses CursorX1Time; the export itself takes the
        // sorted pair.
        CursorX1Time = CursorColumnTime(view.Begin, view.End, CursorX1PlotX, PlotWidth);
        CursorX2Time = CursorColumnTime(view.Begin, view.End, CursorX2PlotX, PlotWidth);
        const auto [start, end] = CursorViewTimes();
        if (csv)
            ExportAreaCsv(file, false, 0, 0, end, start);
        else
            ExportAreaBinary(file, start, end);
    }
    EndCommand();
}

void TAreaDataMenus::WholeExport(bool csv) {
    if (CurveLoadBusy) return;
    const std::string file = SaveFile(LangSection::Popu, csv ? 34 : 35, csv);
    if (!file.empty()) {
        if (csv)
            ExportAreaCsv(file, false, 0, 0, DataEndTime, DataBeginTime);
        else
            ExportAreaBinaryAll(file, false, 0, 0);
    }
    // Reached after a cancelled dialog as well, so cursor and busy flag are reset in either case.
    EndCommand();
}

// The band refers to the first curve of the selected area, so an empty first slot ends the command
// silently. A text curve is refused because its values cannot be compared with numeric limits.
void TAreaDataMenus::BandExport(bool csv) {
    const TCurveSlot* first = CurveSlotAt(SelectedArea, 1);
    if (first == nullptr || !IsCurveSlotUsed(*first)) return;
    if (first->ValueKind == kSignalKindText) {
        ShowBox(first->Name.str() + "\r\r" + MessageBoxText(LangSection::Label, kNotStringKey));
        return;
    }
    // Connection 2, channel 15 and the name Force give "[2:15]Force".
    const std::string label = "[" + std::to_string(first->ConnectionNumber) + ":" +
                              std::to_string(first->ChannelNumber) + "]" + first->Name.str();
    // The format comes from the dialog's asCsv when it calls back, not from the csv given here,
    // which only presets the mode.
    AskBandExport(toQString(label, CurrentLang, UiCharset), csv,
                  [this](bool asCsv, const std::string& file, double lower, double upper) {
                      if (asCsv)
                          ExportAreaCsv(file, true, lower, upper, DataEndTime, DataBeginTime);
                      else
                          ExportAreaBinaryAll(file, true, lower, upper);
                  });
    EndCommand();
}

void TAreaDataMenus::x1x2asExcel1Click() {
    CursorExport(true);
}
void TAreaDataMenus::x1x2asBinary1Click() {
    CursorExport(false);
}
void TAreaDataMenus::AllasExcel1Click() {
    WholeExport(true);
}
void TAreaDataMenus::AllasBinary1Click() {
    WholeExport(false);
}
void TAreaDataMenus::AllwithasExcel1Click() {
    BandExport(true);
}
void TAreaDataMenus::AllwithasBinary1Click() {
    BandExport(false);
}

void TAreaDataMenus::Addsamecomparedata1Click() {
    if (CurveLoadBusy) return;
    if (ShowX1X2 == 0) {
        ShowBox(MessageBoxText(LangSection::Message, kSwitchCursorsKey));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto [t1, t2] = CursorViewTimes();
    // Connections is read from entry 1, so the size has to be at least 2 besides a count of at
    // least 1; otherwise the set gets an empty note.
    const std::string note =
        ConnectionCount >= 1 && Connections.size() > 1 ? Connections[1].Note : std::string();
    // The samples are picked from the loaded curves, hence the call inside TakenWithCurveData.
    TakenWithCurveData([&] { SameCompareCollection.AddSet(t1, t2, note, RealtimeDataMode); });
    EndCommand();
}

void TAreaDataMenus::Savesamecomparedatatodatafile1Click() {
    if (SameCompareCollection.empty()) {
        ShowBox(MessageBoxText(LangSection::Label, kNoCompareDataKey));
        return;
    }
    const std::string file = SaveFile(LangSection::Label, kSaveCompareKey, false);
    if (file.empty()) return;
    const std::string target = WithExtension(file, ".dat");
    // Built before the write and outside TakenWithCurveData, since it draws on the sets already
    // collected and not on the loaded curves.
    const TImportData data = SameCompareCollection.DataFile(CursorX1Time, ExportTimeBase, WriterFrameCount);
    // The collection is emptied only after a successful write; a refused, cancelled or failed one
    // keeps the sets for another try.
    if (RunWrite(target, [&](TWorkProgress& progress) {
            const TImportWriteResult result = WriteExportDataFile(target, data, &progress);
            return TWriteOutcome{result.Ok, result.Cancelled, result.NoSamples, result.Error};
        }))
        SameCompareCollection.clear();
    EndCommand();
}

void TAreaDataMenus::Cutthisareadatabeforex11Click() {
    // The cut comes first in the condition, so it is carried out even without a panel; only the
    // refresh depends on both.
    if (CutAreaBeforeX1(SelectedArea, RealtimeDataMode) && context_.Panel != nullptr)
        context_.Panel->AllRefresh();
}

void TAreaDataMenus::Curvespan1Click() {
    // The area is checked before it serves as an index, and only an area in the standard time view
    // can be shifted.
    if (!IsValidArea(SelectedArea) || AreaSettings[static_cast<size_t>(SelectedArea)].StandardTimeView == 0)
        return;
    const auto span = AskSpan();
    if (!span) return;
    // Span and direction go on as the dialog gave them; the panel is redrawn only if the shift
    // reports a change.
    if (SpanAreaCurves(SelectedArea, span->first, span->second, RealtimeDataMode) &&
        context_.Panel != nullptr)
        context_.Panel->AllRefresh();
}

void TAreaDataMenus::Copyviewandstaticgrid1Click() {
    if (context_.Panel == nullptr) return;
    // The panel's current size is passed along with the picture, and the statistics grid is read
    // at the moment of the command.
    PutPictureOnClipboard(
        ViewAndStatisticsPicture(WholePanelPicture(), context_.Panel->size(), StatisticsGridTable()));
}

}  // namespace qor
