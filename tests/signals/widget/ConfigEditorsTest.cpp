// The connection editor, the channel editor and the S7 operand dialog offscreen, on a main tree over a
// small configuration: an edit made through the channel dialog reaches a saved and reloaded Config.csv
// (the dialog's picture is kept as an artifact), a failing address keeps the dialog open, and the
// connection dialog refuses a Profinet connection without a device name.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "../SignalTreeTestSupport.h"
#include "ModalDialogSupport.h"
#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"
#include "signals/config/ChannelEditor.h"
#include "signals/config/ConnectionEditor.h"
#include "signals/config/S7OperandDialog.h"

namespace qortest::tree {
namespace {

// Drives the modal editors as a user would. A test first registers a callback with WhenShown and
// then calls EditChannel or EditConnection, which runs the dialog; the callback looks widgets up
// by object name, fills them in and must close the dialog so that the call can return. Results are
// then checked in the returned values, the tree node and the global qor::Connections.
template <typename W>
W* Find(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Gives each test two connections. The tests reach them by position from 1, not by number: 12 is
// Connections[1] and 13 is Connections[2].
class ConfigEditors : public ConfigDialogTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        qor::TConnection drive =
            makeConnection(12, "main drive", {{"Speed", "DB10.DBW4", "INT"}, {"Run", "M1.0", "BIT"}});
        // Set before showConnections, because the braced list there copies the connection and a
        // later change to this local would not arrive.
        drive.Kind = 21;
        qor::TConnection tags = makeConnection(13, "tags", {{"Tag", "ABC", "STRING"}});
        tags.Kind = 29;
        showConnections({drive, tags});
    }
};

TEST_F(ConfigEditors, ChannelEditReachesTheSavedConfigCsv) {
    qor::TTreeNode* node = channelNode("12:", "1:");
    ASSERT_NE(node, nullptr);
    // Filled in by the callback, which runs while EditChannel is still on the stack, so capturing
    // locals by reference works here.
    bool keptOpen = false;
    WhenShown<qor::TfmVar>([&](qor::TfmVar& dialog) {
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Name")->toPlainText(), "Speed");
        EXPECT_TRUE(Find<QPlainTextEdit>(dialog, "S73")->isVisibleTo(&dialog));
        Find<QPlainTextEdit>(dialog, "Name")->setPlainText("Line\nspeed");
        Find<QLineEdit>(dialog, "Offseta")->setText("-2.5");
        // This click is what makes txtGFlag read 0x0002 further down, and the reloaded channel
        // hold 2.
        Find<QCheckBox>(dialog, "CheckBox1")->click();
        Find<QPlainTextEdit>(dialog, "Note")->setPlainText("DB10.DBW4.1");  // not an INT address
        // BitBtn3 confirms and also sets saveAll, whereas BitBtn1 confirms without it. Both run
        // the address check first.
        Find<QPushButton>(dialog, "BitBtn3")->click();
        keptOpen = dialog.isVisible();
        // The line break is still there after the refused OK. It is dropped only from what gets
        // stored, where the name becomes "Linespeed".
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Name")->toPlainText(), "Line\nspeed");  // the edits stay
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Note")->palette().color(QPalette::Base),
                  QColor(255, 255, 192));
        // Typed in lower case on purpose: the node text and the saved file both hold "DB10.DBW6".
        Find<QPlainTextEdit>(dialog, "Note")->setPlainText("db10.dbw6");
        EXPECT_EQ(Find<QLineEdit>(dialog, "txtGFlag")->text(), "0x0002");
        // Taken before the click that closes the dialog.
        dialog.grab().save(QString::fromStdString((artifactDir() / "channel-editor.png").string()));
        Find<QPushButton>(dialog, "BitBtn3")->click();
    });
    bool saveAll = false;
    ASSERT_TRUE(qor::EditChannel(&owner, &tree, node, &saveAll));
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(saveAll);
    EXPECT_EQ(node->Text, "1:Linespeed,DB10.DBW6");

