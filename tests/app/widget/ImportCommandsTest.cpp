// The import commands in the running main window: a CSV chosen through the File menu's item and its dialog
// becomes a data file whose columns the tree lists and the panel draws (the picture is kept); the question
// before a file is replaced; a refused input; the fermentation imports; the long-term builder's window; and
// the captions of every item from the text table.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "PanelPixels.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/ImportCommands.h"
#include "app/LanguageSwitch.h"
#include "app/LongTermWindow.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "datasources/FermentationImport.h"
#include "datasources/ImportText.h"
#include "datasources/LongTermBuilder.h"
#include "model/DateTime.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/ByteLayout.h"
#include "platform/CodePage.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"

namespace qortest::app {
namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the import tests. The recipe table, the tank table and the CSV time base are globals
// of the program that outlive a window, so they are put back around each test; otherwise a recipe
// import in one test would let a tank import succeed in another.
class ImportCommands : public AppTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the scratch folder and the box recorder the tests
        // use come from it.
        AppTest::SetUp();
        qor::WireApplicationHooks();
        qor::FermentationTable.clear();
        qor::TankTable.clear();
        // A recipe import moves this global to 60000, as the tank test checks, so a known start
        // value is needed for that check to mean something.
        qor::CsvTimeBase = 10.0;
    }
    void TearDown() override {
        // The tables are emptied before the base fixture is taken down, the reverse of the order
        // in SetUp.
        qor::FermentationTable.clear();
        qor::TankTable.clear();
        AppTest::TearDown();
    }

    // Points the program folder at the test's scratch folder, so that a window built from these
    // options has a folder of its own test as its program folder.
    qor::TStartupOptions options() const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        return startup;
    }

    // The import's work runs at once on the calling thread, and every question is answered with `answer`.
    static void answerAndWaitHere(qor::TImportCommands& commands, bool answer, int* asked = nullptr) {
        // The hook keeps a copy of the pointer, not of the counter, so the caller's int must live
        // as long as this hook can be called. Passing the same counter again after changing the
        // answer goes on counting instead of starting at 0.
        commands.ConfirmOverwrite = [answer, asked](const std::string&) {
            if (asked != nullptr) ++*asked;
            return answer;
        };
        // Replaces the progress dialog's road: the work is done before the import call returns, so
        // a test can look at files and boxes on the next line without waiting. An exception from
        // the work is not caught here.
        commands.RunInBackground = [](const QString&, qor::TWorkProgress&,
                                      const std::function<void()>& work) {
            work();
            return std::string();
        };
    }

    // Writes a header and 2000 rows. The phase moves the sine and cosine only, so a second call
    // with another phase gives a file of other contents under the same name. The ramp uses integer
    // division: it holds each value for 20 rows and climbs from 0 / 20 - 50 = -50 to 1999 / 20 -
    // 50 = 49.
    std::string writeWaveCsv(const std::string& name, double phase) const {
        std::string text = "sine,cosine,ramp\n";
        for (int i = 0; i < 2000; ++i) {
            // The longest row, such as "-50.00000,-30.00000,-50" with its line end, takes 24
            // characters, so nothing is cut off.
            char line[96];
            std::snprintf(line, sizeof line, "%.5f,%.5f,%d\n", 50 * std::sin(i * 0.01 + phase),
                          30 * std::cos(i * 0.02 + phase), i / 20 - 50);
            text += line;
        }
        const std::string path = scratch_.file(name);
        writeText(path, text);
        return path;
    }

    // The tree's node of the import's pseudo-connection.
    static qor::TTreeNode* connectionNode(qor::TForm1& window, int32_t number) {
        // Looks at the root's direct children only. The pointer returned stays owned by the tree,
        // and it is null when no connection has that number, which callers check before using it.
        qor::TSignalTree& tree = window.SignalTreeWindow()->TreeView1()->Tree();
        for (const auto& node : tree.Root()->Children)
            if (qor::NodeNumber(node.get()) == number) return node.get();
        return nullptr;
    }
};

