// The exports and foreign-data commands in the running main window: the export window ticks a connection
// and writes CSV and a reduced data file of what the panel loaded; the area pop-up writes "All as Excel",
// which the exported-CSV import reads back sample for sample; a telegram file is converted and opened; the
// demonstration file is written and opened; "Copy view and statistics" puts its picture on the clipboard;
// and the items carry their captions from the text table.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/AreaDataMenus.h"
#include "app/DataFileOpening.h"
#include "app/DemoDataFile.h"
#include "app/ExportTree.h"
#include "app/ExportWindow.h"
#include "app/ForeignDataCommands.h"
#include "app/ImportCommands.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelState.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "datasources/CsvImport.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "platform/ByteLayout.h"

namespace qortest::app {
namespace {

// Runs the export, import and conversion commands of a real main window and reads back what they
// wrote. Most tests start with importAndShow, which turns a generated CSV into an opened data file
// and puts its three channels into area 1, where loaded() finds their samples. The file choosers
// and, in most tests, the background runner are replaced through the callbacks that the windows
// and menus offer. The export window is modal, so its clicks are queued with a timer before the
// menu item is triggered. Message boxes collect in boxes_, which a test clears before it counts
// the next ones.
constexpr int kWaveSamples = 500;

class DataExportCommands : public AppTest {
protected:
    // The base class prepares the scratch folder and the recorded boxes first; the application
    // hooks are wired before a test constructs its window.
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
        qor::CsvTimeBase = 10.0;
    }

    qor::TStartupOptions options() const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        return startup;
    }

    static std::function<std::string(const QString&, qor::TWorkProgress&, const std::function<void()>&)>
    here() {
        return [](const QString&, qor::TWorkProgress&, const std::function<void()>& work) {
            work();
            return std::string();
        };
    }

    // A CSV of three columns imported and its channels dropped onto the panel: the loaded curves.
    void importAndShow(qor::TForm1& window) {
        // The columns differ in shape, so a swapped channel shows up in a comparison. The ramp is
        // simply the row number, 0 to 499, which a float holds exactly.
        std::string text = "sine,cosine,ramp\n";
        for (int i = 0; i < kWaveSamples; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "%.3f,%.3f,%d\n", 50 * std::sin(i * 0.05),
                          30 * std::cos(i * 0.02), i);
            text += line;
        }
        const std::string input = scratch_.file("wave.csv");
        writeText(input, text);
        qor::TImportCommands& imports = *window.ImportCommands();
        imports.ConfirmOverwrite = [](const std::string&) { return true; };
        imports.RunInBackground = here();
        ASSERT_TRUE(imports.ImportCsv(qor::TCsvImportKind::Plain, {input}));
        ASSERT_NE(OpenFirstConnection(window), nullptr);
        // Channels 1 to 3 are marked and dropped in one go, which puts all three curves into area
        // 1, in slots 1 to 3 in the order of the columns.
        MarkChannels(window, 1, 3);
        ASSERT_TRUE(DropMarkedAt(window, window.Panel1()->mapTo(&window, QPoint(400, 100))));
        ASSERT_EQ(qor::AreaCurveCounts[1], 3);
    }

    // Returns a reference into the live curve buffer. A test that opens another file afterwards
    // has to copy the vector first, or it would compare the new samples with themselves.
    static const std::vector<float>& loaded(int slot) {
        return qor::CurveValues[qor::CurveSlots[1][slot].BufferIndex];
    }

    // Splits text into rows at CR LF and into fields at commas. A field counts only when a comma
    // follows it: "a,b,c," gives three fields, "a,b,c" only two. Likewise a last line without CR
    // LF is dropped, so the row count is the number of line ends.
    static std::vector<std::vector<std::string>> csvRows(const std::string& text) {
        std::vector<std::vector<std::string>> rows;
        size_t at = 0;
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            std::vector<std::string> fields;
            const std::string line = text.substr(at, end - at);
            size_t from = 0;
            for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
                fields.push_back(line.substr(from, comma - from));
            rows.push_back(fields);
        }
        return rows;
    }
};

