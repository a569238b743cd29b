/*
 * Shows the export window and runs the export of the ticked channels to a binary or a CSV file.
 * Each showing passes through FormShow, which renews the texts and rebuilds the tree only when the
 * connections have changed. A button click goes through ExportCondition, the choice of a file and
 * RunExport, which gathers a job from the widgets and gives the writing to RunInBackground.
 * CurveLoadBusy is shared with the rest of the program: it refuses an export while set and is held
 * during the writing.
 */
#include "app/ExportWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/LanguageSwitch.h"
#include "app/WorkProgressDialog.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/OutputFromInput.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Keys are numbered within their language section, so each must be used with the section its
// remark names; the same number elsewhere is another text.
constexpr int kExportCaptionKey = 89;   // Label 89 "Export data from opened file"
constexpr int kBinaryButtonKey = 90;    // Label 90 "&Binary(.dat) Export"
constexpr int kCsvButtonKey = 91;       // Label 91 "&Excel(.csv) Export"
constexpr int kWithTimeStampKey = 287;  // Label 287 "With time stamp"
constexpr int kExitKey = 21;            // File 21 "E&xit"
constexpr int kCollapseKey = 42;        // Popu 42 "&Collapse Tree"
constexpr int kCsvTitleKey = 17;        // File 17 "Export a&ll analysis data as Excel"
constexpr int kBinaryTitleKey = 19;     // File 19 "Export all analysis data as Binary(.dat)"
constexpr int kBoxCaptionKey = 0;       // Message 0 "System information"
constexpr int kCannotCreateKey = 1;     // Message 1 "Cannot create file!"
constexpr int kOpenFilesKey = 11;       // Message 11 "Please open one or multiple data files!"
constexpr int kLowerVersionKey = 12;    // Message 12 "The lower version data file cannot be supported!"
constexpr int kFileVersionKey = 898;    // Label 898 "Data file version : %d"
constexpr int kTickChannelsKey = 886;   // Label 886 "Please tick the channels to export!"
constexpr int kLeftOutKey = 887;        // Label 887 "A data file holds %d channels at most: %d ... left out."
constexpr int kExportWindowWidth = 420;
constexpr int kExportWindowHeight = 520;

// Every text of the window in the chosen language, whatever the system's own: every language of the table
// shows at the widget edge.
QString ExportWindowText(LangSection section, int key) {
    return toQString(LangText(section, key), CurrentLang, UiCharset);
}

}  // namespace

