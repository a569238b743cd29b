// The screen editor as a user drives it: the variable tree beside the screen, an element added from a
// channel node, dragged with the mouse, recoloured in the property editor, saved and opened again; the
// client size dialog; the docks keep their widths; every number edit of the property editor, for every
// element the tree's menu adds, refuses what the element cannot hold.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "curves/NumberEdits.h"
#include "main/PlannedAnswers.h"
#include "main/TestSupport.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/MimicSurface.h"
#include "mimic/MimicTestSupport.h"
#include "mimic/editor/PropertyWindow.h"
#include "mimic/editor/ScreenSizeDialog.h"
#include "mimic/editor/VarTreeWindow.h"
#include "model/UnitLang.h"
#include "signals/TreeMouse.h"

namespace qor {
namespace {

QAction* Action(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    ADD_FAILURE() << "no menu item " << name;
    return nullptr;
}

TTreeNode* ChildWithText(TTreeNode* parent, const std::string& prefix) {
    for (const auto& child : parent->Children)
        if (child->Text.rfind(prefix, 0) == 0) return child.get();
    return nullptr;
}

void Shot(QWidget& window, const std::string& name) {
    std::filesystem::create_directories(qortest::artifactDir());
    window.grab().save(QString::fromStdString((qortest::artifactDir() / name).string()));
}

class ScreenEditor : public ::testing::Test {
protected:
    void SetUp() override {
        mimic_test::ConfigureConnection(7);
        Connections[1].Channels[mimic_test::kReal].Name = "Speed";
        form.setDefaultScreenCandidates({});
        form.resize(900, 640);
        form.show();
    }
    void TearDown() override { form.hide(); }
    QAction* screenMenuItem(int position) { return form.popupMenu()->actions()[position]; }
    qortest::ScratchDir scratch;
    TDigitalMetersForm form;
    qortest::QuestionSink questions;
};

TEST_F(ScreenEditor, AddDragRecolourSaveAndReopen) {
    ASSERT_NE(form.varTree(), nullptr);
    EXPECT_EQ(form.treePanelWidth(), 0);  // every showing starts with the tree hidden
    QAction* treeToggle = screenMenuItem(6);
    ASSERT_TRUE(treeToggle->isEnabled());
    treeToggle->trigger();
    EXPECT_TRUE(treeToggle->isChecked());
    EXPECT_GT(form.treePanelWidth(), 0);

    // The channel node of the configuration's connection 7, channel 1.
    TFrmVarTree& tree = *form.varTree();
    TTreeNode* connection = ChildWithText(tree.tree().Root(), "7:");
    ASSERT_NE(connection, nullptr);
    ClickTree(&tree.tree(), connection);
    TTreeNode* channel = ChildWithText(connection, "1:");
    ASSERT_NE(channel, nullptr);
    tree.tree().Select(channel);
    Action(tree.treeMenu(), "Addedit1")->trigger();
    ASSERT_EQ(form.model().list(MimicKind::EditA).size(), 1u);
    TMimicElement& field = *form.model().list(MimicKind::EditA)[0];
    EXPECT_EQ(QPoint(field.Left, field.Top), QPoint(125, 0));
    EXPECT_EQ(form.surface()->elementAt(QPoint(130, 10)), &field);

    // Drag it 40 pixels to the right.
    TMimicSurface* surface = form.surface();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(135, 10));
    QTest::mouseMove(surface, QPoint(175, 10));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(175, 10));
    EXPECT_EQ(QPoint(field.Left, field.Top), QPoint(165, 0));
    EXPECT_EQ(form.selection().Kind, 20);