// The program's own question before an output is replaced names the file and goes through the question
// road: answered as the user answers, and No (the file stays) with nobody at the screen.
TEST_F(ImportCommands, TheReplaceQuestionIsAskedOnTheQuestionRoad) {
    qor::TForm1 window(options());
    qor::TImportCommands& commands = *window.ImportCommands();
    const std::string output = scratch_.file("out.dat");
    for (const qor::TAnswer answer : {qor::TAnswer::Yes, qor::TAnswer::No}) {
        // The answer has to be planned before the question is put, since the call returns with it.
        boxes_.questions.plan(answer);
        EXPECT_EQ(commands.ConfirmOverwrite(output), answer == qor::TAnswer::Yes);
    }
    ASSERT_EQ(boxes_.questions.asked.size(), 2u);
    EXPECT_NE(boxes_.questions.asked[0].find("out.dat"), std::string::npos) << boxes_.questions.asked[0];
    EXPECT_NE(boxes_.questions.asked[0].find("overwrite"), std::string::npos) << boxes_.questions.asked[0];
    // Created only after the recorded questions are counted. While it lives, the question gets No
    // without a planned answer, and the text is kept for Take.
    qor::TUnattendedBoxes unattended("import test");
    EXPECT_FALSE(commands.ConfirmOverwrite(output));
    EXPECT_EQ(unattended.Take().size(), 1u);
}

TEST_F(ImportCommands, CsvChosenThroughTheFileMenuIsDrawnColumnByColumn) {
    const std::string input = writeWaveCsv("wave.csv", 0);
    qor::TForm1 window(options());
    showMainWindowAndWait(window);

    // The user picks the item, chooses the file in its dialog and waits for the progress dialog.
    QAction* item = window.findChild<QAction*>("OpenExcelcsvfile1");
    ASSERT_NE(item, nullptr);
    QString title;
    // Queued before the trigger below, because that call does not return until the modal dialog
    // closes; the timer fires inside the dialog's own event loop. An ASSERT in here leaves just
    // the lambda, but the title would then stay empty and fail the check after the trigger.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->selectFile(QString::fromStdString(input));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    item->trigger();
    EXPECT_EQ(title, "Open Excel(csv) file");
    EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front().Text;
    // The data file lies beside the input and takes its name: wave.csv gives wave.dat.
    ASSERT_TRUE(std::filesystem::exists(scratch_.file("wave.dat")));
    EXPECT_EQ(qor::DataSourceMode, qor::kDataSourceOnlineCfg);
    EXPECT_FALSE(qor::UseRealtimeClock);
    EXPECT_FALSE(qor::CurveLoadBusy);
    EXPECT_TRUE(window.windowTitle().contains('[')) << window.windowTitle().toStdString();

    // The pseudo-connection is in the tree; the user marks its three columns and drops them on the panel.
    qor::TSignalTreeView* view = window.SignalTreeWindow()->TreeView1();
    qor::TTreeNode* connection = connectionNode(window, qor::kImportConnectionNumber);
    ASSERT_NE(connection, nullptr);
    // The node is expanded and pending events are run before its children are counted, so that
    // work queued by the expansion is done by then.
    view->expand(view->Model().IndexOf(connection));
    QCoreApplication::processEvents();
    ASSERT_EQ(connection->Children.size(), 3u);
    ASSERT_EQ(OpenFirstConnection(window), connection);
    MarkChannels(window, 1, 3);
    // The drop takes window coordinates, so the point 400, 100 of the panel is mapped to the
    // window first.
    ASSERT_TRUE(DropMarkedAt(window, window.Panel1()->mapTo(&window, QPoint(400, 100))));

    ASSERT_EQ(qor::AreaCount, 1);
    ASSERT_EQ(qor::AreaCurveCounts[1], 3);
    // A deep copy: the grab below may paint the widgets again, and the pixel counts must come from
    // the picture as it was after the drop.
    const QImage picture = qor::PanelBackBuffer.copy();
    ASSERT_TRUE(window.grab().toImage().save(
        QString::fromStdString((artifactDir() / "import_csv_curves.png").string())));
    // Areas and slots count from 1, so the three columns are slots 1 to 3 of area 1.
    for (int slot = 1; slot <= 3; ++slot) {
        const qor::TCurveSlot& curve = qor::CurveSlots[1][slot];
        EXPECT_EQ(curve.ConnectionNumber, qor::kImportConnectionNumber);
        EXPECT_EQ(qor::CurveBufferInfos[curve.BufferIndex].SampleCount, 2000) << slot;
        const QRgb color = qor::ColorFromColorRef(qor::CurveBufferInfos[curve.BufferIndex].Color).rgb();
        // Asks for the curve's colour in more than a third of the plot's columns, not in all of
        // them, as curves drawn later can cover earlier ones where they cross. With a plot 900
        // wide, 301 columns would be enough.
        EXPECT_GT(PlotColumnsWith(picture, 1, color), qor::PlotWidth / 3) << slot;
    }
    // Slot 3 is the ramp column, and its last sample is 1999 / 20 - 50 = 99 - 50 = 49. This shows
    // that the columns kept their order and that the last row was read.
    EXPECT_FLOAT_EQ(qor::CurveValues[qor::CurveSlots[1][3].BufferIndex][1999], 49.0f);
}

