// The screen window: its controls follow the frame image, the operator's press writes, and, end to end, the
// simulator's demonstration screen shows the simulator's live values.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <cmath>
#include <set>

#include "curves/SaveFileDialog.h"
#include "datasources/MessageBoxHook.h"
#include "main/PlannedAnswers.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/ElementControl.h"
#include "mimic/MimicSurface.h"
#include "mimic/OutputFrames.h"
#include "mimic/ScreenFileWriter.h"
#include "model/ConfigCsv.h"
#include "model/FileRoadTexts.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/OnlineTestSupport.h"
#include "platform/FileWriter.h"
#include "platform/SystemReason.h"

namespace qor {
namespace {

void Mouse(QWidget* widget, QEvent::Type type) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void SaveShot(QWidget& window, const std::string& name) {
    std::filesystem::create_directories(qortest::artifactDir());
    window.grab().save(QString::fromStdString((qortest::artifactDir() / name).string()));
}

class ScreenWindow : public qortest::ServerObjectsTest {
protected:
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(qortest::kWaitBoundMs);
        }
        ServerObjectsTest::TearDown();
    }
    QProcess process;
    qortest::QuestionSink questions;
};

TEST_F(ScreenWindow, PressingAWritableButtonWritesAndTheCloseWaitsForTheReaders) {
    const std::string file = scratch.file("screen.dmc");
    qortest::writeText(file,
                       "[Number]\nButtonA=2\n[ButtonA0]\nPort=9\nChannel=1\nLeft=10\nTop=10\nWidth=80\n"
                       "Height=25\nReadOnly=1\n[ButtonA1]\nPort=9\nChannel=1\nLeft=100\nTop=10\nWidth=80\n"
                       "Height=25\n");
    Connections.assign(2, TConnection{});
    ConnectionCount = 1;
    Connections[1].Number = 9;
    Connections[1].Kind = 21;
    Connections[1].PeriodMs = 1;
    Connections[1].ChannelCount = 1;
    Connections[1].Channels.resize(2);
    Connections[1].Channels[1].Type = "BIT";
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    OutputFrames[1].clear();

    TDigitalMetersForm form;
    form.setDefaultScreenCandidates({file});
    form.show();
    ASSERT_EQ(form.model().list(MimicKind::ButtonA).size(), 2u);
    EXPECT_TRUE(qortest::WaitFor([&] { return form.running(); }));

    TMimicElement* writable = form.model().list(MimicKind::ButtonA)[0].get();
    TElementControl* control = form.controlOf(writable);
    ASSERT_NE(control, nullptr);
    const TChannelRecord& bit = Connections[1].Channels[1];
    Mouse(control, QEvent::MouseButtonPress);
    ASSERT_FALSE(OutputFrames[1].empty());
    EXPECT_EQ((OutputFrames[1][bit.RawOffset] >> bit.BitNumber) & 1, 1);
    Mouse(control, QEvent::MouseButtonRelease);
    EXPECT_EQ((OutputFrames[1][bit.RawOffset] >> bit.BitNumber) & 1, 0);

    OutputFrames[1].clear();
    TElementControl* readOnly = form.controlOf(form.model().list(MimicKind::ButtonA)[1].get());
    Mouse(readOnly, QEvent::MouseButtonPress);
    Mouse(readOnly, QEvent::MouseButtonRelease);
    EXPECT_TRUE(OutputFrames[1].empty());
    EXPECT_EQ(form.selection().Index, 1);

    form.close();  // refused while a reader runs; the timer closes the window once both ended
    EXPECT_TRUE(qortest::WaitFor([&] { return !form.isVisible(); }));
    EXPECT_FALSE(form.running());
    EXPECT_FALSE(form.closeRequested());
    form.show();  // a second showing starts new readers
    EXPECT_TRUE(qortest::WaitFor([&] { return form.running(); }));
    form.close();
    EXPECT_TRUE(qortest::WaitFor([&] { return !form.isVisible(); }));
}