    // The element menu opens the property editor, which shows the element and takes a new colour.
    Action(tree.elementMenu(), "Property1")->trigger();
    TfrmProperty* editor = form.propertyEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(form.editorPanelWidth(), 170);
    EXPECT_EQ(editor->typeName()->text(), "EditA0");
    EXPECT_EQ(editor->edit(PropertyField::Left)->text(), "165");
    EXPECT_FALSE(editor->edit(PropertyField::Height)->text().isEmpty());
    EXPECT_FALSE(editor->list(PropertyField::ReadOnly)->isEnabled());
    editor->chooseColour = [](uint32_t) -> std::optional<uint32_t> { return 0x00FF8000u; };
    QTest::mouseDClick(editor->colourPanel(PropertyColour::Normal), Qt::LeftButton);
    EXPECT_EQ(field.Color, 0x00FF8000u);
    Shot(form, "mimic_screen_editor.png");

    // A move of the pressed element shows its new place in the editor at once.
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(170, 5));
    QTest::mouseMove(surface, QPoint(170, 25));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(170, 25));
    EXPECT_EQ(editor->edit(PropertyField::Top)->text(), "20");

    const std::string path = scratch.file("edited.dmc");
    form.setSaveDialog([&](const QString&) { return std::make_pair(path, 1); });
    ASSERT_TRUE(form.digitalMetersSave(true));

    TDigitalMetersForm reopened;
    reopened.digitalMetersOpen(path);
    ASSERT_EQ(reopened.model().list(MimicKind::EditA).size(), 1u);
    const TMimicElement& loaded = *reopened.model().list(MimicKind::EditA)[0];
    EXPECT_EQ(QPoint(loaded.Left, loaded.Top), QPoint(165, 20));
    EXPECT_EQ(loaded.Color, 0x00FF8000u);
    EXPECT_EQ(loaded.Bound.Port, 7);
    EXPECT_EQ(loaded.Bound.Channel, 1);
    EXPECT_EQ(loaded.Bound.dec, 3);
    reopened.resize(form.size());
    Shot(reopened, "mimic_screen_editor_reopened.png");
}

TEST_F(ScreenEditor, ElementMenuAlignsRemovesAndThePropertyDockKeepsItsWidth) {
    screenMenuItem(6)->trigger();
    TFrmVarTree& tree = *form.varTree();
    tree.tree().Select(nullptr);
    Action(tree.treeMenu(), "Addlabel1")->trigger();
    Action(tree.treeMenu(), "Addlabel1")->trigger();
    ASSERT_EQ(form.model().list(MimicKind::LabelA).size(), 2u);
    TMimicElement& second = *form.model().list(MimicKind::LabelA)[1];
    // The search sees the new label at its first place (0, 0) like any other: the labels go below it.
    EXPECT_EQ(QPoint(second.Left, second.Top), QPoint(0, 46));

    // Right press: selected, and the element menu pops up.
    QTest::mousePress(form.surface(), Qt::RightButton, {}, QPoint(10, 50));
    EXPECT_EQ(form.selection().Index, 1);
    EXPECT_TRUE(tree.elementMenu()->isVisible());
    tree.elementMenu()->hide();
    QTest::mouseRelease(form.surface(), Qt::RightButton, {}, QPoint(10, 50));

    Action(tree.elementMenu(), "Totargetwidth1")->trigger();  // no target yet
    EXPECT_EQ(second.Width, 120);
    Action(tree.elementMenu(), "Totargettop1")->trigger();
    EXPECT_EQ(second.Top, 0);
    Action(tree.elementMenu(), "Remove1")->trigger();
    EXPECT_FALSE(form.model().list(MimicKind::LabelA)[1]);
    EXPECT_EQ(form.surface()->elementAt(QPoint(10, 30)), form.model().list(MimicKind::LabelA)[0].get());

    form.selection().Index = 0;
    Action(tree.elementMenu(), "Property1")->trigger();
    ASSERT_NE(form.propertyEditor(), nullptr);
    form.propertyEditor()->closeRequested();
    EXPECT_EQ(form.editorPanelWidth(), 0);
    Action(tree.elementMenu(), "Property1")->trigger();
    EXPECT_EQ(form.editorPanelWidth(), 170);

    screenMenuItem(6)->trigger();  // hide
    EXPECT_EQ(form.treePanelWidth(), 0);
    screenMenuItem(6)->trigger();
    EXPECT_EQ(form.treePanelWidth(), 250);
}

