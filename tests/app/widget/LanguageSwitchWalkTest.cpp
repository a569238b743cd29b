// Every window follows a language switch while it is open. Every window the reach walk finds over an opened
// data file (and the windows their own commands open) meets a switch to the next language while it is open
// (a modal one inside its loop), and the ones beside the main window are opened again and stay open, all
// together, across English -> Simplified -> Traditional -> English at the end. Any caption, title, tree node,
// list item, column head or read-only text left in the language before, or not readable in the one shown,
// fails, and so does a data item (a name, a word of the formula language) that the switch changed (a caption
// English in a Chinese language whatever the switch is the dialog walk's, DialogKeysTest). Qt's own dialogs
// that the commands open (print, page setup, font, colour, files, message boxes) are walked alike, their
// texts judged by Qt's catalogs. A window added later is walked without being named.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/MainCommandMenus.h"
#include "app/SimulationDataFile.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/QtCatalogTexts.h"
#include "app/widget/ReachFixtures.h"
#include "app/widget/ReachWalk.h"
#include "app/widget/TwoChannelView.h"
#include "curves/PanelState.h"
#include "curves/panel/MemoMark.h"
#include "curves/statistics/CursorBroadcast.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OpenedDataFiles.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DataItems.h"

namespace qortest::app {
namespace {

// Commands that end the program or act beyond it, opening no window of their own, and the language items
// the walk gives itself.
const std::set<std::string> kNotWalked = {
    "Exit1",    "Monitoringonoff1", "ToolButton40", "Createconlinedata1", "Createsimulationdata1",
    "English1", "Chinese1",         "Chinese2",     "CustomLang1",
};

// The round of the walk: English, Simplified, Traditional, and English again.
constexpr int16_t kLanguageRound[] = {0, 1, 2};

// A caption as the table holds it: no access key, one line, no closing ":" or "...".
QString captionCore(QString text) {
    text.remove('&');
    text.replace('\r', ' ').replace('\n', ' ');
    text = text.trimmed();
    for (const QString& tail : {QStringLiteral("..."), QStringLiteral(":"), QStringLiteral("\uFF1A")})
        if (text.endsWith(tail)) text = text.left(text.size() - tail.size()).trimmed();
    return text;
}

QSet<QString> tableCores(int language) {
    QSet<QString> cores;
    for (int position = 0; position < qor::LangEntryCount; ++position) {
        const std::string& bytes = qor::LangTexts[language].at(position);
        if (bytes.empty()) continue;
        // The whole entry, and each of its lines (a caption may show them apart).
        const QString text = qor::toQString(bytes, language);
        cores.insert(captionCore(text));
        for (const QString& line : text.split(QRegularExpression("[\r\n]+"))) cores.insert(captionCore(line));
    }
    return cores;
}

bool holdsChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// The column heads of the statistics grid that its design shows in English in every language.
const QSet<QString> kSameInEveryLanguage = {"Ymax", "Ymin"};

// A widget whose texts Qt writes from its own catalog: one of Qt's dialogs (a class of Qt's made from
// QDialog: file, font, print, page setup, colour, message box), or a button box's standard buttons.
bool writtenByQt(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const char* name = widget->metaObject()->className();
        const bool qtClass = name[0] == 'Q' && std::string_view(name) != "QDialog";
        if (qtClass && (widget->inherits("QDialog") || widget->inherits("QDialogButtonBox"))) return true;
    }
    return false;
}

// Every text the user reads in the window: its title, captions, tool tips, tabs, fixed list items, tree
// nodes, list items and column heads (of item widgets and of the views over the program's own models), and
// the texts of its read-only panes (a help or a report the window writes, not what the user typed).
void gatherTexts(QWidget& window, const std::function<void(const QString&, const char*, bool)>& take) {
    take(window.windowTitle(), "title", writtenByQt(&window));
    const auto modelTexts = [&](const QAbstractItemModel& model, const QModelIndex& parent, int depth,
                                const auto& self) -> void {
        constexpr int kRowsLooked = 60;
        for (int row = 0; row < std::min(model.rowCount(parent), kRowsLooked); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (!model.data(index, qor::ItemIsDataRole).toBool())
                take(model.data(index).toString(), "tree node or list item", false);
            if (depth < 3) self(model, index, depth + 1, self);
        }
    };
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || child->window() != &window) continue;
        const bool qt = writtenByQt(child);
        take(child->toolTip(), "tool tip", qt);
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (label->textFormat() != Qt::RichText && !label->text().contains('<'))
                take(label->text(), "label", qt);
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            take(button->text(), "button", qt);
        } else if (auto* box = qobject_cast<QGroupBox*>(child)) {
            take(box->title(), "group", qt);
        } else if (auto* tabs = qobject_cast<QTabBar*>(child)) {
            for (int i = 0; i < tabs->count(); ++i) take(tabs->tabText(i), "tab", qt);
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i) take(combo->itemText(i), "list item", qt);
        } else if (auto* pane = qobject_cast<QPlainTextEdit*>(child)) {
            if (pane->isReadOnly()) take(pane->toPlainText(), "read-only text", qt);
        } else if (auto* pane = qobject_cast<QTextEdit*>(child)) {
            if (pane->isReadOnly()) take(pane->toPlainText(), "read-only text", qt);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(child)) {
            const QAbstractItemModel* model = view->model();
            if (model == nullptr) continue;
            for (int c = 0; c < model->columnCount(); ++c)
                take(model->headerData(c, Qt::Horizontal).toString(), "column head", qt);
            if (qobject_cast<QTreeView*>(view) != nullptr || qobject_cast<QListWidget*>(view) != nullptr)
                modelTexts(*model, {}, 0, modelTexts);
        }
    }
}