TEST_F(ScreenWindow, DemonstrationScreenFollowsTheSimulator) {
    const std::string folder = scratch.file("server");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(scratch.path().string()));
    environment.insert("QOR_SHM_PREFIX", QString::fromStdString(shmPrefix));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QOR_SIMULATOR_PATH,
                  {"--folder", QString::fromStdString(folder), "--connection", "1:8:1", "--udp-port", "0"});
    ASSERT_TRUE(process.waitForStarted(qortest::kWaitBoundMs));
    std::string output;
    ASSERT_TRUE(qortest::WaitFor([&] {
        process.waitForReadyRead(0);
        output += process.readAll().toStdString();
        return output.find("ready") != std::string::npos;
    })) << output;
    ASSERT_TRUE(LoadConfigCsv(folder + "/Config.csv"));
    ComputeBlockCount();

    TDigitalMetersForm form;
    form.setDefaultScreenCandidates({folder + "/Config.dmc"});
    form.show();
    ASSERT_EQ(form.model().list(MimicKind::EditA).size(), 2u);
    TMimicElement& counter = *form.model().list(MimicKind::EditA)[0];
    TMimicElement& sine = *form.model().list(MimicKind::LabeledEditA)[0];
    // The counter moves on from one refresh to the next, and the sine stays within its amplitude.
    ASSERT_TRUE(qortest::WaitFor([&] { return !counter.ShownText.empty() && counter.ShownText != "0"; }))
        << "counter shows '" << counter.ShownText << "'";
    const double first = std::stod(counter.ShownText);
    ASSERT_TRUE(qortest::WaitFor([&] { return std::stod(counter.ShownText) > first; }));
    EXPECT_FALSE(sine.ShownText.empty());
    EXPECT_LE(std::fabs(std::stod(sine.ShownText)), 3.0);
    EXPECT_EQ(std::stod(counter.ShownText), std::trunc(std::stod(counter.ShownText)));

    // The strip moves along the line with the two sines, and carries the counter as trace id with the coil id
    // the trace-id table gives it.
    ASSERT_EQ(form.model().list(MimicKind::RMTraceShapeB).size(), 1u);
    TMimicElement& painted = *form.model().list(MimicKind::RMTraceShapeB)[0];
    TMimicElement& docked = *form.model().list(MimicKind::RMTraceShapeA)[0];
    std::set<int> shownLefts;
    ASSERT_TRUE(qortest::WaitFor([&] {
        shownLefts.insert(docked.ShownLeft);
        return shownLefts.size() >= 3 && painted.CurTraceId > 0;
    })) << "lefts "
        << shownLefts.size() << ", trace id " << painted.CurTraceId << ", head " << docked.CurHeadPos
        << ", tail " << docked.CurTailPos;
    EXPECT_FALSE(painted.CurCoilId.empty());
    EXPECT_LE(painted.CurCoilId.size(), 10u);
    const TMimicElement& summary = *form.model().list(MimicKind::LabelTraceIdB)[0];
    ASSERT_FALSE(summary.Labels.empty());
    EXPECT_EQ(summary.Labels[0].Text.rfind("TraceId=", 0), 0u);
    const TMimicElement& zones = *form.model().list(MimicKind::FMTraceB)[0];
    ASSERT_EQ(zones.Zones.size(), 2u);
    EXPECT_EQ(zones.Zones[1].Left, 5.0f);
    SaveShot(form, "mimic_demonstration_screen.png");

    form.close();
    EXPECT_TRUE(qortest::WaitFor([&] { return !form.isVisible(); }));
}

TEST_F(ScreenWindow, MenuCommandsMoveAndRemoveElements) {
    const std::string file = scratch.file("layout.dmc");
    qortest::writeText(
        file,
        "[Number]\nLabelA=2\nEditA=1\n[LabelA0]\nLeft=20\nTop=30\n[LabelA1]\nLeft=200\n[EditA0]\nLeft=50\n");
    TDigitalMetersForm form;
    form.digitalMetersOpen(file);
    EXPECT_EQ(form.windowTitle().toStdString(), file + " - Digital meters");
    form.moveElements(-5, 0);
    form.moveElements(-5, 0);
    EXPECT_EQ(form.model().list(MimicKind::LabelA)[0]->Left, 10);
    EXPECT_EQ(form.surface()->elementGeometry(*form.model().list(MimicKind::LabelA)[0]).x(), 10);
    questions.questions.plan(TAnswer::No);  // the moves are dropped
    form.newConfig();
    EXPECT_EQ(form.screenFileName(), scratch.file("Untitled.dmc"));
    EXPECT_EQ(form.model().list(MimicKind::LabelA).size(), 2u);
    EXPECT_FALSE(form.model().list(MimicKind::LabelA)[0]);
    EXPECT_EQ(form.popupMenu()->actions().size(), 14);

    // A window size of 0 or below from the file is ignored; the other values are applied.
    qortest::writeText(file, "[Position]\nTop=0\nLeft=0\nHeight=600\nWidth=0\n");
    const int width = form.width();
    form.digitalMetersOpen(file);
    EXPECT_EQ(form.height(), 600);
    EXPECT_EQ(form.width(), width);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

class RecordedScreenBoxes : public MessageBoxSink {
public:
    RecordedScreenBoxes() { SetMessageBoxSink(this); }
    ~RecordedScreenBoxes() override { SetMessageBoxSink(nullptr); }
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        Texts.push_back(text);
    }
    std::vector<std::string> Texts;
};

