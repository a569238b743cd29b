#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <random>

#include "curves/drawing/AreaLegends.h"
#include "datasources/FormulaHooks.h"
#include "formula/EngineFormulaHooks.h"
#include "formula/FormulaDataFile.h"
#include "formula/NumpyOracle.h"
#include "formula/editor/LogicalDefFields.h"
#include "formula/editor/LogicalDefWindow.h"
#include "main/UntranslatedTexts.h"
#include "main/WaitFor.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeModel.h"

namespace qortest::datafile {
namespace {

using qor::CurveSlots;
using qor::CurveValues;
using qor::TFormLogicalDef;
using qortest::formula::HaveNumpy;
using qortest::formula::NumpyResult;

// A user's double-click at a point of a view's viewport: press, release, double-click, release, each event
// with its own button state.
void DoubleClickAt(QWidget* viewport, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    QCoreApplication::processEvents();
}

class LogicalDefWindow : public SampleFileTest {
protected:
    void SetUp() override {
        SampleFileTest::SetUp();
        qor::ExeDir = scratch_.path().string();
        qor::InitLanguageTexts();
        qor::InstallFormulaHooks();
        qor::LogicalSignals.clear();
        qor::LogicalSignalCount = 0;
        TFormLogicalDef::ExprStateColor = Qt::white;
    }
    void TearDown() override {
        qor::SetFormulaHooks(nullptr);
        qor::LogicalSignals.clear();
        qor::LogicalSignalCount = 0;
        qor::ExeDir.clear();
        SampleFileTest::TearDown();
    }
    // Double-clicks the channel node of the input tree whose text begins "n:".
    static void DoubleClickChannel(TFormLogicalDef& window, int n) {
        auto* view = window.findChild<QTreeView*>("TreeView1");
        auto* model = static_cast<qor::TSignalTreeModel*>(view->model());
        qor::TTreeNode* connection = nullptr;
        for (const auto& child : window.InputTree().Root()->Children)
            if (child->StateIndex == qor::kStateConnection) connection = child.get();
        ASSERT_NE(connection, nullptr);
        view->expand(model->IndexOf(window.InputTree().Root()));
        view->expand(model->IndexOf(connection));
        QCoreApplication::processEvents();
        for (const auto& child : connection->Children) {
            if (child->Text.rfind(std::to_string(n) + ":", 0) != 0) continue;
            const QModelIndex index = model->IndexOf(child.get());
            view->scrollTo(index);
            DoubleClickAt(view->viewport(), view->visualRect(index).center());
            return;
        }
        FAIL() << "no channel " << n;
    }
    static void DoubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        DoubleClickAt(tree->viewport(), tree->visualItemRect(item).center());
    }
};

// A logical signal made through the editor as a user makes it: its curve is the formula over the data file,
// and the Logicals.ini written reads back with Python's configparser.
TEST_F(LogicalDefWindow, ComposeSaveAndAddToThePanel) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-50, 50);
    std::vector<std::vector<float>> channels(2);
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < 400; ++i) channels[k].push_back(value(random));
    open("demo.dat", File80(channels));

    TFormLogicalDef window;
    window.ExpressionOnlyMode = false;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitBoundMs));
    DoubleClickChannel(window, 1);
    DoubleClickChannel(window, 2);
    // "*" then the constant typed at the end.
    QTreeWidget* functions = window.FunctionTree();
    QTreeWidgetItem* times = functions->topLevelItem(0)->child(2);
    functions->setCurrentItem(times);
    DoubleClickItem(functions, times);
    QTest::keyClicks(window.ExpressionBox(), "2");
    EXPECT_EQ(window.ExpressionBox()->toPlainText().toStdString(), "[7:1] + [7:2] *2");
    EXPECT_EQ(window.Edit("txtTBase")->text().toStdString(), "10.000");
    window.Edit("txtName")->clear();
    QTest::keyClicks(window.Edit("txtName"), "Sum");
    QTest::keyClicks(window.Edit("txtArea"), "abc");
    std::filesystem::create_directories(QOR_TEST_ARTIFACT_DIR);
    window.grab().save(QStringLiteral(QOR_TEST_ARTIFACT_DIR "/logical-def-window.png"));
    // The area "0abc" is refused by name and nothing is written; the area is put right and saved.
    QTest::mouseClick(window.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(qor::LogicalsIniPath()));
    window.Edit("txtArea")->setText("0");
    QTest::mouseClick(window.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    EXPECT_EQ(window.Edit("txtHH")->text().toStdString(), "0.000");

    int status = 1;
    const std::string script =
        "import configparser\nc = configparser.RawConfigParser()\nc.optionxform = str\n"
        "c.read('" +
        qor::LogicalsIniPath() +
        "')\ns = c['Sum']\n"
        "print(s['Expr'] + '|' + s['TBase'] + '|' + s['Area'] + '|' + s['Id'] + '|' + "
        "str(len(s)))\n";
    writeText(scratch_.file("read.py"), script);
    const std::string read =
        runCommand(std::string(qortest::formula::kPython) + " " + scratch_.file("read.py"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, "[7:1] + [7:2] *2|10.000|0||43\n");

    QTreeWidgetItem* node = window.LogicalsTree()->topLevelItem(0)->child(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0).toStdString(), "1:Sum");
    window.LogicalsTree()->setCurrentItem(node);
    DoubleClickItem(window.LogicalsTree(), node);
    const int16_t buffer = CurveSlots[1][1].BufferIndex;
    ASSERT_GT(buffer, 0);
    EXPECT_EQ(CurveValues[static_cast<size_t>(buffer)], NumpyResult(scratch_, channels, "a+b*f(2)"));
    EXPECT_FALSE(qor::CurveLoadBusy);
}

