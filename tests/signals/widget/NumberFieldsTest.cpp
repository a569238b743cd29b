// Every number and address field of every configuration dialog, offscreen: the dialog's own table names all
// of its controls that keep no text (a control off the table must give back any text typed into it), each
// field refuses every bad input it cannot hold with a message naming it and leaves the configuration as it
// was, and the hints beside the fields show the ranges the check applies.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "../BadNumberInputs.h"
#include "../SignalTreeTestSupport.h"
#include "ModalDialogSupport.h"
#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConnectionNumberBound.h"
#include "model/SafeParse.h"
#include "model/SystemIniWriter.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"
#include "signals/config/ChannelEditor.h"
#include "signals/config/ChannelGridEditor.h"
#include "signals/config/ConnectionEditor.h"
#include "signals/config/S7OperandDialog.h"
#include "signals/config/SystemConfigDialog.h"

namespace qortest::tree {
namespace numbers {

QString TextOf(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText();
    return {};
}

void SetText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
    if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setEditText(text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->setPlainText(text);
}

// The controls a user can type into: line edits that are not read-only, editable lists and memos.
std::vector<QWidget*> TypedControls(QWidget& dialog) {
    std::vector<QWidget*> controls;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (!edit->isReadOnly() && qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr)
                controls.push_back(edit);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->isEditable()) controls.push_back(combo);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!memo->isReadOnly()) controls.push_back(memo);
        }
    }
    return controls;
}

// Types a marker into every control off the table, confirms, shows the stored configuration again and
// expects the marker back in each: a control that stores a number would show the number instead.
void ExpectOffTableControlsKeepText(QWidget& dialog, const std::set<QWidget*>& table,
                                    const std::function<void()>& confirm,
                                    const std::function<void()>& showStored) {
    std::vector<QWidget*> marked;
    for (QWidget* control : TypedControls(dialog))
        if (table.count(control) == 0) {
            SetText(control, "Q7");
            marked.push_back(control);
        }
    ASSERT_FALSE(marked.empty());
    confirm();
    showStored();
    for (QWidget* control : marked)
        EXPECT_TRUE(TextOf(control).contains("Q7"))
            << control->objectName().toStdString()
            << " stores what is typed as a number but is not on the table";
}

class NumberFields : public ConfigDialogTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        qor::CurrentLang = 0;
        qor::TConnection drive = makeConnection(12, "drive", {{"Speed", "DB10.DBW4", "INT"}});
        drive.Kind = 21;
        qor::TConnection plain = makeConnection(14, "plain", {{"Level", "", "REAL"}, {"Text", "", "STRING"}});
        plain.Kind = 7;  // no address check
        showConnections({drive, plain});
    }
    // Feeds every bad input the field cannot hold into the control and confirms: a message naming the
    // field, the dialog still open and the configuration unchanged. The control gets its text back.
    void expectRefusals(QWidget& dialog, QWidget* control, const qor::TNumberRule& rule,
                        const std::function<void()>& confirm) {
        ASSERT_NE(control, nullptr);
        const std::string label = control->objectName().toStdString();
        const QString before = TextOf(control);
        const std::vector<qor::TConnection> configuration = qor::Connections;
        for (const char* input : kBadNumberInputs) {
            SetText(control, input);
            // A text the dialog rewrites in view while typing ("-5" to "5") is judged as it shows.
            if (FieldHolds(TextOf(control).toStdString(), rule) || TextOf(control) != input) continue;
            boxes.texts.clear();
            confirm();
            EXPECT_TRUE(dialog.isVisible()) << label << " \"" << input << "\"";
            ASSERT_EQ(boxes.texts.size(), 1u) << label << " \"" << input << "\"";
            // The message names the field (by its caption) and the text.
            const std::string named = ": \"" + qor::TrimText(input) + "\" is not accepted";
            EXPECT_NE(boxes.texts[0].find(named), std::string::npos) << boxes.texts[0];
            EXPECT_TRUE(qor::Connections == configuration) << label << " \"" << input << "\"";
        }
        SetText(control, before);
    }
};

QPushButton* Button(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name;
    return button;
}