// A file of another kind opened as a screen is refused with its reason: the screen, its title and the file
// the next save goes to stay as they were, and the refused file is never written. Saved over a file the
// program holds open (a shown data file), the screen is refused before any question.
TEST(ScreenSaving, AFileOfAnotherKindIsRefusedAndNeverWrittenOver) {
    qortest::ScratchDir scratch;
    InitLanguageTexts();
    InstallSystemReasonTexts(nullptr);
    RecordedScreenBoxes boxes;
    const std::string screen = scratch.file("line.dmc");
    qortest::writeText(screen, "[Number]\nLabelA=1\n[LabelA0]\nCaption=Line 1\nLeft=20\n");
    const std::string data = scratch.file("中文 目录 D.dat");
    const std::string dataBytes("QOR\0\x01\x02binary header\0\0\xff\xfe", 22);
    qortest::writeText(data, dataBytes);
    TDigitalMetersForm form;
    ASSERT_TRUE(form.digitalMetersOpen(screen));
    const QString title = form.windowTitle();
    EXPECT_FALSE(form.digitalMetersOpen(data));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(ShownFileName(data)), std::string::npos);
    // The reason is the opening's, in the shown language, not that of a save into the file.
    for (const int16_t language : {int16_t{1}, int16_t{0}}) {
        CurrentLang = language;
        boxes.Texts.clear();
        EXPECT_FALSE(form.digitalMetersOpen(data));
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_NE(boxes.Texts[0], FileRoadText(kNotTextKey, {ShownFileName(data)}));
        EXPECT_EQ(boxes.Texts[0], FileRoadText(kNotTextOpenedKey, {ShownFileName(data)})) << language;
    }
    EXPECT_EQ(form.screenFileName(), screen);
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_EQ(form.model().list(MimicKind::LabelA).size(), 1u);
    EXPECT_TRUE(form.digitalMetersSave(false));
    EXPECT_EQ(qortest::readText(data), dataBytes);
    // Merged into by a save as: refused, the file kept.
    boxes.Texts.clear();
    std::string error;
    EXPECT_FALSE(WriteScreenFile(data, form.model(), {}, error));
    EXPECT_NE(error.find(ShownFileName(data)), std::string::npos);
    EXPECT_EQ(qortest::readText(data), dataBytes);
    // A shown data file is held open: the save dialog refuses it and the dialog gives no name.
    const std::string shown = scratch.file("shown.dmc");
    qortest::writeText(shown, "[Number]\n");
    int heldAnswers = 0;
    SetSaveFileAnswer([&](const QString&, const QStringList&) {
        ++heldAnswers;
        return QString::fromStdString(shown);
    });
    SetHeldFile(&scratch, THeldKind::DataFile, shown);
    TDigitalMetersForm defaultDialogForm;
    ASSERT_TRUE(defaultDialogForm.digitalMetersOpen(screen));
    EXPECT_FALSE(defaultDialogForm.digitalMetersSave(true));
    EXPECT_EQ(heldAnswers, 1);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find(ShownFileName(shown)), std::string::npos);
    EXPECT_EQ(qortest::readText(shown), "[Number]\n");
    SetHeldFile(&scratch, THeldKind::DataFile, {});
    SetSaveFileAnswer(nullptr);
}

