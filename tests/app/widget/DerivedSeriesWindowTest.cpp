// The derived-series dialogs of the area pop-up in the running program: a parameter OK takes is the value
// the dialog shows when it opens again; one the area would use as another is refused with its field named.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/widget/MainWindowShow.h"
#include "curves/PanelState.h"
#include "curves/PanelTestModel.h"
#include "curves/transforms/DerivedSeriesDialogs.h"
#include "model/CurveModel.h"

namespace qortest::app {
namespace {

class DerivedSeriesWindow : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
        std::vector<float> values(200);
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 17);
        qortest::addTestCurve(1, qortest::numberCurve(values).named("Speed"));
        qor::SelectedArea = 1;
    }

    // Opens the command's dialog, types the text into its first field and presses OK, as a user does. Empty
    // when OK kept the dialog open with a message; otherwise what the field shows when it opens again.
    std::optional<QString> typeAndOk(const char* command, const char* text) {
        const TTypedAtOk typed = typeAtOk<qor::TDerivedSeriesDialog>(command, "MaskEdit1", text);
        if (!typed.Stayed) return typed.ShownAgain;
        EXPECT_TRUE(typed.Told.contains(QStringLiteral("Integral factor")))
            << text << ": " << typed.Told.toStdString();
        return std::nullopt;
    }
};

// The integral's factor 0 is shown, and then kept, as 1: a factor of 0 typed would draw a flat line once and
// be replaced by 1 at the next OK. It is refused; any other factor is taken as typed.
TEST_F(DerivedSeriesWindow, TheIntegralFactorIsTakenAsTypedOrRefused) {
    const struct {
        const char* Typed;
        bool Taken;
    } cases[] = {{"0", false}, {"-0", false}, {"0.000", false}, {"0.5", true}, {"0.0001234", true}, {"2", true}};
    for (const auto& c : cases) {
        const std::optional<QString> shown = typeAndOk("Integralthefirstcurve1", c.Typed);
        EXPECT_EQ(shown.has_value(), c.Taken) << c.Typed;
        if (!shown) continue;
        bool read = false;
        const double value = shown->trimmed().toDouble(&read);
        EXPECT_TRUE(read && static_cast<float>(value) == static_cast<float>(std::strtod(c.Typed, nullptr)))
            << c.Typed << ": shown again as \"" << shown->toStdString() << "\"";
        EXPECT_EQ(qor::AreaSettings[1].IntegralFirstCurve, 1) << c.Typed;
    }
}

}  // namespace
}  // namespace qortest::app
