// Every window the main window's commands open (menus, tool bar, pop-ups), and every field a user can type
// a number into there: line edits, spin boxes and editable table cells that show a number or nothing yet.
// Each field is fed one of the bad inputs (they turn across the fields, the rule being the same for all) and
// Enter and OK are pressed. The window either refuses it with a message that names the field (a window that
// follows every key shows it at the edit), or what the program keeps is left as it was: the files it writes
// in its folder (System.ini, Logicals.ini, Config.csv, templates), the System.ini settings and the
// arrangement a template saves. Where the kept state did change, the field opened again must show the value
// typed: a field stored as another value ("0,5" as 5, "99999" as 159, "1e40" as inf) fails. The windows are
// found from the commands, the fields from the windows, so a window or field added later is walked too.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/MainCommandMenus.h"
#include "app/widget/KeptFiles.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachFixtures.h"
#include "app/widget/ReachWalk.h"
#include "app/widget/TreeSignals.h"
#include "curves/NumberEdits.h"
#include "curves/PanelState.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/ViewCommands.h"
#include "curves/panel/MemoMark.h"
#include "curves/panel/PanelA.h"
#include "curves/templates/AnalysisTemplate.h"
#include "curves/transforms/AreaTransforms.h"
#include "formula/editor/LogicalDefWindow.h"
#include "main/WaitFor.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/ScreenFileWriter.h"
#include "model/SystemIniWriter.h"
#include "platform/CodePage.h"
#include "platform/ListEntries.h"
#include "signals/PickedSignals.h"

namespace qortest::app {
namespace numberwalk {

// Commands that end the program or act beyond it (a running server), opening no window of their own.
const std::set<std::string> kNotWalked = {
    "Exit1",
    "Monitoringonoff1",
    "ToolButton40",
    "Createconlinedata1",
    "Createsimulationdata1",
    // Print screen: the system's print dialog keeps its own loop, which the walk cannot reach offscreen.
    "ToolButton47",
};

// Editable lists whose entries are suggestions: any number the field's rule accepts may be typed.
const std::set<std::string> kOpenLists = {"txtBaudRate", "txtStationAdr"};

// The inputs of the walk: the table the configuration dialogs are fed, without the address shapes.
const char* const kInputs[] = {"abc", "1e40", "-1", "nan", "inf", "0,5", "", "   ", "99999", "1e-50"};

// While one lives, a box shown on the program's box road (a window's refusal) is noted in the opening as a box
// the walk met; it goes on to the sink that was there before, which answers the questions too.
class TBoxesNoted : public qor::MessageBoxSink {
public:
    explicit TBoxesNoted(TOpening& opening) : opening_(opening), outer_(qor::CurrentMessageBoxSink()) {
        qor::SetMessageBoxSink(this);
    }
    ~TBoxesNoted() override { qor::SetMessageBoxSink(outer_); }
    TBoxesNoted(const TBoxesNoted&) = delete;
    TBoxesNoted& operator=(const TBoxesNoted&) = delete;
    void showMessageBox(qor::TOwnerWindow owner, const std::string& caption, const std::string& text,
                        qor::TMessageIcon icon) override {
        opening_.Boxes.push_back(qor::toQString(text, qor::CurrentLang, qor::UiCharset).toStdString());
        if (outer_ != nullptr) outer_->showMessageBox(owner, caption, text, icon);
    }
    qor::TAnswer askQuestion(qor::TOwnerWindow owner, const qor::TQuestion& question) override {
        return outer_ != nullptr ? outer_->askQuestion(owner, question) : question.SafeAnswer();
    }

private:
    TOpening& opening_;
    qor::MessageBoxSink* outer_;
};

// A field of a window, found again by its place among the window's fields when the window opens anew.
struct TField {
    QWidget* Control = nullptr;
    QTableWidgetItem* Cell = nullptr;
};

bool Reachable(QWidget* control, QWidget& window) {
    for (QWidget* widget = control; widget != nullptr && widget != &window; widget = widget->parentWidget()) {
        // A page of a tab or a stack is brought forward before typing.
        const bool page = qobject_cast<QStackedWidget*>(widget->parentWidget()) != nullptr;
        if ((widget->isHidden() && !page) || !widget->isEnabled()) return false;
    }
    return true;
}

// A text a number field may show: a number, or nothing yet. A field showing a name or a path is not one.
bool NumberText(const QString& text) {
    bool read = false;
    text.trimmed().toDouble(&read);
    return read || text.trimmed().isEmpty();
}

// An input a field of single precision holds as typed.
bool HoldableNumber(const char* input) {
    bool read = false;
    const double value = QString::fromLatin1(input).toDouble(&read);
    return read && std::isfinite(value) && std::fabs(value) <= 3.4e38 &&
           (value == 0 || std::fabs(value) >= 1e-37);
}

// An edit that holds a number: one the number rule reads, or one that shows a number.
bool NumberEdit(const QLineEdit& edit) {
    bool read = false;
    edit.text().trimmed().toDouble(&read);
    return read || edit.property(qor::kNumberRuleProperty).toBool();
}

// A column of a table whose cells hold numbers: none of them shows a name or a path.
bool NumberColumn(const QTableWidget& table, int column) {
    for (int row = 0; row < table.rowCount(); ++row)
        if (const QTableWidgetItem* cell = table.item(row, column);
            cell != nullptr && !NumberText(cell->text()))
            return false;
    return true;
}

std::vector<TField> Fields(QWidget& window) {
    std::vector<TField> fields;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!Reachable(widget, window)) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The edit inside a spin box or a list is the spin box's or the list's own.
            QWidget* parent = edit->parentWidget();
            if (!edit->isReadOnly() && qobject_cast<QComboBox*>(parent) == nullptr &&
                qobject_cast<QAbstractSpinBox*>(parent) == nullptr && NumberEdit(*edit))
                fields.push_back({edit, nullptr});
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            if (!spin->isReadOnly()) fields.push_back({spin, nullptr});
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            if (table->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
            for (int column = 0; column < table->columnCount(); ++column) {
                if (!NumberColumn(*table, column)) continue;
                for (int row = 0; row < table->rowCount(); ++row)
                    if (QTableWidgetItem* cell = table->item(row, column);
                        cell != nullptr && (cell->flags() & Qt::ItemIsEditable) != 0 &&
                        (cell->flags() & Qt::ItemIsEnabled) != 0)
                        fields.push_back({table, cell});
            }
        }
    }
    return fields;
}

