// The screen editor reached as a user reaches it: the main window's "Digital meters" command opens the
// screen, whose menu shows the variable tree beside it, and an element added from a channel appears.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachWalk.h"
#include "main/TestSupport.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/editor/VarTreeWindow.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "signals/TreeMouse.h"

namespace qortest::app {
namespace {

class MimicEditorFromMainWindow : public ShownMainWindowTest {};

// One connection of one real channel, as the variable tree shows it.
void SetUpOneConnection() {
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
}

TEST_F(MimicEditorFromMainWindow, DigitalMetersShowsTheTreeAndAddsAnElement) {
    startMainWindow();
    SetUpOneConnection();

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
        boxes_.questions.plan(qor::TAnswer::No);  // the added element is not saved: dropped
        screen->close();
    });
    open->trigger();
    EXPECT_TRUE(checked);
}

// The program's end over a screen holding unsaved edits asks first; Cancel keeps the program running.
TEST_F(MimicEditorFromMainWindow, ExitOverUnsavedScreenEditsAsksFirst) {
    startMainWindow();
    QAction* open = window_->findChild<QAction*>("Digitalmeters1");
    QAction* exit = window_->findChild<QAction*>("Exit1");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(exit, nullptr);
    bool running = false;
    QTimer::singleShot(100, [&] {
        auto* screen = window_->findChild<qor::TDigitalMetersForm*>();
        ASSERT_NE(screen, nullptr);
        qor::TMimicScreenModel& model = screen->model();
        model.add(qor::MimicKind::LabelA, qor::MakeDefaultElement(qor::MimicKind::LabelA));
        screen->elementsChanged();  // an element placed, not saved
        ASSERT_TRUE(screen->modified());
        boxes_.questions.plan(qor::TAnswer::Cancel);
        exit->trigger();
        running = window_->isVisible();
        boxes_.questions.plan(qor::TAnswer::No);
        screen->close();
    });
    open->trigger();
    EXPECT_EQ(boxes_.questions.asked.size(), 2u) << "the program ended over unsaved screen edits unasked";
    EXPECT_TRUE(running);
}

// Every command reached from the screen (its pop-up, the windows those open and their commands), given over
// an unsaved edit with each question answered Cancel, leaves the window shown and the edit in it, or in its
// file when the command saved it. Leaving the screen asks as well.
TEST_F(MimicEditorFromMainWindow, NoCommandReachedFromTheScreenDropsUnsavedEdits) {
    startMainWindow();
    SetUpOneConnection();
    constexpr int kEditedLeft = 437;
    const auto screen = [this] { return window_->findChild<qor::TDigitalMetersForm*>(); };
    TReachWalk reach(*window_, {});
    reach.From = {"Digitalmeters1"};
    reach.Questions.Answer = qor::TAnswer::Cancel;
    bool armed = false;
    reach.Select = [&](QWidget&) {
        qor::TDigitalMetersForm* form = screen();
        armed = form != nullptr && form->isVisible();
        if (!armed || form->modified()) return;
        auto label = qor::MakeDefaultElement(qor::MimicKind::LabelA);
        label->Left = kEditedLeft;
        form->model().add(qor::MimicKind::LabelA, std::move(label));
        form->elementsChanged();  // placed, not saved
    };
    std::vector<std::string> given, dropped;
    reach.Given = [&](QWidget& window, const TReachStep& step) {
        if (!armed) return;
        armed = false;
        const qor::TDigitalMetersForm* form = screen();
        const std::string name = ReachedName(window) + " > " + step.Key;
        given.push_back(name);
        const bool saved = std::filesystem::exists(form->screenFileName()) &&
                           readText(form->screenFileName()).find("Left=" + std::to_string(kEditedLeft)) !=
                               std::string::npos;
        if (!form->isVisible() || (!form->modified() && !saved)) dropped.push_back(name);
    };
    reach.Walk(3, {}, [](QWidget&, const TReachRoad&, TOpening&) {});
    EXPECT_GT(given.size(), 10u) << "the walk did not reach the screen's commands";
    EXPECT_TRUE(dropped.empty()) << "unsaved screen edits dropped by:\n" << ::testing::PrintToString(dropped);
    const std::string question = qor::LangText(qor::LangSection::Label, 1255);
    EXPECT_NE(std::find(reach.Questions.Asked.begin(), reach.Questions.Asked.end(), question),
              reach.Questions.Asked.end());
    EXPECT_TRUE(reach.Stalled().empty()) << ::testing::PrintToString(reach.Stalled());
}

}  // namespace
}  // namespace qortest::app
