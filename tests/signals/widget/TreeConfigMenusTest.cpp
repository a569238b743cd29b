// The signal tree window's pop-up menus driven offscreen: a channel edited and saved through the channel
// menu reaches Config.csv and the tree, the grid and System.ini editors show and store the settings, and the
// find dialog and the search page find signals.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../SignalTreeTestSupport.h"
#include "ModalDialogSupport.h"
#include "curves/panel/PanelA.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/SignalGroupHooks.h"
#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ProgramFolders.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"
#include "signals/ChannelPropertyLines.h"
#include "signals/ConnectionEdits.h"
#include "signals/DragTipWindow.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeInstall.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/TreeCommandHooks.h"
#include "signals/config/ChannelEditor.h"
#include "signals/config/ChannelGridEditor.h"
#include "signals/config/ConnectionEditor.h"
#include "signals/config/SystemConfigDialog.h"
#include "signals/search/FindDialog.h"
#include "signals/search/SearchPage.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

// Each test drives a real TForm5 with its tree installed. The class swaps out process-wide state
// for that: the message box sink, the program folder and the command hooks. Boxes land in a
// recorder, files in a scratch folder, and a request to switch the configuration file in a list.
// Tests plan answers and dialog callbacks first, then call the command, then check the model, the
// tree text, the files and the recorded boxes.
class TreeConfigMenus : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        // The recorder must be in place before a command runs, because the tests read message
        // texts from it and plan the answers to questions in it.
        qor::SetMessageBoxSink(&boxes);
        // Several tests compare messages word for word, so the language is pinned to 0 here.
        qor::InitLanguageTexts();
        qor::CurrentLang = 0;
        // The folder is a global that the next line overwrites, so its value is kept first for
        // TearDown to put back. With the scratch folder set, the tests find the Config.csv and
        // System.ini they check under scratch.file().
        savedExeDir_ = qor::ExeDir;
        qor::ExeDir = scratch.path().string();
        // Takes the place of the real switch: it notes the file, loads it and refreshes the trees,
        // and returns whether the load worked. An empty list therefore means that no switch was
        // asked for.
        qor::TreeCommandHooks.SwitchConfigFile = [this](const std::string& file) {
            switched.push_back(file);
            const bool loaded = qor::LoadConfigCsv(file);
            qor::RefreshSignalTrees();
            return loaded;
        };
        // The hook reads the member when it is called, so a test can set serverRunning after SetUp
        // has run.
        qor::TreeCommandHooks.RecordingServerRunning = [this] { return serverRunning; };
        window = std::make_unique<qor::TForm5>();
        window->resize(300, 600);
        window->show();
        qor::InstallSignalTree(*window, dragTip, panel);
        // Tree children count from 0 but the model's connections and channels from 1. So
        // connectionNode(0) is Connections[1], number 12, and its child 1 is Channels[2], "Temp1".
        // Connection 13 is the second one.
        setConfiguration({makeConnection(12, "main drive", {{"Speed"}, {"Temp1"}, {"Run", "M1.0", "BIT"}}),
                          numberedConnection(13, "aux", 2)});
        // The nodes follow the configuration through this refresh, so a test that calls
        // setConfiguration again has to repeat it before it asks for nodes.
        qor::RefreshRegisteredTrees();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The installation was handed the window, the drag tip and the panel, so it is undone
        // while all three still exist, and the window goes after it.
        qor::UninstallSignalTree();
        window.reset();
        // Both hooks set in SetUp capture this fixture. Left in place, they would be called on a
        // destroyed object in a later test.
        qor::TreeCommandHooks = {};
        qor::ExeDir = savedExeDir_;
        // The sink points at a member of this fixture, so the pointer must be withdrawn before the
        // fixture is destroyed.
        qor::SetMessageBoxSink(nullptr);
        SignalTreeTest::TearDown();
    }
    qor::TSignalTree& mainTree() { return window->TreeOfPage(0); }
    // The index counts from 0 and is not checked. The tree owns the node, so after a refresh the
    // tests fetch it again instead of keeping the old pointer.
    TTreeNode* connectionNode(int i) { return mainTree().Root()->Children[i].get(); }
    // A right press on a node pops up its menu; returns the menu shown.
    QMenu* rightPress(TTreeNode* node) {
        qor::TSignalTreeView* view = window->TreeView1();
        // A node under a closed parent has no place on the screen. The parent is opened and
        // pending events are handled first, so that the text rectangle read next is the real one.
        view->expand(view->Model().IndexOf(node->Parent));
        QApplication::processEvents();
        const QPoint at = view->TextRect(view->Model().IndexOf(node)).center();
        // An item view takes its mouse events on the viewport, so the position is in viewport
        // coordinates. The held buttons include the right one on the press and none on the
        // release, as with a real mouse.
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
        QApplication::processEvents();
        // Returns the first of the four menus that is showing, or null if the press opened none,
        // so callers can compare the result with the menu they expect.
        for (int n = 1; n <= 4; ++n)
            if (window->PopupMenu(n)->isVisible()) return window->PopupMenu(n);
        return nullptr;
    }

    // Answers the next question so.
    void answer(qor::TAnswer planned) { boxes.questions.plan(planned); }

    std::vector<std::string> switched;
    // Answers the RecordingServerRunning hook. False means that a save has no running server to
    // ask about.
    bool serverRunning = false;
    ScratchDir scratch;
    RecordedBoxes boxes;
    qor::TPanelA panel;
    qor::TfrmDragTipAI dragTip;
    // Declared after the panel and the drag tip, so it is destroyed before them even if TearDown
    // did not reset it.
    std::unique_ptr<qor::TForm5> window;
    std::string savedExeDir_;
};