QString FieldText(const TField& field) {
    if (field.Cell != nullptr) return field.Cell->text();
    if (auto* edit = qobject_cast<QLineEdit*>(field.Control)) return edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field.Control)) return spin->text();
    return {};
}

std::string FieldName(const TField& field) {
    std::string name = field.Control->objectName().toStdString();
    if (field.Cell != nullptr)
        name += "[" + std::to_string(field.Cell->row()) + "," + std::to_string(field.Cell->column()) + "]";
    if (auto* edit = qobject_cast<QLineEdit*>(field.Control))
        name += " \"" + qor::NumberEditLabel(edit).toStdString() + "\"";
    return name;
}

// Each field's name with the count of fields of that name before it: what finds the field again in the
// window opened again. Not its place among the fields: a page brought to the front (a refusal shows the
// page of the field it names) comes first among its siblings.
std::vector<std::string> FieldKeys(const std::vector<TField>& fields) {
    std::map<std::string, int> seen;
    std::vector<std::string> keys;
    for (const TField& field : fields) {
        const std::string name = FieldName(field);
        keys.push_back(name + "#" + std::to_string(seen[name]++));
    }
    return keys;
}

// The window's fields' texts by their keys.
std::map<std::string, QString> FieldTexts(QWidget& window) {
    const std::vector<TField> fields = Fields(window);
    const std::vector<std::string> keys = FieldKeys(fields);
    std::map<std::string, QString> texts;
    for (size_t i = 0; i < fields.size(); ++i) texts.emplace(keys[i], FieldText(fields[i]));
    return texts;
}

void BringForward(QWidget* control, QWidget& window) {
    for (QWidget* widget = control; widget != nullptr && widget != &window; widget = widget->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(widget);
            else
                stack->setCurrentWidget(widget);
        }
}

// Puts the text into the field as a user types it, without Enter (which may press OK before the other
// fields are typed).
void TypeInto(const TField& field, QWidget& window, const QString& text) {
    BringForward(field.Control, window);
    if (field.Cell != nullptr) {
        field.Cell->setText(text);
        return;
    }
    field.Control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field.Control)) {
        edit->selectAll();
        edit->del();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field.Control)) {
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
    }
    QTest::keyClicks(field.Control, text);
}

