// The area and view dialogs as the user works them: a span button applies its time base at once, the
// range dialog stays open on a minimum not below the maximum, the span dialog adds its fields.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "curves/PanelCommandFixture.h"
#include "curves/dialogs/AreaSettingDialogs.h"
#include "curves/dialogs/AreaValueDialogs.h"

namespace qor {
namespace {

class AreaDialogsTest : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        layoutOnRefresh = false;
        MonitoringOn = false;
    }
    void TearDown() override {
        MonitoringOn = false;
        PanelCommandTest::TearDown();
    }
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
}

TEST_F(AreaDialogsTest, TheRangeDialogStaysOpenOnEqualLimits) {
    TFormMaxMin dialog;
    dialog.show();
    dialog.Edit1->setText("10");
    dialog.Edit2->setText("10");
    QString message;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    dialog.OkButton()->click();
    EXPECT_TRUE(message.contains("Max < min.")) << message.toStdString();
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

}  // namespace
}  // namespace qor