TEST_F(DataExportCommands, ExportWindowWritesTheTickedChannelsAsLoaded) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    importAndShow(window);
    const std::string csv = scratch_.file("ticked.csv");
    const std::string dat = scratch_.file("ticked.dat");

    // The user opens the window from the File menu, ticks the connection and presses both buttons.
    QAction* item = window.findChild<QAction*>("Exportdatafromfile1");
    ASSERT_NE(item, nullptr);
    int ticked = 0;
    // trigger() below blocks in the dialog's own event loop, so the user's actions must be queued
    // before it. The lambda may capture locals by reference because they outlive that loop. An
    // ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qor::TfrmExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Export data from opened file");
        EXPECT_FALSE(dialog->CheckBox1()->isEnabled());
        QTreeWidgetItem* root = dialog->TreeView1()->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 1);
        root->child(0)->setCheckState(0, Qt::Checked);  // as a click on its box does
        // Ticking the connection must have reached its channels: each of the three adds 1, and the
        // sum is checked once the dialog has closed.
        for (int k = 0; k < root->child(0)->childCount(); ++k)
            ticked += root->child(0)->child(k)->checkState(0) == Qt::Checked;
        EXPECT_EQ(root->checkState(0), Qt::Checked);
        dialog->TreeView1()->expandAll();
        EXPECT_TRUE(
            dialog->grab().save(QString::fromStdString((artifactDir() / "export_window.png").string())));
        // The exports run on their own thread behind the progress dialog, as for the user.
        QString title;
        // Both exports ask through this one callback, and the title tells them apart. For the CSV
        // the last four characters are cut off, so "ticked.csv" is answered as "ticked" and the
        // export has to add the extension itself.
        dialog->ChooseSaveFile = [&](const QString& asked, const QString&) {
            title = asked;
            return asked.contains("Excel") ? csv.substr(0, csv.size() - 4) : dat;
        };
        dialog->findChild<QPushButton*>("BitBtn2")->click();
        // Checked before the next click, since the data file's export asks again and overwrites
        // the title.
        EXPECT_EQ(title, "Export all analysis data as Excel");  // the menu's access key is no title's
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        // The last click ends the dialog, which lets trigger() return.
        dialog->findChild<QPushButton*>("BitBtn3")->click();
    });
    item->trigger();
    EXPECT_EQ(ticked, 3);
    EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front().Text;
    EXPECT_FALSE(qor::CurveLoadBusy);

    // The CSV holds the loaded samples, column by column.
    const auto rows = csvRows(readText(csv));
    // 4 + 7 rows stand before the samples, so the file has 511 rows. The channel names are in row
    // 4, and sample j is in row 11 + j.
    ASSERT_EQ(rows.size(), 4u + 7u + kWaveSamples);
    EXPECT_EQ(rows[4][1], "sine");
    for (int j = 0; j < kWaveSamples; ++j)
        for (int slot = 1; slot <= 3; ++slot)
            ASSERT_NEAR(std::stod(rows[11 + j][slot]), loaded(slot)[j], 1e-3) << j << " " << slot;

    // Opened in place of the imported file, the reduced data file gives the panel's curves the same samples.
    const std::vector<float> sine = loaded(1);
    const std::vector<float> ramp = loaded(3);
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(dat)}, qor::kOpenModeInRow));
    EXPECT_EQ(qor::OpenedDataFiles[0].FileName, dat);
    EXPECT_EQ(loaded(1), sine);
    EXPECT_EQ(loaded(3), ramp);
}