// The items of the window's trees and lists that show data, not captions: a switch keeps them as they are.
QStringList dataItems(QWidget& window) {
    QStringList items;
    const auto walkModel = [&](const QAbstractItemModel& model, const QModelIndex& parent,
                               const auto& self) -> void {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (model.data(index, qor::ItemIsDataRole).toBool()) items << model.data(index).toString();
            self(model, index, self);
        }
    };
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
        if (view->window() == &window && view->model() != nullptr) walkModel(*view->model(), {}, walkModel);
    return items;
}

// The texts of the window left in `from` after the switch to the current language: an entry of the table
// in `from` that the current language writes otherwise (of Qt's catalogs where Qt wrote the text), Chinese
// in English, or a table text of a Chinese language read from its bytes in the English code page ("信息"
// shown as "ÐÅÏ¢").
std::string leftBehind(QWidget& window, int from, const QSet<QString> (&cores)[3],
                       const std::array<QSet<QString>, 3>& qtCores) {
    std::string found;
    const int now = qor::CurrentLang;
    gatherTexts(window, [&](const QString& text, const char* what, bool byQt) {
        for (const QString& line : text.split('\n')) {
            const QString core = captionCore(line);
            if (core.isEmpty() || kSameInEveryLanguage.contains(core)) continue;
            const bool left = (cores[from].contains(core) && !cores[now].contains(core)) ||
                              (byQt && qtCores[from].contains(core) && !qtCores[now].contains(core)) ||
                              (now == 0 && from != 0 && holdsChinese(core));
            const QString asGbk = qor::toQString(qor::fromQString(core, 0), 1);
            const bool unreadable = asGbk != core && (cores[1].contains(asGbk) || cores[2].contains(asGbk));
            if (!left && !unreadable) continue;
            found += "  \"" + core.toStdString() + "\" (" + what + (left ? ", left behind" : ", unreadable") +
                     ")\n";
        }
    });
    return found;
}