TEST_F(ImportCommands, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TImportCommands& commands = *window.ImportCommands();
    int asked = 0;
    answerAndWaitHere(commands, false, &asked);
    const std::string input = writeWaveCsv("wave.csv", 0);
    ASSERT_TRUE(commands.ImportCsv(qor::TCsvImportKind::Plain, {input}));
    // There was no wave.dat yet, so there was nothing to ask about.
    EXPECT_EQ(asked, 0);
    const Bytes first = readBytes(scratch_.file("wave.dat"));

    // The input now holds other waves. Were it imported, the data file would differ, so equal
    // bytes below prove that No kept the old file.
    writeWaveCsv("wave.csv", 1.0);
    EXPECT_TRUE(commands.ImportCsv(qor::TCsvImportKind::Plain, {input}));  // No: the old file is opened
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readBytes(scratch_.file("wave.dat")), first);
    EXPECT_EQ(qor::OpenedDataFiles[0].FileName, scratch_.file("wave.dat"));

    // Same counter, new answer: the count goes on from 1 to 2.
    answerAndWaitHere(commands, true, &asked);
    EXPECT_TRUE(commands.ImportCsv(qor::TCsvImportKind::Plain, {input}));
    EXPECT_EQ(asked, 2);
    EXPECT_NE(readBytes(scratch_.file("wave.dat")), first);
    EXPECT_TRUE(boxes_.boxes.empty());
}

// An input named as its output would be is never replaced by the file made from it, on every import that
// names its output after its input; an input of no sample writes no data file. Each is told once, naming
// the input.
TEST_F(ImportCommands, AnInputIsNeverReplacedAndNoFileOfNoSampleIsWritten) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TImportCommands& commands = *window.ImportCommands();
    int asked = 0;
    // Yes is the answer on purpose: even a user who agrees to replace files must not lose the
    // input. The count staying at 0 shows that the refusal comes before the question.
    answerAndWaitHere(commands, true, &asked);
    const std::string csv = "a,b\n1,2\n3,4\n";
    // An import swaps the input's extension for .dat, so x.dat would be its own output.
    const std::string input = scratch_.file("x.dat");
    writeText(input, csv);
    EXPECT_FALSE(commands.ImportCsv(qor::TCsvImportKind::Plain, {input}));
    EXPECT_FALSE(commands.ImportMotherLiquor(input));
    EXPECT_FALSE(commands.ImportMainTank(input));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(readText(input), csv);
    ASSERT_EQ(boxes_.boxes.size(), 3u);
    for (const RecordedBox& box : boxes_.boxes)
        EXPECT_EQ(box.Text,
                  "Nothing was written: \"" + input +
                      "\" is the file being read, and it would be replaced by the file made from it. "
                      "Give the input another name and try again.");

    boxes_.boxes.clear();
    // The text files import names its output after the folder that holds them: m1/a.txt and
    // m1/b.txt would give m1.dat beside the folder.
    const std::string folder = scratch_.file("m1");
    std::filesystem::create_directories(folder);
    writeText(folder + "/a.txt", "");
    writeText(folder + "/b.txt", "");
    EXPECT_FALSE(commands.ImportCsv(qor::TCsvImportKind::TextFiles, {folder + "/a.txt", folder + "/b.txt"}));
    EXPECT_FALSE(std::filesystem::exists(scratch_.file("m1.dat")));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    // Of the two empty files, the first is the one that must be named.
    EXPECT_NE(boxes_.boxes[0].Text.find(folder + "/a.txt"), std::string::npos) << boxes_.boxes[0].Text;
}