// The property editor shows what is selected: after the element is removed, or the screen is emptied by a
// new one, it shows nothing of it and takes nothing for it.
TEST_F(ScreenEditor, ThePropertyEditorLetsGoOfARemovedElement) {
    screenMenuItem(6)->trigger();
    TFrmVarTree& tree = *form.varTree();
    tree.tree().Select(nullptr);
    const auto addAndShowLabel = [&] {
        Action(tree.treeMenu(), "Addlabel1")->trigger();
        QTest::mousePress(form.surface(), Qt::RightButton, {}, QPoint(10, 10));
        tree.elementMenu()->hide();
        QTest::mouseRelease(form.surface(), Qt::RightButton, {}, QPoint(10, 10));
        Action(tree.elementMenu(), "Property1")->trigger();
    };
    addAndShowLabel();
    TfrmProperty* editor = form.propertyEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->typeName()->text(), "LabelA0");
    EXPECT_TRUE(editor->edit(PropertyField::Left)->isEnabled());
    EXPECT_FALSE(editor->edit(PropertyField::Left)->text().isEmpty());

    const auto showsNothing = [&] {
        EXPECT_TRUE(editor->typeName()->text().isEmpty());
        for (PropertyField field : {PropertyField::Left, PropertyField::Top, PropertyField::Width}) {
            EXPECT_TRUE(editor->edit(field)->text().isEmpty());
            EXPECT_FALSE(editor->edit(field)->isEnabled());
        }
    };
    Action(tree.elementMenu(), "Remove1")->trigger();
    showsNothing();

    addAndShowLabel();
    EXPECT_EQ(editor->typeName()->text(), "LabelA0");
    questions.questions.plan(TAnswer::No);  // the new screen drops the unsaved label
    screenMenuItem(0)->trigger();
    EXPECT_TRUE(form.model().list(MimicKind::LabelA).empty() || !form.model().list(MimicKind::LabelA)[0]);
    showsNothing();
}

// The element menu's commands that change the selected element (a format pasted, aligned to the target, the
// screen shifted) leave the property editor showing what the element holds, not what it held before.
TEST_F(ScreenEditor, ThePropertyEditorShowsWhatTheElementMenuChanged) {
    screenMenuItem(6)->trigger();
    TFrmVarTree& tree = *form.varTree();
    tree.tree().Select(nullptr);
    Action(tree.treeMenu(), "Addlabel1")->trigger();
    Action(tree.treeMenu(), "Addlabel1")->trigger();
    TMimicElement& first = *form.model().list(MimicKind::LabelA)[0];
    TMimicElement& second = *form.model().list(MimicKind::LabelA)[1];
    const auto pick = [&](const TMimicElement& label) {
        const QPoint at = form.surface()->elementGeometry(label).center();
        QTest::mousePress(form.surface(), Qt::RightButton, {}, at);
        tree.elementMenu()->hide();
        QTest::mouseRelease(form.surface(), Qt::RightButton, {}, at);
    };
    pick(first);
    Action(tree.elementMenu(), "Property1")->trigger();
    TfrmProperty* editor = form.propertyEditor();
    ASSERT_NE(editor, nullptr);
    QLineEdit* height = editor->edit(PropertyField::Height);
    height->setText("333");
    QTest::keyClick(height, Qt::Key_Return);
    ASSERT_EQ(first.Height, 333);
    Action(tree.elementMenu(), "Copyformat1")->trigger();
    Action(tree.elementMenu(), "Astarget1")->trigger();
    pick(second);
    EXPECT_NE(editor->edit(PropertyField::Height)->text(), "333");
    Action(tree.elementMenu(), "Pasteformat1")->trigger();
    EXPECT_EQ(second.Height, 333);
    EXPECT_EQ(editor->edit(PropertyField::Height)->text(), "333");
    Action(tree.elementMenu(), "Totargettop1")->trigger();
    EXPECT_EQ(editor->edit(PropertyField::Top)->text(), QString::number(first.Top));
    const int left = second.Left;
    screenMenuItem(12)->trigger();  // shift right
    ASSERT_NE(second.Left, left);
    EXPECT_EQ(editor->edit(PropertyField::Left)->text(), QString::number(second.Left));
}