// An export from the opened data file (the panel's pop-up writes through the same step as its other
// exports; the export window's data file) named to be written over that very file refuses with one message naming it and leaves its bytes as they were.
TEST_F(DataExportCommands, NoExportReplacesTheOpenedDataFile) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    importAndShow(window);
    // The import has written and opened a data file of its own; this is that file, not wave.csv.
    // Its bytes are taken before the first attempt and compared after both.
    const std::string opened = qor::OpenedDataFiles[0].FileName;
    const std::vector<uint8_t> before = readBytes(opened);
    const std::string refusal = "Nothing was written: \"" + opened + "\" is the file being read";
    qor::TAreaDataMenus& menus = *window.AreaDataMenus();
    menus.RunInBackground = here();
    menus.ChooseSaveFile = [&](const QString&, const QString&) { return opened; };
    QAction* whole = window.findChild<QAction*>("AllasBinary1");
    ASSERT_NE(whole, nullptr);
    whole->trigger();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    // rfind with position 0 matches only at the start, so the message must begin with the refusal
    // and may go on after it.
    EXPECT_EQ(boxes_.boxes[0].Text.rfind(refusal, 0), 0u) << boxes_.boxes[0].Text;
    EXPECT_EQ(readBytes(opened), before);

    // Cleared so that the count of one below belongs to the export window alone.
    boxes_.boxes.clear();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qor::TfrmExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ChooseSaveFile = [&](const QString&, const QString&) { return opened; };
        dialog->RunInBackground = here();
        dialog->TreeView1()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        dialog->findChild<QPushButton*>("BitBtn3")->click();
    });
    window.findChild<QAction*>("Exportdatafromfile1")->trigger();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text.rfind(refusal, 0), 0u) << boxes_.boxes[0].Text;
    EXPECT_EQ(readBytes(opened), before);
    // A refused export must not leave the busy flag set.
    EXPECT_FALSE(qor::CurveLoadBusy);
}

// Works on the tree alone, without a window. The state numbers seen here are 1 and 7 for a
// connection unticked and ticked, 5 and 11 for the root, 8 for a ticked REAL channel and 9 for a
// ticked bit.
TEST_F(DataExportCommands, TicksFollowChannelsUpToTheRoot) {
    // Connections and channels count from 1, so the vectors get one element more than is used and
    // element 0 stays empty.
    qor::Connections.assign(3, qor::TConnection{});
    qor::ConnectionCount = 2;
    for (int c = 1; c <= 2; ++c) {
        qor::Connections[c].Number = 10 * c;
        qor::Connections[c].ChannelCount = 2;
        qor::Connections[c].Channels.assign(3, qor::TChannelRecord{});
        qor::Connections[c].Channels[1].Name = "a";
        qor::Connections[c].Channels[2].Name = "b";
        qor::Connections[c].Channels[2].IsBit = 1;
    }
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("QOR")});
    qor::BuildExportTree(root);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* first = root->child(0);
    EXPECT_EQ(qor::ExportNodeState(first->child(1)), qor::kExportBit);
    qor::ToggleTreeViewCheckBoxes(first);  // a connection ticks all its channels
    EXPECT_EQ(qor::ExportNodeState(first), 7);
    EXPECT_EQ(qor::ExportNodeState(first->child(0)), 8);
    EXPECT_EQ(qor::ExportNodeState(first->child(1)), 9);
    // One ticked connection out of two is enough to tick the root.
    EXPECT_EQ(qor::ExportNodeState(root), 11);
    // The bit channel is still ticked, so the connection keeps its tick.
    qor::ToggleTreeViewCheckBoxes(first->child(0));
    EXPECT_TRUE(qor::IsExportNodeTicked(first));
    qor::ToggleTreeViewCheckBoxes(first->child(1));  // its last ticked channel: connection and root untick
    EXPECT_EQ(qor::ExportNodeState(first), 1);
    EXPECT_EQ(qor::ExportNodeState(root), 5);
    // From the unticked root the toggle reaches all 2 x 2 channels. They are listed connection by
    // connection, so index 2 is the first channel of the second connection, number 20.
    qor::ToggleTreeViewCheckBoxes(root);
    EXPECT_EQ(qor::TickedExportChannels(root).size(), 4u);
    EXPECT_EQ(qor::TickedExportChannels(root)[2].Connection.Number, 20);

    // The tree is kept while the connection headers stay, and built anew when one changes.
    qor::TExportTreeSnapshot snapshot;
    snapshot.take();
    EXPECT_TRUE(snapshot.matches());
    // The period belongs to what the snapshot compares, so changing it alone is enough to make the
    // tree outdated.
    qor::Connections[2].PeriodMs = 5;
    EXPECT_FALSE(snapshot.matches());
}

