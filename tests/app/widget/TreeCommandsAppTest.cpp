// The signal tree's channel commands and find keys in the running program: "Show reverse" makes one
// logical signal and a curve per use, "Show 0~15 bits" fills one new area, and Ctrl+N searches again with
// the kept text.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/DataFileOpening.h"
#include "app/KeyMap.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OpenedDataFiles.h"
#include "formula/LogicalsIni.h"
#include "model/DateTime.h"
#include "platform/IniFile.h"
#include "signals/SignalTreeView.h"
#include "signals/config/ConfigCommands.h"
#include "signals/search/FindDialog.h"
#include "signals/search/TreeSearch.h"

namespace qortest::app {
namespace {

const double kCommandsStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);

class TreeCommandsApp : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow({QString::fromStdString(writeSimulation(kCommandsStart, 2000))});
    }
    qor::TTreeNode* selectChannel(int number) {
        qor::TTreeNode* connection = OpenFirstConnection(*window_);
        qor::TTreeNode* node = nullptr;
        for (const auto& child : connection->Children)
            if (qor::NodeNumber(child.get()) == number) node = child.get();
        window_->SignalTreeWindow()->TreeOfPage(0).Select(node);
        return node;
    }
};

TEST_F(TreeCommandsApp, ShowReverseTwiceUsesOneLogicalSignal) {
    ASSERT_NE(selectChannel(2), nullptr);
    window_->SignalTreeWindow()->Showreverse1Click();
    window_->SignalTreeWindow()->Showreverse1Click();
    EXPECT_EQ(qor::AreaCount, 2);
    EXPECT_EQ(qor::AreaCurveCounts[1], 1);
    EXPECT_EQ(qor::AreaCurveCounts[2], 1);
    qor::IniFile ini(qor::LogicalsIniPath());
    EXPECT_EQ(ini.readSections().size(), 1u);
    EXPECT_FALSE(qor::CurveLoadBusy);
}

TEST_F(TreeCommandsApp, SixteenBitsGoIntoOneNewArea) {
    ASSERT_NE(selectChannel(3), nullptr);
    window_->SignalTreeWindow()->ShowBitsClick(0);
    EXPECT_EQ(qor::AreaCount, 1);
    EXPECT_EQ(qor::AreaCurveCounts[1], 16);
}

TEST_F(TreeCommandsApp, MultiCoilComparisonsOfThreeFiles) {
    std::vector<std::string> files;
    for (int k = 0; k < 3; ++k) files.push_back(writeSimulation(kCommandsStart + (k + 1) / 24.0, 500));
    ASSERT_TRUE(qor::OpenDataFileList(0, qor::JoinFileList(files), qor::kOpenModeSideBySide));
    ASSERT_EQ(qor::OpenedDataFileCount, 3);
    qor::TSignalTree& tree = window_->SignalTreeWindow()->TreeOfPage(0);
    qor::TTreeNode* connection = tree.Root()->FirstChild();
    ASSERT_NE(connection, nullptr);
    qor::ExpandConnectionNode(&tree, connection, false, 0);
    qor::NodeToVarSelect(connection->Children[1].get(), &qor::PressedSignal, false, 0, false);
    window_->SignalTreeWindow()->MultiCoilClick(qor::TMultiCoilLayout::OneAreaAxisPerFile);
    ASSERT_EQ(qor::AreaCount, 1);
    ASSERT_EQ(qor::AreaCurveCounts[1], 3);
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(qor::CurveSlots[1][slot].CurveNumber, slot);
    window_->SignalTreeWindow()->MultiCoilClick(qor::TMultiCoilLayout::AreaPerFile);
    EXPECT_EQ(qor::AreaCount, 4);
    EXPECT_FALSE(qor::CurveLoadBusy);
}

TEST_F(TreeCommandsApp, SearchMenuAndKeysReachTheFind) {
    bool found = false;
    for (QAction* menu : window_->menuBar()->actions())
        if (menu->objectName() == "Search2") found = menu->menu()->actions().size() == 4;
    EXPECT_TRUE(found);
    qor::FindText = "no such signal";
    window_->SignalTreeWindow()->FindDialog()->Edit1()->setText("no such signal");
    window_->Keys()->KeyDown(Qt::Key_N, Qt::ControlModifier);
    ASSERT_FALSE(boxes_.boxes.empty());
    EXPECT_NE(boxes_.boxes.back().Text.find("\"no such signal\""), std::string::npos);
}