TEST_F(NumberFields, ConnectionEditor) {
    qor::TTreeNode* node = child(tree.Root(), "12:");
    WhenShown<qor::TfmConnection>([this](qor::TfmConnection& dialog) {
        // Kinds that give fields another meaning: the destination IP address in the access path (40), PCI
        // and TCnet memory (60, 61), USB ids (69), a serial rate (4), a Modbus start register (28). Each
        // field first holds a text its rule accepts, so that a refusal can only name the field fed.
        auto* kind = static_cast<QLineEdit*>(dialog.Control("txtKind"));
        for (const char* meaning : {"40", "60", "61", "69", "4", "28"}) {
            kind->setText(meaning);
            const auto fields = qor::ConnectionNumberFields(qor::SafeStrToInt(meaning));
            for (const qor::TConnectionNumberField& field : fields)
                if (double value = 0; !qor::ReadNumberField(
                        TextOf(dialog.FieldControl(field.Field)).toStdString(), field.Rule, value))
                    SetText(dialog.FieldControl(field.Field), QString::fromStdString(HeldText(field.Rule)));
            for (const qor::TConnectionNumberField& field : fields)
                expectRefusals(dialog, dialog.FieldControl(field.Field), field.Rule,
                               [&dialog] { Button(dialog, "BitBtn1")->click(); });
        }
        kind->setText("41");
        EXPECT_EQ(dialog.findChild<QLabel*>("MpiNote")->text(), "0 ~ 255");
        kind->setText("21");
        std::set<QWidget*> table;
        for (const qor::TConnectionNumberField& field : qor::ConnectionNumberFields(21)) {
            table.insert(dialog.FieldControl(field.Field));
            expectRefusals(dialog, dialog.FieldControl(field.Field), field.Rule,
                           [&dialog] { Button(dialog, "BitBtn1")->click(); });
        }
        EXPECT_EQ(dialog.findChild<QLabel*>("txtTBaseHint")->text(), "0.01 ~ 86400000 ms");
        EXPECT_EQ(dialog.findChild<QLabel*>("txtCHHint")->text(), "1 ~ 30000");
        EXPECT_EQ(dialog.findChild<QLabel*>("txtRetransmitIntervalHint")->text(), "ms (0 ~ 255)");
        ExpectOffTableControlsKeepText(
            dialog, table, [&dialog] { ASSERT_TRUE(dialog.ConStrCalc()); },
            [&dialog] {
                qor::TConnection read;
                qor::ParseConnectionHeader(dialog.ConnectionLine(), read);
                dialog.ShowFields(qor::ConnectionFieldsFromRecord(read));
            });
        Button(dialog, "BitBtn2")->click();
    });
    EXPECT_FALSE(
        qor::EditConnection(&owner, "Edit Connection", node, qor::TConnectionEditPurpose::Edit).Confirmed);
}

// A serial or CAN connection shows and keeps the rate it holds: the kind's list of rates does not replace it.
TEST_F(NumberFields, ConnectionEditorKeepsTheRateAConnectionHolds) {
    for (const auto& [kind, rate] : {std::pair{4, "19200"}, std::pair{41, "500k bps"}}) {
        qor::Connections[1].Kind = static_cast<uint16_t>(kind);
        qor::Connections[1].BaudRate = rate;
        WhenShown<qor::TfmConnection>([rate](qor::TfmConnection& dialog) {
            EXPECT_EQ(TextOf(dialog.FieldControl(&qor::TConnectionFields::BaudRate)).toStdString(), rate);
            Button(dialog, "BitBtn1")->click();
        });
        const qor::TConnectionEditResult result = qor::EditConnection(
            &owner, "Edit Connection", child(tree.Root(), "12:"), qor::TConnectionEditPurpose::Edit);
        qor::TConnection read;
        qor::ParseConnectionHeader(result.Line, read);
        EXPECT_EQ(read.BaudRate, rate);
    }
}