TEST_F(ImportCommands, ARefusedInputIsReportedWithItsLineAndLeavesNoFile) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TImportCommands& commands = *window.ImportCommands();
    answerAndWaitHere(commands, true);
    const std::string input = scratch_.file("rows.csv");
    writeText(input, "header\nlevel,,,,,,,,,,2024-03-05 10:00:00,1,-3,\n");
    EXPECT_FALSE(commands.ImportCsv(qor::TCsvImportKind::RowWise, {input}));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "System information");
    EXPECT_TRUE(boxes_.boxes[0].Text.ends_with("line 2: the sample count -3 is negative."))
        << boxes_.boxes[0].Text;
    EXPECT_FALSE(std::filesystem::exists(scratch_.file("rows.dat")));
    // A refused import must not switch the program to a data source either, as no file was opened.
    EXPECT_EQ(qor::DataSourceMode, qor::kDataSourceNone);
}

TEST_F(ImportCommands, WhatTheInputHeldButWasNotReadIsToldOnceTheFileIsOpen) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TImportCommands& commands = *window.ImportCommands();
    answerAndWaitHere(commands, true);
    const std::string lead = qor::LangText(qor::LangSection::Label, qor::kImportNoticeLeadKey);

    // A CSV import and a fermentation import alike: the file is written and opened, then the box tells.
    const std::string input = scratch_.file("odd.csv");
    writeText(input, "a,b,c\n1,x5,3\n4,5\n");
    EXPECT_TRUE(commands.ImportCsv(qor::TCsvImportKind::Plain, {input}));
    EXPECT_EQ(qor::OpenedDataFiles[0].FileName, scratch_.file("odd.dat"));
    const std::string recipes = scratch_.file("recipes.csv");
    writeText(recipes, "no,name\nunits\n1,IPA,Hop,12,2,4,10,12,1OO,2.5\n");
    EXPECT_TRUE(commands.ImportMotherLiquor(recipes));
    ASSERT_EQ(boxes_.boxes.size(), 2u);
    EXPECT_TRUE(boxes_.boxes[0].Text.starts_with(lead + "\n1 fields are not numbers")) << boxes_.boxes[0].Text;
    EXPECT_NE(boxes_.boxes[0].Text.find("line 3 of \"" + input + "\""), std::string::npos) << boxes_.boxes[0].Text;
    EXPECT_NE(boxes_.boxes[1].Text.find("line 3 of \"" + recipes + "\""), std::string::npos)
        << boxes_.boxes[1].Text;

    // A quote that is never closed: refused with its line, and no file is left.
    boxes_.boxes.clear();
    const std::string open = scratch_.file("open.csv");
    writeText(open, "a,b\n4,\"5\n6,7\n");
    EXPECT_FALSE(commands.ImportCsv(qor::TCsvImportKind::Exported, {open}));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text,
              qor::FillTextArgs(qor::LangText(qor::LangSection::Label, qor::kImportUnclosedQuoteKey), {open, "2"}));
    // This kind of import adds a suffix to the name, open.csv giving open_realtime.dat, so a check
    // for open.dat would prove nothing.
    EXPECT_FALSE(std::filesystem::exists(scratch_.file("open_realtime.dat")));
}

