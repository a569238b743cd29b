/*
 * Builds one fixed column of captions and editors from a row table, then carries values both ways
 * between those editors and the selected element. refresh() reads the element into the editors;
 * commit(), pickColour() and pickFont() each write one property back and tell the host when the
 * write took effect. The maps of editors, panels and groups are filled once by buildRows() during
 * construction, and everything later finds its widgets through them. No element pointer is kept
 * between calls: the selection is looked up through the host each time, because it can change or
 * vanish in between.
 */
#include "mimic/editor/PropertyWindow.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "mimic/ElementPainter.h"
#include "mimic/MimicConverters.h"
#include "mimic/editor/ElementCommands.h"
#include "mimic/editor/ScreenEditorHost.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/ListEntries.h"
#include "platform/QtDialogTexts.h"

namespace qor {
namespace {

// Row r starts at y = 22 + 21 * r and its editor is 19 pixels high, which leaves 2 pixels between
// neighbours.
constexpr int kRowPitch = 21;
constexpr int kLabelWidth = 75;
constexpr int kSmallestCaptionPixels = 8;
constexpr int kEditorLeft = 80;
constexpr int kEditorWidth = 80;
constexpr int kEditorHeight = 19;
constexpr int kFontSampleLine = 23;  // the line of the font sample's caption, after the rows' captions

// A sunken square (or the font sample) that runs its action on a double-click.
class TDoubleClickLabel : public QLabel {
public:
    TDoubleClickLabel(const QString& text, std::function<void()> action, QWidget* parent)
        : QLabel(text, parent), action_(std::move(action)) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override {
        // Panels are enabled by group, so a colour or font the selected kind does not use cannot
        // be picked here.
        if (isEnabled()) action_();
    }

private:
    std::function<void()> action_;
};

// Type decides which of the last two members counts: a Panel row is read by its Colour and has
// Count as its Field, while the other rows are read by their Field.
struct TRowSpec {
    const char* LabelName;
    const char* Caption;
    const char* EditorName;
    enum Kind { Edit, List, Panel } Type;
    PropertyField Field;
    PropertyColour Colour;
};

// A filler for rows without a colour. It equals a real colour, so test Type before reading Colour.
constexpr PropertyColour kNoColour = PropertyColour::Border;

// Rows 1 to 23 of the column; the line row holds a second editor, the figure list, beside the width.
const TRowSpec kRows[] = {
    {"LPort", "Port", "txtPort", TRowSpec::Edit, PropertyField::Port, kNoColour},
    {"LConNo", "Connection No", "txtConNo", TRowSpec::Edit, PropertyField::ConNo, kNoColour},
    {"LCH", "Channel", "txtCH", TRowSpec::Edit, PropertyField::Channel, kNoColour},
    {"LLeft", "Left", "txtLeft", TRowSpec::Edit, PropertyField::Left, kNoColour},
    {"LTop", "Top", "txtTop", TRowSpec::Edit, PropertyField::Top, kNoColour},
    {"LHeight", "Height", "txtHeight", TRowSpec::Edit, PropertyField::Height, kNoColour},
    {"LWidth", "Width", "txtWidth", TRowSpec::Edit, PropertyField::Width, kNoColour},
    {"LCaption", "Caption", "txtCaption", TRowSpec::Edit, PropertyField::Caption, kNoColour},
    {"LDec", "Decimal", "txtDec", TRowSpec::Edit, PropertyField::Dec, kNoColour},
    {"LAlignment", "Alignment", "txtAlignment", TRowSpec::List, PropertyField::Alignment, kNoColour},
    {"LTransparent", "Transparent", "txtTransparent", TRowSpec::List, PropertyField::Transparent, kNoColour},
    {"LReadOnly", "ReadOnly", "txtReadOnly", TRowSpec::List, PropertyField::ReadOnly, kNoColour},
    {"LShape", "Shape", "txtShape", TRowSpec::List, PropertyField::ShapeType, kNoColour},
    {"LBorderWidth", "BorderWidth", "txtBorderWidth", TRowSpec::Edit, PropertyField::BorderWidth, kNoColour},
    {"LLineWidth", "LineWidth", "txtLineWidth", TRowSpec::Edit, PropertyField::LineWidth, kNoColour},
    {"LBorderColor", "BorderColor", "txtBorderColor", TRowSpec::Panel, PropertyField::Count,
     PropertyColour::Border},
    {"LShape1", "Shape", "txtShape1", TRowSpec::List, PropertyField::BevelShape, kNoColour},
    {"LStyle", "Style", "txtStyle", TRowSpec::List, PropertyField::BevelStyle, kNoColour},
    {"LNormalColor", "NormalBackColor", "txtNormalColor", TRowSpec::Panel, PropertyField::Count,
     PropertyColour::Normal},
    {"LWarningColor", "WarningBackColor", "txtWarningColor", TRowSpec::Panel, PropertyField::Count,
     PropertyColour::Warning},
    {"LAlarmColor", "AlarmBackColor", "txtAlarmColor", TRowSpec::Panel, PropertyField::Count,
     PropertyColour::Alarm},
    {"LTrueColor", "True color", "txtTrueColor", TRowSpec::Panel, PropertyField::Count, PropertyColour::True},
    {"LFalseColor", "False color", "txtFalseColor", TRowSpec::Panel, PropertyField::Count,
     PropertyColour::False},
};

// The texts of the edits before any element is shown.
const char* InitialText(PropertyField field) {
    // Both arrays are indexed by distance from the first field of their run, so Value1 plus 2
    // gives "20". This relies on the enum keeping the seven values together, the eight strings
    // together, and the strings after the values; the strings are therefore tested first.
    static const char* const kValues[7] = {"0", "10", "20", "30", "35", "200", "2"};
    static const char* const kStrings[8] = {"string1", "string2", "string3", "string4",
                                            "string5", "string6", "string7", "string8"};
    if (field >= PropertyField::String1)
        return kStrings[static_cast<int>(field) - static_cast<int>(PropertyField::String1)];
    if (field >= PropertyField::Value1)
        return kValues[static_cast<int>(field) - static_cast<int>(PropertyField::Value1)];
    return field == PropertyField::Caption || field == PropertyField::Dec ? "" : "0";
}

void FillPanel(QWidget* panel, uint32_t bgr) {
    panel->setStyleSheet(QString("background-color: %1;").arg(ColourFromBgr(bgr).name()));
}

// Red goes into the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 255 + 128 *
// 256 = 33023, or 0x0080FF.
uint32_t BgrOf(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

}  // namespace

// The host is held by reference and must outlive the window. The two dialog functions are looked
// up at each pick, so replacing them after construction takes effect at once.
TfrmProperty::TfrmProperty(TScreenEditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("frmProperty");
    captions_.add([this](const QString& title) { setWindowTitle(title); }, kPropertyTitle, 0, "Property");
    chooseColour = [this](uint32_t preset) -> std::optional<uint32_t> {
        const QColor chosen = QColorDialog::getColor(ColourFromBgr(preset), this);
        // Qt hands back an invalid colour when the dialog is cancelled.
        if (!chosen.isValid()) return std::nullopt;
        return BgrOf(chosen);
    };
    chooseFont = [this](const TFontSpec& preset) -> std::optional<TFontSpec> {
        const auto fonts = QtDialogOfTheMoment<QFontDialog>(this, FontOfSpec(preset));
        if (fonts->exec() != QDialog::Accepted) return std::nullopt;
        const QFont font = fonts->selectedFont();
        // Starting from the preset keeps whatever the dialog's result does not overwrite below.
        TFontSpec spec = preset;
        spec.Name = fromQString(font.family(), CurrentLang);
        // Qt reports -1 as the point size of a font that was sized in pixels; the former size then
        // stays.
        spec.Size = font.pointSize() > 0 ? font.pointSize() : preset.Size;
        spec.Style =
            static_cast<uint8_t>((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                                 (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
        return spec;
    };
    buildRows();
    SavedEditorWidth = 170;
}

// Runs once, from the constructor. The local helpers create a widget, place it on the row grid and
// register it in the maps, while a running row number gives the vertical position. Connections and
// caption callbacks outlive this call, so they must not capture its locals by reference.
void TfrmProperty::buildRows() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 2, 2, 2);
    auto* title = new QLabel(this);
    captions_.add([title](const QString& caption) { title->setText(caption); }, kPropertyTitle, 0, "Property");
    header->addWidget(title);
    header->addStretch();
    auto* close = new QToolButton(this);
    close->setObjectName("CloseButton");
    close->setText("x");
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        if (closeRequested) closeRequested();
    });
    header->addWidget(close);
    outer->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    // The last string edit is on row 32 and ends at 22 + 32 * 21 + 19 = 713, just inside the 716.
    // More rows need a taller column, or they are cut off.
    column->setFixedSize(170, 716);
    // The small font of the design, so that the long captions fit their 75 pixels.
    QFont small = column->font();
    small.setPixelSize(11);
    column->setFont(small);
    scroll->setWidget(column);
    outer->addWidget(scroll);