// Types the input as a user does (a spin box's or an edit's own check may hold keys back) and presses Enter.
void TypeAndEnter(const TField& field, QWidget& window, const char* input) {
    TypeInto(field, window, QString::fromUtf8(input));
    if (field.Cell == nullptr) QTest::keyClick(field.Control, Qt::Key_Return);
}

// The window's OK: its default button. A push button that has the focus is the default only while it has
// it (Enter presses the button a user moved to, Cancel as well); the focus is taken off it first, as a
// click into a field does, so that the window's own default is found, whatever button an earlier opening
// left the focus on.
QPushButton* OkButton(QWidget& window) {
    if (auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
        focused != nullptr && focused->isDefault())
        focused->clearFocus();
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->isEnabled()) return button;
    for (QDialogButtonBox* box : window.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isVisible())
                return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// A window with a button captioned OK presses it on Enter: it is the window's default wherever the focus is
// in a field. (Without one set, the toolkit makes the first button of the focus order the default: Enter in
// the connection editor ran its query of duplicate names, in the logical definitions it emptied every field.)
// The walk runs in English; `captioned` counts the windows with such a button.
std::string DefaultOtherThanOk(QWidget& window, const std::string& where, size_t& captioned) {
    QPushButton* ok = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible() && button->window() == &window &&
            QString(button->text()).remove('&').trimmed().compare("OK", Qt::CaseInsensitive) == 0)
            ok = button;
    if (ok == nullptr) return {};
    ++captioned;
    QPushButton* pressed = OkButton(window);
    if (pressed == ok) return {};
    const std::string named = pressed == nullptr ? std::string("no button")
                                                 : pressed->objectName().toStdString() + " \"" +
                                                       pressed->text().toStdString() + "\"";
    return where + ": Enter presses " + named + ", not its OK\n";
}

// A text and another denote the same value: the same text, or numbers equal within single precision (an
// empty text stores 0).
bool SameValue(const QString& typed, const QString& shown) {
    const QString a = typed.trimmed();
    const QString b = shown.trimmed();
    if (a == b) return true;
    bool readA = false;
    bool readB = false;
    const double x = a.isEmpty() ? 0 : a.toDouble(&readA);
    const double y = b.toDouble(&readB);
    if ((!readA && !a.isEmpty()) || !readB || !std::isfinite(x) || !std::isfinite(y)) return false;
    return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
}

// The settings the windows store that live only while the program runs (no file, no template holds them).
std::string HeldSettingsText() {
    return "FFT mask " + QString::number(static_cast<double>(qor::FftMaskFrequency), 'g', 9).toStdString();
}

// The first line of `after` that `before` does not hold at the same place.
std::string FirstDifferentLine(const std::string& before, const std::string& after) {
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    const size_t begin = after.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t start = begin == std::string::npos ? 0 : begin + 1;
    return after.substr(start, after.find_first_of("\r\n", start) - start);
}