TEST_F(TreeConfigMenus, AChannelEditedAndSavedShowsInTheTreeAndInConfigCsv) {
    TTreeNode* speed = connectionNode(0)->Children[0].get();
    QMenu* menu = rightPress(speed);
    // If no menu opened, rightPress returned null, and the hide() further down would fail. The
    // test therefore stops here on a mismatch.
    ASSERT_EQ(menu, window->PopupMenu(3));
    EXPECT_TRUE(window->MenuItem("Showreverse1")->isEnabled());
    EXPECT_FALSE(window->MenuItem("Showbits2")->isEnabled());
    EXPECT_FALSE(window->MenuItem("Multicoilcomparisonatonearea1")->isEnabled());
    // The callback has to be registered before the command is triggered: the dialog has been
    // edited and closed by the time trigger() returns, which the checks below depend on.
    WhenShown<qor::TfmVar>([](qor::TfmVar& dialog) {
        dialog.findChild<QPlainTextEdit*>("Name")->setPlainText("LineSpeed");
        dialog.findChild<QPushButton*>("BitBtn3")->click();
    });
    window->MenuItem("Edit1")->trigger();
    // Triggering the action from code does not close the popup that the right press opened, so it
    // is hidden by hand.
    menu->hide();
    const std::string config = readText(scratch.file("Config.csv"));
    EXPECT_NE(config.find("LineSpeed"), std::string::npos);
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "LineSpeed");
    // rfind with position 0, compared with 0, tests for a prefix. The channel number and the new
    // name must lead the line, while what follows the name is left open.
    EXPECT_EQ(connectionNode(0)->Children[0]->Text.rfind("1:LineSpeed", 0), 0u);
}