    const ScratchDir scratch;
    const std::string file = scratch.file("Config.csv");
    ASSERT_TRUE(qor::SaveConfigCsvWithBackup(file, qor::WorkingConfiguration, qor::NowDateTime()).Written);
    // Wipes the configuration in memory down to the entry at index 0, so the values checked below
    // can only come from the file.
    qor::Connections.assign(1, qor::TConnection{});
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    const qor::TChannelRecord& read = qor::Connections[1].Channels[1];
    EXPECT_EQ(read.Name, "Linespeed");
    EXPECT_EQ(read.AdrNote, "DB10.DBW6");
    EXPECT_FLOAT_EQ(read.Offset, -2.5f);
    EXPECT_EQ(read.GFlag, 2);
    EXPECT_EQ(read.Type, "INT");
}

// The Modbus address edit takes no more characters than Config.csv keeps of it: what it shows is what OK
// stores, not a text cut afterwards.
TEST_F(ConfigEditors, TheModbusAddressTakesNoMoreThanItsFieldKeeps) {
    qor::TTreeNode* node = channelNode("12:", "1:");
    ASSERT_NE(node, nullptr);
    QString shown;
    WhenShown<qor::TfmVar>([&](qor::TfmVar& dialog) {
        auto* modbus = Find<QLineEdit>(dialog, "txtModbusAdr");
        // Clears the old address first, so that the whole field length is free for the typed
        // digits.
        modbus->selectAll();
        modbus->del();
        // Nine digits are typed and the field keeps the first seven, "4000123".
        QTest::keyClicks(modbus, "400012345");
        shown = modbus->text();
        Find<QPushButton>(dialog, "BitBtn3")->click();
    });
    bool saveAll = false;
    ASSERT_TRUE(qor::EditChannel(&owner, &tree, node, &saveAll));
    EXPECT_EQ(shown, "4000123");
    EXPECT_EQ(qor::Connections[1].Channels[1].ModbusAdr, "4000123");
}

TEST_F(ConfigEditors, FailingTagAddressStoresNothingOnCancel) {
    qor::TTreeNode* node = channelNode("13:", "1:");
    WhenShown<qor::TfmVar>([](qor::TfmVar& dialog) {
        // This channel is a STRING of kind 29, for which 82 is the longest length accepted, so 83
        // makes both NoteChange and OK refuse.
        Find<QLineEdit>(dialog, "StrLena")->setText("83");
        EXPECT_FALSE(dialog.NoteChange());
        Find<QPushButton>(dialog, "BitBtn1")->click();
        EXPECT_TRUE(dialog.isVisible());
        Find<QPushButton>(dialog, "BitBtn2")->click();
    });
    // Starts as true so that the false expected below proves EditChannel writes it on cancel too.
    bool saveAll = true;
    EXPECT_FALSE(qor::EditChannel(&owner, &tree, node, &saveAll));
    EXPECT_FALSE(saveAll);
    EXPECT_EQ(qor::Connections[2].Channels[1].Len, 0);
}

TEST_F(ConfigEditors, S7OperandDialogFromTheAddress) {
    qor::TTreeNode* node = channelNode("12:", "1:");
    WhenShown<qor::TfmVar>([](qor::TfmVar& dialog) {
        // Registered before NoteDblClick, which opens the operand dialog and returns only once
        // that is closed. The outer callback can therefore check the transferred values right
        // after the call.
        WhenShown<qor::TFormS7var>([](qor::TFormS7var& s7) {
            EXPECT_EQ(s7.Operand()->currentItem()->text(), "DB");
            EXPECT_EQ(s7.DBOperand()->currentItem()->text(), "DBW");
            EXPECT_EQ(s7.DBAdr()->text(), "4");
            EXPECT_EQ(s7.Adr()->text(), "10");
            s7.grab().save(QString::fromStdString((artifactDir() / "s7-operand-dialog.png").string()));
            // A mouse selection of the double words recomposes the notation.
            QListWidget* operands = s7.DBOperand();
            Q_EMIT operands->itemPressed(operands->item(2));
            EXPECT_EQ(s7.Notation()->text(), "DB10.DBD4");
            Find<QPushButton>(s7, "Button1")->click();
        });
        dialog.NoteDblClick();
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Note")->toPlainText(), "DB10.DBD4");
        // The channel came in as INT, which a double word does not offer, so the type moved to
        // REAL with the operand and is carried back together with the address.
        EXPECT_EQ(Find<QComboBox>(dialog, "Stylea")->currentText(), "REAL");
        Find<QPushButton>(dialog, "BitBtn1")->click();
    });
    ASSERT_TRUE(qor::EditChannel(&owner, &tree, node));
    EXPECT_EQ(qor::Connections[1].Channels[1].Type, "REAL");
    EXPECT_EQ(qor::Connections[1].Channels[1].AdrNote, "DB10.DBD4");
}