// A field the picked element's kind does not use shows nothing, never the value the element before held.
TEST_F(ScreenEditor, ThePropertyEditorEmptiesTheFieldsAKindDoesNotUse) {
    screenMenuItem(6)->trigger();
    TFrmVarTree& tree = *form.varTree();
    tree.tree().Select(nullptr);
    Action(tree.treeMenu(), "Addlabel1")->trigger();
    form.model().add(MimicKind::EditA, MakeDefaultElement(MimicKind::EditA));
    form.elementsChanged();
    TMimicElement& field = *form.model().list(MimicKind::EditA)[0];
    field.Left = 200;
    field.Bound.dec = 5;
    form.elementEdited(field);
    TMimicElement& label = *form.model().list(MimicKind::LabelA)[0];
    const auto pick = [&](const TMimicElement& element) {
        const QPoint at = form.surface()->elementGeometry(element).center();
        QTest::mousePress(form.surface(), Qt::RightButton, {}, at);
        tree.elementMenu()->hide();
        QTest::mouseRelease(form.surface(), Qt::RightButton, {}, at);
    };
    pick(field);
    Action(tree.elementMenu(), "Property1")->trigger();
    TfrmProperty* editor = form.propertyEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->edit(PropertyField::Dec)->text(), "5");
    pick(label);
    EXPECT_EQ(editor->edit(PropertyField::Dec)->text(), "") << "the field's decimals stayed on show";
}

// Every element the tree's menu adds, and every edit of the property editor that shows a number for it: each
// bad input, then Enter. The element keeps what it held, told at the edit by its caption, or holds the
// value typed; never another one ("99999" as -31073, "abc" as 0, "1e40" as inf).
TEST_F(ScreenEditor, EveryNumberEditOfThePropertyEditorRefusesWhatTheElementCannotHold) {
    qor::InitLanguageTexts();  // refusals speak from the text table, as in the program
    screenMenuItem(6)->trigger();
    TFrmVarTree& tree = *form.varTree();
    TTreeNode* connection = ChildWithText(tree.tree().Root(), "7:");
    ASSERT_NE(connection, nullptr);
    ClickTree(&tree.tree(), connection);
    tree.tree().Select(ChildWithText(connection, "1:"));
    for (QAction* action : tree.treeMenu()->actions())
        if (action->objectName().startsWith("Add") && action->isEnabled() && action->menu() == nullptr)
            action->trigger();
    const auto sameValue = [](const QString& typed, const QString& shown) {
        if (typed.trimmed() == shown.trimmed()) return true;
        bool readTyped = false;
        bool readShown = false;
        const double x = typed.toDouble(&readTyped);
        const double y = shown.toDouble(&readShown);
        return readTyped && readShown && std::isfinite(x) &&
               std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
    };
    const char* const inputs[] = {"abc", "1e40", "-1", "nan", "inf", "0,5", "", "   ", "99999", "1e-50"};
    std::string faults;
    size_t fed = 0;
    std::set<uint8_t> kinds;
    for (int list = 0; list < kMimicListCount; ++list) {
        const TElementSlots& slots = form.model().Lists[static_cast<size_t>(list)];
        for (size_t index = 0; index < slots.size(); ++index) {
            if (!slots[index] || !kinds.insert(kMimicListCodes[static_cast<size_t>(list)]).second) continue;
            form.selection() = {kMimicListCodes[static_cast<size_t>(list)], static_cast<int16_t>(index)};
            Action(tree.elementMenu(), "Property1")->trigger();
            TfrmProperty* editor = form.propertyEditor();
            ASSERT_NE(editor, nullptr);
            editor->refresh();
            for (QLineEdit* edit : editor->findChildren<QLineEdit*>()) {
                bool number = false;
                edit->text().toDouble(&number);
                // The edit of a list is the list's own: its items are no number field.
                if (!edit->isEnabled() || !number ||
                    qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr)
                    continue;
                for (const char* input : inputs) {
                    const QString before = edit->text();
                    edit->setText(input);
                    QTest::keyClick(edit, Qt::Key_Return);
                    const QString told = edit->property(kNumberRefusalProperty).toString();
                    editor->refresh();
                    const QString shown = edit->text();
                    ++fed;
                    const std::string where = std::string(kMimicListNames[static_cast<size_t>(list)]) + " " +
                                              edit->objectName().toStdString() + " \"" + input + "\": ";
                    if (shown == before && !sameValue(input, shown) && !told.contains(NumberEditLabel(edit)))
                        faults +=
                            where + "refused without naming the field: \"" + told.toStdString() + "\"\n";
                    else if (shown != before && !sameValue(input, shown))
                        faults += where + "kept as " + shown.toStdString() + "\n";
                }
            }
        }
    }
    EXPECT_GT(kinds.size(), 5u);
    EXPECT_GT(fed, 100u);
    EXPECT_TRUE(faults.empty()) << faults;
}