    typeName_ = new QLabel(column);
    typeName_->setObjectName("ComponentTypeName");
    typeName_->setEnabled(false);
    typeName_->setGeometry(4, 2, 160, 16);

    // Row 0 starts at 22, clear of the type name, which ends at 18.
    const auto place = [column](QWidget* w, int x, int row, int width) {
        w->setParent(column);
        w->setGeometry(x, 22 + row * kRowPitch, width, kEditorHeight);
    };
    // The captions are the lines of the column's table entry: the rows' in their order, then the font
    // sample's and the value and string columns'.
    const auto label = [&](const char* name, int line, const char* english, int row, int x = 0,
                           int width = kLabelWidth, Qt::Alignment align = Qt::AlignRight) {
        auto* l = new QLabel(column);
        l->setObjectName(name);
        l->setAlignment(align | Qt::AlignVCenter);
        place(l, x, row, width);
        // The callback runs again whenever the captions are applied, long after buildRows() has
        // returned, so it holds copies of the font and the width.
        captions_.add(
            [l, small, width](const QString& caption) {
                l->setText(caption);
                // A caption wider than its place in this font ("NormalBackColor") takes a smaller size until
                // it fits.
                QFont fitted = small;
                // Fitting restarts from 11 pixels each time, so a shorter caption after a language
                // change gets its full size back. At 8 pixels the loop stops, even if the caption
                // is still too wide.
                while (QFontMetrics(fitted).horizontalAdvance(caption) > width &&
                       fitted.pixelSize() > kSmallestCaptionPixels)
                    fitted.setPixelSize(fitted.pixelSize() - 1);
                l->setFont(fitted);
            },
            kPropertyCaptions, line, english);
        return l;
    };
    const auto lineEdit = [&](PropertyField field, const char* name, int x, int row, int width) {
        auto* e = new QLineEdit(InitialText(field), column);
        e->setObjectName(name);
        place(e, x, row, width);
        // editingFinished comes with Enter and with loss of focus. Setting the text from code does
        // not raise it, so refresh() can fill the edits without writing back into the element.
        connect(e, &QLineEdit::editingFinished, this,
                [this, field, e] { commit(field, e->text().toStdString()); });
        editors_[field] = e;
        // The group lets refresh() switch the editor together with its label and its neighbours.
        groups_.emplace(GroupOfField(field), e);
        // Fields without a number rule stay out of this set, so their text is never judged as a
        // number.
        if (const std::optional<TNumberRule> rule = PropertyFieldRule(field)) numbers_.add(e, *rule);
        return e;
    };
    const auto comboBox = [&](PropertyField field, const char* name, int x, int row, int width) {
        auto* c = new QComboBox(column);
        c->setObjectName(name);
        // Must come before the connection to lineEdit() below: a combo box that is not editable
        // has no line edit and returns null.
        c->setEditable(true);
        for (const std::string& item : PropertyListItems(field)) c->addItem(QString::fromStdString(item));
        // Adding the first item to an empty combo box selects it. Clearing the index keeps the
        // list from showing a value that no element has given it.
        c->setCurrentIndex(-1);
        HoldToEntries(c);
        place(c, x, row, width);
        connect(c, &QComboBox::textActivated, this,
                [this, field](const QString& text) { commit(field, text.toStdString()); });
        // textActivated covers an item chosen from the list; this covers text typed into it and
        // left or confirmed with Enter.
        connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                [this, field, c] { commit(field, ListEntryText(c).toStdString()); });
        editors_[field] = c;
        groups_.emplace(GroupOfField(field), c);
    };