class NumberFieldWalk : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        WriteScreenWithElements(scratch_.path().string());
        // A recorded file, for the signal tree's connection and channel nodes.
        startMainWindow(
            {QString::fromStdString(writeSimulation(qor::EncodeDateTime(2024, 3, 1, 9, 0, 0), 200))});
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
        putCurves();
        window_->CommandMenus()->Action("mark1")->trigger();  // a memo mark for the mark pop-up
        // An expression in the logical definitions: their OK, Save, then stores the fields typed (an empty
        // expression stops it without a word, and nothing typed there would be stored).
        qor::LogicalDefWindow(window_.get())->ExpressionBox()->setPlainText(QStringLiteral("[1:1]"));
    }
    // Five curves in the first area (the strip quality report takes them) and one in the second, for the
    // commands that act on a curve or an area; topped up again where a command of the walk took some away.
    void putCurves() {
        bool put = false;
        for (int curve = qor::CountedSlots(1); curve < 5; ++curve, put = true) {
            const auto lift = static_cast<float>(curve);
            qortest::addTestCurve(1, qortest::numberCurve({1 + lift, 2 + lift, 3 + lift}));
        }
        if (qor::CountedSlots(2) == 0) {
            qortest::addTestCurve(2, qortest::numberCurve({3, 2, 1}));
            put = true;
        }
        if (put) window_->Panel1()->AllRefresh();
    }
    void TearDown() override {
        ShownMainWindowTest::TearDown();
        qor::Marks.assign(1, nullptr);  // the marks went with the panel
        qor::MarkCount = 0;
    }

    // What the program keeps changed since the last look, told (empty when nothing did): its files
    // (without the logs), the System.ini settings, the arrangement a template saves and the settings held
    // only while the program runs.
    std::string keptChanges() {
        std::string told;
        const KeptFiles::TChanges files = keptFiles_.Look();
        for (const auto* names : {&files.Changed, &files.Appeared, &files.Gone})
            for (const std::string& name : *names) told += " file " + name;
        std::string settings = qor::BuildSystemIniText();
        if (settings != keptSettings_) told += " System.ini: " + FirstDifferentLine(keptSettings_, settings);
        std::vector<uint8_t> image = qor::AnalysisTemplateImage(0);
        if (image != keptImage_) told += " the arrangement a template saves";
        std::string held = HeldSettingsText();
        if (held != keptHeld_) told += " held settings: " + keptHeld_ + " -> " + held;
        std::string screen = screenText();
        if (screen != keptScreen_) told += " the screen: " + FirstDifferentLine(keptScreen_, screen);
        keptSettings_ = std::move(settings);
        keptImage_ = std::move(image);
        keptHeld_ = std::move(held);
        keptScreen_ = std::move(screen);
        return told;
    }
    // The digital meters screen as its save would write it (the window keeps its screen from one showing to
    // the next): its elements are edited in a panel of the window, and kept while the program runs.
    std::string screenText() {
        qor::TDigitalMetersForm* screen = window_->findChild<qor::TDigitalMetersForm*>();
        if (screen == nullptr) return {};
        const std::string file = screenCopy_.file("screen.dmc");
        std::filesystem::remove(file);
        std::string error;
        if (!qor::WriteScreenFile(file, screen->model(), screen->windowState(), error)) return error;
        return qortest::readText(file);
    }
    bool keptChanged() { return !keptChanges().empty(); }
    KeptFiles keptFiles_{scratch_.path(), true,
                         [](const std::filesystem::path& file) { return file.extension() == ".log"; }};
    std::string keptSettings_;
    std::vector<uint8_t> keptImage_;
    std::string keptHeld_;
    std::string keptScreen_;
    ScratchDir screenCopy_;
};