TEST_F(ConfigEditors, ExpressionMemoOpensTheInstalledEditor) {
    // The installed function edits the expression in place and returns true to have it taken over.
    // It receives the channel name, which is how "Speed" gets into the expected text.
    qor::SetChannelExpressionEditor([](QWidget*, std::string& expression, const std::string& name) {
        expression = "[12:2]*2 (" + name + ")";
        return true;
    });
    qor::TTreeNode* node = channelNode("12:", "1:");
    WhenShown<qor::TfmVar>([](qor::TfmVar& dialog) {
        dialog.txtExpressionsDblClick();
        Find<QPushButton>(dialog, "BitBtn1")->click();
    });
    ASSERT_TRUE(qor::EditChannel(&owner, &tree, node));
    // The editor is installed for the whole process, so it is removed here to keep it from
    // reaching later tests.
    qor::SetChannelExpressionEditor(nullptr);
    EXPECT_EQ(qor::Connections[1].Channels[1].Expressions, "[12:2]*2 (Speed)");
}

// The DL/T645 table's pop-up item speaks the language chosen when it opens.
TEST_F(ConfigEditors, ConnectionDialogCopyItemFollowsTheLanguage) {
    qor::TfmConnection dialog;
    auto* table = Find<QTableWidget>(dialog, "StringGrid1");
    // CurrentLang is global; the value is put back at the end so that other tests see the language
    // they expect.
    const int16_t saved = qor::CurrentLang;
    for (const auto& [language, text] : {std::pair<int16_t, QString>{1, QString::fromUtf8("复制")},
                                         std::pair<int16_t, QString>{0, QStringLiteral("Copy")}}) {
        // One dialog serves both rounds, so a text fixed when the dialog was built would fail in
        // one of them.
        qor::CurrentLang = language;
        Q_EMIT table->customContextMenuRequested(QPoint(1, 1));
        // The handler has to return with the menu still open, since a menu that blocked until
        // closed would never let this line run.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().value(0)->text(), text);
        // Closed before the next round, so that activePopupWidget cannot return the menu in the
        // earlier language.
        menu->close();
    }
    qor::CurrentLang = saved;
}