TEST_F(NumberFields, ChannelEditor) {
    for (const char* channel : {"1:", "2:"}) {
        qor::TTreeNode* node = channelNode("14:", channel);
        qor::TChannelRecord& record = qor::Connections[2].Channels[channel[0] - '0'];
        WhenShown<qor::TfmVar>([this, &record](qor::TfmVar& dialog) {
            std::set<QWidget*> table;
            for (const qor::TChannelNumberField& field : qor::ChannelNumberFields(record.Type)) {
                table.insert(dialog.FieldControl(field.Field));
                expectRefusals(dialog, dialog.FieldControl(field.Field), field.Rule,
                               [&dialog] { Button(dialog, "BitBtn1")->click(); });
            }
            EXPECT_EQ(dialog.findChild<QLabel*>("Edit1Hint")->text(), "0 ~ 10");
            EXPECT_EQ(dialog.findChild<QLabel*>("txtRateHint")->text(), "1 ~ 4294967290");
            ExpectOffTableControlsKeepText(
                dialog, table,
                [this, &dialog] {
                    boxes.texts.clear();
                    Button(dialog, "BitBtn1")->click();
                    EXPECT_EQ(boxes.texts, std::vector<std::string>());
                    EXPECT_FALSE(dialog.isVisible());
                },
                [&dialog, &record] { dialog.ShowFields(qor::ChannelFieldsFromRecord(record)); });
        });
        EXPECT_TRUE(qor::EditChannel(&owner, &tree, node));
    }
}

// Enter in a field (which puts some texts into their normal form) never turns a text the field cannot hold
// into one it can: Ok after Enter refuses it all the same and the configuration stays as it was.
TEST_F(NumberFields, EnterLeavesWhatOkRefuses) {
    const auto typeAndEnter = [this](QWidget& dialog, QWidget* control, const qor::TNumberRule& rule,
                                     const char* ok) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (edit == nullptr) return;  // an editable list keeps its own Enter
        const QString before = edit->text();
        const std::vector<qor::TConnection> configuration = qor::Connections;
        for (const char* input : kBadNumberInputs) {
            edit->setText(input);
            if (FieldHolds(input, rule) || edit->text() != input) continue;
            QTest::keyClick(edit, Qt::Key_Return);
            boxes.texts.clear();
            Button(dialog, ok)->click();
            EXPECT_TRUE(dialog.isVisible()) << edit->objectName().toStdString() << " \"" << input << "\"";
            EXPECT_EQ(boxes.texts.size(), 1u) << edit->objectName().toStdString() << " \"" << input << "\"";
            EXPECT_TRUE(qor::Connections == configuration)
                << edit->objectName().toStdString() << " \"" << input << "\"";
        }
        edit->setText(before);
    };
    qor::TTreeNode* node = channelNode("14:", "1:");
    WhenShown<qor::TfmVar>([&typeAndEnter](qor::TfmVar& dialog) {
        for (const qor::TChannelNumberField& field : qor::ChannelNumberFields("REAL"))
            typeAndEnter(dialog, dialog.FieldControl(field.Field), field.Rule, "BitBtn1");
        Button(dialog, "BitBtn2")->click();
    });
    EXPECT_FALSE(qor::EditChannel(&owner, &tree, node));
    WhenShown<qor::TfmConnection>([&typeAndEnter](qor::TfmConnection& dialog) {
        for (const qor::TConnectionNumberField& field : qor::ConnectionNumberFields(21))
            typeAndEnter(dialog, dialog.FieldControl(field.Field), field.Rule, "BitBtn1");
        Button(dialog, "BitBtn2")->click();
    });
    EXPECT_FALSE(qor::EditConnection(&owner, "Edit Connection", child(tree.Root(), "12:"),
                                     qor::TConnectionEditPurpose::Edit)
                     .Confirmed);
}

TEST_F(NumberFields, ChannelGrid) {
    qor::TTreeNode* node = child(tree.Root(), "14:");
    WhenShown<qor::TFormEditVars>([this](qor::TFormEditVars& dialog) {
        QTableWidget* grid = dialog.StringGrid1();
        for (int row = 0; row < grid->rowCount(); ++row)
            for (const qor::TChannelGridNumberColumn& column : qor::ChannelGridNumberColumns()) {
                QTableWidgetItem* cell = grid->item(row, column.Column);
                const QString before = cell->text();
                const std::vector<qor::TConnection> configuration = qor::Connections;
                const qor::TNumberRule rule =
                    qor::ChannelFieldRule(column.Field, grid->item(row, 2)->text().toStdString());
                for (const char* input : kBadNumberInputs) {
                    if (FieldHolds(input, rule)) continue;
                    cell->setText(input);
                    boxes.texts.clear();
                    Button(dialog, "BitBtn1")->click();
                    EXPECT_TRUE(dialog.isVisible());
                    ASSERT_EQ(boxes.texts.size(), 1u)
                        << row << "," << column.Column << " \"" << input << "\"";
                    EXPECT_EQ(boxes.texts[0].rfind("CH" + std::to_string(row + 1) + " ", 0), 0u)
                        << boxes.texts[0];
                    EXPECT_TRUE(qor::Connections == configuration);
                }
                cell->setText(before);
            }
        Button(dialog, "BitBtn2")->click();
    });
    EXPECT_FALSE(qor::EditVariablesByTable(&owner, node, nullptr));
}

