// The area and view dialogs as the user works them: a span button applies its time base at once, the
// range dialog stays open on a minimum not below the maximum, the span dialog adds its fields.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

#include "curves/PanelCommandFixture.h"
#include "curves/dialogs/AreaSettingDialogs.h"
#include "curves/dialogs/AreaValueDialogs.h"
#include "curves/templates/BufferIndexRepair.h"
#include "datasources/ImportDataFile.h"
#include "datasources/MessageBoxHook.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {
namespace {

// The texts of the boxes shown on the program's box road, as the user reads them.
class ShownBoxes : public MessageBoxSink {
public:
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        texts << toQString(text, CurrentLang);
    }
    QStringList texts;
};

class AreaDialogsTest : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        layoutOnRefresh = false;
        MonitoringOn = false;
        SetMessageBoxSink(&boxes);
    }
    void TearDown() override {
        SetMessageBoxSink(nullptr);
        MonitoringOn = false;
        PanelCommandTest::TearDown();
    }
    ShownBoxes boxes;
};

TEST_F(AreaDialogsTest, ASpanButtonSetsTheTimeBaseForThePlotWidthAndAppliesIt) {
    TfrmSetTimeBase dialog;
    dialog.show();
    EXPECT_FALSE(dialog.SpanButtons[1]->isEnabled());  // only while monitoring
    dialog.hide();
    MonitoringOn = true;
    PlotWidth = 600;
    BasePeriodMs = 1;
    dialog.show();
    ASSERT_TRUE(dialog.SpanButtons[1]->isEnabled());
    EXPECT_EQ(dialog.SpanButtons[1]->text(), "60s");
    dialog.SpanButtons[1]->click();
    EXPECT_DOUBLE_EQ(TimeBase, 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // A width the seconds do not divide: the time base has more digits than the field keeps, and the button
    // still sets it, without a refusal.
    for (const int width : {1347, 977})
        for (size_t i = 0; i < dialog.SpanButtons.size(); ++i) {
            PlotWidth = width;
            TimeBase = 1;
            dialog.show();
            const int seconds = dialog.SpanButtons[i]->text().chopped(1).toInt();
            dialog.SpanButtons[i]->click();
            EXPECT_EQ(TimeBase, static_cast<float>(seconds * 1000.0 / width)) << seconds << " s over " << width;
            EXPECT_FALSE(dialog.isVisible());
        }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(AreaDialogsTest, TheRangeDialogStaysOpenOnEqualLimits) {
    TFormMaxMin dialog;
    dialog.show();
    dialog.Edit1->setText("10");
    dialog.Edit2->setText("10");
    dialog.OkButton()->click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains("Max < min.")) << boxes.texts[0].toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Accepted, 0);
    dialog.Edit2->setText("9.5");
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Accepted, 1);
    EXPECT_EQ(dialog.Edit2->text(), "9.500");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AreaDialogsTest, TheSpanDialogKeepsItsFieldsAndAddsThem) {
    TfrmSpan dialog;
    dialog.show();
    dialog.Combos[2]->setCurrentIndex(1);  // one day
    dialog.Edits[0]->setText("1.5");       // hours
    dialog.OkButton()->click();
    EXPECT_DOUBLE_EQ(dialog.Span, 91800000.0);
    EXPECT_TRUE(dialog.RadioButton1->isChecked());
    dialog.show();
    EXPECT_EQ(dialog.Edits[0]->text(), "1.5");
}

// Every number edit of the small value dialogs refuses, by its caption, what its setting cannot hold
// ("12000,5" as 120005, "abc" as 0, "1e40" as inf) and the setting stays as it was; Enter leaves the text.
TEST_F(AreaDialogsTest, EveryNumberEditRefusesWhatItsSettingCannotHold) {
    CurrentLang = 0;
    AreaCount = 1;
    SelectedArea = 1;
    TFormMaxMin maxMin;
    TfrmSetTimeBase timeBase;
    TfrmBOOLHeightInterval bitRows;
    TfrmSetHighLower limits;
    TfrmSetLineWidth lineWidth;
    TfrmSpan span;
    TfrmAlignSet align;
    QDialog* dialogs[] = {&maxMin, &timeBase, &bitRows, &limits, &lineWidth, &span, &align};
    const auto settings = [] {
        return std::make_tuple(TimeBase, BasePeriodMs, CsvTimeBase, BitCurveHeight, BitCurveInterval,
                               AreaSettings[1].LimitValues, AreaSettings[1].AlignLevel);
    };
    // Showing the limit dialog puts default limits into an area without any: taken before the walk.
    for (QDialog* dialog : dialogs) dialog->show();
    const auto before = settings();
    QStringList& messages = boxes.texts;  // every box raised
    int edits = 0;
    for (QDialog* dialog : dialogs) {
        dialog->show();
        if (dialog == &maxMin) {  // shown empty: the other bound holds a number while one is fed
            maxMin.Edit1->setText("10");
            maxMin.Edit2->setText("0");
        }
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            if (edit->isReadOnly() || !edit->isEnabled() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
            ++edits;
            const QString shown = edit->text();
            for (const char* input : {"abc", "1e40", "nan", "inf", "12000,5", "1e-50", "  ", ""}) {
                edit->setText(input);
                QTest::keyClick(edit, Qt::Key_Return);
                EXPECT_EQ(edit->text(), input) << "Enter keeps a text the edit cannot hold";
                messages.clear();
                static_cast<TValueDialog*>(dialog)->OkButton()->click();
                const QString message = messages.isEmpty() ? QString() : messages.back();
                const std::string name = dialog->objectName().toStdString() + "." + edit->objectName().toStdString();
                EXPECT_TRUE(dialog->isVisible()) << name << " \"" << input << "\"";
                EXPECT_TRUE(message.contains(QStringLiteral(": \"%1\" is not accepted").arg(QString(input).trimmed())))
                    << name << ": " << message.toStdString();
                EXPECT_FALSE(message.startsWith(':')) << "the message names the edit: " << message.toStdString();
            }
            edit->setText(shown);
        }
        dialog->hide();
        EXPECT_TRUE(settings() == before) << dialog->objectName().toStdString();
    }
    EXPECT_GE(edits, 16);
    EXPECT_TRUE(settings() == before);
}

}  // namespace
}  // namespace qor
