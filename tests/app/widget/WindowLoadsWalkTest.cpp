// Every load in a window that a command of the main window opens tells why it took nothing. The walk finds
// the windows by running every reachable command, and in each window the buttons and actions that ask for an
// existing file through a file dialog; each such load is fed an empty, a random, a binary and an unreadable
// file and a named pipe, in a Chinese-named folder with Chinese shown. Each says one message that names the
// file as the user reads it, and the window shows what it showed before. A window or a load added later is
// walked without being named.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/PointTableFitWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachableActions.h"
#include "datasources/CoordinationFlags.h"
#include "main/WaitFor.h"
#include "model/UnitLang.h"
#include "online/AlarmGrid.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

// Commands that end the program, act beyond it, or start the online side.
const std::set<std::string> kLoadWalkCommandsLeftOut = {"Exit1", "Monitoringonoff1", "ToolButton40",
                                                        "Createconlinedata1"};

constexpr int kShownLanguage = 1;

// The buttons and actions of a window (not those of the dialogs it holds as children), in creation order,
// that may load: a switch (checkable) or a button of the window's button box (accept, reject, apply) does
// not.
std::vector<QObject*> WindowTriggers(QWidget* window) {
    std::vector<QObject*> found;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        auto* tool = qobject_cast<QToolButton*>(button);
        if (button->window() != window || !button->isVisible() || button->isCheckable() ||
            qobject_cast<QDialogButtonBox*>(button->parentWidget()) != nullptr ||
            (tool != nullptr && tool->defaultAction() != nullptr))
            continue;
        found.push_back(button);
    }
    for (QAction* action : window->findChildren<QAction*>()) {
        const auto* owner = qobject_cast<QWidget*>(action->parent());
        if (!action->isSeparator() && !action->isCheckable() && action->menu() == nullptr &&
            (owner == nullptr || owner->window() == window))
            found.push_back(action);
    }
    return found;
}

void Fire(QObject* trigger) {
    if (auto* button = qobject_cast<QAbstractButton*>(trigger))
        button->click();
    else if (auto* action = qobject_cast<QAction*>(trigger); action != nullptr && action->isEnabled())
        action->trigger();
}

// What the window shows: the cells of its lists and grids and the texts of its edits.
std::string ShownContent(QWidget* window) {
    std::string text;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (view->window() != window || model == nullptr) continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                text += model->index(row, column).data().toString().toStdString() + "\t";
            text += "\n";
        }
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (edit->window() == window) text += edit->text().toStdString() + "\n";
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        if (edit->window() == window) text += edit->toPlainText().toStdString() + "\n";
    return text;
}

// A load found: the command that opens the window, the window's class and the trigger's place among the
// window's triggers.
struct TWindowLoad {
    QAction* Command = nullptr;
    std::string Window;
    size_t Trigger = 0;
    std::string Name;
};