// A screen larger than this desktop (made on a larger one) keeps its size when OK leaves the sides as shown:
// the window once became 0 px wide, and a screen that size was never shown again.
TEST_F(ScreenEditor, SizeDialogKeepsSidesLeftAsShown) {
    const QSize larger = LargestScreenSize() + QSize(100, 100);
    form.resize(larger);
    QTimer::singleShot(0, [&] { form.sizeDialog()->okButton()->click(); });
    screenMenuItem(7)->trigger();
    EXPECT_EQ(form.size(), larger);
}

TEST_F(ScreenEditor, SizeDialogSetsTheClientArea) {
    QAction* sizeItem = screenMenuItem(7);
    ASSERT_TRUE(sizeItem->isEnabled());
    QTimer::singleShot(0, [&] {
        TfrmHeghtWidth* dialog = form.sizeDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Set width and height of view");
        EXPECT_EQ(dialog->okButton()->text(), "Ok");
        EXPECT_EQ(dialog->heightEdit()->text(), "640");
        EXPECT_EQ(dialog->widthEdit()->text(), "900");
        dialog->widthEdit()->setText("800");
        QTest::keyClick(dialog->widthEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialog->heightEdit()->hasFocus() || !QApplication::activeWindow());
        dialog->heightEdit()->setText("600");
        QTest::keyClick(dialog->heightEdit(), Qt::Key_Return);
        dialog->okButton()->click();
    });
    sizeItem->trigger();
    EXPECT_EQ(form.size(), QSize(800, 600));

    // A size the rule refuses (not whole, no number, none, beyond the desktop) is named in a message; the
    // dialog stays and the screen keeps its size.
    const QSize largest = LargestScreenSize();
    const std::string tooWide = std::to_string(largest.width() + 1);
    const std::pair<std::string, std::string> refused[] = {{"12000,5", "600"}, {"800", "abc"},
                                                           {"0", "600"},       {"", "600"},
                                                           {tooWide, "600"},   {"2147483647", "600"}};
    for (const auto& [width, height] : refused) {
        QString told;
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            TfrmHeghtWidth* dialog = form.sizeDialog();
            dialog->widthEdit()->setText(QString::fromStdString(width));
            dialog->heightEdit()->setText(QString::fromStdString(height));
            const size_t boxes = questions.boxes.size();
            dialog->okButton()->click();
            if (questions.boxes.size() > boxes) told = QString::fromStdString(questions.boxes.back());
            stayed = dialog->isVisible();
            dialog->reject();
        });
        sizeItem->trigger();
        EXPECT_TRUE(stayed) << width << " x " << height;
        EXPECT_TRUE(told.contains(width == "800" ? "ClientHeight" : "ClientWidth"))
            << width << " x " << height << ": " << told.toStdString();
        EXPECT_EQ(form.size(), QSize(800, 600)) << width << " x " << height;
    }
}