// The type list takes only its entries: a text no entry begins cannot be typed, a beginning typed is kept
// as its entry, and a type read from the file stays as it is. An empty TBase is not marked at opening.
TEST_F(LogicalDefWindow, TheTypeListTakesOnlyItsEntries) {
    TFormLogicalDef window;
    window.show();
    window.BlinkTick();
    window.Edit("txtTBase")->clear();
    window.BlinkTick();
    EXPECT_EQ(window.Edit("txtTBase")->palette().color(QPalette::Base), QColor(Qt::white));
    auto* style = static_cast<QComboBox*>(window.Control("txtStyle"));
    const int entries = style->count();
    for (const auto& [typed, kept] : {std::pair{"FOO", "DINT"}, std::pair{"rea", "REAL"},
                                      std::pair{"LSTRING", "LSTRING"}, std::pair{"bitx", "BIT"}}) {
        style->setCurrentIndex(2);
        style->lineEdit()->selectAll();
        QTest::keyClicks(style, typed);
        QTest::keyClick(style, Qt::Key_Return);
        EXPECT_EQ(window.Fields().Style, kept) << typed;
    }
    EXPECT_EQ(style->count(), entries) << "nothing typed is added to the list";
    qor::TLogicalDefFields loaded = window.Fields();
    loaded.Style = "UDINT";
    window.SetFields(loaded);
    EXPECT_EQ(window.Fields().Style, "UDINT");
}

// The judge's comparison shows the entry Save writes: ">" in a window just opened, after New and for a
// logical whose comparison is none of the list.
TEST_F(LogicalDefWindow, TheComparisonShowsTheEntrySaveWrites) {
    TFormLogicalDef window;
    window.show();
    auto* comparison = static_cast<QComboBox*>(window.Control("jOp"));
    const auto shown = [&](const char* when) {
        EXPECT_EQ(comparison->currentText(), ">") << when;
        EXPECT_TRUE(comparison->placeholderText().isEmpty()) << when;
        EXPECT_EQ(window.Fields().JOp, 0) << when;
    };
    shown("opened");
    window.NewClick();
    shown("after New");
    qor::TLogicalDefFields loaded = window.Fields();
    loaded.JOp = -1;
    window.SetFields(loaded);
    shown("none chosen");
}