class WindowLoadsWalk : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
        makeCorpus();
        qor::CurrentLang = kShownLanguage;
    }
    void TearDown() override {
        qor::CurrentLang = 0;
        ShownMainWindowTest::TearDown();
    }

    void makeCorpus() {
        corpus_ = scratch_.path() / "\xE4\xB8\xAD\xE6\x96\x87 \xE7\x9B\xAE\xE5\xBD\x95";  // a Chinese folder
        std::filesystem::create_directories(corpus_);
        std::mt19937 random(81);
        std::string noise(3000, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        std::string binary(4096, '\0');
        for (size_t k = 0; k < binary.size(); k += 4) binary[k] = static_cast<char>(k / 4 % 7);
        const std::map<std::string, std::string> files = {
            {"\xE7\xA9\xBA \xE6\x96\x87\xE4\xBB\xB6.csv", ""}, {"random.csv", noise}, {"binary.csv", binary}};
        for (const auto& [name, bytes] : files) {
            writeText((corpus_ / name).string(), bytes);
            corpusFiles_.push_back((corpus_ / name).string());
        }
        std::filesystem::create_symlink("/proc/self/mem", corpus_ / "unreadable.csv");
        corpusFiles_.push_back((corpus_ / "unreadable.csv").string());
        ::mkfifo((corpus_ / "pipe.csv").c_str(), 0600);
        corpusFiles_.push_back((corpus_ / "pipe.csv").string());
    }

    // Runs the command and calls inWindow with each window it opens (a modal one that is no file dialog
    // or box, or a new top-level window), which is closed after. Every other dialog is cancelled.
    void runCommand(QAction& command, const std::function<void(QWidget*)>& inWindow) {
        std::set<QWidget*> shownBefore;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) shownBefore.insert(top);
        bool busy = false;
        std::set<QWidget*> met;
        auto meet = [&] {
            if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && !busy) popup->close();
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || modal == nullptr) return;
            busy = true;
            if (qobject_cast<QFileDialog*>(modal) != nullptr || qobject_cast<QMessageBox*>(modal) != nullptr ||
                met.count(modal) != 0) {
                static_cast<QDialog*>(modal)->reject();
            } else {
                met.insert(modal);
                QPointer<QWidget> window = modal;
                inWindow(window);
                if (window && window->isVisible()) window->close();
            }
            busy = false;
        };
        QTimer guard;
        guard.setInterval(5);
        QObject::connect(&guard, &QTimer::timeout, meet);
        guard.start();
        command.trigger();
        WaitFor([&] {
            meet();
            return QApplication::activeModalWidget() == nullptr && !qor::CurveLoadBusy;
        });
        guard.stop();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || shownBefore.count(top) != 0 || top == window_.get()) continue;
            QPointer<QWidget> window = top;
            inWindow(window);
            if (window && window->isVisible()) window->hide();
        }
    }

    // Fires a trigger of the window. A dialog asking for an existing file gets `chosen` (or is cancelled
    // when empty); a box's text is kept and the box closed; any other dialog is cancelled. True when it
    // asked for a file.
    bool fire(QWidget* window, QObject* trigger, const std::string& chosen, std::vector<QString>& shown) {
        bool askedForFile = false;
        bool busy = false;
        auto meet = [&] {
            if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && !busy) popup->close();
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || modal == nullptr || modal == window) return;
            busy = true;
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                const bool opening = files->acceptMode() == QFileDialog::AcceptOpen &&
                                     (files->fileMode() == QFileDialog::ExistingFile ||
                                      files->fileMode() == QFileDialog::ExistingFiles);
                askedForFile = askedForFile || opening;
                if (opening && !chosen.empty()) {
                    for (auto* view : files->findChildren<QAbstractItemView*>()) view->clearSelection();
                    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(QFile::decodeName(QByteArray::fromStdString(chosen)));
                    else
                        files->selectFile(QFile::decodeName(QByteArray::fromStdString(chosen)));
                    static_cast<QDialog*>(files)->done(QDialog::Accepted);
                } else {
                    files->reject();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown.push_back(box->text());
                box->reject();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            busy = false;
        };
        QTimer guard;
        guard.setInterval(5);
        QObject::connect(&guard, &QTimer::timeout, meet);
        guard.start();
        Fire(trigger);
        QPointer<QWidget> alive = window;
        WaitFor([&] {
            meet();
            const QWidget* modal = QApplication::activeModalWidget();
            return (modal == nullptr || modal == alive) && QApplication::overrideCursor() == nullptr;
        });
        guard.stop();
        return askedForFile;
    }

    // The loads of every window the commands open, found by firing each trigger once and cancelling.
    std::vector<TWindowLoad> findLoads() {
        std::vector<TWindowLoad> loads;
        std::set<std::string> windowsWalked;
        for (QAction* command : ReachableActions(*window_)) {
            if (command->menu() != nullptr || !command->isEnabled()) continue;
            if (kLoadWalkCommandsLeftOut.count(command->objectName().toStdString()) != 0) continue;
            // A trigger may close its window: the command opens it again for the triggers after it.
            size_t next = 0;
            bool more = true;
            while (more) {
                more = false;
                runCommand(*command, [&](QWidget* window) {
                    const std::string name = window->metaObject()->className();
                    if (next == 0 && !windowsWalked.insert(name).second) return;
                    QPointer<QWidget> alive = window;
                    const std::vector<QObject*> triggers = WindowTriggers(window);
                    for (; next < triggers.size() && alive && alive->isVisible(); ++next) {
                        std::vector<QString> shown;
                        if (fire(window, triggers[next], {}, shown))
                            loads.push_back({command, name, next, triggers[next]->objectName().toStdString()});
                    }
                    more = next < triggers.size();
                });
            }
        }
        return loads;
    }

    std::filesystem::path corpus_;
    std::vector<std::string> corpusFiles_;
};

TEST_F(WindowLoadsWalk, EveryLoadInAWindowTellsWhyItTookNothingAndKeepsWhatIsShown) {
    // Something shown in the windows whose loads replace a list.
    qor::TAlarmRow row{};
    row[qor::kAlarmColNo] = "1";
    row[qor::kAlarmColId] = "kept";
    qor::AlarmHistoryGrid().ReplaceRows({row});
    qor::CurveFitWindow()->AppendFitValue(1, "42");

    const std::vector<TWindowLoad> loads = findLoads();
    std::string found;
    for (const TWindowLoad& load : loads)
        found += load.Command->objectName().toStdString() + " > " + load.Window + " #" +
                 std::to_string(load.Trigger) + " " + load.Name + "\n";
    std::cout << "loads found in windows:\n" << found;
    for (const char* expected : {"TfrmAlarm", "TForm12"}) EXPECT_NE(found.find(expected), std::string::npos) << found;

    std::string faults;
    for (const TWindowLoad& load : loads) {
        for (const std::string& file : corpusFiles_) {
            const QString shownName = QFile::decodeName(QByteArray::fromStdString(file));
            const std::string where = load.Window + " #" + std::to_string(load.Trigger) + " with " +
                                      std::filesystem::path(file).filename().string() + ": ";
            bool ran = false;
            runCommand(*load.Command, [&](QWidget* window) {
                if (ran || window->metaObject()->className() != load.Window) return;
                ran = true;
                const std::vector<QObject*> triggers = WindowTriggers(window);
                if (load.Trigger >= triggers.size()) {
                    faults += where + "the trigger is gone\n";
                    return;
                }
                const std::string before = ShownContent(window);
                boxes_.boxes.clear();
                std::vector<QString> shown;
                fire(window, triggers[load.Trigger], file, shown);
                for (const RecordedBox& box : boxes_.boxes)
                    shown.push_back(qor::toQString(box.Text, kShownLanguage));
                if (shown.size() != 1) faults += where + std::to_string(shown.size()) + " messages\n";
                for (const QString& text : shown)
                    if (!text.contains(shownName))
                        faults += where + "a message does not name the file: " + text.toStdString() + "\n";
                if (ShownContent(window) != before) faults += where + "what the window showed was replaced\n";
            });
            if (!ran) faults += where + "the window did not open again\n";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
}  // namespace qortest::app