    int row = 0;
    // The counter is both the grid row and the caption's line in the table, so reordering kRows
    // also changes which translated caption each row gets.
    for (const TRowSpec& spec : kRows) {
        QLabel* l = label(spec.LabelName, row, spec.Caption, row);
        if (spec.Type == TRowSpec::Panel) {
            auto* panel = new TDoubleClickLabel(
                QString(), [this, c = spec.Colour] { pickColour(c); }, column);
            panel->setObjectName(spec.EditorName);
            panel->setFrameShape(QFrame::Panel);
            panel->setFrameShadow(QFrame::Sunken);
            // The height is passed as the width to make the panel a 19 by 19 square.
            place(panel, kEditorLeft, row, kEditorHeight);
            colourPanels_[spec.Colour] = panel;
            groups_.emplace(GroupOfColour(spec.Colour), panel);
            groups_.emplace(GroupOfColour(spec.Colour), l);
        } else {
            // The width edit takes 80 to 118 and the style list 120 to 160, sharing the space of
            // one editor. LineStyle has no entry in kRows and is created only here; the row's
            // label follows the group of LineWidth.
            if (spec.Field == PropertyField::LineWidth) {
                l->setBuddy(lineEdit(spec.Field, spec.EditorName, kEditorLeft, row, kEditorWidth / 2 - 2));
                comboBox(PropertyField::LineStyle, "txtLineStyle", kEditorLeft + kEditorWidth / 2, row,
                         kEditorWidth / 2);
            } else if (spec.Type == TRowSpec::Edit) {
                l->setBuddy(lineEdit(spec.Field, spec.EditorName, kEditorLeft, row, kEditorWidth));
            } else {
                comboBox(spec.Field, spec.EditorName, kEditorLeft, row, kEditorWidth);
            }
            groups_.emplace(GroupOfField(spec.Field), l);
        }
        ++row;
    }