// The property editor's lists of fixed entries (Alignment, Transparent, ShapeType, LineStyle, ...) take only
// their entries: an entry typed in another case is completed to it, a text no entry begins is refused.
// Applied as an entry, such a text was the index -1: a left-justified label right-justified, a transparent
// one opaque, a line style 255 that draws nothing.
TEST_F(ScreenEditor, ThePropertyListsTakeOnlyTheirEntries) {
    screenMenuItem(6)->trigger();
    TFrmVarTree& tree = *form.varTree();
    tree.tree().Select(nullptr);
    Action(tree.treeMenu(), "Addlabel1")->trigger();
    QTest::mousePress(form.surface(), Qt::RightButton, {}, QPoint(10, 10));
    tree.elementMenu()->hide();
    QTest::mouseRelease(form.surface(), Qt::RightButton, {}, QPoint(10, 10));
    Action(tree.elementMenu(), "Property1")->trigger();
    TfrmProperty* editor = form.propertyEditor();
    ASSERT_NE(editor, nullptr);
    const TMimicElement& label = *form.model().list(MimicKind::LabelA)[0];
    // Each list is first set to an entry by the user, then given a text that is none.
    struct TCase {
        PropertyField Field;
        const char* Entry;
        const char* Typed;
    };
    const TCase cases[] = {{PropertyField::Alignment, "taLeftJustify", "taleftjustify"},
                           {PropertyField::Alignment, "taCenter", "xyz"},
                           {PropertyField::Transparent, "True", "true"},
                           {PropertyField::Transparent, "True", "xyz"}};
    const auto enter = [](QComboBox* list, const char* text) {
        list->setFocus();
        list->lineEdit()->selectAll();
        QTest::keyClicks(list, text);
        QTest::keyClick(list, Qt::Key_Return);
    };
    for (const TCase& c : cases) {
        QComboBox* list = editor->list(c.Field);
        ASSERT_TRUE(list->isEnabled());
        const int entries = list->count();
        enter(list, c.Entry);
        const int alignment = label.Alignment;
        const bool transparent = label.Transparent;
        enter(list, c.Typed);
        EXPECT_EQ(list->count(), entries) << c.Typed << ": the list took it as an entry";
        EXPECT_EQ(label.Alignment, alignment) << c.Typed;
        EXPECT_EQ(label.Transparent, transparent) << c.Typed;
        while (list->count() > entries) list->removeItem(list->count() - 1);
    }
}

// "Digital meters config save as..." onto another screen's existing file asks first: the screen's keys are
// written into an existing file in place, so unasked another screen would be replaced and mixed with this
// one. Answered No, the other file keeps its bytes.
TEST_F(ScreenEditor, SaveAsOntoAnotherScreensFileAsksFirst) {
    const std::string other = scratch.file("other.dmc");
    qortest::writeText(other, "[Number]\r\nLabelA=1\r\n[LabelA0]\r\nCaption=kept\r\n");
    QString asked;
    bool nameGiven = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = box->text();
            box->reject();  // No: keep the other screen
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (nameGiven) {
                dialog->reject();
                driver.stop();
                return;
            }
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (nameEdit == nullptr) return;
            nameEdit->setText(QString::fromStdString(other));
            nameGiven = true;
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);  // the question runs its own loop
        }
    });
    driver.start(20);
    form.digitalMetersSave(true);
    driver.stop();
    EXPECT_FALSE(asked.isEmpty()) << "no question before replacing another screen's file";
    EXPECT_EQ(qortest::readText(other), "[Number]\r\nLabelA=1\r\n[LabelA0]\r\nCaption=kept\r\n");
}