TEST_F(ImportCommands, TankImportNeedsTheRecipesAndOpensEightConnections) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TImportCommands& commands = *window.ImportCommands();
    answerAndWaitHere(commands, true);
    const std::string recipes = scratch_.file("mother.csv");
    writeText(recipes, "h\nh\n1,IPA,Hop,12,2,4,10,12,100,2.5\n");
    const std::string tanks = scratch_.file("tanks.csv");
    // One heading line and two tanks: the first names IPA, which the recipes hold, the second Ale,
    // which they do not.
    writeText(tanks,
              "h\n1,2024-03-01 00:00:00,2024-03-01 06:00:00,1,IPA,914,0\n"
              "2,2024-03-01 00:00:00,2024-03-01 06:00:00,2,Ale,914,0\n");

    // The recipe table is still empty here, since SetUp cleared it, so the import has to refuse.
    EXPECT_FALSE(commands.ImportMainTank(tanks));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text, "Fermentation mother liquor information does not exist!");

    ASSERT_TRUE(commands.ImportMotherLiquor(recipes));
    // Entries count from 1 and the table holds one more than the recipes read: one recipe gives 2,
    // and the two tanks below give 3.
    EXPECT_EQ(qor::FermentationTable.size(), 2u);
    EXPECT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::CsvTimeBase, 60000.0);

    // A CSV of other data picked by mistake: every line is no tank, and the import refuses it in one box
    // without writing a data file of zeros.
    const std::string foreign = scratch_.file("measurements.csv");
    std::string rows = "a,b,c\n";
    for (int k = 0; k < 20; ++k) rows += std::to_string(k) + ",1.5,2.5\n";
    writeText(foreign, rows);
    boxes_.boxes.clear();
    EXPECT_FALSE(commands.ImportMainTank(foreign));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].Text.find("no tank fills"), std::string::npos) << boxes_.boxes[0].Text;
    EXPECT_FALSE(std::filesystem::exists(scratch_.file("measurements.dat")));

    boxes_.boxes.clear();
    // A tank whose recipe is missing does not stop the import: Ale is told in a box, yet both
    // tanks are in the table and the file is opened.
    ASSERT_TRUE(commands.ImportMainTank(tanks));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text, "Ale is not found!");
    EXPECT_EQ(qor::TankTable.size(), 3u);
    ASSERT_EQ(qor::ConnectionCount, 8);
    for (int i = 1; i <= 8; ++i) {
        // The eight connections are numbered 1000, 2000 and so on to 8000, and each must also have
        // its node in the tree.
        EXPECT_EQ(qor::Connections[i].Number, i * 1000);
        EXPECT_EQ(qor::Connections[i].ChannelCount, 3);
        EXPECT_NE(connectionNode(window, i * 1000), nullptr) << i;
    }
}

