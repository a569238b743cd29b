/*
 * Lets the user pick an ini file and imports it as a DOV configuration. ImportDovConfigCommand
 * runs the dialog and hands the choice to ImportChosenDovConfig, which can also be called without
 * the dialog; the two share DovImportFolder, where the next dialog starts.
 */
#include "app/DovImportCommand.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "formula/dov/DovImport.h"
#include "model/FileDialogTexts.h"
#include "platform/CodePage.h"
#include "signals/SignalTreeBuild.h"

namespace qor {

namespace {
constexpr int kOpenDovConfigKey = 570;  // Label 570 "Open DOV config file"
}  // namespace

void ImportChosenDovConfig(const QString& fileName, QWidget* owner) {
    // Stored before the import, so the folder is remembered even when the file is refused.
    DovImportFolder = QFile::encodeName(QFileInfo(fileName).absolutePath()).toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    const bool imported = ImportDovConfig(QFile::encodeName(fileName).toStdString(), nullptr, &error);
    if (imported) RefreshRegisteredTrees();
    // Restored before the message box, which would otherwise show under the wait cursor; each
    // override needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (!imported)
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner), MessageBoxText(LangSection::Message, 0), error, TMessageIcon::Warning);
}

void ImportDovConfigCommand(QWidget* owner) {
    QFileDialog dialog(owner);
    if (!DovImportFolder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(DovImportFolder)));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileKindFilter({"ini"}));
    dialog.setWindowTitle(
        toQString(MessageBoxText(LangSection::Label, kOpenDovConfigKey), CurrentLang, UiCharset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ImportChosenDovConfig(dialog.selectedFiles().front(), owner);
}

}  // namespace qor