    fontSample_ = new TDoubleClickLabel(
        QString(), [this] { pickFont(); }, column);
    fontSample_->setObjectName("txtFont");
    captions_.add([sample = fontSample_](const QString& caption) { sample->setText(caption); }, kPropertyCaptions,
                  kFontSampleLine, "(TFont)");
    // The sample takes row 23, the column headings row 24, and the value and string edits rows 25
    // to 32.
    place(fontSample_, kEditorLeft, row++, kEditorWidth);
    groups_.emplace(PropertyGroup::Font, fontSample_);

    groups_.emplace(PropertyGroup::Values, label("LValue", kFontSampleLine + 1, "Value", row, 0, 64, Qt::AlignLeft));
    groups_.emplace(PropertyGroup::Strings,
                    label("LString", kFontSampleLine + 2, "String", row, 68, 96, Qt::AlignLeft));
    ++row;
    // There are eight strings but seven values, so the last row has the "Other" label where a
    // value edit would stand.
    for (int i = 0; i < 8; ++i, ++row) {
        if (i < 7) {
            // The temporary name lives until the call ends, and setObjectName() makes its own
            // copy, so passing c_str() is enough.
            QLineEdit* value = lineEdit(ValueField(i), ("txtValue" + std::to_string(i + 1)).c_str(), 0, row, 64);
            // The values are named by the column's caption and their place in it.
            auto* caption = new QLabel(column);
            // For i = 2 the text becomes "Value 3". The label is never shown; it only ties a name
            // to the edit as its buddy.
            captions_.add([caption, i](const QString& text) { caption->setText(text + QString(" %1").arg(i + 1)); },
                          kPropertyCaptions, kFontSampleLine + 1, "Value");
            caption->hide();
            caption->setBuddy(value);
        } else {
            groups_.emplace(PropertyGroup::Values,
                            label("LOther", kFontSampleLine + 3, "Other", row, 0, 64, Qt::AlignLeft));
        }
        lineEdit(StringField(i), ("txtString" + std::to_string(i + 1)).c_str(), 68, row, 96);
    }
}

// Applying the captions again also renews the window title and refits each label's font to its new
// text.
void TfrmProperty::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) captions_.apply();
}

