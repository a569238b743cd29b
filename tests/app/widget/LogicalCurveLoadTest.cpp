// A logical curve over recorded data is a load of the running program: its sources are read on the load
// workers and the curve is computed on a worker while the window answers (a timer of the window's thread
// fires meanwhile), with the progress and the Cancel of a curve load. The curve equals the one computed
// on the calling thread; a cancel, while the sources are read or while the curve is computed, leaves the
// view as it was before the command.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/LoadProgressView.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "datasources/CurveLoading.h"
#include "datasources/FormulaHooks.h"
#include "datasources/LoadProgress.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qortest::app {
namespace {

const double kLogicalLoadStart = qor::EncodeDateTime(2024, 3, 5, 11, 0, 0);

// The program's formula hooks, watched: the thread the curve is computed on, and a computation that waits
// until the window's thread has answered while it runs (it would wait in vain on that thread).
class TWatchedFormula : public qor::FormulaHooks {
public:
    explicit TWatchedFormula(qor::FormulaHooks& program) : program_(program) {}

    std::string getLogicalExpr(int32_t logicalNumber) override {
        return program_.getLogicalExpr(logicalNumber);
    }
    void loadLogicalsWhenEmpty() override { program_.loadLogicalsWhenEmpty(); }
    std::string expandLogicalRefs(const std::string& expression) override {
        return program_.expandLogicalRefs(expression);
    }
    std::vector<std::string> collectExprRefs(const std::string& expression, int listNumber) override {
        return program_.collectExprRefs(expression, listNumber);
    }
    void setIntermediateCount(int32_t count) override { program_.setIntermediateCount(count); }
    void evaluateLogicalOffline(const std::string& expression, int32_t targetBuffer, int32_t mode,
                                int16_t fileRow, double periodMs) override {
        ComputedOn = std::this_thread::get_id();
        if (WaitForWindow) {
            Computing = true;
            Answered = WaitFor([this] { return WindowAnswered.load(); }, kWaitFloorMs);
            Computing = false;
        }
        program_.evaluateLogicalOffline(expression, targetBuffer, mode, fileRow, periodMs);
    }

    bool WaitForWindow = false;
    std::atomic<bool> Computing{false};
    std::atomic<bool> WindowAnswered{false};  // set by a timer of the window's thread
    std::atomic<bool> Answered{false};
    std::atomic<std::thread::id> ComputedOn{};

private:
    qor::FormulaHooks& program_;
};

// What a cancelled addition must leave as it was.
struct TViewState {
    int32_t Areas = 0;
    int32_t FirstAreaCurves = 0;
    size_t Buffers = 0;
    size_t Sources = 0;
    int32_t VerticalOffset = 0;
    int32_t ShownSamples = 0;
    double DataBegin = 0;
    double DataEnd = 0;
    double ViewBegin = 0;
    double ViewEnd = 0;
    bool operator==(const TViewState&) const = default;
};

TViewState ViewState() {
    const qor::TCurveSlot& shown = qor::CurveSlots[1][1];
    return {
        qor::CountUsedAreas(),   qor::AreaCurveCounts[1],
        qor::CurveValues.size(), qor::LogicalVarSources.size(),
        shown.VerticalOffset,    qor::CurveBufferInfos[static_cast<size_t>(shown.BufferIndex)].SampleCount,
        qor::DataBeginTime,      qor::DataEndTime,
        qor::ViewBeginTime,      qor::ViewEndTime};
}

std::vector<float> LogicalCurveSamples(int area, int slot) {
    return qor::CurveValues[static_cast<size_t>(qor::CurveSlots[area][slot].BufferIndex)];
}

class LogicalCurveLoad : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
        program_ = &qor::FormulaHooksInUse();
        watched_ = std::make_unique<TWatchedFormula>(*program_);
        qor::SetFormulaHooks(watched_.get());
    }
    void TearDown() override {
        qor::SetFormulaHooks(program_);
        window_.reset();
        AppTest::TearDown();
    }

    // The main window over the simulation data file with channel 2 shown in area 1 (shifted by the user),
    // and a logical that sums twelve channels of the file.
    qor::TForm1& start() {
        const std::string file = writeSimulation(kLogicalLoadStart, qor::kSimulationSampleCount);
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        startup.Arguments = {QString::fromStdString(file)};
        window_ = std::make_unique<qor::TForm1>(startup);
        showMainWindowAndWait(*window_);
        DoubleClickChannels(*window_, {2});
        qor::CurveSlots[1][1].VerticalOffset = 1234;
        for (int channel = 1; channel <= 12; ++channel)
            expression_ += (channel > 1 ? "+" : "") + std::string("[1008:") + std::to_string(channel) + "]";
        writeText(qor::LogicalsIniPath(), "[Sum]\r\nExpr=" + expression_ + "\r\n");
        qor::LoadLogicalsIni();
        return *window_;
    }

    bool addSum(qor::TForm1& window, int area) {
        return qor::ApplyLogicalToCurve(window.OwnerHandle(), area, 1, expression_, 0);
    }

    qor::FormulaHooks* program_ = nullptr;
    std::unique_ptr<TWatchedFormula> watched_;
    std::unique_ptr<qor::TForm1> window_;
    std::string expression_;
};

