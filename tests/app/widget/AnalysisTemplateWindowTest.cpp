// Analysis templates in the running main window: a view saved as a template comes back the same when the
// program is started again with the data file and the template on its command line; the Analysis menu
// lists the templates it finds and applies one when clicked; foreign or damaged templates change nothing.
#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QMenu>
#include <QToolBar>

#include <filesystem>

#include "app/AnalysisMenus.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/MainWindowGlobals.h"
#include "app/OnlineEndpoints.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelState.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/AnalysisSaveDialog.h"
#include "curves/templates/TemplateViewSettings.h"
#include "formula/LogicalsIni.h"
#include "formula/LogicalsIniText.h"
#include "main/WaitFor.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "online/CommandEndpoints.h"

namespace qortest::app {
namespace {

const double kTemplateWindowStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);

class AnalysisTemplateWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
    }
    void TearDown() override {
        qor::SetAnalysisSaveFileChooser(nullptr);
        AppTest::TearDown();
    }

    qor::TStartupOptions options(QStringList arguments = {}) const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        startup.Arguments = std::move(arguments);
        return startup;
    }

    // Pixels that differ between two pictures of the same size.
    static int differingPixels(const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if ((a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u)) ++count;
        return count;
    }

    static void keep(const QImage& picture, const char* name) {
        ASSERT_TRUE(picture.save(QString::fromStdString((artifactDir() / name).string())));
    }
};

TEST_F(AnalysisTemplateWindow, SavedViewComesBackWhenStartedWithDataFileAndTemplate) {
    const std::string data = writeSimulation(kTemplateWindowStart, qor::kSimulationSampleCount);
    const std::string saved = scratch_.file("line view.qor");
    QImage before;
    {
        qor::TForm1 window(options({QString::fromStdString(data)}));
        showMainWindowAndWait(window);
        // Sine-like signals on one scale, sawtooth and triangle on two, bits and a text in their own areas:
        // four areas by double-clicks, then a signal dropped after area 1's first legend row (its scale),
        // one on the empty face of area 2 (a scale of its own) and a bit on area 3.
        DoubleClickChannels(window, {2, 1, 20, 36});
        ASSERT_EQ(qor::AreaCount, 4);
        auto dropOn = [&](int channel, QPoint inPanel) {
            MarkChannels(window, channel, channel);
            ASSERT_TRUE(DropMarkedAt(window, window.Panel1()->mapTo(&window, inPanel)));
        };
        const qor::TLegendRowRect& row = qor::LegendRowRects[1][1];
        dropOn(3, QPoint((row[4] + row[6]) / 2, (row[5] + row[7]) / 2));
        for (const auto& [channel, area] : {std::pair{19, 2}, std::pair{21, 3}}) {
            const qor::TPixelRect& plot = qor::AreaPlotRects[area];
            dropOn(channel, QPoint((plot.Left + plot.Right) / 2, plot.Bottom - 5));
        }
        const struct {
            int Area;
            int Slot;
            int16_t Channel;
            int16_t CurveNumber;
        } curves[] = {{1, 1, 2, 1},  {1, 2, 3, 1},  {2, 1, 1, 1}, {2, 2, 19, 2},
                      {3, 1, 20, 0}, {3, 2, 21, 0}, {4, 1, 36, 0}};
        for (const auto& curve : curves) {
            const qor::TCurveSlot& slot = qor::CurveSlots[curve.Area][curve.Slot];
            ASSERT_EQ(slot.ChannelNumber, curve.Channel) << curve.Area << ":" << curve.Slot;
            ASSERT_EQ(slot.CurveNumber, curve.CurveNumber) << curve.Area << ":" << curve.Slot;
        }
        qor::CurveBufferInfos[qor::CurveSlots[1][2].BufferIndex].Color = 0x00C000C0;
        qor::CurveBufferInfos[qor::CurveSlots[1][2].BufferIndex].LineWidth = 3;
        qor::AreaSettings[2].GridHidden = 1;
        qor::BitCurveHeight = 14;
        window.Panel1()->AllRefresh();
        ASSERT_EQ(qor::AreaCount, 4);

        qor::SetAnalysisSaveFileChooser([&](QWidget*, const std::string&) { return saved; });
        window.AnalysisMenus()->AnalysisfileSaveas1Click();
        EXPECT_EQ(qor::AnalysisFileName, saved);
        EXPECT_TRUE(window.windowTitle().startsWith(QString::fromStdString(saved) + " - QORClient"));
        ASSERT_EQ(window.AnalysisMenus()->AnalysisMenuItems().size(), 1u);
        EXPECT_TRUE(window.AnalysisMenus()->AnalysisMenuItems()[0]->isChecked());
        before = qor::PanelBackBuffer.copy();
        keep(before, "template_view_saved.png");
        window.close();
    }

    ResetApplicationState();  // the program ends: nothing of the view is left
    qor::BitCurveHeight = 6;
    qor::TForm1 window(options({QString::fromStdString(data), QString::fromStdString(saved)}));
    showMainWindowAndWait(window);
    EXPECT_TRUE(boxes_.boxes.empty()) << (boxes_.boxes.empty() ? std::string() : boxes_.boxes.front().Text);
    EXPECT_EQ(qor::AnalysisFileName, saved);
    EXPECT_EQ(qor::AreaCount, 4);
    EXPECT_EQ(qor::BitCurveHeight, 14);
    EXPECT_EQ(qor::CurveBufferInfos[qor::CurveSlots[2][2].BufferIndex].SampleCount,
              qor::kSimulationSampleCount);
    const QImage after = qor::PanelBackBuffer.copy();
    keep(after, "template_view_restarted.png");
    keep(window.grab().toImage(), "template_view_restarted_window.png");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(differingPixels(before, after), 0);
}

