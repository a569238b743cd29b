/*
 * Writes the current arrangement to the open template, or to a newly chosen name when none is
 * open. The name comes from the replaceable chooser if one is set, otherwise from the dialog; an
 * empty name means cancelled and ends the save before anything is written. Only a successful write
 * makes the name the open template.
 */
#include "curves/templates/AnalysisSaveDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

TAnalysisFileChooser& chooserInUse() {
    // Starts empty, which selects the save dialog.
    static TAnalysisFileChooser chooser;
    return chooser;
}

std::string chooseWithDialog(QWidget* parent, const std::string& title) {
    TSaveFileDialog dialog(parent);
    if (!ClientSettings.AnalysisDialogFolder.empty())
        dialog.setDirectory(
            QFile::decodeName(QByteArray::fromStdString(ClientSettings.AnalysisDialogFolder)));
    dialog.setNameFilter(FileKindFilter({"qor"}));
    dialog.setDefaultSuffix(QStringLiteral("qor"));
    dialog.setWindowTitle(toQString(title, CurrentLang, UiCharset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace

void SetAnalysisSaveFileChooser(TAnalysisFileChooser chooser) {
    chooserInUse() = std::move(chooser);
}

bool SaveAnalysisFile(QWidget* window, uint8_t templateFlag, const std::string& title) {
    std::string fileName = AnalysisFileName;
    if (fileName.empty()) {
        fileName = chooserInUse() ? chooserInUse()(window, title) : chooseWithDialog(window, title);
        if (fileName.empty()) return false;
        // The folder is remembered as soon as a name is chosen, before the write, so the next
        // dialog starts there even if this save fails.
        const QString folder =
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(fileName))).absolutePath();
        ClientSettings.AnalysisDialogFolder = QFile::encodeName(folder).toStdString();
    }
    std::string message;
    if (!WriteAnalysisFile(fileName, templateFlag, &message)) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(window), MessageBoxText(LangSection::Message, 0), message,
                       TMessageIcon::Warning);
        return false;
    }
    // Set only after the write succeeded: a failed first save leaves the name empty, so the next
    // save asks again.
    AnalysisFileName = fileName;
    if (PanelCommands.SetAnalysisCaptionPrefix)
        PanelCommands.SetAnalysisCaptionPrefix(AnalysisCaptionPrefixOf(fileName));
    return true;
}

}  // namespace qor