TEST_F(NumberFieldWalk, EveryFieldOfEveryWindowRefusesOrKeepsWhatItCannotHold) {
    TReachWalk reach(*window_, [this] { putCurves(); });
    reach.Select = SelectFirstElement;
    std::string faults;
    std::vector<TReachRoad> roads;
    std::set<std::string> listsFed;
    reach.Walk(kReachDepth, kNotWalked, [&](QWidget& window, const TReachRoad& road, TOpening&) {
        if (!Fields(window).empty()) roads.push_back(road);
        // An editable list with a fixed set of entries takes none but those.
        for (QComboBox* list : window.findChildren<QComboBox*>()) {
            if (!list->isEditable() || list->count() == 0 ||
                kOpenLists.count(list->objectName().toStdString()))
                continue;
            const QString before = list->currentText();
            QStringList entries;
            for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
            list->lineEdit()->selectAll();
            QTest::keyClicks(list, "FOO@");
            QTest::keyClick(list, Qt::Key_Return);
            const QString kept = qor::ListEntryText(list);
            listsFed.insert(RoadName(road) + " " + list->objectName().toStdString());
            if ((kept != before && !entries.contains(kept)) || list->count() != entries.size())
                faults += RoadName(road) + " " + list->objectName().toStdString() + ": took \"" +
                          kept.toStdString() + "\"\n";
            while (list->count() > entries.size()) list->removeItem(list->count() - 1);
            list->setEditText(before);
        }
        // A column of a table whose cells edit as such a list: the first editable cell of each column is
        // opened as a user opens it, and the list it shows is fed; the cell keeps its text or takes an entry.
        for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            if (view->editTriggers() == QAbstractItemView::NoEditTriggers || !Reachable(view, window) ||
                view->model() == nullptr)
                continue;
            const QAbstractItemModel& model = *view->model();
            for (int column = 0; column < model.columnCount(); ++column)
                for (int row = 0; row < model.rowCount(); ++row) {
                    const QModelIndex cell = model.index(row, column);
                    if (!(model.flags(cell) & Qt::ItemIsEditable)) continue;
                    const QString before = cell.data(Qt::EditRole).toString();
                    view->setCurrentIndex(cell);
                    view->edit(cell);
                    QWidget* editor = view->indexWidget(cell);
                    auto* list = qobject_cast<QComboBox*>(editor);
                    if (list != nullptr && list->isEditable() && list->count() > 0) {
                        QStringList entries;
                        for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
                        list->lineEdit()->selectAll();
                        QTest::keyClicks(list, "FOO@");
                        QTest::keyClick(list, Qt::Key_Return);
                        const QString kept = cell.data(Qt::EditRole).toString();
                        const std::string name = RoadName(road) + " " + view->objectName().toStdString() +
                                                 " column " + std::to_string(column);
                        listsFed.insert(name);
                        if (kept != before && !entries.contains(kept))
                            faults += name + ": took \"" + kept.toStdString() + "\"\n";
                        view->model()->setData(cell, before, Qt::EditRole);
                    } else if (editor != nullptr) {
                        QTest::keyClick(editor, Qt::Key_Escape);
                    }
                    break;
                }
        }
    });
    EXPECT_GT(listsFed.size(), 2u);
    EXPECT_TRUE(std::any_of(listsFed.begin(), listsFed.end(), [](const std::string& name) {
        return name.find(" column ") != std::string::npos;
    })) << "no table column that edits as a list was fed";
    for (const std::string& road : reach.Stalled())
        faults += road + ": still waiting after " + std::to_string(kReachBoundMs) + " ms\n";
    std::map<std::string, size_t> walked;  // each window walked, with the count of its fields
    size_t turn = 0;
    size_t fieldsFed = 0;
    for (const TReachRoad& road : roads) {
        const std::string name = RoadName(road);
        if (std::getenv("QOR_WALK_TRACE") != nullptr) std::cerr << "walk " << name << std::endl;
        // The window as OK leaves it untouched: its fields and what the program keeps after.
        size_t count = 0;
        const TOpening first = reach.Open(road, [&count](QWidget& window, TOpening&) {
            count = Fields(window).size();
            if (QPushButton* ok = OkButton(window)) ok->click();
        });
        if (first.Window.empty() || count == 0) continue;
        const std::string shownName = name + " (" + first.Window + ")";
        walked[shownName] = count;
        keptChanged();
        for (size_t index = 0; index < count; ++index) {
            const char* input = kInputs[turn++ % std::size(kInputs)];
            std::string field;
            std::string fieldKey;
            QString shownBefore;
            QString typed;
            bool refusedNaming = false;
            bool captionKnown = false;
            bool stillOpen = false;
            const TOpening fed = reach.Open(road, [&](QWidget& window, TOpening& opening) {
                const TBoxesNoted noted(opening);
                const std::vector<TField> fields = Fields(window);
                if (index >= fields.size()) return;
                field = FieldName(fields[index]);
                fieldKey = FieldKeys(fields)[index];
                shownBefore = FieldText(fields[index]);
                TypeAndEnter(fields[index], window, input);
                typed = FieldText(fields[index]);
                // A window that follows every key tells a refusal at the edit, as a box would.
                if (const QString told =
                        fields[index].Control->property(qor::kNumberRefusalProperty).toString();
                    !told.isEmpty())
                    opening.Boxes.push_back(told.toStdString());
                if (window.isVisible() && opening.Boxes.empty())
                    if (QPushButton* ok = OkButton(window)) ok->click();
                stillOpen = window.isVisible();
                // The field is named by its caption where the number rule reads it; a window that checks its
                // fields itself names them by captions the walk does not know from the edit. A refusal that
                // puts the user into another field refused that one (checked first, or left so before).
                QString caption;
                if (auto* edit = qobject_cast<QLineEdit*>(fields[index].Control);
                    edit != nullptr && edit->property(qor::kNumberRuleProperty).toBool())
                    caption = qor::NumberEditLabel(edit);
                if (caption == window.windowTitle()) caption.clear();  // no label of its own
                QWidget* focus = window.focusWidget();
                captionKnown = !caption.isEmpty() &&
                               std::none_of(fields.begin(), fields.end(), [&](const TField& other) {
                                   return other.Cell == nullptr && other.Control == focus &&
                                          other.Control != fields[index].Control;
                               });
                for (const std::string& box : opening.Boxes)
                    if (!caption.isEmpty() && QString::fromStdString(box).contains(caption))
                        refusedNaming = true;
            });
            if (field.empty()) continue;
            ++fieldsFed;
            const std::string shown = shownName + " " + field + " \"" + input + "\"";
            if (!fed.Boxes.empty() && stillOpen) {
                // A number the field holds may be refused by a check across fields (max below min).
                if (captionKnown && !refusedNaming && !HoldableNumber(input))
                    faults += shown + ": refused without naming the field: " + fed.Boxes[0] + "\n";
                continue;
            }
            if (!keptChanged()) continue;
            // The program keeps something new: the field opened again shows the value typed.
            QString shownAgain;
            reach.Open(road, [&](QWidget& window, TOpening&) { shownAgain = FieldTexts(window)[fieldKey]; });
            if (!SameValue(typed, shownAgain))
                faults += shown + ": kept as \"" + shownAgain.toStdString() + "\" (typed \"" +
                          typed.toStdString() + "\", shown before \"" + shownBefore.toStdString() + "\")\n";
            keptChanged();
        }
    }
    std::string list;
    for (const auto& [window, count] : walked) list += window + ": " + std::to_string(count) + "\n";
    EXPECT_TRUE(faults.empty()) << faults << "\nwindows walked:\n" << list;
    EXPECT_GT(fieldsFed, 20u) << list;
    std::cout << "windows reached: " << reach.Reached().size() << ", windows with fields: " << walked.size()
              << ", fields fed: " << fieldsFed << "\n"
              << list << "reached:\n"
              << reach.ReachedList() << "not opened:\n";
    for (const auto& [road, reason] : reach.NotOpened()) std::cout << "  " << road << ": " << reason << "\n";
}