TEST_F(DataExportCommands, AllAsExcelReimportsWithTheSameSamples) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    importAndShow(window);
    const std::vector<float> ramp = loaded(3);
    qor::TAreaDataMenus& menus = *window.AreaDataMenus();
    menus.RunInBackground = here();
    // The upper-case extension must be recognised as one already given; otherwise the file would
    // be written under a longer name and the check for it below would fail.
    const std::string file = scratch_.file("all.CSV");
    menus.ChooseSaveFile = [&](const QString&, const QString&) { return file; };
    QAction* item = window.findChild<QAction*>("AllasExcel1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(std::filesystem::exists(file));  // no second extension
    EXPECT_TRUE(boxes_.boxes.empty());

    qor::TImportSource source;
    source.Files = {file};
    const qor::TImportRead read = qor::ReadCsvImport(qor::TCsvImportKind::Exported, source);
    ASSERT_TRUE(read.Ok) << read.Error;
    ASSERT_EQ(read.Data.Connections.size(), 1u);
    ASSERT_EQ(read.Data.Connections[0].Series.size(), 3u);
    // Channels count from 1 but Series from 0, so Channels[3] and Series[2] are both the ramp. Its
    // whole numbers survive the way through text, which permits an exact comparison.
    EXPECT_EQ(read.Data.Connections[0].Connection.Channels[3].Name, "ramp");
    EXPECT_EQ(read.Data.Connections[0].Series[2].Values, ramp);
}

TEST_F(DataExportCommands, TelegramAndDemonstrationFilesAreWrittenAndOpened) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    // The smallest telegram file with one variable, 189 bytes: a 2-byte number, a 61-byte telegram
    // header from offset 2, a 114-byte variable description from offset 63, and three 4-byte
    // floats from offset 177. Bytes not set below stay zero.
    std::vector<uint8_t> telegram(2 + 61 + 114 + 3 * 4, 0);
    qor::putLE<int16_t>(telegram.data(), 0, 1);
    qor::putLE<int32_t>(telegram.data(), 2, 41);  // telegram number
    qor::putLE<int32_t>(telegram.data(), 6, 3);   // samples
    qor::putLE<int16_t>(telegram.data(), 10, 1);  // variables
    // The name is stored with its length in front: the byte 4, then the four letters of "roll"
    // without a terminator.
    telegram[2 + 61] = 4;
    std::memcpy(telegram.data() + 2 + 61 + 1, "roll", 4);
    // The samples are 0, 1.5 and 3, in little-endian order like the numbers in the header.
    for (int k = 0; k < 3; ++k) qor::putLE<float>(telegram.data(), 2 + 61 + 114 + 4 * k, 1.5f * k);
    const std::string input = scratch_.file("plant.DATX");
    writeBytes(input, telegram);
    ASSERT_TRUE(window.ForeignData()->OpenThirdPartyData(input));
    // The conversion writes its data file beside the input, under the same name with the extension
    // .dat.
    EXPECT_TRUE(std::filesystem::exists(scratch_.file("plant.dat")));
    ASSERT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Number, 41);
    EXPECT_EQ(qor::Connections[1].PeriodMs, 40000.0);
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "roll");
    EXPECT_FALSE(qor::CurveLoadBusy);

    ASSERT_TRUE(window.ForeignData()->Createthirddatafile1Click());
    // The count stays at one: the demonstration file takes the place of the converted telegram
    // file instead of joining it.
    ASSERT_EQ(qor::OpenedDataFileCount, 1);
    const std::string demo = qor::OpenedDataFiles[0].FileName;
    EXPECT_TRUE(demo.ends_with("_third.dat")) << demo;
    EXPECT_EQ(std::filesystem::file_size(demo), qor::kDemoHeaderBytes + qor::kDemoSampleBytes);
    EXPECT_EQ(qor::OpenedDataFiles[0].Format, 18);
    const std::vector<uint8_t> bytes = readBytes(demo);
    // After the header each byte must be a printable ASCII character other than the space, from 33
    // '!' to 126 '~'.
    EXPECT_TRUE(std::all_of(bytes.begin() + qor::kDemoHeaderBytes, bytes.end(),
                            [](uint8_t b) { return b >= 33 && b <= 126; }));
    EXPECT_FALSE(qor::UseRealtimeClock);
}