class LanguageSwitchWalk : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        WriteScreenWithElements(scratch_.path().string());
        file_ = writeSimulation(qor::NowDateTime() - 0.01, 2000);
        ASSERT_FALSE(file_.empty());
        startMainWindow({QString::fromStdString(file_)});
        qor::SendPlayerSync = nullptr;
        ASSERT_TRUE(WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; }));
        window_->CommandMenus()->Action("mark1")->trigger();  // a memo mark for the mark pop-up
        for (const int16_t language : kLanguageRound) cores_[language] = tableCores(language);
        qtCores_ = QtCatalogTexts(captionCore);
    }
    void TearDown() override {
        switchLanguageTo(0);
        for (const QPointer<QWidget>& kept : kept_)
            if (kept != nullptr) kept->close();
        ShownMainWindowTest::TearDown();
        qor::Marks.assign(1, nullptr);
        qor::MarkCount = 0;
    }

    // The next language of the round, the faults of the window after the switch to it.
    std::string switchAndLook(const std::vector<QWidget*>& windows, const std::string& name) {
        const int16_t from = qor::CurrentLang;
        std::vector<QStringList> data;
        for (QWidget* window : windows) data.push_back(dataItems(*window));
        switchLanguageTo(static_cast<int16_t>((from + 1) % 3));
        std::string faults;
        for (size_t w = 0; w < windows.size(); ++w) {
            QWidget* window = windows[w];
            std::string texts = leftBehind(*window, from, cores_, qtCores_);
            const QStringList after = dataItems(*window);
            for (qsizetype i = 0; i < std::min(after.size(), data[w].size()); ++i)
                if (after[i] != data[w][i])
                    texts += "  \"" + data[w][i].toStdString() + "\" (data item, shown as \"" +
                             after[i].toStdString() + "\")\n";
            if (!texts.empty())
                faults += name + " (" + window->metaObject()->className() + ") " + std::to_string(from) +
                          "->" + std::to_string(qor::CurrentLang) + ":\n" + texts;
        }
        return faults;
    }

    std::string file_;
    QSet<QString> cores_[3];
    std::array<QSet<QString>, 3> qtCores_;
    std::vector<QPointer<QWidget>> kept_;
    std::vector<std::string> names_;
};

TEST_F(LanguageSwitchWalk, EveryOpenWindowFollowsEverySwitch) {
    // Every window the reach walk finds takes a switch while it is open (a modal one inside its loop).
    TReachWalk reach(*window_, [this] {
        showTwoChannelsAndCursors(*window_, file_);
        qor::SelectedArea = 1;
    });
    reach.Select = SelectFirstElement;
    std::string faults;
    std::vector<TReachRoad> besides;
    reach.Walk(kReachDepth, kNotWalked, [&](QWidget& window, const TReachRoad& road, TOpening&) {
        faults += switchAndLook({&window}, RoadName(road));
        if (!window.isModal() && road.size() == 1) besides.push_back(road);
    });
    // The windows beside the main one, opened again and kept open all together with the main window and
    // its signal tree, across the round.
    for (const TReachRoad& road : besides)
        reach.Open(road, [&](QWidget& window, TOpening& opening) {
            opening.Keep = true;
            kept_.emplace_back(&window);
            names_.push_back(RoadName(road));
        });
    switchLanguageTo(0);
    std::vector<QWidget*> open{window_.get()};
    std::string names;
    for (size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i] != nullptr && kept_[i]->isVisible()) {
            open.push_back(kept_[i]);
            names += names_[i] + " ";
        }
    for (int step = 0; step < 3; ++step) faults += switchAndLook(open, "kept open: " + names);
    EXPECT_TRUE(faults.empty()) << faults;
    // The walk kept the windows the fault was found with.
    for (const char* window : {"ToolButton63", "ToolButton60", "ToolButton46"})  // SPC, flatness, crown
        EXPECT_NE(names.find(window), std::string::npos) << names;
    EXPECT_GE(open.size(), 3u) << names;
    std::cout << "windows reached: " << reach.Reached().size() << "\n";
}

}  // namespace
}  // namespace qortest::app
