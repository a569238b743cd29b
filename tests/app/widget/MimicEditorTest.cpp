// The screen editor reached as a user reaches it: the main window's "Digital meters" command opens the
// screen, whose menu shows the variable tree beside it, and an element added from a channel appears.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include <filesystem>

#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "main/TestSupport.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/editor/VarTreeWindow.h"
#include "model/Systems.h"
#include "signals/TreeMouse.h"

namespace qortest::app {
namespace {

class MimicEditorFromMainWindow : public ShownMainWindowTest {};

TEST_F(MimicEditorFromMainWindow, DigitalMetersShowsTheTreeAndAddsAnElement) {
    startMainWindow();
    qor::Connections.assign(2, qor::TConnection{});
    qor::ConnectionCount = 1;
    qor::Connections[1].Number = 3;
    qor::Connections[1].Kind = 21;
    qor::Connections[1].PeriodMs = 10;
    qor::Connections[1].ChannelCount = 1;
    qor::Connections[1].Channels.resize(2);
    qor::Connections[1].Channels[1].Type = "REAL";
    qor::Connections[1].Channels[1].Name = "Tension";
    ASSERT_TRUE(qor::FinishConnectionSetup().allAccepted());

    QAction* open = window_->findChild<QAction*>("Digitalmeters1");
    ASSERT_NE(open, nullptr);
    bool checked = false;
    QTimer::singleShot(100, [&] {
        auto* screen = window_->findChild<qor::TDigitalMetersForm*>();
        ASSERT_NE(screen, nullptr);
        screen->resize(900, 600);
        QAction* treeItem = screen->popupMenu()->actions()[6];
        treeItem->trigger();
        qor::TFrmVarTree* tree = screen->varTree();
        qor::TTreeNode* connection = tree->tree().Root()->FirstChild();
        ASSERT_NE(connection, nullptr);
        qor::ClickTree(&tree->tree(), connection);
        tree->tree().Select(connection->FirstChild());
        tree->treeMenu()->findChild<QAction*>("Addedit1")->trigger();
        EXPECT_EQ(screen->model().list(qor::MimicKind::EditA).size(), 1u);
        std::filesystem::create_directories(artifactDir());
        screen->grab().save(
            QString::fromStdString((artifactDir() / "mimic_editor_from_main_window.png").string()));
        checked = true;
        screen->close();
    });
    open->trigger();
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace qortest::app