// Save writes the open file silently; Save as asks, adds the extension of the chosen filter and shows the
// picture beside the new name; a cancelled dialog changes nothing; Esc closes like the close box.
TEST(ScreenSaving, SaveAndSaveAsFromTheMenu) {
    qortest::ScratchDir scratch;
    const std::string file = scratch.file("line.dmc");
    qortest::writeText(file, "[Number]\nLabelA=1\n[LabelA0]\nCaption=Line 1\nLeft=20\n");
    TDigitalMetersForm form;
    form.setDefaultScreenCandidates({file});
    std::pair<std::string, int> answer;
    int asked = 0;
    form.setSaveDialog([&](const QString&) {
        ++asked;
        return answer;
    });
    form.show();
    const QList<QAction*> actions = form.popupMenu()->actions();
    QAction* save = actions[2];
    QAction* saveAs = actions[3];
    ASSERT_TRUE(save->isEnabled());
    ASSERT_TRUE(saveAs->isEnabled());

    save->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_NE(qortest::readText(file).find("HMI_Frame_len=0"), std::string::npos);
    EXPECT_EQ(form.windowTitle().toStdString(), file + " - Digital meters");

    saveAs->trigger();  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form.screenFileName(), file);

    answer = {scratch.file("plant.dmw"), 1};
    saveAs->trigger();
    EXPECT_EQ(form.screenFileName(), scratch.file("plant.dmw.dmc"));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("plant.dmw.dmc")));
    EXPECT_EQ(form.windowTitle().toStdString(), scratch.file("plant.dmw.dmc") + " - Digital meters");

    // A file that cannot be written: the box names it and the system's reason in the shown language.
    InitLanguageTexts();
    InstallSystemReasonTexts(nullptr);
    RecordedScreenBoxes boxes;
    const std::string unwritable = scratch.file("no such folder/plant.dmc");
    answer = {unwritable, 1};
    for (const int language : {0, 1}) {
        CurrentLang = static_cast<int16_t>(language);
        EXPECT_FALSE(form.digitalMetersSave(true));
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_NE(boxes.Texts[0].find(ShownFileName(unwritable)), std::string::npos);
        EXPECT_NE(boxes.Texts[0].find(SystemReason(ENOENT)), std::string::npos) << boxes.Texts[0];
        boxes.Texts.clear();
    }
    CurrentLang = 0;
    EXPECT_EQ(form.screenFileName(), scratch.file("plant.dmw.dmc"));
    // The title keeps naming the file the screen is in, not the one it could not be written to.
    EXPECT_EQ(form.windowTitle().toStdString(), scratch.file("plant.dmw.dmc") + " - Digital meters");

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_TRUE(qortest::WaitFor([&] { return !form.isVisible(); }));
    EXPECT_FALSE(form.running());
}

// A screen whose edits are not saved is not dropped without a question: each road that would drop them
// (another screen opened from the pop-up, a new screen, the window closed) asks first, before any file
// dialog. Cancel keeps the edit and the window; Save writes the file and goes on, and a save that fails
// keeps both; Discard goes on with the screen its file's again.
TEST(ScreenSaving, EveryRoadThatDropsUnsavedEditsAsksFirst) {
    qortest::ScratchDir scratch;
    InitLanguageTexts();
    qortest::QuestionSink sink;
    const std::string first = scratch.file("first.dmc");
    const std::string kFile = "[Number]\nLabelA=1\n[LabelA0]\nLeft=20\n";
    qortest::writeText(first, kFile);
    TDigitalMetersForm form;
    form.setDefaultScreenCandidates({});
    form.setSaveDialog([&](const QString&) { return std::pair<std::string, int>{scratch.file("gone/x.dmc"), 1}; });
    form.show();
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"open", [&] { form.popupMenu()->actions()[1]->trigger(); }},
        {"new", [&] { form.popupMenu()->actions()[0]->trigger(); }},
        {"close", [&] { form.close(); }},
    };
    const auto editedLeft = [&] { return form.model().list(MimicKind::LabelA)[0]->Left; };
    for (const auto& [road, take] : roads) {
        ASSERT_TRUE(form.digitalMetersOpen(first));
        EXPECT_FALSE(form.modified());
        form.moveElements(-5, 0);  // an edit, not saved
        ASSERT_TRUE(form.modified());
        sink.questions.asked.clear();
        sink.questions.plan(TAnswer::Cancel);
        take();
        EXPECT_EQ(sink.questions.asked, std::vector<std::string>{LangText(LangSection::Label, 1255)}) << road;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << road << ": no file dialog after Cancel";
        ASSERT_NE(form.model().list(MimicKind::LabelA)[0], nullptr) << road;
        EXPECT_EQ(editedLeft(), 15) << road << ": the edit is kept";
        EXPECT_TRUE(form.modified()) << road;
        EXPECT_TRUE(form.isVisible()) << road;
    }
    // Save into a file that cannot be written (its folder is gone): told, and the window and edit stay.
    std::filesystem::remove(first);
    sink.questions.plan(TAnswer::Yes);
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(editedLeft(), 15);
    EXPECT_TRUE(form.modified());
    EXPECT_EQ(sink.boxes.size(), 1u) << "the failed save is told";
    // Save into the file: written, and the close goes on.
    qortest::writeText(first, kFile);
    sink.questions.plan(TAnswer::Yes);
    form.close();
    EXPECT_TRUE(qortest::WaitFor([&] { return !form.isVisible(); }));
    EXPECT_NE(qortest::readText(first).find("Left=15"), std::string::npos);
    EXPECT_FALSE(form.modified());
    // Discard: the close goes on and the screen is its file's again.
    form.show();
    form.moveElements(10, 0);
    sink.questions.plan(TAnswer::No);
    form.close();
    EXPECT_TRUE(qortest::WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(editedLeft(), 15);
    EXPECT_FALSE(form.modified());
}

}  // namespace
}  // namespace qor
