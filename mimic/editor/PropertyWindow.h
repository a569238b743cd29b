#pragma once
// The property editor of the screen editor: one column of editors for the selected element, enabled by
// its kind, each committing straight into the element when it is left, Enter is pressed, a list item is
// chosen or a colour or font dialog is confirmed. There is no apply step and no undo.
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "curves/NumberEdits.h"
#include "mimic/editor/PropertyFields.h"
#include "model/TableCaptions.h"

class QLabel;
class QLineEdit;
class QComboBox;

namespace qor {

class TScreenEditorHost;

class TfrmProperty : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProperty(TScreenEditorHost& host, QWidget* parent = nullptr);

    // Enables the editors of the selected element's kind and shows its properties.
    void refresh();
    // The trimmed texts of the eight String editors into ItemTexts; the highest position holding text.
    int strCount();
    // The value typed into the focused editor and not yet entered goes into the element now, as its Enter
    // would; the editor gives up the focus, so that leaving it later enters nothing a second time.
    void takeTypedValue();

    // The dialogs; tests put their own choices here. Nothing means cancelled.
    std::function<std::optional<uint32_t>(uint32_t preset)> chooseColour;
    std::function<std::optional<TFontSpec>(const TFontSpec& preset)> chooseFont;
    // The dock's close button.
    std::function<void()> closeRequested;

    int SavedEditorWidth = 170;
    std::array<std::string, 8> ItemTexts;

    QLineEdit* edit(PropertyField field) const;
    QComboBox* list(PropertyField field) const;
    QWidget* colourPanel(PropertyColour colour) const { return colourPanels_.at(colour); }
    QLabel* typeName() const { return typeName_; }
    // A double-click on a colour panel (or the font sample): the dialog, then the element.
    void pickColour(PropertyColour colour);
    void pickFont();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildRows();
    void commit(PropertyField field, const std::string& text);
    void setGroupEnabled(PropertyGroup group, bool enabled);
    void showNothing();  // no element selected: every editor empty and disabled
    void showNumbersAsHeld();  // the number edits as the element holds them: none framed as refused
    TMimicElement* selected();

    TScreenEditorHost& host_;
    std::map<PropertyField, QWidget*> editors_;
    std::map<PropertyColour, QWidget*> colourPanels_;
    std::map<PropertyColour, uint32_t> presets_;
    std::multimap<PropertyGroup, QWidget*> groups_;  // labels and editors enabled together
    QLabel* fontSample_ = nullptr;
    QLabel* typeName_ = nullptr;
    TFontSpec fontPreset_;
    // The edits that hold numbers, read by the one number rule: a refused text is framed and told at the edit.
    TNumberEdits numbers_;
    TTableCaptions captions_;
};

}  // namespace qor