// A number type picked for a channel, in the channel editor or in the variable table, brings its size into
// the length; a text type leaves the length as it stands; the type shown brings back the length shown (here
// a length the file held that no number type has), which OK then takes without a refusal.
TEST_F(NumberFields, ATypePickedBringsItsLength) {
    qor::TChannelRecord& level = qor::Connections[2].Channels[1];
    level.Len = 100;
    // The type picked, and the length shown after it.
    const std::pair<const char*, const char*> picks[] = {
        {"DOUBLE", "8"}, {"STRING", "8"}, {"REAL", "100"}, {"BIT", "1"}, {"SINT", "1"}};
    WhenShown<qor::TfmVar>([this, &picks](qor::TfmVar& dialog) {
        auto* type = dialog.findChild<QComboBox*>("Stylea");
        ASSERT_NE(type, nullptr);
        QWidget* length = dialog.FieldControl(&qor::TChannelFields::Length);
        for (const auto& [picked, shown] : picks) {
            type->setCurrentText(picked);
            EXPECT_EQ(TextOf(length), shown) << picked;
        }
        type->setCurrentText("REAL");
        boxes.texts.clear();
        Button(dialog, "BitBtn1")->click();
        EXPECT_EQ(boxes.texts, std::vector<std::string>());
    });
    EXPECT_TRUE(qor::EditChannel(&owner, &tree, channelNode("14:", "1:")));
    level.Len = 100;
    WhenShown<qor::TFormEditVars>([this, &picks](qor::TFormEditVars& dialog) {
        QTableWidget* grid = dialog.StringGrid1();
        for (const auto& [picked, shown] : picks) {
            grid->item(0, 2)->setText(picked);
            EXPECT_EQ(grid->item(0, 5)->text(), shown) << picked;
        }
        grid->item(0, 2)->setText("DOUBLE");
        boxes.texts.clear();
        Button(dialog, "BitBtn1")->click();
        EXPECT_EQ(boxes.texts, std::vector<std::string>());
    });
    EXPECT_TRUE(qor::EditVariablesByTable(&owner, child(tree.Root(), "14:"), nullptr));
    EXPECT_EQ(level.Type, "DOUBLE");
    EXPECT_EQ(level.Len, 8);
}

TEST_F(NumberFields, S7OperandDialog) {
    qor::TFormS7var dialog(&owner);
    dialog.Model().HandOver(21, false, "DB5.DBX20.3", "BIT");
    WhenShown<qor::TFormS7var>([this](qor::TFormS7var& s7) {
        const std::vector<std::pair<std::string qor::TS7OperandModel::*, QLineEdit*>> controls = {
            {&qor::TS7OperandModel::Adr, s7.Adr()},
            {&qor::TS7OperandModel::DBAdr, s7.DBAdr()},
            {&qor::TS7OperandModel::Bit, s7.Bit()}};
        std::set<QWidget*> table;
        for (const qor::TS7NumberField& field : qor::S7NumberFields()) {
            QLineEdit* edit = nullptr;
            for (const auto& [text, control] : controls)
                if (text == field.Text) edit = control;
            table.insert(edit);
            // Typed as a user types, so that the dialog's model follows.
            const QString before = edit->text();
            for (const char* input : kBadNumberInputs) {
                if (FieldHolds(input, field.Rule)) continue;
                edit->setText(input);
                Q_EMIT edit->textEdited(input);
                if (edit->text() != input) continue;  // the bit is held to 0..7 in view while typing
                boxes.texts.clear();
                Button(s7, "Button1")->click();
                EXPECT_TRUE(s7.isVisible());
                ASSERT_EQ(boxes.texts.size(), 1u) << field.Label << " \"" << input << "\"";
                const std::string label =
                    field.Text == &qor::TS7OperandModel::Bit ? s7.Model().BitLabel() : field.Label;
                EXPECT_EQ(boxes.texts[0].rfind(label + ": \"", 0), 0u) << boxes.texts[0];
                EXPECT_FALSE(s7.Model().Confirmed);
            }
            edit->setText(before);
            Q_EMIT edit->textEdited(before);
        }
        for (QWidget* control : TypedControls(s7))
            EXPECT_TRUE(table.count(control) == 1 || control == s7.DataType())
                << control->objectName().toStdString();
        Button(s7, "Button2")->click();
    });
    dialog.exec();
    EXPECT_FALSE(dialog.Model().Confirmed);
}