// at() throws std::out_of_range for a field that has no editor, and the cast gives null for a
// field shown as a list. Callers must know which kind of editor the field has.
QLineEdit* TfrmProperty::edit(PropertyField field) const {
    return qobject_cast<QLineEdit*>(editors_.at(field));
}

QComboBox* TfrmProperty::list(PropertyField field) const {
    return qobject_cast<QComboBox*>(editors_.at(field));
}

// Null when the selection names no element, so each caller checks the result.
TMimicElement* TfrmProperty::selected() {
    return SelectedElement(host_.editedModel(), host_.editedSelection());
}

// A group without widgets gives an empty range, and nothing happens.
void TfrmProperty::setGroupEnabled(PropertyGroup group, bool enabled) {
    const auto [first, last] = groups_.equal_range(group);
    for (auto it = first; it != last; ++it) it->second->setEnabled(enabled);
}

// Enables the groups first and fills the editors afterwards. If no element is found, showNothing()
// undoes the enabling.
void TfrmProperty::refresh() {
    const TMimicSelection& selection = host_.editedSelection();
    for (int g = 0; g < static_cast<int>(PropertyGroup::Count); ++g)
        setGroupEnabled(static_cast<PropertyGroup>(g),
                        PropertyGroupEnabled(static_cast<PropertyGroup>(g), selection.Kind));
    setGroupEnabled(PropertyGroup::Count, true);  // the place and size of every element
    // Cleared ahead of the early returns, so the caption goes blank even where the other editors
    // keep their contents.
    edit(PropertyField::Caption)->clear();

    const TMimicElement* e = selected();
    if (!e) {
        // Removed, or gone with the screen: nothing of it stays on show, nothing can be typed into it.
        showNothing();
        return;
    }
    const std::string name = ComponentTypeName(selection.Kind, selection.Index);
    if (name.empty()) return;  // a tracking element: the editors keep what they show
    typeName_->setText(QString::fromStdString(name));
    // Every editor is visited, disabled ones too, so that switching between kinds leaves no old
    // text behind.
    for (const auto& [field, editor] : editors_) {
        // A field the kind does not use shows nothing: never what the element shown before held.
        const std::optional<std::string> text = PropertyFieldText(*e, field);
        const QString shown = text ? toQString(*text, CurrentLang) : QString();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(shown);
        else if (auto* combo = qobject_cast<QComboBox*>(editor); combo && text)
            combo->setCurrentText(shown);
        else if (combo)
            combo->setCurrentIndex(-1);
    }
    showNumbersAsHeld();
    for (const auto& [colour, panel] : colourPanels_)
        if (const std::optional<uint32_t> bgr = PropertyColourOf(*e, colour)) {
            // Panel and preset change together, so the next dialog opens on the colour shown; the
            // border colour is the exception, see pickColour().
            FillPanel(panel, *bgr);
            presets_[colour] = *bgr;
        }
    if (ShowsFont(*e)) {
        fontSample_->setFont(FontOfSpec(e->Font));
        fontPreset_ = e->Font;
    }
}

void TfrmProperty::showNothing() {
    // Runs up to and including Count, unlike the loop in refresh(), because the place and size
    // editors belong to that group and must be disabled too.
    for (int g = 0; g <= static_cast<int>(PropertyGroup::Count); ++g)
        setGroupEnabled(static_cast<PropertyGroup>(g), false);
    typeName_->clear();
    for (const auto& [field, editor] : editors_) {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(-1);
    }
    // An empty style sheet removes the fill that FillPanel() set.
    for (const auto& [colour, panel] : colourPanels_) panel->setStyleSheet(QString());
    showNumbersAsHeld();
}

void TfrmProperty::showNumbersAsHeld() {
    // Call this only after the edits have been filled, since it takes their present texts as the
    // shown ones.
    numbers_.markShown();
    numbers_.acceptedMarked();  // what the element holds is never framed as refused
}

// Returns a position, not a count: with text only in the first and third edits the result is 3. An
// edit holding only blanks counts as empty.
int TfrmProperty::strCount() {
    int highest = 0;
    for (int i = 0; i < 8; ++i) {
        ItemTexts[i] = TrimText(fromQString(edit(StringField(i))->text(), CurrentLang));
        if (!ItemTexts[i].empty()) highest = i + 1;
    }
    return highest;
}

