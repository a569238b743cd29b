#pragma once
// TFormFileSelect, the multi-file picker: the *.dat files of the folder chosen in the tree, collected into
// the picked list. Its caption is set by the command that opens it.
#include "app/pickers/FilePickerBase.h"

namespace qor {

class TFormFileSelect : public TFilePickerBase {
    Q_OBJECT

public:
    explicit TFormFileSelect(QWidget* parent = nullptr);

protected:
    void folderChanged(const std::string& folder) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace qor