// The tree's find dialog: Enter in the text searches, an empty text is told and the dialog stays for one,
// and the tree has the keys once the dialog is gone: Ctrl+N goes on from the hit at once.
TEST_F(TreeCommandsApp, TheFindDialogSearchesOnEnterAndGivesTheKeysBackToTheTree) {
    OpenFirstConnection(*window_);
    qor::TForm5* trees = window_->SignalTreeWindow();
    qor::TSignalTree& tree = trees->TreeOfPage(0);
    bool stayedOnEmpty = false;
    bool closedOnHit = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qor::TForm6*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Edit1()->clear();
        QTest::keyClick(dialog->Edit1(), Qt::Key_Return);
        stayedOnEmpty = dialog->isVisible();
        dialog->Edit1()->setText("CH");
        QTest::keyClick(dialog->Edit1(), Qt::Key_Return);
        closedOnHit = !dialog->isVisible();
        if (!closedOnHit) dialog->reject();
    });
    trees->OpenFind(qor::kFindFromTop);
    EXPECT_TRUE(stayedOnEmpty);
    ASSERT_FALSE(boxes_.boxes.empty());
    EXPECT_EQ(boxes_.boxes.front().Text, qor::MessageBoxText(qor::LangSection::Label, 1263));
    EXPECT_TRUE(closedOnHit);
    const qor::TTreeNode* hit = tree.Selected();
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->Text.find("CH"), std::string::npos) << hit->Text;
    QWidget* view = trees->TreeView1();
    EXPECT_TRUE(WaitFor([view] { return QApplication::focusWidget() == view; }))
        << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className()
                                                   : "no widget")
        << " has the focus";
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_NE(tree.Selected(), hit);
    // the next node whose text holds the text in any case ("spotCheck:0", a property line of the hit)
    EXPECT_NE(qor::FoldAnsiCase(tree.Selected()->Text).find("ch"), std::string::npos) << tree.Selected()->Text;
}

// "Save all to Config.csv" over the opened data file, no server running: where a Config.csv lies it asks
// first (No leaves the file as it was); the save keeps the data file open and shown in the tree, and says so.
TEST_F(TreeCommandsApp, SaveAllAsksBeforeAConfigCsvAndKeepsTheOpenedDataFile) {
    const std::string config = qor::ProgramConfigCsvPath();
    const std::string before = "1,Other,1,0,0,0,0,0,0,0\r\n";
    std::ofstream(config, std::ios::binary) << before;
    const auto fileText = [&config] {
        std::ifstream in(config, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    qor::TForm5* trees = window_->SignalTreeWindow();
    const std::string rootText = trees->TreeOfPage(0).Root()->Text;
    for (const qor::TAnswer answer : {qor::TAnswer::No, qor::TAnswer::Yes}) {
        boxes_.questions.plan(answer);
        trees->SaveAlltoConfig1Click();
        ASSERT_FALSE(boxes_.questions.asked.empty());
        const std::string& asked = boxes_.questions.asked.back();
        EXPECT_NE(asked.find("Config.csv"), std::string::npos) << asked;
        if (answer == qor::TAnswer::No) {
            EXPECT_EQ(fileText(), before);
        }
    }
    EXPECT_NE(fileText(), before);
    EXPECT_EQ(qor::OpenedDataFileCount, 1);
    EXPECT_NE(qor::DataSourceMode, qor::kDataSourceConfigCsv);
    EXPECT_EQ(trees->TreeOfPage(0).Root()->Text, rootText);
    ASSERT_FALSE(boxes_.boxes.empty());
    EXPECT_EQ(boxes_.boxes.back().Text.rfind("The configuration was saved to", 0), 0u)
        << boxes_.boxes.back().Text;
    EXPECT_NE(boxes_.boxes.back().Text.find("keeps showing the opened data files"), std::string::npos)
        << boxes_.boxes.back().Text;
}

// "Delete All Connection" of the root's pop-up asks first (No keeps everything), then empties the
// configuration and the tree, with the data file opened on the command line and with files side by side; it
// writes nothing.
TEST_F(TreeCommandsApp, DeleteAllConnectionEmptiesTheTree) {
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide ? "side by side" : "one file");
        if (sideBySide) {
            const std::vector<std::string> files = {writeSimulation(kCommandsStart, 300),
                                                    writeSimulation(kCommandsStart + 1 / 24.0, 300)};
            ASSERT_TRUE(qor::OpenDataFileList(0, qor::JoinFileList(files), qor::kOpenModeSideBySide));
        }
        qor::TSignalTree& tree = window_->SignalTreeWindow()->TreeOfPage(0);
        ASSERT_NE(tree.Root()->FirstChild(), nullptr);
        QAction* item = window_->SignalTreeWindow()->MenuItem("DeleteAllConnection1");
        ASSERT_NE(item, nullptr);
        window_->SignalTreeWindow()->PopupMenuEnable(tree.TreeKind);
        ASSERT_TRUE(item->isEnabled());
        const int connections = qor::ConnectionCount;
        const int openedFiles = qor::OpenedDataFileCount;
        for (const qor::TAnswer answer : {qor::TAnswer::No, qor::TAnswer::Yes}) {
            boxes_.questions.plan(answer);
            item->trigger();
            if (answer == qor::TAnswer::No) {
                EXPECT_EQ(qor::ConnectionCount, connections);
                EXPECT_EQ(qor::OpenedDataFileCount, openedFiles);
            }
        }
        ASSERT_FALSE(boxes_.questions.asked.empty());
        const std::string& asked = boxes_.questions.asked.back();
        EXPECT_EQ(asked.rfind("Delete every connection", 0), 0u) << asked;
        EXPECT_EQ(qor::ConnectionCount, 0);
        EXPECT_EQ(qor::OpenedDataFileCount, 0);
        std::string left;
        for (const auto& child : tree.Root()->Children) left += child->Text + "\n";
        EXPECT_TRUE(left.empty()) << left;
        EXPECT_TRUE(boxes_.boxes.empty());
    }
}

}  // namespace
}  // namespace qortest::app