// A value beside the one a field shows, a few steps of single precision away (0.0001234 beside 0), that a
// form of fewer digits, or a range cut only for showing, would not hold: downwards, or upwards.
QString FinerText(const QString& shown, bool down) {
    const double value = shown.trimmed().toDouble();
    const double finer = value == 0 ? (down ? -1.234e-4 : 1.234e-4) : value * (down ? 1 - 3e-7 : 1 + 3e-7);
    return QString::number(finer, 'g', 9);
}

// The text shown again holds the value typed as the program keeps it (at least single precision): not
// merely a close one, as a form of fewer digits would show it.
bool ShowsTheValueTyped(const QString& typed, const QString& shown) {
    bool readTyped = false;
    bool readShown = false;
    const double x = typed.trimmed().toDouble(&readTyped);
    const double y = shown.trimmed().toDouble(&readShown);
    return readTyped && readShown && static_cast<float>(x) == static_cast<float>(y);
}

// A window typed with finer values and closed with OK: what each field was given, and whether OK took it.
struct TFinerTyping {
    std::vector<std::string> Names;
    std::vector<std::string> Keys;  // FieldKeys
    std::vector<QString> Shown;     // what each field showed before the typing
    std::vector<QString> Typed;     // empty where the field was left as shown
    bool Accepted = false;
};