// A move by the mouse and a new size from the screen's size dialog are edits as much as a move from the
// pop-up: both are written by the next save (Left/Top of the element, [Position] Height/Width), so the
// screen counts them and asks before they are dropped.
TEST_F(ScreenEditor, AMouseDragAndANewSizeAreEditsTheScreenAsksAbout) {
    const std::string file = scratch.file("drag.dmc");
    qortest::writeText(file, "[Number]\nLabelA=1\n[LabelA0]\nCaption=Line 1\nLeft=20\nTop=10\n");
    ASSERT_TRUE(form.digitalMetersOpen(file));
    ASSERT_FALSE(form.modified());
    TMimicElement& label = *form.model().list(MimicKind::LabelA)[0];
    const QPoint inside = form.surface()->elementGeometry(label).center();
    QTest::mousePress(form.surface(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(form.surface(), inside + QPoint(40, 0));
    QTest::mouseRelease(form.surface(), Qt::LeftButton, {}, inside + QPoint(40, 0));
    ASSERT_EQ(label.Left, 60) << "the drag moved the element";
    EXPECT_TRUE(form.modified()) << "a drag by the mouse is not counted as an edit";

    ASSERT_TRUE(form.digitalMetersOpen(file));
    QTimer::singleShot(0, [&] {
        form.sizeDialog()->widthEdit()->setText("700");
        form.sizeDialog()->heightEdit()->setText("500");
        form.sizeDialog()->okButton()->click();
    });
    screenMenuItem(7)->trigger();
    ASSERT_EQ(form.size(), QSize(700, 500));
    EXPECT_TRUE(form.modified()) << "a size set in the size dialog is not counted as an edit";
}

// A value typed into the property editor and not yet entered is an edit too: the screen closed by Escape
// takes it and asks, instead of closing first and taking the value afterwards, behind the user's back.
TEST_F(ScreenEditor, AValueTypedInThePropertyEditorIsAskedAboutWhenTheScreenCloses) {
    const std::string file = scratch.file("typed.dmc");
    qortest::writeText(file, "[Number]\nLabelA=1\n[LabelA0]\nCaption=Line 1\nLeft=20\nTop=10\n");
    ASSERT_TRUE(form.digitalMetersOpen(file));
    TFrmVarTree& tree = *form.varTree();
    const QPoint inside = form.surface()->elementGeometry(*form.model().list(MimicKind::LabelA)[0]).center();
    QTest::mousePress(form.surface(), Qt::RightButton, {}, inside);
    tree.elementMenu()->hide();
    QTest::mouseRelease(form.surface(), Qt::RightButton, {}, inside);
    Action(tree.elementMenu(), "Property1")->trigger();
    ASSERT_NE(form.propertyEditor(), nullptr);
    QLineEdit* left = form.propertyEditor()->edit(PropertyField::Left);
    form.activateWindow();
    left->setFocus();
    EXPECT_TRUE(form.mayDropEdits()) << "a field entered and left as it was is no edit";
    EXPECT_TRUE(questions.questions.asked.empty()) << "asked about a field that holds the element's value";
    left->setText("300");  // typed, Enter not pressed
    questions.questions.plan(TAnswer::Cancel);
    QTest::keyClick(left, Qt::Key_Escape);
    EXPECT_EQ(questions.questions.asked.size(), 1u)
        << "the screen closed without a question over a typed value";
    EXPECT_EQ(form.model().list(MimicKind::LabelA)[0]->Left, 300) << "the typed value was not taken";
}

}  // namespace
}  // namespace qor
