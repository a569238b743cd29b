// Every save dialog that a user reaches, from the main window's commands and from the windows those open, is
// found by the reach walk as it is shown. Each save is then run against a target it must not harm: the data
// file being shown, a folder the system refuses to write into, and a writer failing at each of its steps in
// turn, in a Chinese-named folder with Chinese shown. The old file always comes back byte for byte, no
// temporary file is left beside it, and exactly one message names the file as the user reads it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/DataFileOpening.h"
#include "app/SimulationDataFile.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachWalk.h"
#include "curves/SaveFileDialog.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CurveLoading.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"

namespace qortest::app {
namespace {

// Commands that end the program or act beyond it.
const std::set<std::string> kSaveWalkNotWalked = {"Exit1", "Monitoringonoff1", "ToolButton40",
                                                  "Createconlinedata1"};

constexpr int kSaveWalkChinese = 1;

// The channels a user draws into area 1 before the mill tools, so that their windows evaluate and save: a
// triangle wave first and second (a stroke up and one down; a step its copy follows to a peak), two more
// number curves (four analog curves for the stiffness trace, five for the strip report), then the coil number
// and the steel grade as texts. Area 2 holds the sawtooth.
const int16_t kSaveWalkMillCurves[] = {19, 19, 2, 3, 4, 36, 37};
constexpr int16_t kSaveWalkSawtooth = 1;
// The counter starts just below its turn: the triangle wave rises and falls within the file.
constexpr int16_t kSaveWalkCounterStart = 19800;

// One target a save is run against.
struct TSaveCase {
    std::string Name;
    qor::TWriteFault Fault;  // Done: no fault injected
    bool ShownDataFile = false;
};

const std::vector<TSaveCase> kSaveCases = {
    {"shown data file", {}, true},
    {"read-only folder", {qor::TWriteStep::Create, 1, EACCES}, false},
    {"1st write", {qor::TWriteStep::Write, 1, ENOSPC}, false},
    {"flush", {qor::TWriteStep::Flush, 1, ENOSPC}, false},
    {"sync", {qor::TWriteStep::Sync, 1, EIO}, false},
    {"rename", {qor::TWriteStep::Rename, 1, EIO}, false},
    // Every write fails, the daily log's too: the log's failure is told in the save's one box.
    {"full disk", {qor::TWriteStep::Write, 1, ENOSPC, true}, false},
};

// The suffix the dialog's first name filter asks for, "" for any.
std::string FilterSuffix(const QFileDialog& dialog) {
    const QString filter = dialog.selectedNameFilter().isEmpty() && !dialog.nameFilters().isEmpty()
                               ? dialog.nameFilters().front()
                               : dialog.selectedNameFilter();
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0) return dialog.defaultSuffix().toStdString();
    QString suffix;
    for (qsizetype i = star + 2; i < filter.size() && (filter[i].isLetterOrNumber() || filter[i] == '_'); ++i)
        suffix += filter[i];
    return suffix.toStdString();
}

// The window's enabled buttons that are not switches and open no window by their caption (those are roads
// of the reach walk already); the buttons of a dialog's button box and its default button last.
std::vector<TReachStep> PlainButtons(QWidget& window) {
    std::vector<TReachStep> buttons;
    std::vector<TReachStep> ending;
    std::set<std::string> seen;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        auto* push = qobject_cast<QPushButton*>(button);
        auto* tool = qobject_cast<QToolButton*>(button);
        if (button->window() != &window || !button->isVisibleTo(&window) || !button->isEnabled() ||
            button->isCheckable() || OpensAWindow(*button) || (push != nullptr && push->menu() != nullptr) ||
            (tool != nullptr && tool->menu() != nullptr))
            continue;
        const std::string key = StepKey(*button, button->text());
        if (key.empty() || !seen.insert(key).second) continue;
        const bool ends = qobject_cast<QDialogButtonBox*>(button->parent()) != nullptr ||
                          (push != nullptr && push->isDefault());
        (ends ? ending : buttons).push_back({key, 0, true});
    }
    buttons.insert(buttons.end(), ending.begin(), ending.end());
    return buttons;
}