// Types a finer value into every field and presses OK. A field whose value is refused (the focus is put
// there) gets the other direction, then its shown text again; a refusal that names no field of the walk
// has every field put back as shown.
TFinerTyping TypeFinerAndOk(QWidget& window, TOpening& opening) {
    const TBoxesNoted noted(opening);
    TFinerTyping typing;
    // What the field holds after the typing (a field that takes no such keys keeps what it showed, which
    // counts as not typed).
    const auto typedText = [](const TField& field, const QString& shownBefore) {
        const QString text = FieldText(field);
        return text == shownBefore ? QString() : text;
    };
    QPushButton* ok = OkButton(window);
    if (ok == nullptr) return typing;
    const std::vector<TField> fields = Fields(window);
    typing.Keys = FieldKeys(fields);
    std::vector<QString> shown;
    std::vector<int> tries(fields.size(), 0);
    for (size_t i = 0; i < fields.size(); ++i) {
        shown.push_back(FieldText(fields[i]));
        typing.Shown.push_back(shown.back());
        typing.Names.push_back(FieldName(fields[i]));
        TypeInto(fields[i], window, FinerText(shown[i], true));
        typing.Typed.push_back(typedText(fields[i], shown[i]));
    }
    for (size_t round = 0; round <= 2 * fields.size() + 1; ++round) {
        const size_t boxes = opening.Boxes.size();
        // OK is clicked as a user clicks it, the focus going to the button: a field that has the focus after
        // it is the one the window refused (and puts the user back into).
        ok->setFocus();
        ok->click();
        // A refused cell is the current one of its table, which has the focus.
        QWidget* focus = window.focusWidget();
        const auto focused = std::find_if(fields.begin(), fields.end(), [focus](const TField& field) {
            return field.Control == focus &&
                   (field.Cell == nullptr || static_cast<QTableWidget*>(focus)->currentItem() == field.Cell);
        });
        // A window that follows every key refuses at the field (a red frame and a tool tip), not in a box.
        const auto marked = std::find_if(fields.begin(), fields.end(), [](const TField& field) {
            return field.Cell == nullptr &&
                   !field.Control->property(qor::kNumberRefusalProperty).toString().isEmpty();
        });
        const bool refusedAtField = marked != fields.end() || focused != fields.end();
        if (!window.isVisible() || (opening.Boxes.size() == boxes && !refusedAtField)) {
            typing.Accepted = true;
            return typing;
        }
        const auto refused = marked != fields.end() ? marked : focused;
        if (opening.Boxes.size() == boxes)
            opening.Boxes.push_back(
                marked != fields.end()
                    ? marked->Control->property(qor::kNumberRefusalProperty).toString().toStdString()
                    : "refused at " + FieldName(*refused));
        if (refused == fields.end()) {
            for (size_t i = 0; i < fields.size(); ++i)
                if (tries[i] < 2 && !typing.Typed[i].isEmpty()) {
                    TypeInto(fields[i], window, shown[i]);
                    typing.Typed[i].clear();
                    tries[i] = 2;
                }
            continue;
        }
        const size_t i = static_cast<size_t>(refused - fields.begin());
        if (tries[i] >= 2) return typing;  // refused as shown: a check across the fields
        TypeInto(fields[i], window, tries[i] == 0 ? FinerText(shown[i], false) : shown[i]);
        typing.Typed[i] = tries[i] == 0 ? typedText(fields[i], shown[i]) : QString();
        ++tries[i];
    }
    return typing;
}