TEST_F(ImportCommands, LongTermWindowShowsItsLimitsRefusesLongSpansAndBuilds) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TConnection connection;
    connection.Number = 3;
    connection.Kind = 1;
    connection.PeriodMs = 20;
    connection.ChannelCount = 1;
    // Channels count from 1, so one channel needs two entries, the first of them unused. The
    // connection list below is filled the same way.
    connection.Channels.resize(2);
    connection.Channels[1].Name = "level";
    connection.Channels[1].Type = "REAL";
    qor::Connections.assign(1, qor::TConnection{});
    qor::Connections.push_back(connection);
    qor::ConnectionCount = 1;
    // Called once the list and its count are complete. The frame size and the connection's offset,
    // both used below to build the snapshot, are read only after it.
    qor::FinishConnectionSetup();
    qor::ClientSettings.LastConfigFolder = scratch_.path().string();
    const double day = qor::EncodeDateTime(2024, 3, 1);
    const std::string folder = scratch_.file("BigData") + "/";
    const std::string snapshot = qor::LongTermSnapshotName(folder, day);
    // The snapshot's name may include sub-folders, so its parent is created before the file is
    // written.
    std::filesystem::create_directories(std::filesystem::path(snapshot).parent_path());
    Bytes frame(static_cast<size_t>(qor::AllFramesSize), 0);
    // One frame of zeros with 42.5 placed 14 bytes after the connection's offset, which gives the
    // merge a single snapshot for the chosen day.
    qor::putLE<float>(frame.data(), static_cast<size_t>(qor::Connections[1].FrameOffset) + 14, 42.5f);
    writeBytes(snapshot, frame);

    bool checked = false;
    // Queued before the menu handler is called, as that call runs the window until it closes. An
    // ASSERT that fails in here leaves only the lambda, so `checked` is set last to prove that the
    // steps before it were reached.
    QTimer::singleShot(0, [&] {
        qor::TfrmLongTerm* form = window.ImportCommands()->LongTermWindow();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Folder(), folder);
        EXPECT_TRUE(form->windowTitle().startsWith("Seconds merge of long-term data - "))
            << form->windowTitle().toStdString();
        struct Limits {
            int index;
            const char* days;
            const char* months;
            const char* years;
        };
        // Index n means a time base of n + 1 seconds, and each second allows 31 days. Index 59
        // gives 60 * 31 = 1860 days, which is 1860 / 31 = 60 months and 1860 / 365 = 5.096 years;
        // index 0 gives 31 days and 31 / 365 = 0.085 years. It runs last, so 1 s stays chosen for
        // the check below.
        for (const Limits& l : {Limits{59, "1860", "60.000", "5.096"}, Limits{0, "31", "1.000", "0.085"}}) {
            form->ComboBox1()->setCurrentIndex(l.index);
            EXPECT_EQ(form->Edit(1)->text(), l.days);
            EXPECT_EQ(form->Edit(2)->text(), l.months);
            EXPECT_EQ(form->Edit(3)->text(), l.years);
        }
        form->MonthCalendar1()->setSelectedDate(QDate(2024, 3, 1));
        // Both ends count: 31 days of March and 9 of April make 40, over the limit of 31 for 1 s.
        form->MonthCalendar2()->setSelectedDate(QDate(2024, 4, 9));
        form->BitBtn1Click();
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_EQ(boxes_.boxes[0].Text, "The selected start and end dates span is too much !\r\r40 days are chosen; "
                                        "a time base of 1 s merges 31 days at most.");

        // Back to 60 s, and the same day as start and end, which makes a span of one day.
        form->ComboBox1()->setCurrentIndex(59);
        form->MonthCalendar2()->setSelectedDate(QDate(2024, 3, 1));
        form->RunInBackground = [](const QString&, qor::TWorkProgress&, const std::function<void()>& work) {
            work();
            return std::string();
        };
        checked = true;
        form->BitBtn1Click();  // closes the window when the file is done
    });
    window.ImportCommands()->SecondsmergeoflongtermdataClick();
    ASSERT_TRUE(checked);
    // The window object outlives its closing, so its result can still be read here.
    const qor::TLongTermResult& result = window.ImportCommands()->LongTermWindow()->LastResult();
    ASSERT_TRUE(result.Ok) << result.Error;
    // A day at 60 s has 24 * 60 = 1440 intervals, and counting both ends gives 1441 steps.
    EXPECT_EQ(result.Steps, 1441);
    EXPECT_EQ(result.FileNames, std::vector<std::string>{folder + "20240301~20240301.dat"});
    // The merge works with a 60 s base, but the connection's own period must still be 20 ms
    // afterwards.
    EXPECT_EQ(qor::Connections[1].PeriodMs, 20);
}

TEST_F(ImportCommands, ItemsTakeTheirCaptionsFromTheTextTable) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    struct Item {
        const char* component;
        qor::LangSection section;
        int key;
    };
    const Item items[] = {
        {"OpenExcelcsvfile1", qor::LangSection::Label, 427},
        {"OpenExcelcsvfileofexportedbyQOR1", qor::LangSection::Control, 11},
        {"Opencommaseparateddatafiles1", qor::LangSection::Help, 6},
        {"OpenExcelcsvfilewithrealtime1", qor::LangSection::Label, 437},
        {"OpenExcelrowcsv1", qor::LangSection::Label, 741},
        {"Secondsmergeoflongtermdata", qor::LangSection::Label, 529},
        {"fermentationmotherliquorinformation1", qor::LangSection::Label, 572},
        {"Dataofmainfermentationtank1", qor::LangSection::Label, 573},
    };
    // The same window is switched from one language to the other, so the items must take new
    // captions while it is open, not just when it is built.
    for (int16_t language : {int16_t{0}, int16_t{1}}) {
        window.Languages()->SelectLanguage(language);
        for (const Item& item : items) {
            QAction* action = window.findChild<QAction*>(item.component);
            ASSERT_NE(action, nullptr) << item.component;
            const std::string text = qor::LangText(language, item.section, item.key);
            // Without this check, a text missing from the table would compare as a bare "..." and
            // could go unnoticed.
            ASSERT_FALSE(text.empty()) << item.component;
            EXPECT_EQ(action->text(), qor::toQString(text + "...", language, qor::UiCharset))
                << item.component;
        }
    }
}

}  // namespace
}  // namespace qortest::app