// An edit confirmed with Ok rebuilds the node's lines whole: the "Adr/note:" line stays first.
TEST_F(TreeConfigMenus, AChannelEditKeepsTheNodesLinesWhole) {
    TTreeNode* connection = connectionNode(0);
    // The nodes are filled level by level: the connection first, so that its third child "Run"
    // exists, then that channel, so that it has lines for the edit to rebuild.
    qor::ExpandConnectionNode(&mainTree(), connection, false, 0);
    TTreeNode* run = connection->Children[2].get();
    qor::ExpandChannelNode(&mainTree(), run, false, 0);
    // Edit1Click is called directly, without a menu, and takes the selected node as its target.
    mainTree().Select(run);
    WhenShown<qor::TfmVar>([](qor::TfmVar& dialog) {
        dialog.findChild<QPlainTextEdit*>("Name")->setPlainText("Running");
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window->Edit1Click();
    // One address line plus the property lines. A line lost or doubled by the rebuild would change
    // this count, and the check also guards the two indexed reads below.
    ASSERT_EQ(run->Children.size(), 1u + qor::kChannelPropertyLineCount);
    EXPECT_EQ(run->Children[0]->Text, "Adr/note:M1.0");
    // With the address line at index 0, the first property line must come directly after it.
    EXPECT_EQ(run->Children[1]->Text.rfind("Field:", 0), 0u);
    EXPECT_EQ(run->Text.rfind("3:Running", 0), 0u);
}

// Two connections of one number (an older file): every command acts on the node it was given, and Delete
// asks first.
TEST_F(TreeConfigMenus, ConnectionCommandsActOnTheirNodeAndDeleteAsksFirst) {
    setConfiguration({numberedConnection(2, "upper", 1), numberedConnection(2, "lower", 1),
                      numberedConnection(3, "last", 1)});
    qor::RefreshRegisteredTrees();
    // Child 1 is "lower", Connections[2]. A lookup by number would find "upper" first, because
    // both are number 2.
    mainTree().Select(connectionNode(1));
    WhenShown<qor::TfmConnection>([this](qor::TfmConnection& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtNote")->text(), "lower");
        dialog.findChild<QLineEdit*>("txtNote")->setText("lower edited");
        // The first OK is refused because the unchanged number 2 also belongs to "upper". The note
        // typed before it stays in the field, so the second OK, with number 4, stores both.
        dialog.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(dialog.isVisible()) << "its number is the upper one's too";
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(
            boxes.texts.back().rfind("Connection number 2 is already used by connection \"2:upper\"", 0), 0u);
        dialog.findChild<QLineEdit*>("txtPort")->setText("4");
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window->EditConnection1Click();
    // Had the command gone by the number instead of the node, the edit would have ended up in this
    // connection.
    EXPECT_EQ(qor::Connections[1].Note, "upper");
    EXPECT_EQ(qor::Connections[2].Note, "lower edited");
    EXPECT_EQ(qor::Connections[2].Number, 4);
    qor::Connections[2].Number = 2;  // one number twice again, as the file gave it
    qor::RefreshRegisteredTrees();

    mainTree().Select(connectionNode(1));
    // The answer is planned before the click because the question is asked and answered inside the
    // call.
    answer(qor::TAnswer::No);
    window->DeleteConnection2Click();
    EXPECT_EQ(qor::ConnectionCount, 3) << "No keeps the connection";
    mainTree().Select(connectionNode(1));
    answer(qor::TAnswer::Yes);
    window->DeleteConnection2Click();
    // With slot 2 removed, "last" moves up from slot 3 to slot 2, and "upper" stays in slot 1.
    ASSERT_EQ(qor::ConnectionCount, 2);
    EXPECT_EQ(qor::Connections[1].Note, "upper");
    EXPECT_EQ(qor::Connections[2].Note, "last");
    EXPECT_TRUE(switched.empty()) << "Delete Connection writes nothing";
}

// Insert starts from the next free number and refuses a number in use with a message.
TEST_F(TreeConfigMenus, InsertProposesAFreeNumberAndRefusesOneInUse) {
    // The parser is a process-wide setting. This one passes the line to ParseConnectionHeader and
    // ignores what that returns.
    qor::SetConnectionLineParser([](const std::string& line, qor::TConnection& connection) {
        qor::ParseConnectionHeader(line, connection);
    });
    mainTree().Select(connectionNode(1));
    WhenShown<qor::TfmConnection>([this](qor::TfmConnection& dialog) {
        auto* port = dialog.findChild<QLineEdit*>("txtPort");
        EXPECT_EQ(port->text(), "14") << "12 and 13 are in use";
        port->setText("12");
        // Number 12 belongs to "main drive", so this OK must leave the dialog open. The message
        // suggests 14, the same number the field held at the start.
        dialog.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(
            boxes.texts.back(),
            "Connection number 12 is already used by connection \"12:main drive\". Enter a number that is "
            "not in use, for example 14.");
        port->setText("14");
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window->InsertConnection1Click();
    // Taken out before the first ASSERT of the test body, so that a failure there cannot leave
    // this parser behind for later tests.
    qor::SetConnectionLineParser(nullptr);
    ASSERT_EQ(qor::ConnectionCount, 3);
    // The new connection goes in before the selected one: 14 takes slot 2, and 13 moves from slot
    // 2 to slot 3.
    EXPECT_EQ(qor::Connections[2].Number, 14);
    EXPECT_EQ(qor::Connections[3].Number, 13);
}

// The save asks once before it ends a running server: No writes the file and leaves the server recording,
// Yes runs the whole sequence; each time the user is told what happened.
TEST_F(TreeConfigMenus, SaveAllAsksBeforeItEndsTheRunningServer) {
    serverRunning = true;
    answer(qor::TAnswer::No);
    window->SaveAlltoConfig1Click();
    // After No there is no switch, yet the file must still have been written, as the check of
    // Config.csv below shows.
    EXPECT_TRUE(switched.empty());
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_NE(boxes.texts.back().find("keeps recording with its old configuration"), std::string::npos);
    EXPECT_NE(readText(scratch.file("Config.csv")).find("main drive"), std::string::npos);
    answer(qor::TAnswer::Yes);
    window->SaveAlltoConfig1Click();
    // The list holds exactly one entry although the save ran twice, because the first run,
    // answered No, added none.
    EXPECT_EQ(switched, std::vector<std::string>{scratch.file("Config.csv")});
    EXPECT_NE(boxes.texts.back().find("The recording server was ended"), std::string::npos);
}

// With nobody at the screen (a report job's step, a command of another program) the question is logged, not
// shown, and answered the way that keeps the server recording; a deletion asked so deletes nothing.
TEST_F(TreeConfigMenus, NobodyAtTheScreenKeepsTheServerRecordingAndTheConnection) {
    serverRunning = true;
    // Created after SetUp and in force until the test ends. No answer is planned, so whatever the
    // commands do comes from the unattended default.
    qor::TUnattendedBoxes unattended("tree test");
    window->SaveAlltoConfig1Click();
    EXPECT_TRUE(switched.empty());
    EXPECT_NE(readText(scratch.file("Config.csv")).find("main drive"), std::string::npos);
    mainTree().Select(connectionNode(1));
    const int connections = qor::ConnectionCount;
    window->DeleteConnection2Click();
    EXPECT_EQ(qor::ConnectionCount, connections);
    const std::vector<std::string> logged = unattended.Take();
    // Stops the test before logged[0] and logged[1] are read if fewer entries were written. The
    // order matters: the question comes first, then what the save did.
    ASSERT_GE(logged.size(), 3u);  // the server question, what the save did, the deletion question
    EXPECT_NE(logged[0].find("End it now"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("keeps recording with its old configuration"), std::string::npos) << logged[1];
    EXPECT_TRUE(boxes.questions.asked.empty()) << "no question reached the screen";
}

// Paste overwrites the selected channel instead of adding one. "Temp1", channel 2, takes the name
// "Speed", while the tree line keeps its own number and reads "2:Speed".
TEST_F(TreeConfigMenus, CopyAndPasteThroughTheChannelMenu) {
    TTreeNode* connection = connectionNode(0);
    qor::ExpandConnectionNode(&mainTree(), connection, false, 0);
    mainTree().Select(connection->Children[0].get());
    window->Paste1Click();  // nothing copied: nothing happens
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "Speed");
    window->Copy1Click();
    // The selection is moved between copy and paste: Copy1Click takes its source from it,
    // Paste1Click its target.
    mainTree().Select(connection->Children[1].get());
    window->Paste1Click();
    EXPECT_EQ(qor::Connections[1].Channels[2].Name, "Speed");
    EXPECT_EQ(connection->Children[1]->Text, "2:Speed");
}

TEST_F(TreeConfigMenus, GridEditorStoresTypedCells) {
    mainTree().Select(connectionNode(0));
    // Row 0 is channel 1. By the checks below, column 2 holds the type, column 5 the length and
    // column 8 the group.
    WhenShown<qor::TFormEditVars>([this](qor::TFormEditVars& dialog) {
        QTableWidget* grid = dialog.StringGrid1();
        ASSERT_EQ(grid->rowCount(), 3);
        // A text's length is the user's (a number's is its type's size).
        grid->item(0, 2)->setText("STRING");
        grid->item(0, 5)->setText("70000");
        // Typed before the refused OK and not typed again, so finding "Drives" stored at the end
        // shows that a refusal keeps the other cells.
        grid->item(1, 8)->setText("Drives");
        dialog.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(dialog.isVisible()) << "a length beyond a text's longest is refused, not cut";
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts.back(),
                  "CH1 length: \"70000\" is not accepted. Enter a whole number from 0 to 48.");
        // 48 is the upper limit named in the message, so this also checks that the limit itself is
        // accepted.
        grid->item(0, 5)->setText("48");
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window->EditVariable1Click();
    EXPECT_EQ(qor::Connections[1].Channels[1].Type, "STRING");
    EXPECT_EQ(qor::Connections[1].Channels[1].Len, 48);
    EXPECT_EQ(qor::Connections[1].Channels[2].Group, "Drives");
}

// A text Config.csv would store otherwise (a comma made a blank: "0,5" saved as "0 5") is refused at the
// table's OK with the channel and the column named, and nothing is stored; Enter confirms the table without
// writing Config.csv.
TEST_F(TreeConfigMenus, GridRefusesTextsConfigCsvWouldStoreOtherwise) {
    // A full copy, not a reference, so that the comparison after each case would show a change in
    // any channel.
    const std::vector<qor::TConnection> before = qor::Connections;
    const struct {
        int Column;
        const char* Text;
        const char* Named;
    } cases[] = {{8, "0,5", "CH1 Group"}, {9, "40,001", "CH1 Modbus address"}, {4, "m:s", "CH1 Unit"}};
    for (const auto& typed : cases) {
        mainTree().Select(connectionNode(0));
        // Emptied for each case, so that the count of one box below belongs to this case alone.
        boxes.texts.clear();
        WhenShown<qor::TFormEditVars>([&](qor::TFormEditVars& dialog) {
            // Enter presses a dialog's default button. With BitBtn1 as default it confirms the
            // table, not the save on BitBtn3.
            EXPECT_TRUE(dialog.findChild<QPushButton*>("BitBtn1")->isDefault());
            dialog.StringGrid1()->item(0, typed.Column)->setText(typed.Text);
            dialog.findChild<QPushButton*>("BitBtn3")->click();
            EXPECT_TRUE(dialog.isVisible()) << typed.Text;
            ASSERT_EQ(boxes.texts.size(), 1u) << typed.Text;
            EXPECT_EQ(boxes.texts[0].rfind(
                          std::string(typed.Named) + ": \"" + typed.Text + "\" is not accepted", 0),
                      0u)
                << boxes.texts[0];
            // The refused dialog is still open, so it is cancelled here. Otherwise
            // EditVariable1Click would not return and the next case could not start.
            dialog.findChild<QPushButton*>("BitBtn2")->click();
        });
        window->EditVariable1Click();
        EXPECT_TRUE(qor::Connections == before) << typed.Text;
    }
}

// The type column is a fixed list: typed into, it keeps only a listed type; a text put there past the list
// (pasted) is refused at Ok and at "save all" with the channel and the column named, and nothing is stored.
TEST_F(TreeConfigMenus, GridRefusesATypeNotInTheList) {
    const std::vector<qor::TConnection> before = qor::Connections;
    mainTree().Select(connectionNode(0));
    boxes.texts.clear();
    WhenShown<qor::TFormEditVars>([&](qor::TFormEditVars& dialog) {
        QTableWidget* grid = dialog.StringGrid1();
        const QString shown = grid->item(0, 2)->text();
        grid->setCurrentCell(0, 2);
        grid->editItem(grid->item(0, 2));
        // indexWidget returns the editor that editItem has just opened on the cell, here the combo
        // box of the type column.
        auto* list = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(0, 2)));
        ASSERT_NE(list, nullptr);
        // With everything selected, the typed "FOO" replaces the old text instead of being added
        // to it.
        list->lineEdit()->selectAll();
        QTest::keyClicks(list, "FOO");
        QTest::keyClick(list, Qt::Key_Return);
        // Return closes the editor, but "FOO" is not in the list, so the cell must still show the
        // type it had before.
        EXPECT_EQ(grid->item(0, 2)->text(), shown);
        for (const char* button : {"BitBtn1", "BitBtn3"}) {
            boxes.texts.clear();
            // Writing to the item goes past the combo box, as a paste does, so the check left to
            // catch the text is the one behind the button. It is set afresh for each of the two
            // buttons.
            grid->item(0, 2)->setText("FOO");
            dialog.findChild<QPushButton*>(button)->click();
            EXPECT_TRUE(dialog.isVisible()) << button;
            ASSERT_EQ(boxes.texts.size(), 1u) << button;
            EXPECT_NE(boxes.texts[0].find("\"FOO\""), std::string::npos) << boxes.texts[0];
            EXPECT_NE(boxes.texts[0].find("UINT64"), std::string::npos) << boxes.texts[0];
        }
        // Cancels if the dialog is still open after both refusals. Had a button accepted the text,
        // the dialog would already be closed, and the checks above would have reported it.
        if (dialog.isVisible()) dialog.findChild<QPushButton*>("BitBtn2")->click();
    });
    window->EditVariable1Click();
    EXPECT_TRUE(qor::Connections == before);
}

// A connection without channels shows one row that holds no channel: nothing can be typed, pasted or
// deleted there (it would be dropped on Ok without a word), and Ok writes nothing.
TEST_F(TreeConfigMenus, GridRowOfAConnectionWithoutChannelsTakesNothing) {
    // The connection without channels comes first, so connectionNode(0) is number 14. The second
    // one gives the final comparison some channel data that must stay unchanged.
    setConfiguration({numberedConnection(14, "empty", 0), makeConnection(12, "main drive", {{"Speed"}})});
    qor::RefreshRegisteredTrees();
    const std::vector<qor::TConnection> before = qor::Connections;
    mainTree().Select(connectionNode(0));
    WhenShown<qor::TFormEditVars>([](qor::TFormEditVars& dialog) {
        QTableWidget* grid = dialog.StringGrid1();
        ASSERT_EQ(grid->rowCount(), 1);
        for (int column = 0; column < grid->columnCount(); ++column)
            EXPECT_FALSE(grid->item(0, column)->flags() & Qt::ItemIsEditable) << column;
        // Two values parted by a tab, which would fill two neighbouring cells from the current one
        // if the row took a paste.
        QApplication::clipboard()->setText("0,5\tREAL");
        grid->setCurrentCell(0, 1);
        dialog.PasteClipboardToStringGrid();
        EXPECT_EQ(grid->item(0, 1)->text(), "");
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window->EditVariable1Click();
    EXPECT_TRUE(qor::Connections == before);
}

TEST_F(TreeConfigMenus, SystemIniEditorRefusesWhatItCannotKeepAndSaves) {
    // The value has text after the number. The editor is expected to work with 90, which the check
    // after the refusals relies on.
    writeText(scratch.file("System.ini"), "\r\n[Remain]\r\nDays=90,days\r\n");
    WhenShown<qor::TfrmSystemConfig>([this](qor::TfrmSystemConfig& dialog) {
        // The cast is unchecked, so the name passed must be that of a line edit.
        const auto edit = [&dialog](const char* name) {
            return static_cast<QLineEdit*>(dialog.Control(name));
        };
        edit("txtDOV_IP")->setText(" 10 . 1 . 2 . 3 ");
        // Days below the range and a cycle that would be stored as 10 are refused, not clamped.
        for (const auto& [name, text] : {std::pair{"Edit6", "10"}, {"txtDB_Cycle", "5"}}) {
            // The accepted text is put back after each refusal. Otherwise the refused "10" in
            // Edit6 would still be there when the cycle is tried, and the message could be about
            // the wrong field.
            const QString before = edit(name)->text();
            edit(name)->setText(text);
            boxes.texts.clear();
            dialog.findChild<QPushButton*>("BitBtn3")->click();
            EXPECT_TRUE(dialog.isVisible()) << name;
            ASSERT_EQ(boxes.texts.size(), 1u) << name;
            EXPECT_NE(boxes.texts[0].find(std::string("\"") + text + "\" is not accepted"),
                      std::string::npos);
            edit(name)->setText(before);
        }
        EXPECT_EQ(qor::SystemIni.Days, 90) << "nothing was stored";
        // From here on all three fields hold values that can be kept, so the same button that
        // refused twice now saves and closes the dialog.
        edit("txtDOV_IP")->setText("10.1.2.3");
        edit("Edit6")->setText("15");
        edit("txtDB_Cycle")->setText("10");
        dialog.findChild<QPushButton*>("BitBtn3")->click();
    });
    window->Configsystem1Click();
    EXPECT_EQ(qor::SystemIni.Days, 15);
    EXPECT_EQ(qor::SystemIni.DOV_IP, "10.1.2.3");
    EXPECT_EQ(qor::SystemIni.Cycle, 10);
    EXPECT_NE(readText(scratch.file("System.ini")).find("Days=15"), std::string::npos);
}

TEST_F(TreeConfigMenus, SystemIniEditorShowsAndStoresWatchdogSettings) {
    writeText(scratch.file("System.ini"), "\r\n[Remain]\r\nDays=90\r\n");
    struct TWatchCase {
        const char* Combo;
        int Shown;   // item shown for the value set below
        int Chosen;  // item chosen then (-1: left as shown)
        int Stored;  // value stored on confirming
        // Reads the setting when called, not when the table is built, so after the dialog has
        // closed it gives the stored value.
        std::function<int()> Value;
    };
    // A reference to the global settings: the values set in the callback and the ones read through
    // the table are the same object.
    qor::TWatchDogSettings& w = qor::SystemIni.WatchDog;
    // ComboBox2, for example, shows item 0 for an unset QORClient, then item 3 is chosen and 3
    // must be stored. ComboBox6 is left as shown: 7 appears as item 1 and comes back as 1, not as
    // 7.
    const std::vector<TWatchCase> cases = {
        {"ComboBox1", 2, -1, 2, [&w] { return w.QORServer; }},
        {"ComboBox2", 0, 3, 3, [&w] { return w.QORClient; }},
        {"ComboBox8", 3, -1, 3, [&w] { return int{w.ModbusTcpServer}; }},
        {"ComboBox11", 0, 1, 1, [&w] { return int{w.ProcessServer}; }},
        {"ComboBox12", 1, 0, 0, [&w] { return w.MaskDesktopLocked; }},
        {"ComboBox6", 1, -1, 1, [&w] { return int{w.ClockSyn}; }},  // any value but 0 is on
        {"ComboBox7", 0, 1, 1, [&w] { return int{w.BroadcastClock}; }},
    };
    WhenShown<qor::TfrmSystemConfig>([&cases, &w](qor::TfrmSystemConfig& dialog) {
        // Cleared first, so that settings not named below are 0 and the matching boxes must show
        // item 0. FillControls then brings the new values into the dialog, which is already open.
        w = {};
        w.QORServer = 2;
        w.ModbusTcpServer = 3;
        w.MaskDesktopLocked = 1;
        w.ClockSyn = 7;
        dialog.FillControls();
        for (const TWatchCase& c : cases) {
            auto* combo = static_cast<QComboBox*>(dialog.Control(c.Combo));
            EXPECT_EQ(combo->currentIndex(), c.Shown) << c.Combo;
            if (c.Chosen >= 0) combo->setCurrentIndex(c.Chosen);
        }
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window->Configsystem1Click();
    for (const TWatchCase& c : cases) EXPECT_EQ(c.Value(), c.Stored) << c.Combo;
}

TEST_F(TreeConfigMenus, FindDialogAndKeysFindSignals) {
    // The search ignores case: "temp" has to find "Temp1".
    WhenShown<qor::TForm6>([](qor::TForm6& dialog) {
        dialog.Edit1()->setText("temp");
        dialog.findChild<QPushButton*>("Button1")->click();
    });
    window->OpenFind(0);
    ASSERT_NE(mainTree().Selected(), nullptr);
    EXPECT_EQ(mainTree().Selected()->Text, "2:Temp1");
    // The keys search again with the kept text; a miss tells so and keeps the selection.
    window->KeyFind(1);
    // KeyFind searches on from "Temp1" and finds no further match, so the selection must stay
    // there and not be cleared.
    EXPECT_EQ(mainTree().Selected()->Text, "2:Temp1");
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Cannot find string \"temp\"");
}

TEST_F(TreeConfigMenus, SearchPageListsMatchesOfBothKeywords) {
    // Set directly in the model with no refresh after it. "Temp1" now has one keyword in its name
    // and the other in NameA, so the two may match in different fields, again ignoring case.
    qor::Connections[1].Channels[2].NameA = "Oven line";
    qor::TSearchPage* page = window->SearchPage();
    page->Edit2()->setText("temp");
    page->Edit3()->setText("oven");
    page->Image2Click();
    qor::TSignalTree& results = window->TreeOfPage(qor::kSearchPage);
    // A search that accepted either keyword alone could list more nodes. The check also guards the
    // read of the first child below.
    ASSERT_EQ(results.Root()->Children.size(), 1u);
    EXPECT_EQ(texts(results.Root()->Children[0].get()).front(), "2:Temp1");
}

}  // namespace
}  // namespace qortest::tree