void TfrmProperty::takeTypedValue() {
    // The window's focus child, whether or not the window is the active one just now.
    QWidget* focused = window()->focusWidget();
    // No focused widget means no typing is pending. A focus outside the editors matches nothing in
    // the loop and ends the same way.
    if (focused == nullptr) return;
    for (const auto& [field, editor] : editors_) {
        if (focused != editor && !editor->isAncestorOf(focused)) continue;  // a list's text is its child
        const auto* entries = qobject_cast<QComboBox*>(editor);
        const QString typed = entries ? ListEntryText(entries) : edit(field)->text();
        const TMimicElement* e = selected();
        const std::optional<std::string> held = e ? PropertyFieldText(*e, field) : std::nullopt;
        // Also leaves when there is no selected element or its kind does not use the field. In
        // these cases the editor keeps its focus.
        if (!held || toQString(*held, CurrentLang) == typed) return;  // nothing typed over the held value
        {
            // Losing the focus can raise editingFinished, which would run commit() by itself.
            // Blocking the focused widget's signals leaves the explicit call below to enter the
            // value, from the text read beforehand.
            const QSignalBlocker quiet(focused);
            focused->clearFocus();
        }
        commit(field, typed.toStdString());
        return;
    }
}

// The path by which each typed or listed value reaches the element. The field must have an editor,
// or at() throws.
void TfrmProperty::commit(PropertyField field, const std::string& typed) {
    QWidget* editor = editors_.at(field);
    // Disabling a focused editor takes its focus away, which can end its editing. Without this
    // check the leftover text could go into a newly selected element whose kind does not use the
    // field.
    if (!editor->isEnabled()) return;
    TMimicElement* e = selected();
    if (!e) return;
    // Texts go into the element in its 8-bit code page; numbers and list items are plain ASCII.
    const std::string text = fromQString(QString::fromStdString(typed), CurrentLang);
    std::array<std::string, 8> strings;
    // A string is applied with all eight texts at hand; for other fields the array stays empty.
    // strCount() brings the trimmed ItemTexts up to date, while the array passed on keeps the
    // texts as typed.
    if (field >= PropertyField::String1) {
        strCount();
        for (int i = 0; i < 8; ++i) strings[i] = fromQString(edit(StringField(i))->text(), CurrentLang);
    }
    // A number the element's field cannot hold is framed and told at its edit; the element keeps its value.
    numbers_.acceptedMarked();
    // The host is told only if the field was applied, so a refused value causes no repaint.
    if (ApplyPropertyField(*e, field, text, strings)) {
        // Applying a port can leave the element with another connection number, so that edit is
        // shown anew. setText() raises no editingFinished, so commit() is not entered again.
        if (field == PropertyField::Port)
            edit(PropertyField::ConNo)->setText(QString::number(e->Bound.ConnectionNo));
        host_.elementEdited(*e);
    }
}

void TfrmProperty::pickColour(PropertyColour colour) {
    const auto preset = presets_.find(colour);
    // The border colour's dialog starts without a preset.
    const std::optional<uint32_t> chosen =
        chooseColour(colour == PropertyColour::Border || preset == presets_.end() ? 0 : preset->second);
    // Checked after the dialog closes, when the selection may no longer be what it was; a negative
    // index means nothing is selected.
    if (!chosen || host_.editedSelection().Index < 0) return;
    FillPanel(colourPanels_.at(colour), *chosen);
    presets_[colour] = *chosen;
    // The element is looked up only now, so no pointer has to survive the time the dialog was
    // open.
    if (TMimicElement* e = selected(); e && ApplyPropertyColour(*e, colour, *chosen)) host_.elementEdited(*e);
}

void TfrmProperty::pickFont() {
    const std::optional<TFontSpec> chosen = chooseFont(fontPreset_);
    // As with the colours, a cancelled dialog or a lost selection leaves sample, preset and
    // element untouched.
    if (!chosen || host_.editedSelection().Index < 0) return;
    fontSample_->setFont(FontOfSpec(*chosen));
    // The next font dialog opens with this choice.
    fontPreset_ = *chosen;
    if (TMimicElement* e = selected(); e && ApplyPropertyFont(*e, *chosen)) host_.elementEdited(*e);
}

}  // namespace qor