TEST_F(ConfigEditors, ConnectionDialogRefusesAProfinetConnectionWithoutName) {
    qor::TTreeNode* node = child(tree.Root(), "12:");
    WhenShown<qor::TfmConnection>([this](qor::TfmConnection& dialog) {
        // The connection number appears twice, in decimal here and as eight hex digits in Edit1:
        // 12 is 0x0000000c.
        EXPECT_EQ(Find<QLineEdit>(dialog, "txtPort")->text(), "12");
        EXPECT_EQ(Find<QLineEdit>(dialog, "Edit1")->text(), "0x0000000c");
        // Changing the kind updates dependent fields at once: 12 disables the swap choice and
        // fills in an OPC server name.
        Find<QLineEdit>(dialog, "txtKind")->setText("12");
        EXPECT_FALSE(Find<QComboBox>(dialog, "txtSwap")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(dialog, "txtOPCServer")->text(), "RSLinx OPC Server");
        // Kind 8 is the Profinet one, whose device name is taken from txtNote, so emptying that
        // field must block the OK.
        Find<QLineEdit>(dialog, "txtKind")->setText("8");
        Find<QLineEdit>(dialog, "txtNote")->setText("");
        Find<QPushButton>(dialog, "BitBtn1")->click();
        EXPECT_TRUE(dialog.isVisible());
        // Message boxes are collected in boxes.texts, one entry for each, so the count also shows
        // that a refusal reports once.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Profinet Device name can not be empty string!");
        Find<QLineEdit>(dialog, "txtNote")->setText("pn-device");
        Find<QLineEdit>(dialog, "txtCH")->setText("40000");
        Find<QPushButton>(dialog, "Button1")->click();
        EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Memo1")->toPlainText(), "");
        dialog.grab().save(QString::fromStdString((artifactDir() / "connection-editor.png").string()));
        Find<QPushButton>(dialog, "BitBtn3")->click();
        EXPECT_TRUE(dialog.isVisible()) << "a channel count beyond 30000 is refused, not cut";
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1],
                  "Channel number: \"40000\" is not accepted. Enter a whole number from 1 to 30000.");
        // The upper limit itself is accepted, and the count comes back as 30000 from the header
        // line.
        Find<QLineEdit>(dialog, "txtCH")->setText("30000");
        Find<QPushButton>(dialog, "BitBtn3")->click();
    });
    const qor::TConnectionEditResult result =
        qor::EditConnection(&owner, "Edit Connection", node, qor::TConnectionEditPurpose::Edit);
    ASSERT_TRUE(result.Confirmed);
    EXPECT_TRUE(result.SaveAll);
    // Edited points at the live connection in the global list, while the new values are handed
    // over as the text in Line. Parsing that text into a fresh connection shows what it really
    // carries.
    EXPECT_EQ(result.Edited, &qor::Connections[1]);
    qor::TConnection read;
    qor::ParseConnectionHeader(result.Line, read);
    EXPECT_EQ(read.Number, 12);
    EXPECT_EQ(read.ChannelCount, 30000);
    EXPECT_EQ(read.Kind, 8);
    EXPECT_EQ(read.Note, "pn-device");
    EXPECT_EQ(read.SwapMode, 1);  // a Profinet connection swaps like S7
}

// Enter on a control that does not move the focus on (a list) presses the dialog's OK, as in every other
// dialog, never the query for duplicate names that comes first among its buttons; a new connection keeps
// the time base typed, digit for digit.
TEST_F(ConfigEditors, EnterOnAListConfirmsTheConnectionAsOkDoes) {
    // Covers both purposes with the same steps; adding has no node to start from, so it passes
    // null.
    for (const qor::TConnectionEditPurpose purpose :
         {qor::TConnectionEditPurpose::Edit, qor::TConnectionEditPurpose::Add}) {
        const bool add = purpose == qor::TConnectionEditPurpose::Add;
        WhenShown<qor::TfmConnection>([add](qor::TfmConnection& dialog) {
            if (add) Find<QLineEdit>(dialog, "txtTBase")->setText("9.999997");
            auto* slot = Find<QComboBox>(dialog, "txtSlot");
            slot->setFocus();
            QTest::keyClick(slot, Qt::Key_Return);
            // Without this the modal call would never return; rejecting turns a missed Enter into
            // a failed Confirmed check.
            if (dialog.isVisible()) dialog.reject();  // Enter did not confirm
        });
        const qor::TConnectionEditResult result =
            qor::EditConnection(&owner, "Edit Connection", add ? nullptr : child(tree.Root(), "12:"), purpose);
        EXPECT_TRUE(result.Confirmed) << add;
        // False shows that Enter pressed the plain OK and not the button that also asks to save
        // everything.
        EXPECT_FALSE(result.SaveAll) << add;
        qor::TConnection read;
        qor::ParseConnectionHeader(result.Line, read);
        if (add) {
            // Compared exactly, because rounding is what the test looks for: six significant
            // digits would turn 9.999997 into 10.
            EXPECT_EQ(read.PeriodMs, 9.999997);
        }
    }
}

}  // namespace
}  // namespace qortest::tree