TEST_F(AnalysisTemplateWindow, AnalysisMenuListsTemplatesOnceAndAppliesTheClickedOne) {
    // A template in the program folder: two areas with one curve each.
    ShowSimulationChannels({2, 3});
    qor::SavedGridVisible = 0;
    const std::string file = scratch_.file("Two areas.QOR");
    ASSERT_TRUE(qor::WriteAnalysisFile(file, 0));
    ResetApplicationState();
    qor::SavedGridVisible = 1;

    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TAnalysisMenus& menus = *window.AnalysisMenus();
    ASSERT_EQ(menus.AnalysisMenuItems().size(), 1u);  // the program folder is scanned more than once
    QAction* item = menus.AnalysisMenuItems()[0];
    EXPECT_EQ(item->text().toStdString(), file);
    EXPECT_TRUE(menus.Analysis1()->actions().contains(item));
    item->trigger();
    EXPECT_EQ(qor::AreaCount, 2);
    EXPECT_EQ(qor::CurveSlots[2][1].ChannelNumber, 3);
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(window.Panel5()->isVisible());  // the template was saved without the statistics grid
    EXPECT_EQ(qor::AnalysisFileName, file);

    // The File menu's template commands and their tool buttons are in place.
    for (const char* name :
         {"Openanalysisfile1", "Saveanalysisfile1", "AnalysisfileSaveas1", "Closeanalysisfile1"})
        EXPECT_NE(window.CommandMenus()->Action(name), nullptr) << name;
    for (const char* name : {"ToolButton9", "ToolButton22"})
        EXPECT_TRUE(
            window.CommandMenus()->ToolBar1()->actions().contains(window.CommandMenus()->Action(name)))
            << name;
    window.CommandMenus()->Action("Closeanalysisfile1")->trigger();
    EXPECT_TRUE(qor::AnalysisFileName.empty());

    // Another program's copy-data command 5 takes the same road.
    window.CommandMenus()->Action("Newanalysisfile1")->trigger();
    ASSERT_EQ(qor::CountUsedAreas(), 0);
    qor::TMainWindowCommandTarget target(&window);
    qor::ExecuteCopyDataCommand({qor::kCommandApplyTemplate, file}, target);
    EXPECT_EQ(qor::CountUsedAreas(), 2);
    EXPECT_EQ(qor::AnalysisFileName, file);
}