// Whether the view is the one the walk draws: area 1 in its plain time view holding the mill curves with
// their samples, area 2 the sawtooth.
bool MillViewInPlace() {
    if (qor::AreaCount != 2 || qor::CountedSlots(1) != static_cast<int>(std::size(kSaveWalkMillCurves)) ||
        qor::CountedSlots(2) != 1 || qor::CurveSlots[2][1].ChannelNumber != kSaveWalkSawtooth ||
        qor::AreaSettings[1].TimeView == 0 || qor::AreaSettings[1].StandardTimeView == 0)
        return false;
    for (size_t n = 0; n < std::size(kSaveWalkMillCurves); ++n) {
        const qor::TCurveSlot& slot = qor::CurveSlots[1][n + 1];
        const qor::TCurveBufferInfo* buffer = qor::CurveBufferOf(slot);
        if (slot.ChannelNumber != kSaveWalkMillCurves[n] || buffer == nullptr || buffer->SampleCount <= 0)
            return false;
    }
    return true;
}

class SaveDialogsWalk : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        // The report templates lie in the program folder, as the program is installed.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(QOR_TEST_SOURCE_DIR) / "../app/templates"))
            std::filesystem::copy_file(entry.path(), scratch_.path() / entry.path().filename());
        data_ = writeSimulation(qor::NowDateTime() - 0.01, 400, kSaveWalkCounterStart);
        ASSERT_FALSE(data_.empty());
        startMainWindow({QString::fromStdString(data_)});
        ASSERT_TRUE(WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; }));
        switchLanguageTo(kSaveWalkChinese);
    }
    void TearDown() override {
        qor::InjectWriteFault({});
        qor::CurrentLang = 0;
        ShownMainWindowTest::TearDown();
    }

    // Runs the save at the road's end with `target` typed as its name (accepted as a user who says Yes to
    // replacing it) and the writer failing as `fault` says from then on; the messages the save gave (not
    // those of the windows on the road). `shown` tells whether the data file was open and shown when the
    // name was typed.
    std::vector<std::string> save(TReachWalk& reach, const TReachRoad& road, const std::string& target,
                                  const qor::TWriteFault& fault, bool& shown, bool& typed) {
        typed = false;
        std::vector<std::string> messages;
        qor::TUnattendedBoxes boxes("save walk");
        size_t onTheRoad = 0;
        const TOpening opening = reach.Open(road, [&](QWidget& window, TOpening& met) {
            auto* dialog = qobject_cast<qor::TSaveFileDialog*>(&window);
            if (dialog == nullptr) return;
            typed = true;
            shown = qor::IsHeldOpen(data_);
            onTheRoad = met.Boxes.size();
            boxes.Take();
            qor::InjectWriteFault(fault);
            dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name != nullptr)
                name->setText(QString::fromStdString(target));
            else
                dialog->selectFile(QString::fromStdString(target));
            dialog->accept();
            if (dialog->isVisible()) dialog->reject();  // refused: the dialog stayed for another name
        });
        WaitFor([&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return QApplication::activeModalWidget() == nullptr && !qor::CurveLoadBusy;
        });
        qor::InjectWriteFault({});
        messages.insert(messages.end(), opening.Boxes.begin() + static_cast<long>(std::min(onTheRoad, opening.Boxes.size())),
                        opening.Boxes.end());
        for (std::string& text : boxes.Take()) messages.push_back(std::move(text));
        // A save that finds nothing to write leaves a fault injected once to the next writer, the daily log,
        // whose failure is then told in the save's box, or by a box of its own: that box is the fixture's,
        // not the save's.
        if (fault.Lasting) return messages;
        const std::string log = std::filesystem::path(qor::LogFolder()).filename().string() + "/";
        const QString targetName = QString::fromStdString(std::filesystem::path(target).filename().string());
        std::erase_if(messages, [&](const std::string& message) {
            const QString shown = qor::toQString(message, qor::CurrentLang);
            return shown.contains(QString::fromStdString(log)) && shown.contains(QStringLiteral(".log")) &&
                   !shown.contains(targetName);
        });
        return messages;
    }

    // Puts back what the saves need before each road: the data file open, its channels drawn into two
    // areas and the cursors on, as a user has it when saving. A command of the walk may have closed the file
    // (a new analysis, another file opened) or changed the view, and the saves of shown data and the reports
    // need curves and the span between the cursors; the mill windows evaluate the curves of area 1.
    void drawMillView() {
        WaitFor([] { return !qor::CurveLoadBusy; });
        // The walk's own language commands (English, Traditional Chinese, the custom language) switch it.
        if (qor::CurrentLang != kSaveWalkChinese) switchLanguageTo(kSaveWalkChinese);
        // The strip report measures on the sample period only: a user who met its refusal turns the realtime
        // clock off, as it says ("Use realtime clock for data files"), which loads the curves anew.
        if (qor::UseRealtimeClock) giveMainCommand("Realtimeclock1");
        // A command of the walk may have removed an area, moved a curve or left the area in another view:
        // the view is started anew, as a user does with File > New analysis file (its areas in the time
        // view), and drawn again.
        const bool drawn = MillViewInPlace();
        if (!drawn) giveMainCommand("Newanalysisfile1");
        if (!qor::IsHeldOpen(data_)) {
            qor::OpenDataFileList(0, data_, qor::kOpenModeInRow);
            WaitFor([this] { return qor::IsHeldOpen(data_) && !qor::CurveLoadBusy; });
        }
        if (!drawn) {
            for (size_t n = 0; n < std::size(kSaveWalkMillCurves); ++n)
                qor::AddCurveToArea(0, qor::SimulationChannelCurve(kSaveWalkMillCurves[n], static_cast<int16_t>(n + 1)),
                                    1);
            qor::AddCurveToArea(0, qor::SimulationChannelCurve(kSaveWalkSawtooth, 1), 2);
            // The areas are counted as a drop counts them, so that the load of the whole view reads them.
            qor::CountAreaCurves();
            qor::AreaCount = qor::CountUsedAreas();
            qor::ResetViewAfterOpen(0);
            WaitFor([] { return !qor::CurveLoadBusy; });
        }
        // The cursors are on, as the reports that evaluate the span between them need (View > x1 x2).
        if (qor::ShowX1X2 == 0) giveMainCommand("N8");
    }

    void giveMainCommand(const char* name) {
        if (auto* command = window_->findChild<QAction*>(QString::fromLatin1(name))) command->trigger();
        WaitFor([] { return !qor::CurveLoadBusy; });
    }

    std::string data_;
};