TEST_F(LogicalCurveLoad, ComputedBesideTheAnsweringWindowWithProgressAsOnTheCallingThread) {
    qor::TForm1& window = start();
    qor::InstallLoadProgressView({0, 0});
    watched_->WaitForWindow = true;
    bool barShown = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        barShown = barShown || qor::LoadProgressBar() != nullptr;
        if (watched_->Computing) watched_->WindowAnswered = true;
    });
    tick.start(0);
    ASSERT_TRUE(addSum(window, 2));
    tick.stop();
    EXPECT_TRUE(watched_->Answered) << "a timer of the window's thread fired while the curve was computed";
    EXPECT_NE(watched_->ComputedOn.load(), std::this_thread::get_id());
    EXPECT_TRUE(barShown);
    EXPECT_EQ(qor::LoadProgressBar(), nullptr) << "the bar goes with the load";
    EXPECT_FALSE(qor::CurveLoadBusy);
    const std::vector<float> beside = LogicalCurveSamples(2, 1);
    ASSERT_EQ(beside.size(), static_cast<size_t>(qor::kSimulationSampleCount));

    // Without a progress to show (no hook), the same logical is computed on the calling thread.
    qor::SetLoadProgressHook({});
    watched_->WaitForWindow = false;
    ASSERT_TRUE(addSum(window, 3));
    EXPECT_EQ(watched_->ComputedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(LogicalCurveSamples(3, 1), beside);
}

// Cancel (the button, or Escape) at the first moment the bar shows, before the sources are read, or while
// the curve is computed: the view is as before the command, and the next addition reads every source.
TEST_F(LogicalCurveLoad, ACancelLeavesTheViewAsBefore) {
    qor::TForm1& window = start();
    qor::InstallLoadProgressView({0, 0});

    struct TCancelCase {
        const char* When;
        bool WhileComputing;
        bool ByEscape;
    };
    for (const TCancelCase& when :
         {TCancelCase{"at the first showing", false, false}, TCancelCase{"while computing", true, false},
          TCancelCase{"by Escape while computing", true, true}}) {
        SCOPED_TRACE(when.When);
        const TViewState before = ViewState();
        watched_->WaitForWindow = when.WhileComputing;
        watched_->WindowAnswered = false;
        bool cancelled = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (cancelled || qor::LoadCancelButton() == nullptr) return;
            if (when.WhileComputing && !watched_->Computing) return;
            cancelled = true;
            if (when.ByEscape)
                QTest::keyClick(window.Panel1(), Qt::Key_Escape);
            else
                QTest::mouseClick(qor::LoadCancelButton(), Qt::LeftButton);
            watched_->WindowAnswered = true;
        });
        tick.start(0);
        EXPECT_FALSE(addSum(window, 2));
        tick.stop();
        ASSERT_TRUE(cancelled);
        EXPECT_FALSE(qor::CurveLoadBusy);
        EXPECT_EQ(ViewState(), before);
        EXPECT_TRUE(qor::CurveSlots[2][1] == qor::TCurveSlot{}) << "no half curve";
    }
    watched_->WaitForWindow = false;
    ASSERT_TRUE(addSum(window, 2));
    // Every source read again: the sum of all twelve over every sample.
    const std::vector<float> sum = LogicalCurveSamples(2, 1);
    ASSERT_EQ(sum.size(), static_cast<size_t>(qor::kSimulationSampleCount));
    for (const size_t k : {size_t{0}, sum.size() / 2, sum.size() - 1}) {
        double expected = 0;
        for (int16_t channel = 1; channel <= 12; ++channel)
            expected +=
                qor::CurveValues[static_cast<size_t>(qor::FindChannelBufferIndex(1008, channel, 0))].at(k);
        EXPECT_NEAR(sum[k], expected, 1e-3 * std::max(1.0, std::fabs(expected))) << k;
    }
}

// A logical added from a modal window (the logical editor is one) shows its progress in that window, where
// the user looks, not under it over the main window; what the user types there meanwhile waits for the end
// of the load, and Escape there cancels the load instead of closing the window.
TEST_F(LogicalCurveLoad, AddedFromAModalWindowItShowsItsProgressThere) {
    qor::TForm1& window = start();
    qor::InstallLoadProgressView({0, 0});
    const TViewState before = ViewState();
    QDialog editor(&window);
    auto* field = new QLineEdit(&editor);
    editor.resize(600, 400);
    watched_->WaitForWindow = true;
    QWidget* barWindow = nullptr;
    QString typedDuringLoad = QStringLiteral("unseen");
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!watched_->Computing || qor::LoadProgressBar() == nullptr || barWindow != nullptr) return;
        barWindow = qor::LoadProgressBar()->window();
        QTest::keyClick(field, Qt::Key_A);
        typedDuringLoad = field->text();
        QTest::keyClick(field, Qt::Key_Escape);
        watched_->WindowAnswered = true;
    });
    bool added = true;
    QTimer::singleShot(0, &editor, [&] {
        QApplication::setActiveWindow(&editor);
        field->setFocus();
        tick.start(0);
        added = addSum(window, 2);
        tick.stop();
        EXPECT_TRUE(editor.isVisible()) << "Escape did not close the window the load was started from";
        editor.accept();
    });
    editor.exec();
    EXPECT_EQ(barWindow, &editor);
    EXPECT_TRUE(typedDuringLoad.isEmpty()) << "held while the load runs";
    EXPECT_FALSE(added) << "Escape cancelled the load";
    EXPECT_EQ(ViewState(), before);
}

}  // namespace
}  // namespace qortest::app