TEST_F(NumberFields, SystemIniEditor) {
    qor::TfrmSystemConfig dialog(&owner);
    dialog.FillControls();
    const auto allTexts = [&dialog] {
        std::vector<std::string> texts;
        for (QWidget* control : TypedControls(dialog))
            texts.push_back(control->objectName().toStdString() + "=" + TextOf(control).toStdString());
        std::sort(texts.begin(), texts.end());  // a page brought to the front comes first among its siblings
        return texts;
    };
    const std::vector<std::string> stored = allTexts();
    std::set<QWidget*> table;
    for (const qor::TfrmSystemConfig::TNumberField& field : dialog.NumberFields()) {
        table.insert(field.Edit);
        const QString before = field.Edit->text();
        for (const char* input : kBadNumberInputs) {
            if (FieldHolds(input, field.Rule)) continue;
            field.Edit->setText(input);
            boxes.texts.clear();
            dialog.BitBtn1Click();
            ASSERT_EQ(boxes.texts.size(), 1u) << field.Label << " \"" << input << "\"";
            EXPECT_EQ(boxes.texts[0].rfind(field.Label + ": \"", 0), 0u) << boxes.texts[0];
        }
        field.Edit->setText(before);
    }
    dialog.FillControls();
    EXPECT_EQ(allTexts(), stored) << "nothing refused reached the settings";
    EXPECT_EQ(dialog.result(), 0);
    // The real dialog refusing the days of history data "abc", kept as a picture.
    dialog.show();
    dialog.findChild<QLineEdit*>("Edit6")->setText("abc");
    boxes.texts.clear();
    Button(dialog, "BitBtn1")->click();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              "Least days of history data: \"abc\" is not accepted. Enter a whole number from 15 to 1080.");
    dialog.grab().save(QString::fromStdString((artifactDir() / "system-ini-days-refused.png").string()));
    // The hints beside the fields, captioned once shown, give the ranges of the check.
    for (const qor::TfrmSystemConfig::TNumberField& field : dialog.NumberFields()) {
        if (field.Hint != nullptr) {
            EXPECT_TRUE(field.Hint->text().remove(' ').contains(
                QString::fromStdString(qor::NumberRangeText(field.Rule)).remove(' ')))
                << field.Label << ": " << field.Hint->text().toStdString();
        }
    }
    dialog.hide();
    dialog.FillControls();
    ExpectOffTableControlsKeepText(
        dialog, table, [&dialog] { dialog.BitBtn1Click(); }, [&dialog] { dialog.FillControls(); });
}

// Ok without an edit leaves every setting as it stood, also values the fields show rounded or out of their
// ranges (a file may hold them).
TEST_F(NumberFields, SystemIniOkWithoutAnEditKeepsEverySetting) {
    qor::TfrmSystemConfig dialog(&owner);
    qor::SystemIni.Days = 5;
    qor::SystemIni.FreeSpace = 6000;
    qor::SystemIni.Cycle = 5;
    qor::SystemIni.CloudRT = -3;
    qor::TriggerValue = 1e-10f;
    qor::TriggerMode = -2;
    qor::DataFileDurationMs = 90000;
    qor::BasePeriodMs = 0.0625;
    qor::DOV_Begin[0].Judge.SetValue = 1.2345678e-7f;
    qor::DOV_Begin[0].Judge.ConnectionNumber = -1;
    qor::SystemIni.Name[0].ConnectionNumber = 4294967295u;
    qor::SystemIni.IpA = "010.000.000.001";
    qor::SystemIni.TimeSeries[0].Port = 70000;
    const std::string before = qor::BuildSystemIniText();
    const double base = qor::BasePeriodMs;
    const int32_t duration = qor::DataFileDurationMs;
    dialog.FillControls();
    boxes.texts.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(boxes.texts, std::vector<std::string>());
    EXPECT_EQ(qor::BuildSystemIniText(), before);
    EXPECT_EQ(qor::BasePeriodMs, base);
    EXPECT_EQ(qor::DataFileDurationMs, duration);
}