// A window opened and closed with OK without an edit changes nothing the program keeps, and shows again
// what was taken: each window of the walk with number fields gets finer values than its fields show,
// stored with OK; then it is opened again, each field must show the value typed, and OK is pressed
// without an edit.
TEST_F(NumberFieldWalk, OkWithoutAnEditKeepsEveryNumberHeld) {
    // Windows left out, each with its reason: an OK that acts on each press or sends a request rather than
    // storing its fields, and dialogs whose fields are the toolkit's own.
    static const std::set<std::string> kOkActs = {
        "Finddata1",  // OK searches from the first time shown on and moves the view to what it finds
        // OK asks the server to end its data file at the times typed; nothing is kept, the request's
        // fields open empty.
        "RequestQORServerEndthecurrentdatafile1",
        // OK draws the fit curve of the coefficients typed, as a trial; opened again the window shows the
        // fit of the stand's measured table.
        "StretchFitB1",
        "PrintSetup1",   // the toolkit's page setup: its margins are the printer's, in its own units and form
        "Modifycolor1",  // the toolkit's colour dialog: spin boxes of 0..255 that hold no finer value
        // The toolkit's font dialog, set into the signal tree's: its size field and list are its own.
        "Setfont1",
    };
    // Windows that open as the form of a new record: opened again, a field shows the value typed (the form
    // keeps it) or the start value the command sets at every opening (a new connection's time base starts
    // at 10.0); the record OK added is not what they show.
    static const std::set<std::string> kNewRecordForms = {"AddConnection1", "AddConnectionatend1"};
    TReachWalk reach(*window_, [this] { putCurves(); });
    reach.Select = SelectFirstElement;
    std::vector<TReachRoad> roads;
    std::string faults;
    size_t captionedOk = 0;
    reach.Walk(kReachDepth, kNotWalked, [&](QWidget& window, const TReachRoad& road, TOpening&) {
        faults += DefaultOtherThanOk(window, RoadName(road), captionedOk);
        if (!Fields(window).empty() && OkButton(window) != nullptr && !kOkActs.count(road.back().Key))
            roads.push_back(road);
    });
    EXPECT_GT(captionedOk, 30u) << "the walk found the windows' OK buttons by their caption";
    std::string untyped;
    size_t windows = 0;
    size_t fieldsTyped = 0;
    for (const TReachRoad& road : roads) {
        keptChanges();
        TFinerTyping typing;
        const TOpening typed = reach.Open(road, [&typing](QWidget& window, TOpening& opening) {
            typing = TypeFinerAndOk(window, opening);
        });
        const std::string name = RoadName(road) + " (" + typed.Window + ")";
        const size_t typedCount = static_cast<size_t>(std::count_if(
            typing.Typed.begin(), typing.Typed.end(), [](const QString& t) { return !t.isEmpty(); }));
        if (!typing.Accepted || typedCount == 0)
            untyped += "  " + name + (typed.Boxes.empty() ? "" : ": " + typed.Boxes.back()) + "\n";
        keptChanges();
        std::map<std::string, QString> shownAgain;
        reach.Open(road, [&shownAgain](QWidget& window, TOpening&) {
            shownAgain = FieldTexts(window);
            if (QPushButton* ok = OkButton(window)) ok->click();
        });
        ++windows;
        fieldsTyped += typing.Accepted ? typedCount : 0;
        const std::string changed = keptChanges();
        // What was taken is what the window shows when it is opened again: the value typed, not a shorter
        // form of it that the user would read (and type over) as the value in force.
        std::string shownOther;
        for (size_t i = 0; i < typing.Typed.size(); ++i) {
            const auto again = shownAgain.find(typing.Keys[i]);
            const bool startValue =
                kNewRecordForms.count(road.back().Key) != 0 && again != shownAgain.end() &&
                again->second == typing.Shown[i];
            if (typing.Accepted && !typing.Typed[i].isEmpty() && again != shownAgain.end() && !startValue &&
                !ShowsTheValueTyped(typing.Typed[i], again->second))
                shownOther += " " + typing.Names[i] + " typed \"" + typing.Typed[i].toStdString() +
                              "\" shown \"" + again->second.toStdString() + "\";";
        }
        if (!changed.empty()) faults += name + ": OK without an edit changed" + changed + "\n";
        if (!shownOther.empty())
            faults += name + ": opened again, fields shown otherwise than typed:" + shownOther + "\n";
    }
    EXPECT_TRUE(faults.empty()) << faults;
    EXPECT_GT(fieldsTyped, 20u);
    std::cout << "windows with number fields opened again: " << windows
              << ", fields given finer values: " << fieldsTyped
              << "\nnot typed (OK refused, or no field took a finer value):\n"
              << untyped;
}

// The walks press a window's own OK although an earlier opening left the focus on another of its buttons
// (which is then the default while it has the focus): pressing Cancel there stored nothing, and the OK
// without an edit that followed stored the typing instead.
TEST_F(NumberFieldWalk, OkIsTheWindowsOwnWhereverTheFocusWasLeft) {
    TReachWalk reach(*window_, [this] { putCurves(); });
    // The connection editor's query buttons come before its OK in the focus chain: none of them is its OK.
    for (const auto& [road, other] : {std::pair<TReachRoad, const char*>{{{"db1", 0, false}}, "BitBtn2"},
                                      {{{"EditVariable1", 2, false}}, "BitBtn3"},
                                      {{{"EditConnection1", 2, false}}, "Button1"}}) {
        std::string pressed;
        const TOpening opening = reach.Open(road, [&](QWidget& window, TOpening&) {
            window.findChild<QPushButton*>(other)->setFocus();
            if (QPushButton* ok = OkButton(window)) pressed = ok->objectName().toStdString();
        });
        EXPECT_FALSE(opening.Window.empty()) << RoadName(road);
        EXPECT_EQ(pressed, "BitBtn1") << RoadName(road);
    }
}

}  // namespace numberwalk
}  // namespace qortest::app