TEST_F(DataExportCommands, CopyViewAndStatisticsAndCaptionsFromTheTextTable) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    importAndShow(window);
    const struct {
        const char* Component;
        const char* Caption;
    } captions[] = {
        {"Addsamecomparedata1", "Add x1~x2 to same comparison data"},
        {"Copyviewandstaticgrid1", "Copy view and statistics"},
        {"Exportanalysisdata1", "Export data"},
        {"AllwithasBinary1", "Export all analysis data within range as Binary(.dat)..."},
        {"OpenThirdPartyData1", "Open the third custom format data file..."},
    };
    // The actions are found by component name, so the check on the caption does not depend on
    // where in the menus they stand.
    for (const auto& expected : captions) {
        QAction* action = window.findChild<QAction*>(expected.Component);
        ASSERT_NE(action, nullptr) << expected.Component;
        EXPECT_EQ(action->text().toStdString(), expected.Caption) << expected.Component;
    }
    window.findChild<QAction*>("Copyviewandstaticgrid1")->trigger();
    const QImage picture = QApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    // The picture must be at least 30 pixels higher than the panel, which a copy of the view
    // without the statistics would not be.
    EXPECT_GE(picture.height(), window.Panel1()->height() + 30);
    ASSERT_TRUE(picture.save(QString::fromStdString((artifactDir() / "view_and_statistics.png").string())));
}

}  // namespace
}  // namespace qortest::app

namespace qortest::app {
namespace {

// The export window refuses every export when nothing is ticked, by a button and by Enter on the default
// button alike; a data-file export of more channels than the format holds names how many it left out.
TEST_F(DataExportCommands, NothingTickedIsRefusedAndChannelsLeftOutAreNamed) {
    // 320 columns are 64 more than the 256 channels that a data file holds, the number the message
    // has to name.
    constexpr int kColumns = 320;
    std::string text;
    for (int c = 0; c < kColumns; ++c) text += "c" + std::to_string(c) + (c + 1 < kColumns ? "," : "\n");
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < kColumns; ++c) text += std::to_string(row * c) + (c + 1 < kColumns ? "," : "\n");
    const std::string input = scratch_.file("wide.csv");
    writeText(input, text);
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TImportCommands& imports = *window.ImportCommands();
    imports.ConfirmOverwrite = [](const std::string&) { return true; };
    imports.RunInBackground = here();
    ASSERT_TRUE(imports.ImportCsv(qor::TCsvImportKind::Plain, {input}));

    const std::string dat = scratch_.file("wide_exported.dat");  // wide.dat is the opened input
    int asked = 0;
    std::vector<std::string> refusals;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qor::TfrmExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Counts how often a file name is asked for. The three refused attempts must not get this
        // far, so the total at the end is 1, from the export with ticks.
        dialog->ChooseSaveFile = [&](const QString&, const QString&) {
            ++asked;
            return dat;
        };
        dialog->RunInBackground = here();
        for (const char* button : {"BitBtn1", "BitBtn2"}) dialog->findChild<QPushButton*>(button)->click();
        // Enter goes to the dialog itself and reaches its default button, making the third
        // refusal.
        QTest::keyClick(dialog, Qt::Key_Return);
        // The refusals are moved out of boxes_ here, so the one box left after the dialog is the
        // message about the channels left out.
        for (const auto& box : boxes_.boxes) refusals.push_back(box.Text);
        boxes_.boxes.clear();
        // A refusal, also the one by Enter, must leave the dialog open for the user to tick
        // something.
        EXPECT_TRUE(dialog->isVisible());
        dialog->TreeView1()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        dialog->findChild<QPushButton*>("BitBtn3")->click();
    });
    window.findChild<QAction*>("Exportdatafromfile1")->trigger();
    ASSERT_EQ(refusals.size(), 3u);
    for (const std::string& refusal : refusals) EXPECT_EQ(refusal, "Please tick the channels to export!");
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text,
              "A data file holds 256 channels at most: 64 ticked channels were left out.");

    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(dat)}, qor::kOpenModeInRow));
    int written = 0;
    // Summed over all connections, so the check holds however the file divides its channels among
    // them.
    for (int c = 1; c <= qor::ConnectionCount; ++c) written += qor::Connections[c].ChannelCount;
    EXPECT_EQ(written, 256);
}

}  // namespace
}  // namespace qortest::app