// Enter in a field is the window's OK, and what OK takes is what the window shows when opened again: the
// references' ports up to the largest connection number, a base period of more decimals than the field's
// usual ten, judge values of seven digits.
TEST_F(NumberFields, SystemIniEnterTakesTheFieldsAndShowsThemAgainAsTyped) {
    qor::TfrmSystemConfig dialog(&owner);
    const double basePeriod = qor::BasePeriodMs;
    const std::string largest = std::to_string(qor::kMaxConnectionNumber);
    const std::pair<const char*, std::string> typings[] = {
        {"AreaPort1_2", "99999"},
        {"AreaPort32_0", largest},
        {"txtTriggerNameBPort", "99999"},
        {"txtTriggerPort", largest},
        {"txtPortA0", "99999"},
        {"DOV_Begin0CoilNoPort2", "99999"},
        {"DOV_ReverseJudgePort", largest},
        {"txtTimeSeries1EndConn", "99999"},
        {"Edit0", "0.0333333333333"},
        {"DOV_Begin0judgeValue", "1234567"},
        {"DOV_End3judgeValue", "0.1234567"},
        {"txtTriggerValue", "0.0001234"},
    };
    for (const auto& [name, input] : typings) {
        dialog.show();
        dialog.FillControls();
        auto* field = dialog.findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setText(QString::fromStdString(input));
        boxes.texts.clear();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(boxes.texts, std::vector<std::string>()) << name;
        EXPECT_FALSE(dialog.isVisible()) << name << ": Enter did not press OK";
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << name;
        dialog.FillControls();
        double typed = 0;
        double shown = 0;
        ASSERT_TRUE(qor::StrictStrToDouble(input, typed));
        ASSERT_TRUE(qor::StrictStrToDouble(field->text().toStdString(), shown)) << name;
        const bool single = std::string(name).find("Value") != std::string::npos;
        EXPECT_EQ(single ? static_cast<double>(static_cast<float>(shown)) : shown,
                  single ? static_cast<double>(static_cast<float>(typed)) : typed)
            << name << " \"" << input << "\" shown again as \"" << field->text().toStdString() << "\"";
    }
    qor::BasePeriodMs = basePeriod;
}

// The type picked decides the length: a user who tries INT and comes back to the REAL the channel had gets
// REAL's size back, not INT's, and Ok stores the channel without a refusal of a length never typed.
TEST_F(NumberFields, ATypePickedBackBringsItsOwnLength) {
    qor::TTreeNode* node = channelNode("14:", "1:");  // Level, REAL
    WhenShown<qor::TfmVar>([this](qor::TfmVar& dialog) {
        auto* style = dialog.findChild<QComboBox*>("Stylea");
        ASSERT_NE(style, nullptr);
        QWidget* length = dialog.FieldControl(&qor::TChannelFields::Length);
        ASSERT_EQ(TextOf(length).toStdString(), "4");
        style->setCurrentText("INT");
        EXPECT_EQ(TextOf(length).toStdString(), "2");
        style->setCurrentText("REAL");
        EXPECT_EQ(TextOf(length).toStdString(), "4") << "the length of the type tried before stays";
        boxes.texts.clear();
        Button(dialog, "BitBtn1")->click();
        EXPECT_EQ(boxes.texts, std::vector<std::string>());
        if (dialog.isVisible()) Button(dialog, "BitBtn2")->click();
    });
    qor::EditChannel(&owner, &tree, node);
}

}  // namespace numbers
}  // namespace qortest::tree
