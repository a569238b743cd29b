/*
 * Fills the picker straight from the folder chosen in the tree, with no search step between, and
 * starts at the folder remembered in the client settings.
 */
#include "app/pickers/FileSelectDialog.h"

#include <QPushButton>

#include <filesystem>

#include "model/ClientSettings.h"

namespace qor {

TFormFileSelect::TFormFileSelect(QWidget* parent) : TFilePickerBase(parent, "FormFileSelect", false) {
    OkButton->setObjectName("Button3");
    CancelButton->setObjectName("Button2");
}

void TFormFileSelect::showEvent(QShowEvent* event) {
    applyCommonTexts();
    std::error_code error;
    const std::string& folder = ClientSettings.DataDialogFolder;
    // A remembered folder that is gone is passed over without an exception.
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) SelectFolder(folder);
    TFilePickerBase::showEvent(event);
}

void TFormFileSelect::folderChanged(const std::string& folder) {
    SetRows(ListDataFiles(folder));
}

}  // namespace qor