// Creates the widgets without their language texts, which FormShow sets, and fills ChooseSaveFile
// and RunInBackground with the real dialogs. Both are called through these members, so another
// function can be put in their place.
TfrmExport::TfrmExport(QWidget* parent, TOwnerWindow owner) : QDialog(parent), owner_(owner) {
    setObjectName("frmExport");
    resize(kExportWindowWidth, kExportWindowHeight);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    root_ = new QTreeWidgetItem(tree_, {QStringLiteral("QOR")});
    collapseAction_ = new QAction(tree_);
    collapseAction_->setObjectName("Collapsetree1");
    tree_->addAction(collapseAction_);
    connect(collapseAction_, &QAction::triggered, this, &TfrmExport::Collapsetree1Click);
    // A tick the user sets by the check box spreads over the tree as the export's ticking wants it.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // The signal also comes for changes of text or data. Only a box that disagrees with the
        // stored state is a click by the user; a number channel at state 2 with a checked box is
        // one, and the toggle brings it to 8.
        if (item->checkState(0) == (IsExportNodeTicked(item) ? Qt::Checked : Qt::Unchecked)) return;
        // Without the blocker the toggle would call this handler again: SetNodeState writes the
        // state before the box, and that moment looks just like another click.
        const QSignalBlocker blocker(tree_);
        item->setCheckState(0, IsExportNodeTicked(item) ? Qt::Checked : Qt::Unchecked);
        ToggleTreeViewCheckBoxes(item);
    });
    withTimeStamps_ = new QCheckBox(this);
    withTimeStamps_->setObjectName("CheckBox1");
    binaryButton_ = new QPushButton(this);
    binaryButton_->setObjectName("BitBtn1");
    csvButton_ = new QPushButton(this);
    csvButton_->setObjectName("BitBtn2");
    exitButton_ = new QPushButton(this);
    exitButton_->setObjectName("BitBtn3");
    connect(binaryButton_, &QPushButton::clicked, this, &TfrmExport::BitBtn1Click);
    connect(csvButton_, &QPushButton::clicked, this, &TfrmExport::BitBtn2Click);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(binaryButton_);
    buttons->addWidget(csvButton_);
    buttons->addWidget(exitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(withTimeStamps_);
    layout->addLayout(buttons);

    ChooseSaveFile = [this](const QString& title, const QString& filter) {
        TSaveFileDialog dialog(this);
        dialog.setNameFilter(filter);
        dialog.setWindowTitle(title);
        // An empty name stands for a cancelled dialog, and the click handlers then export nothing.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    };
    // A text that comes back non-empty is taken by RunExport as the reason of a failure.
    RunInBackground = [this](const QString& title, TWorkProgress& progress,
                             const std::function<void()>& work) {
        return RunWithProgressDialog(this, title, progress, work);
    };
}

// Runs FormShow at each showing, so a language or a set of files changed since the last time
// appears.
void TfrmExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmExport::FormShow() {
    QFont font = this->font();
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    setWindowTitle(ExportWindowText(LangSection::Label, kExportCaptionKey));
    withTimeStamps_->setText(ExportWindowText(LangSection::Label, kWithTimeStampKey));
    binaryButton_->setText(ExportWindowText(LangSection::Label, kBinaryButtonKey));
    csvButton_->setText(ExportWindowText(LangSection::Label, kCsvButtonKey));
    exitButton_->setText(ExportWindowText(LangSection::File, kExitKey));
    collapseAction_->setText(ExportWindowText(LangSection::Popu, kCollapseKey));
    // Time stamps are offered for realtime data only. Disabling does not clear a tick set earlier,
    // so Job asks for both the tick and the enabled state.
    withTimeStamps_->setEnabled(RealtimeDataMode);
    // The first showing needs built_: with no connections an empty snapshot already matches, and
    // the root would never receive its state.
    if (!built_ || !snapshot_.matches()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Resetting a ticked root from 11 to 5 leaves its box checked for a moment, which the
        // itemChanged handler would take for a click in the middle of the build.
        const QSignalBlocker blocker(tree_);
        snapshot_.take();
        BuildExportTree(root_);
        built_ = true;
        QApplication::restoreOverrideCursor();
    }
    // The root names the files the channels are read from.
    QStringList names;
    // Bounded by the count and by the vector's size, since the two are separate variables.
    for (int row = 0; row < OpenedDataFileCount && static_cast<size_t>(row) < OpenedDataFiles.size(); ++row)
        names << QFileInfo(QFile::decodeName(QByteArray::fromStdString(OpenedDataFiles[row].FileName)))
                     .fileName();
    {
        const QSignalBlocker blocker(tree_);
        root_->setText(0, names.isEmpty() ? QStringLiteral("QOR") : names.join(QStringLiteral(", ")));
    }
    tree_->setFocus();
}

void TfrmExport::ShowBox(const std::string& text) const {
    ShowMessageBox(owner_, LangText(LangSection::Message, kBoxCaptionKey), text);
}

// The checks run in a fixed order and the first that fails ends them: a load in progress (refused
// without a box), no opened file, the format, no ticked channel. Only the first opened file's
// format is tested.
bool TfrmExport::ExportCondition() {
    if (CurveLoadBusy) return false;
    if (OpenedDataFileCount <= 0 || OpenedDataFiles.empty()) {
        ShowBox(LangText(LangSection::Message, kOpenFilesKey));
        return false;
    }
    const TOpenedDataFile& first = OpenedDataFiles.front();
    if (!IsExportableFormat(first.Format)) {
        // The text comes from a language file: its "%d" is replaced, never used as a format.
        std::string version = LangText(LangSection::Label, kFileVersionKey);
        // Only the first "%d" is replaced, so format 5 gives "Data file version : 5"; a text
        // without the mark is shown as it stands.
        const size_t at = version.find("%d");
        if (at != std::string::npos) version.replace(at, 2, std::to_string(first.Format));
        ShowBox(ShownFileName(first.FileName) + "\r\r" + version + "\r\r" +
                LangText(LangSection::Message, kLowerVersionKey));
        return false;
    }
    // Every export button comes here first, by a click or by Enter on the default button alike.
    if (TickedExportChannels(root_).empty()) {
        ShowBox(LangText(LangSection::Label, kTickChannelsKey));
        return false;
    }
    return true;
}

// Reads the tree and the check box once, before the work starts, so the work itself touches no
// widget. The ticks are turned into channels anew here, not kept from ExportCondition.
TDataExportJob TfrmExport::Job() const {
    TDataExportJob job;
    job.Channels = TickedExportChannels(root_);
    job.Step = ExportStep;
    job.FileStartTime = FileStartTime;
    job.RealtimeData = RealtimeDataMode;
    job.WithTimeStamps = withTimeStamps_->isChecked() && withTimeStamps_->isEnabled();
    job.FrameCount = WriterFrameCount;
    job.Owner = reinterpret_cast<void*>(owner_);
    return job;
}

bool TfrmExport::RunExport(const std::string& fileName, bool binary) {
    // The extension is settled first, because the check against the opened files must see the name
    // that will really be written.
    const std::string target = WithExtension(fileName, binary ? ".dat" : ".csv");
    // Refused before CurveLoadBusy is set, so this early return leaves no flag behind.
    if (const std::string refusal = OutputReplacesOpenedFile(target); !refusal.empty()) {
        ShowBox(refusal);
        return false;
    }
    const TDataExportJob job = Job();
    CurveLoadBusy = true;  // loaders and drawing keep away from the files and time lists meanwhile
    TWorkProgress progress;
    std::string error;
    bool written = false;
    bool cancelled = false;
    bool noSamples = false;
    // The work captures the locals by reference, so RunInBackground must not return before the
    // work has ended. The results are read only after that.
    const std::string failure = RunInBackground(windowTitle(), progress, [&] {
        if (binary) {
            const TImportWriteResult result = ExportChannelsBinary(job, target, &progress);
            written = result.Ok;
            cancelled = result.Cancelled;
            noSamples = result.NoSamples;
            error = result.Error;
        } else {
            const TCsvWriteResult result = ExportChannelsCsv(job, target, &progress);
            written = result.Ok;
            cancelled = result.Cancelled;
            noSamples = result.NoSamples;
            error = result.Error;
        }
    });
    // Cleared before any box appears, so loading is not held up while the user reads it.
    CurveLoadBusy = false;
    // A failure of the run itself takes the place of whatever reason the writer left.
    if (!failure.empty()) error = failure;
    // A cancelled export ends without a box. Without samples the writer's own text stands alone;
    // otherwise "Cannot create file!" comes first and the reason, if there is one, follows after a
    // blank.
    if (!written && !cancelled)
        ShowBox(ShownFileName(target) + "\r\r" +
                (noSamples ? error
                           : LangText(LangSection::Message, kCannotCreateKey) +
                                 (error.empty() ? "" : " " + error)));
    // The data file holds so many channels: the rest of the ticked ones are named, never dropped unsaid.
    const auto leftOut = static_cast<int64_t>(job.Channels.size()) - kBinaryExportMaxChannels;
    // leftOut is signed, so fewer channels than the limit give a negative number and no box: with
    // 10 ticked and a limit of 8 it is 2, with 5 ticked it is -3. The limit concerns the binary
    // file only.
    if (written && binary && leftOut > 0)
        ShowBox(
            FillNumberFields(LangText(LangSection::Label, kLeftOutKey), {kBinaryExportMaxChannels, leftOut}));
    return written;
}

bool TfrmExport::DataExportCsv(const std::string& fileName) {
    return RunExport(fileName, false);
}

bool TfrmExport::DataExportBinary(const std::string& fileName) {
    return RunExport(fileName, true);
}

// The conditions come before the dialog, so the user is not asked for a file that could not be
// written. The result of DataExportBinary is not needed here, as RunExport has already shown its
// boxes.
void TfrmExport::BitBtn1Click() {
    if (!ExportCondition()) return;
    const std::string file =
        ChooseSaveFile(TitleText(LangSection::File, kBinaryTitleKey), FileKindFilter({"dat"}));
    if (!file.empty()) {
        // Set only after the file dialog has closed; Qt stacks override cursors, so this one needs
        // its own restore below.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        DataExportBinary(file);
        QApplication::restoreOverrideCursor();
    }
    CurveLoadBusy = false;
}

// The same road as BitBtn1Click, with the CSV title, filter and writer.
void TfrmExport::BitBtn2Click() {
    if (!ExportCondition()) return;
    const std::string file =
        ChooseSaveFile(TitleText(LangSection::File, kCsvTitleKey), FileKindFilter({"csv"}));
    if (!file.empty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        DataExportCsv(file);
        QApplication::restoreOverrideCursor();
    }
    CurveLoadBusy = false;
}

void TfrmExport::Collapsetree1Click() {
    // Climbs from the current node to the connection that holds it: a channel gives its
    // connection, a connection gives itself. The root has no parent and stays the root.
    QTreeWidgetItem* node = tree_->currentItem();
    while (node != nullptr && node->parent() != nullptr && node->parent() != root_) node = node->parent();
    for (int c = 0; c < root_->childCount(); ++c) root_->child(c)->setExpanded(false);
    // Moves the selection up to the connection, since a selected channel would now be hidden in
    // its folded branch. With the root or nothing selected the selection stays.
    if (node != nullptr && node != root_) tree_->setCurrentItem(node);
}

}  // namespace qor