TEST_F(LogicalDefWindow, ModesHelpAndBlink) {
    TFormLogicalDef window;
    window.ExpressionOnlyMode = true;
    window.show();
    for (const char* hidden : {"txtNote", "txtHH", "txtMax", "TreeView2", "Button2", "Button3"})
        EXPECT_FALSE(window.Control(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(window.Control("Button1")->isVisible());
    EXPECT_TRUE(window.findChild<QPushButton*>("Button1")->isDefault()) << "Enter saves the expression";
    EXPECT_FALSE(window.Control("txtName")->isEnabled());
    window.hide();
    window.ExpressionOnlyMode = false;
    window.show();
    EXPECT_TRUE(window.Control("TreeView2")->isVisible());
    EXPECT_FALSE(window.Control("Button1")->isVisible());

    QTreeWidget* functions = window.FunctionTree();
    EXPECT_EQ(window.HelpPane()->toPlainText().toStdString(), "+\nAdd");
    for (int i = 0; i < functions->topLevelItem(0)->childCount(); ++i) {
        QTreeWidgetItem* entry = functions->topLevelItem(0)->child(i);
        if (entry->text(0) == "Sn") functions->setCurrentItem(entry);
    }
    EXPECT_TRUE(window.HelpPane()->toPlainText().startsWith("iif("));

    window.ExpressionBox()->setPlainText("[1:1] +");
    EXPECT_EQ(TFormLogicalDef::ExprStateColor, QColor(Qt::yellow));
    window.Edit("txtTBase")->setText("0.02");
    window.BlinkTick();
    EXPECT_EQ(window.ExpressionBox()->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(window.Edit("txtTBase")->palette().color(QPalette::Base), QColor(Qt::white));
    window.BlinkTick();
    EXPECT_EQ(window.ExpressionBox()->palette().color(QPalette::Base), QColor(Qt::white));
    // Red is what the save refuses: a small time base the rule takes is stored, so it is not red.
    window.Edit("txtTBase")->setText("0.0001");
    window.BlinkTick();
    EXPECT_EQ(window.Edit("txtTBase")->palette().color(QPalette::Base), QColor(Qt::white));
    window.Edit("txtTBase")->setText("99999999");
    window.BlinkTick();
    EXPECT_EQ(window.Edit("txtTBase")->palette().color(QPalette::Base), QColor(255, 0, 0));

    // In expression mode only a valid expression goes back.
    std::string expression = "[1:1] *";
    QTimer::singleShot(0, [] {
        auto* open = qobject_cast<TFormLogicalDef*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        EXPECT_TRUE(open->isVisible()) << "an invalid expression keeps the window open";
        open->ExpressionBox()->setPlainText("Max([1:1], 2 )");
        QTest::mouseClick(open->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    window.hide();
    EXPECT_TRUE(qor::EditExpressionInLogicalDef(&window, expression, "Speed"));
    EXPECT_EQ(expression, "Max([1:1], 2 )");
}

// In Chinese the labels and lists speak Chinese, and what Save writes stays the English item that
// Logicals.ini and its readers know.
TEST_F(LogicalDefWindow, ChineseListsSaveTheEnglishItems) {
    const int16_t saved = qor::CurrentLang;
    qor::CurrentLang = 1;
    TFormLogicalDef window;
    window.show();
    const auto* opr = qobject_cast<QComboBox*>(window.Control("txtOpr"));
    const auto* label = qobject_cast<QLabel*>(window.Control("lblHead(s)"));
    ASSERT_NE(opr, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(opr->itemText(1), QString::fromUtf8("1:操作台或操作箱"));
    EXPECT_EQ(label->text(), QString::fromUtf8("头部(s)"));
    // The hints as well: a field's length and the group flags' bits.
    EXPECT_EQ(window.Control("txtName")->toolTip(), QString::fromUtf8("<= 160 字符"));
    EXPECT_TRUE(
        window.Control("txtGFlag")->toolTip().startsWith(QString::fromUtf8("位0: 设备\n位1: 目标值\n")))
        << window.Control("txtGFlag")->toolTip().toStdString();
    EXPECT_EQ(qortest::UntranslatedTexts(window), "");
    // The function help in the language of the moment, also after a switch while the window is open.
    EXPECT_EQ(window.HelpPane()->toPlainText(), QString::fromUtf8("+\n加"));
    QTreeWidgetItem* functions = window.FunctionTree()->topLevelItem(0);
    for (int i = 0; i < functions->childCount(); ++i)
        if (functions->child(i)->text(0) == "abs") window.FunctionTree()->setCurrentItem(functions->child(i));
    EXPECT_EQ(window.HelpPane()->toPlainText(), QString::fromUtf8("abs(\"expr\")\n返回 \"expr\" 的绝对值。"));
    qor::CurrentLang = 2;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    EXPECT_EQ(window.HelpPane()->toPlainText(), QString::fromUtf8("abs(\"expr\")\n返回 \"expr\" 的絕對值。"));
    window.txtblank();
    QCoreApplication::sendEvent(&window, &change);
    EXPECT_TRUE(window.HelpPane()->toPlainText().isEmpty()) << "an emptied pane stays empty";
    qor::CurrentLang = 1;
    // The judge's comparison head and the operation's label are two labels.
    EXPECT_NE(window.Control("lbljOp"), window.Control("lblOpr"));
    static_cast<QComboBox*>(window.Control("txtOpr"))->setCurrentIndex(1);
    static_cast<QComboBox*>(window.Control("txtAlarm"))->setCurrentIndex(2);
    qor::TLogicalDefFields fields = window.Fields();
    qor::NormalizeNumberFields(fields);
    const qor::TLogicalIniValues values = qor::FieldsToIniValues(fields);
    EXPECT_EQ(values[15], "1:Desktop or box");  // Opr
    EXPECT_EQ(values[8], "2:Trend Alarm");      // Alarm
    // Back in English, shown again: the hints read as they always did.
    window.hide();
    qor::CurrentLang = 0;
    window.show();
    EXPECT_EQ(window.Control("txtName")->toolTip(), "<= 160 char");
    EXPECT_TRUE(
        window.Control("txtGFlag")
            ->toolTip()
            .startsWith(
                "Bit0: Device\nBit1: Target value\nBit2: Quality\nBit3: Setup\nBit4: Material\nBit5:\n"));
    qor::CurrentLang = saved;
}

// Deleting a logical that another names, as a user does: the question names the logical that refers to
// it, the others keep naming their logicals, and the referring logical's curve empties at once with a
// legend that says why.
TEST_F(LogicalDefWindow, DeletingANamedLogicalAsksAndShowsTheError) {
    open("demo.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    writeText(qor::LogicalsIniPath(),
              "[Base]\r\nExpr=[7:1]*10\r\n[Other]\r\nExpr=[7:2]\r\n[UsesBase]\r\nExpr=[-1:1]+1\r\n"
              "[UsesOther]\r\nExpr=[-1:2]*2\r\n");
    TFormLogicalDef window;
    window.ExpressionOnlyMode = false;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitBoundMs));
    QTreeWidgetItem* root = window.LogicalsTree()->topLevelItem(0);
    for (const int n : {2, 3}) {
        window.LogicalsTree()->setCurrentItem(root->child(n));
        window.AddToTrend();
    }
    ASSERT_EQ(qor::PlainCaption(1, 1), "[-1:3]UsesBase");
    EXPECT_EQ(Values(CurveSlots[1][1].BufferIndex), (std::vector<float>{11, 21, 31}));

    boxes_.questions.plan(qor::TAnswer::Yes);
    window.DeleteClick(root->child(0));
    ASSERT_EQ(boxes_.questions.asked.size(), 1u);
    const QString question = QString::fromStdString(boxes_.questions.asked.front());
    EXPECT_TRUE(question.contains(QStringLiteral("\n3:UsesBase"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("UsesOther"))) << question.toStdString();

    root = window.LogicalsTree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->text(0).toStdString(), "3:UsesOther");
    EXPECT_EQ(qor::LogicalSignals[3].Expression, "[-1:1]*2") << "it still names Other";
    EXPECT_EQ(qor::LogicalSignals[2].Expression, "[-1:0]+1");
    EXPECT_EQ(Info(CurveSlots[1][1].BufferIndex).SampleCount, 0);
    EXPECT_EQ(qor::PlainCaption(1, 1), "[-1:2]UsesBase (refers to a logical signal that does not exist)");
    EXPECT_EQ(qor::PlainCaption(2, 1), "[-1:3]UsesOther");
    EXPECT_EQ(Values(CurveSlots[2][1].BufferIndex), (std::vector<float>{8, 10, 12}));
    std::filesystem::create_directories(QOR_TEST_ARTIFACT_DIR);
    window.grab().save(QStringLiteral(QOR_TEST_ARTIFACT_DIR "/logical-deleted-under-a-reference.png"));
}

// The logical loaded into the fields keeps naming what it named when another is deleted: a Save after the
// delete writes the renumbered reference, not one that now names another logical.
TEST_F(LogicalDefWindow, TheLoadedExpressionFollowsADelete) {
    open("demo.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    writeText(qor::LogicalsIniPath(),
              "[X]\r\nExpr=[7:1]*100\r\n[Other]\r\nExpr=[7:2]\r\n[Third]\r\nExpr=[7:3]\r\n"
              "[UsesOther]\r\nExpr=[-1:2]*2+hold([7:1],[-1:1],1)\r\n");
    TFormLogicalDef window;
    window.ExpressionOnlyMode = false;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qortest::kWaitBoundMs));
    QTreeWidgetItem* root = window.LogicalsTree()->topLevelItem(0);
    window.ExprRefresh(root->child(3));
    boxes_.questions.plan(qor::TAnswer::Yes);
    window.DeleteClick(root->child(0));
    EXPECT_EQ(window.LoadedLogical(), 3);
    EXPECT_EQ(window.ExpressionBox()->toPlainText().toStdString(), "[-1:1]*2+hold([7:1],[-1:1],1)");
    window.SaveClick();
    EXPECT_EQ(qor::LogicalSignals[3].Expression, "[-1:1]*2+hold([7:1],[-1:1],1)") << "still Other, not Third";
}

// Saving the logical loaded into the fields, by Enter in a field or by Save, writes what was edited and keeps
// the rest as its section holds it (an empty length and group flags shown as 0, a value shown in another form,
// the table fields); a save refused in between, under a name in use, loses no edit, and
// a Save without an edit changes nothing.
TEST_F(LogicalDefWindow, SavingALoadedLogicalWritesWhatWasEdited) {
    const std::string kept =
        "[Kept]\r\nExpr=[1:1]\r\nLen=\r\nGFlag=\r\nTBase=100000.1\r\nHH=100000.1\r\nTableName=T1\r\n";
    const std::string other = "[Other]\r\nExpr=[1:2]\r\n";
    writeText(qor::LogicalsIniPath(), kept + other);
    TFormLogicalDef window;
    window.ExpressionOnlyMode = false;
    window.show();
    window.ExprRefresh(window.LogicalsTree()->topLevelItem(0)->child(0));
    // Padded only as far as the single keeps the digits: the field's rule takes the text back.
    EXPECT_EQ(window.Edit("txtHH")->text().toStdString(), "100000.10");
    EXPECT_EQ(window.Edit("txtLen")->text().toStdString(), "0");
    window.BlinkTick();
    EXPECT_EQ(window.Edit("txtTBase")->palette().color(QPalette::Base), QColor(Qt::white)) << "Save takes it";
    window.Edit("txtLL")->setText("-2.5");
    window.Edit("txtName")->setText("Other");
    window.SaveClick();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].text.find("exists already"), std::string::npos) << boxes_.boxes[0].text;
    EXPECT_EQ(readText(qor::LogicalsIniPath()), kept + other);
    window.Edit("txtName")->setText("Kept");
    for (const char* when : {"edited", "again without an edit"}) {
        // Enter in a field saves, as Save does (never New, which would empty what was typed).
        if (std::string(when) == "edited")
            QTest::keyClick(window.Edit("txtLL"), Qt::Key_Return);
        else
            window.SaveClick();
        EXPECT_EQ(boxes_.boxes.size(), 1u) << when;
        EXPECT_EQ(readText(qor::LogicalsIniPath()), kept + "LL=-2.500\r\n" + other) << when;
        EXPECT_EQ(window.LoadedLogical(), 1) << when;
    }
}

}  // namespace
}  // namespace qortest::datafile
