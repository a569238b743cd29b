/*
 * Puts four items into the File menu and carries out the three that are enabled: export, import of
 * a telegram file and creation of a demonstration file. Import and demonstration both produce a
 * data file on disk, open it and then call the context's Opened callback, which also runs when the
 * opening itself failed. The import folder and the export window are kept between uses.
 */
#include "app/ForeignDataCommands.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <random>

#include "app/DataFileOpening.h"
#include "app/DemoDataFile.h"
#include "app/ExportWindow.h"
#include "app/ImportedDataFileOpening.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelMouseGestures.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DatxConversion.h"
#include "datasources/MessageBoxHook.h"
#include "model/DateTime.h"
#include "model/FileDialogTexts.h"
#include "model/FileRoadTexts.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kExportFromFileKey = 20;   // File 20 "E&xport data from opened file"
constexpr int kDemoFileKey = 30;         // File 30 "Create and open the third open uncompressed data file"
constexpr int kThirdPartyKey = 52;       // ShowTip 52 "Open the third custom format data file"
constexpr int kCompressedDemoKey = 466;  // Label 466 "Create and open the third open compressed data file"

// The text comes from language 0 whatever the current language is; the suffix is added before
// decoding.
QString DesignText(LangSection section, int key, const char* suffix = "") {
    return toQString(LangText(0, section, key) + suffix, 0);
}

}  // namespace

// The base class is initialised first, so Window is read before the context is moved from.
TForeignDataCommands::TForeignDataCommands(TContext context)
    : QObject(context.Window), context_(std::move(context)) {}

void TForeignDataCommands::AddMenuItems(QMenu* file, QAction* before) {
    if (file == nullptr) return;
    // Each action goes directly in front of `before`, so the order of the calls below is the order
    // in the menu. The actions belong to the window, not to the menu.
    auto item = [&](const char* name, const QString& caption, const std::function<void()>& run) {
        auto* action = new QAction(caption, context_.Window);
        action->setObjectName(name);
        // An empty function leaves the action unconnected, as for the compressed item below.
        if (run) connect(action, &QAction::triggered, this, run);
        file->insertAction(before, action);
        return action;
    };
    item("Exportdatafromfile1", DesignText(LangSection::File, kExportFromFileKey, "..."),
         [this] { Exportdatafromfile1Click(); });
    item("OpenThirdPartyData1", DesignText(LangSection::ShowTip, kThirdPartyKey, "..."),
         [this] { OpenThirdPartyData1Click(); });
    item("Createthirddatafile1", DesignText(LangSection::File, kDemoFileKey),
         [this] { Createthirddatafile1Click(); });
    item("Createandopenthethirdopencompresseddatafile1", DesignText(LangSection::Label, kCompressedDemoKey),
         {})
        ->setEnabled(false);
    file->insertSeparator(before);
}

TfrmExport* TForeignDataCommands::ExportWindow() {
    // The QPointer turns null if the dialog is destroyed, for instance along with its parent
    // window, so a dangling window is not returned.
    if (export_ == nullptr) export_ = new TfrmExport(context_.Window, context_.Owner);
    return export_;
}

void TForeignDataCommands::Exportdatafromfile1Click() {
    TfrmExport* window = ExportWindow();
    window->exec();
    // The window is reused, so a maximised or minimised state is cleared for its next showing.
    window->setWindowState(Qt::WindowNoState);
}

bool TForeignDataCommands::OpenThirdPartyData(const std::string& telegramFile) {
    // Remembered before the conversion, so the next file dialog starts in this folder even if the
    // conversion or the opening fails.
    lastImportFolder_ =
        QFile::encodeName(
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(telegramFile))).absolutePath())
            .toStdString();
    // Override cursors stack, so this needs the matching restore below; an early return in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool opened = false;
    if (ConvertDatxToDat(context_.Owner, telegramFile)) {
        opened = OpenDataFileList(context_.Owner, DatxOutputName(telegramFile), kOpenModeInRow);
        // Real-time mode ends only if the file was really opened; a failed conversion or opening
        // leaves it as it was.
        if (opened) RealtimeDataMode = false;
        if (context_.Opened) context_.Opened();
    }
    // From here on the resets run on success and failure alike, so no legend hit or busy flag
    // outlasts the attempt.
    LegendHitArea = 0;
    LegendHitSlot = 0;
    QApplication::restoreOverrideCursor();
    QCursor::setPos(QCursor::pos());
    CurveLoadBusy = false;
    return opened;
}

void TForeignDataCommands::OpenThirdPartyData1Click() {
    QFileDialog dialog(context_.Window);
    // Before the first import there is no folder, and the dialog keeps its own starting directory.
    if (!lastImportFolder_.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(lastImportFolder_)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileKindFilter({"datx"}));
    dialog.setWindowTitle(
        toQString(MessageBoxText(LangSection::ShowTip, kThirdPartyKey), CurrentLang, UiCharset));
    // Cancelling leaves the remembered folder and the open data untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenThirdPartyData(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

bool TForeignDataCommands::Createthirddatafile1Click() {
    // Seeded once per process; later demonstration files continue the same random sequence instead
    // of restarting it.
    static std::mt19937 random{std::random_device{}()};
    const std::string name = DemoDataFileName(ExeDir, NowDateTime());
    // An empty result means success; otherwise the text is the reason, shown in the box after the
    // file name. Nothing is opened then and Opened is not called.
    const std::string failure = WriteDemoDataFile(name, random);
    if (!failure.empty()) {
        ShowMessageBox(context_.Owner, MessageBoxText(LangSection::Message, 0),
                       FileRoadText(kFileNotWrittenKey, {ShownFileName(name), failure}), TMessageIcon::Warning);
        return false;
    }
    const bool opened = OpenImportedDataFile(context_.Owner, name);
    if (context_.Opened) context_.Opened();
    return opened;
}

}  // namespace qor