// Whether the message names the file as the user reads it.
bool NamesFile(const std::string& message, const std::string& fileName) {
    const QString name = QString::fromStdString(std::filesystem::path(fileName).filename().string());
    return qor::toQString(message, qor::CurrentLang).contains(name);
}

TEST_F(SaveDialogsWalk, EverySaveKeepsTheOldFileAndNamesItWhenItCannotReplaceIt) {
    // Before each road the view the saves need is put back.
    TReachWalk reach(*window_, [this] { drawMillView(); });
    reach.DriveFileDialogs = true;
    struct TFound {
        TReachRoad Road;
        std::string Title;
        std::string Suffix;
    };
    std::vector<TFound> saves;
    std::set<std::string> titles;
    std::vector<TReachRoad> buttonRoads;
    std::set<std::string> windowsProbed;
    // A save dialog proposes a name, in the shown language: the untitled name or the window's own.
    std::string unnamed;
    const auto found = [&](QWidget& window, const TReachRoad& road) {
        auto* dialog = qobject_cast<qor::TSaveFileDialog*>(&window);
        if (dialog == nullptr) return false;
        if (const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name != nullptr && name->text().trimmed().isEmpty())
            unnamed += "  " + RoadName(road) + ": " + dialog->windowTitle().toStdString() + "\n";
        saves.push_back({road, dialog->windowTitle().toStdString(), FilterSuffix(*dialog)});
        titles.insert(dialog->windowTitle().toStdString());
        return true;
    };
    reach.Walk(kReachDepth, kSaveWalkNotWalked, [&](QWidget& window, const TReachRoad& road, TOpening&) {
        if (found(window, road) || QtsOwnDialog(window)) return;
        // A save may also start from a plain button of a window (Save, Export, the OK of a range): each is
        // pressed once in the first window of its kind; a save dialog it shows is closed by the walk and its
        // road kept. The buttons that end a dialog come last, as they close it; a button that closed the
        // window leaves the ones after it to be pressed in the window opened anew.
        // A window is known by its class and its name: several windows of the mill tools share a class
        // that is not their own.
        const std::string kind = std::string(window.metaObject()->className()) + " " + window.objectName().toStdString();
        if (!windowsProbed.insert(kind).second) return;
        QPointer<QWidget> alive(&window);
        // A pop-up a button shows (a list to pick from) is left as a user would.
        QTimer popups;
        popups.setInterval(kReachTickMs);
        QObject::connect(&popups, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        popups.start();
        // A window whose buttons act on what is ticked in its tree (the channels to export) is given the
        // tick a user sets first; the tick is a step of the button's road.
        TReachRoad ticked = road;
        for (const TReachStep& tick : TickSteps(window))
            if (GiveStep(window, tick)) ticked.push_back(tick);
        for (const TReachStep& button : PlainButtons(window)) {
            TReachRoad longer = ticked;
            longer.push_back(button);
            if (alive == nullptr || !alive->isVisible()) {
                buttonRoads.push_back(std::move(longer));
                continue;
            }
            const int made = qor::TSaveFileDialog::made();
            if (GiveStep(*alive, button) && qor::TSaveFileDialog::made() != made) buttonRoads.push_back(std::move(longer));
        }
    });
    // The roads through buttons, opened anew: a save dialog at the end is taken with its title and filter.
    for (const TReachRoad& road : buttonRoads)
        reach.Open(road, [&](QWidget& window, TOpening&) { found(window, road); });
    std::string list;
    for (const TFound& found : saves) list += "  " + RoadName(found.Road) + ": " + found.Title + "\n";
    std::cerr << "save dialogs found: " << saves.size() << " (" << titles.size() << " titles)\n" << list;
    ASSERT_FALSE(saves.empty());
    EXPECT_TRUE(unnamed.empty()) << "save dialogs proposing no name:\n" << unnamed;

    const std::filesystem::path folder = scratch_.path() / "中文 目录";
    std::filesystem::create_directories(folder);
    const std::string oldBytes = "old bytes, kept\n";
    std::string failures;
    for (const TFound& found : saves) {
        for (const TSaveCase& saveCase : kSaveCases) {
            const std::string target = saveCase.ShownDataFile
                                           ? data_
                                           : (folder / ("旧 文件" + (found.Suffix.empty() ? std::string()
                                                                                          : "." + found.Suffix)))
                                                 .string();
            if (!saveCase.ShownDataFile) {
                std::filesystem::remove_all(folder);
                std::filesystem::create_directories(folder);
                writeText(target, oldBytes);
            }
            const std::string kept = readText(target);
            bool typed = false;
            bool shown = true;
            const std::vector<std::string> messages = save(reach, found.Road, target, saveCase.Fault, shown, typed);
            int naming = 0;
            for (const std::string& message : messages) naming += NamesFile(message, target) ? 1 : 0;
            // A window that adds its ending to every name writes the data file's name with it, beside the data
            // file: the dialog asked about that file, and the data file is not reached.
            const std::string beside = target + "." + found.Suffix;
            const bool wroteBeside = saveCase.ShownDataFile && !found.Suffix.empty() && std::filesystem::exists(beside);
            if (wroteBeside) {
                std::filesystem::remove(beside);
                // The analysis saved so is now the one shown, by that name: the next save would not ask.
                giveMainCommand("Newanalysisfile1");
            }
            std::string problem;
            if (!typed) problem = "dialog not met";
            else if (saveCase.ShownDataFile && !shown) problem = "data file not shown at the save";
            else if (!std::filesystem::exists(target) || readText(target) != kept) problem = "old file changed";
            else if (wroteBeside) problem.clear();
            else if (messages.size() != 1 || naming != 1)
                problem = std::to_string(messages.size()) + " messages, " + std::to_string(naming) + " naming it";
            if (!saveCase.ShownDataFile)
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                    if (entry.path().string() != target) {
                        problem += " left " + entry.path().filename().string();
                        std::filesystem::remove_all(entry.path());
                    }
            if (!problem.empty()) {
                failures += "  " + RoadName(found.Road) + " [" + saveCase.Name + "]: " + problem;
                for (const std::string& message : messages) failures += " | " + qor::toQString(message, qor::CurrentLang).toStdString();
                failures += "\n";
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << failures;
}

}  // namespace
}  // namespace qortest::app