TEST_F(AnalysisTemplateWindow, ServerFoldersAndPlugInsComeFromTheProgramFolder) {
    const std::string folder = scratch_.path().string();
    writeText(scratch_.file("QORServer.ini"),
              "[Path]\n1=" + folder + "/servers/a\nSelected=" + folder + "/servers/a\\\n");
    // A plug-in that writes the argument it was given.
    const std::string plugin = scratch_.file("PLUGecho.exe");
    writeText(plugin, "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/plugin-argument.txt\"\n");
    std::filesystem::permissions(plugin, std::filesystem::perms::owner_all);
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TAnalysisMenus& menus = *window.AnalysisMenus();

    ASSERT_EQ(menus.ServerFolders().size(), 3u);
    EXPECT_EQ(menus.ServerFolders()[2], folder + "/servers/a/");
    EXPECT_EQ(qor::ServerDir, folder + "/servers/a/");
    const QList<QAction*> servers = menus.SelectQORServer1()->actions();
    ASSERT_EQ(servers.size(), 3);
    EXPECT_TRUE(servers[2]->isChecked());
    servers[0]->trigger();
    EXPECT_EQ(qor::ServerDir, folder + "/");
    EXPECT_TRUE(servers[0]->isChecked());
    EXPECT_FALSE(servers[2]->isChecked());

    ASSERT_EQ(menus.PluginMenuItems().size(), 1u);
    QAction* item = menus.PluginMenuItems()[0];
    EXPECT_EQ(item->text(), "PLUGecho");
    item->trigger();
    EXPECT_FALSE(window.isEnabled());  // until the plug-in's copy-data command 0
    const std::string answer = scratch_.file("plugin-argument.txt");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(answer) && readText(answer).ends_with("\n"); }));
    EXPECT_EQ(readText(answer), std::to_string(window.winId()) + "\n");
    qor::TMainWindowCommandTarget target(&window);
    qor::ExecuteCopyDataCommand({qor::kCommandEnableWindow, {}}, target);
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(AnalysisTemplateWindow, APlugInThatEndsWithoutEnablingTheWindowEnablesItByEnding) {
    // A plug-in that crashes before it sends copy-data command 0.
    const std::string plugin = scratch_.file("PLUGcrash.exe");
    writeText(plugin, "#!/bin/sh\nkill -SEGV $$\n");
    std::filesystem::permissions(plugin, std::filesystem::perms::owner_all);
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_EQ(window.AnalysisMenus()->PluginMenuItems().size(), 1u);
    window.AnalysisMenus()->PluginMenuItems()[0]->trigger();
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(WaitFor([&] { return window.isEnabled(); }));
}

TEST_F(AnalysisTemplateWindow, ForeignOrDamagedTemplateLeavesTheViewAsItWas) {
    qor::DataDir = scratch_.path().string();
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    window.Createsimulationdata1Click();
    DoubleClickChannels(window, {1, 2, 3, 4});
    ASSERT_EQ(qor::AreaCount, 4);
    const int areas = qor::AreaCount;
    boxes_.boxes.clear();

    const std::string foreign = scratch_.file("old.qor");
    writeText(foreign, "kDd663dfgfgfgggbw8C!" + std::string(1000, '\0'));
    window.AnalysisMenus()->qorSwitch(foreign, -1, false);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text,
              foreign + "\n\nPlease use QORClient.exe V7.0 to open this analysis file!");

    const std::string damaged = scratch_.file("damaged.qor");
    writeText(damaged, "ovmkreoiu58y5ggbw8C!" + std::string(1000, '\0'));
    window.AnalysisMenus()->qorSwitch(damaged, -1, false);
    ASSERT_EQ(boxes_.boxes.size(), 2u);
    EXPECT_EQ(boxes_.boxes[1].Text.rfind(damaged + "\n\n is not a QOR analysis file!", 0), 0u);
    EXPECT_EQ(qor::AreaCount, areas);
    EXPECT_EQ(qor::CountUsedAreas(), areas);
    EXPECT_TRUE(qor::AnalysisFileName.empty());
}

// The logical signals' file is held open like the other inputs: "Save analysis as" onto Logicals.ini is
// refused and the file kept, while the logical signals' own save still writes it.
TEST_F(AnalysisTemplateWindow, SaveAnalysisAsOntoTheLogicalSignalsFileIsRefused) {
    const std::string logicals = scratch_.file("Logicals.ini");
    const std::string kept = "[Logical1]\r\nName=L1\r\nExpression=1\r\n";
    writeText(logicals, kept);
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_EQ(qor::LogicalsIniPath(), logicals);
    qor::SetAnalysisSaveFileChooser([&](QWidget*, const std::string&) { return logicals; });
    boxes_.boxes.clear();
    EXPECT_FALSE(qor::SaveAnalysisFile(nullptr, 0, "Save analysis as"));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].Text.find("Logicals.ini"), std::string::npos) << boxes_.boxes[0].Text;
    EXPECT_EQ(readText(logicals), kept);
    std::string error;
    EXPECT_TRUE(qor::TLogicalsIniText(logicals).Save(&error)) << error;
}

}  // namespace
}  // namespace qortest::app
