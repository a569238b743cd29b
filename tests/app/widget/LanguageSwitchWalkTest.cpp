// Every window follows a language switch while it is open. Every window the reach walk finds over an opened
// data file (and the windows their own commands open) meets a switch to the next language while it is open
// (a modal one inside its loop), and the ones beside the main window are opened again and stay open, all
// together, across English -> Simplified -> Traditional -> English at the end. Any caption, title, tree node,
// list item, column head or read-only text left in the language before, or not readable in the one shown,
// fails, and so does a data item (a name, a word of the formula language) that the switch changed (a caption
// English in a Chinese language whatever the switch is the dialog walk's, DialogKeysTest). Qt's own dialogs
// that the commands open (print, page setup, font, colour, files, message boxes) are walked alike, their
// texts judged by Qt's catalogs. A window added later is walked without being named. A second walk over
// the same windows judges every text they show in the language shown (ShownLanguageWalk, below).
#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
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
#include "model/LanguageIni.h"
#include "model/ProgramFolders.h"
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
        // The custom language shows the English text where its language.ini has none (a single string the
        // file carries no block for).
        const int from = language == 3 && qor::LangTexts[3].at(position).empty() ? 0 : language;
        const std::string& bytes = qor::LangTexts[from].at(position);
        if (bytes.empty()) continue;
        // The whole entry, and each of its lines (a caption may show them apart).
        const QString text = qor::toQString(bytes, from);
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

// A list of the file system's folders and files (a file dialog's, a folder tree's): its rows are data.
bool listsFiles(const QAbstractItemModel& model) {
    const QAbstractItemModel* source = &model;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source)) source = proxy->sourceModel();
    return qobject_cast<const QFileSystemModel*>(source) != nullptr;
}

// Every text the user reads in the window: its title, captions, tool tips, tabs, fixed list items, tree
// nodes, list items and column heads (of item widgets and of the views over the program's own models), and
// the texts of its read-only panes (a help or a report the window writes, not what the user typed).
void gatherTexts(QWidget& window, const std::function<void(const QString&, const char*, bool)>& take) {
    if (window.isWindow()) take(window.windowTitle(), "title", writtenByQt(&window));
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
    // The items of the pop-ups and menus the window (or a panel) owns, shown or not: a user opens them.
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        const QWidget* owner = menu->parentWidget();
        while (qobject_cast<const QMenu*>(owner) != nullptr) owner = owner->parentWidget();  // a submenu's
        if (owner == nullptr || !owner->isVisibleTo(owner->window()) || !InScope(*owner, window)) continue;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible()) take(action->text(), "menu item", false);
    }
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || !InScope(*child, window)) continue;
        const bool qt = writtenByQt(child);
        take(child->toolTip(), "tool tip", qt);
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (label->textFormat() != Qt::RichText && !label->text().contains('<'))
                take(label->text(), "label", qt);
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            // A tool button that shows its picture alone shows its tool tip, not its text.
            auto* tool = qobject_cast<QToolButton*>(child);
            if (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())
                take(button->text(), "button", qt);
        } else if (auto* box = qobject_cast<QGroupBox*>(child)) {
            take(box->title(), "group", qt);
        } else if (auto* tabs = qobject_cast<QTabBar*>(child)) {
            for (int i = 0; i < tabs->count(); ++i) take(tabs->tabText(i), "tab", qt);
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            // An editable list shows its entries as well when it is opened; an entry marked as data (a
            // name, a value typed before) is not a caption.
            for (int i = 0; i < combo->count(); ++i)
                if (!combo->itemData(i, qor::ItemIsDataRole).toBool())
                    take(combo->itemText(i), "list item", qt);
        } else if (auto* pane = qobject_cast<QPlainTextEdit*>(child)) {
            if (pane->isReadOnly()) take(pane->toPlainText(), "read-only text", qt);
        } else if (auto* pane = qobject_cast<QTextEdit*>(child)) {
            if (pane->isReadOnly()) take(pane->toPlainText(), "read-only text", qt);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(child)) {
            const QAbstractItemModel* model = view->model();
            if (model == nullptr) continue;
            for (int c = 0; c < model->columnCount(); ++c)
                take(model->headerData(c, Qt::Horizontal).toString(), "column head", qt || listsFiles(*model));
            if ((qobject_cast<QTreeView*>(view) != nullptr || qobject_cast<QListWidget*>(view) != nullptr) &&
                !listsFiles(*model))
                modelTexts(*model, {}, 0, modelTexts);
        }
    }
}

// The accelerator of a caption: the letter after a single "&", in lower case; none where there is none.
QChar acceleratorOf(const QString& caption) {
    for (qsizetype at = caption.indexOf('&'); at >= 0 && at + 1 < caption.size();
         at = caption.indexOf('&', at + 2))
        if (caption[at + 1] != '&') return caption[at + 1].toLower();
    return {};
}

// The menus (the menu bar too) and pop-ups of the window in which two items shown share an accelerator:
// Alt and that letter would not choose one of them.
std::string sharedAccelerators(QWidget& window) {
    std::string found;
    const auto look = [&found](const QList<QAction*>& actions, const QString& menu) {
        std::map<QChar, QString> taken;
        for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible()) continue;
            const QChar key = acceleratorOf(action->text());
            if (key.isNull()) continue;
            if (const auto [at, fresh] = taken.emplace(key, action->text()); !fresh)
                found += "  \"" + at->second.toStdString() + "\" and \"" + action->text().toStdString() +
                         "\" share the accelerator " + QString(key).toStdString() + " (" +
                         menu.toStdString() + ")\n";
        }
    };
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        if (bar->window() == &window) look(bar->actions(), QStringLiteral("menu bar"));
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        const QWidget* owner = menu->parentWidget();
        while (qobject_cast<const QMenu*>(owner) != nullptr) owner = owner->parentWidget();
        if (owner == nullptr || !owner->isVisibleTo(owner->window()) || !InScope(*owner, window)) continue;
        look(menu->actions(), menu->title().isEmpty() ? menu->objectName() : menu->title());
    }
    return found;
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
std::string leftBehind(QWidget& window, int from, const QSet<QString> (&cores)[qor::LanguageCount],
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

// A Latin word: two letters or more (a single letter is a sign: an axis, the close cross).
bool holdsLatinWord(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return text.contains(word);
}

// Parts of a text with Latin words that every language shows as they are, because they are data or the
// data's own names, not captions; each with its reason. They are taken out of a text before it is judged.
struct TShownExemption {
    const char* Pattern;
    const char* Reason;
};
const TShownExemption kShownExemptions[] = {
    {"QORClient( [0-9.]+)?", "the program's name (and version)"},
    {"(?<![\\w/])/\\S*", "a folder or file path"},
    {"\\bDL/T[0-9-]+", "a protocol standard's number"},
    {"\\bAdr/note\\b", "a column of Config.csv, as the file names it (a channel's address or note)"},
    {"[\\w-]+\\.(csv|ini|dat|dmc|dmw|txt)\\b", "a file name (Config.csv, System.ini)"},
    {"[-+]?[0-9][0-9.,]*\\s*(ms|ns|Hz|kN|mm|in)\\b|\\b(ms|ns|Hz|kN|mm)\\b", "a unit the data carries"},
    {"\\b(clk|frames|beginheader):.*", "a key of the data file's header, as the file writes it"},
    {"^Expertise$", "the expertise library's root, the name of its folder on disk"},
    {"\\b(QORServer|IP|SPC)\\b", "the server's name, and abbreviations a plant reads alike in every language"},
    {"\\b(January|February|March|April|May|June|July|August|September|October|November|December)\\b",
     "a month as the locale writes it (a calendar; the custom language has Qt's English locale)"},
    {"\\b(UTC|TBase|Path|LTADir|idatDir|Name[0-4]|S7ONLINE|FC[0-9])\\b",
     "a name of the data's own (the time standard, a System.ini key, the access point, a function code)"},
    {".*\\bCH[0-9]+.*|^[0-9]+:(Simu|Logicals)$|^Bit[0-9]+$",
     "a channel, the connection or a bit of the walk's data file, by its name"},
    {"^-?[0-9]+:(bit[0-9]+|Bool)$", "a channel's PLC bit (or none: Bool), as its address names it"},
    {"\\b(Os|Ds)\\b", "the mill's sides (operator, drive), named so in the stored fit too"},
    {"\\b[A-Z0-9]+_CHARSET\\b", "a character set's name, as the font dialog of the system names it"},
    {"\\b(SINT|BYTE|INT|WORD|DINT|DWORD|INT64|UINT64|REAL|DOUBLE|BIT|BOOL|CHAR|DATETIME|STRING|LSTRING)\\b",
     "a data type of the recording format"},
    {".*\\b(sqrt|sin|cos|exp|cubt|Power|ln)\\(.*|.*\\bc[0-9] \\*.*", "a formula in the formula language"},
    {"\\b(Ymax|Ymin|HH|HI|LO|LL)\\b", "the statistics grid's limits, named alike in every language"},
    {"(LabelA|BevelA|EditA|RectangleA|RectangleB|RectangleC|ShapeA|ButtonA|CheckBoxA|RadioButtonA|"
     "LabeledEditA|LineA)[0-9]+",
     "the element's kind name and slot, as the screen file names the element"},
    {"^((ta|st|bs)[A-Z][A-Za-z]+|True|False)$",
     "a property value as the screen file stores it (the screen editor's property lists)"},
};

// The text without its data (kShownExemptions).
QString withoutData(QString text) {
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> made;
        for (const TShownExemption& exemption : kShownExemptions)
            made.emplace_back(QString::fromUtf8(exemption.Pattern));
        return made;
    }();
    for (const QRegularExpression& pattern : patterns) text.replace(pattern, QStringLiteral(" "));
    return text;
}

// The mark every text of the walk's custom language begins with.
constexpr const char* kCustomMark = "`";

// The texts of the window (or panel) with Latin words that the shown language's table does not hold: the
// English of a table text, or a fixed text that is no table text, unless it is data (kShownExemptions).
// Where Qt wrote the text, its catalog of the shown language counts.
std::string notOfShownLanguage(QWidget& window, const QSet<QString> (&cores)[qor::LanguageCount],
                               const std::array<QSet<QString>, 3>& qtCores, size_t& judged) {
    const int now = qor::CurrentLang;
    const QSet<QString>& qt = qtCores[now < 3 ? now : 0];
    std::string found;
    std::set<QString> named;
    gatherTexts(window, [&](const QString& text, const char* what, bool byQt) {
        for (const QString& line : text.split('\n')) {
            const QString core = captionCore(line);
            if (core.isEmpty()) continue;
            ++judged;
            // In the custom language every table text begins with the mark: a text put together from table
            // texts (and data) is judged up to its first table text.
            const QString own = now == 3 && core.contains(kCustomMark) ? core.left(core.indexOf(kCustomMark)) : core;
            if (!holdsLatinWord(core) || cores[now].contains(core) || (byQt && qt.contains(core)) ||
                !holdsLatinWord(withoutData(own)) || !named.insert(core).second)
                continue;
            const char* kind = cores[0].contains(core) ? "English of a table text" : "no table text";
            found += "  \"" + core.toStdString() + "\" (" + what + ", " + kind + ")\n";
        }
    });
    return found;
}

// The texts a file dialog shows of the program's own: its title, its filters, each with a name in the
// shown language (the file kind named by its endings, "CSV", is data), and the name it proposes for a file.
// Qt's own texts of the dialog are its catalog's (QtDialogLanguage).
std::string fileDialogFaults(QFileDialog& dialog, const QSet<QString>& cores, size_t& judged) {
    std::string found;
    const auto judge = [&](const QString& text, const QString& data, const char* what) {
        ++judged;
        const QString core = captionCore(text);
        const QString own = qor::CurrentLang == 3 && core.contains(kCustomMark) ? core.left(core.indexOf(kCustomMark))
                                                                               : core;
        if (!cores.contains(core) && holdsLatinWord(withoutData(data.isEmpty() ? own : QString(own).remove(data))))
            found += "  \"" + core.toStdString() + "\" (file dialog's " + what + ", not of the shown language)\n";
    };
    // A title joins table texts with " - " (a command and what it opens).
    for (const QString& part : dialog.windowTitle().split(QStringLiteral(" - "))) judge(part, {}, "title");
    for (const QString& filter : dialog.nameFilters()) {
        const qsizetype open = filter.indexOf(u'(');
        const QString name = filter.left(open).trimmed();
        if (open <= 0 || name.isEmpty()) {
            found += "  \"" + filter.toStdString() + "\" (file dialog's filter without a name)\n";
            continue;
        }
        QString kind;
        for (const QString& pattern : filter.mid(open + 1).remove(u')').split(u' ', Qt::SkipEmptyParts))
            kind += (kind.isEmpty() ? "" : "/") + pattern.mid(2).toUpper();
        judge(name, kind, "filter");
    }
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); edit != nullptr && edit->isVisible())
        judge(QString(edit->text()).remove(QRegularExpression(QStringLiteral("\\.\\w+$"))), {}, "proposed name");
    return found;
}

// A custom language as a translator makes it from the template the program writes: every text, and every
// line of it, marked, so that a text the window takes from elsewhere than the table shows unmarked.
void WriteMarkedCustomLanguage() {
    std::string marked;
    std::istringstream lines(qor::LanguageIniTemplate());
    for (std::string line; std::getline(lines, line);) {
        const size_t value = line.find("=_");
        if (value != std::string::npos && line.size() > value + 2 && line[value + 2] != '\r') {
            line.replace(value + 1, 1, kCustomMark);  // the template's "_" replaced, as a translator does
            for (size_t at = line.find("<CR>"); at != std::string::npos; at = line.find("<CR>", at + 4))
                line.insert(at + 4, kCustomMark);
        }
        marked += line + "\n";
    }
    std::ofstream(std::filesystem::path(qor::ExeDir) / std::string(qor::LanguageIniFileName), std::ios::binary)
        << marked;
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
            std::string texts = leftBehind(*window, from, cores_, qtCores_) + sharedAccelerators(*window);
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
    QSet<QString> cores_[qor::LanguageCount];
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

// Every visible text of every window the reach walk finds, judged in the language shown, switched to as a
// user does (the Help menu; the custom language from a language.ini in the program folder): titles, labels,
// buttons, menu and pop-up items (the tree's and the screen editor's), column heads, property captions.
class ShownLanguageWalk : public LanguageSwitchWalk, public ::testing::WithParamInterface<int16_t> {};

TEST_P(ShownLanguageWalk, EveryTextOfEveryWindowIsOfTheShownLanguage) {
    const int16_t language = GetParam();
    // The custom language's texts go back to what they were: the walk's marks stay in this test.
    struct TKeptCustomTexts {
        qor::TLangStr Texts = qor::LangTexts[3];
        ~TKeptCustomTexts() { qor::LangTexts[3] = Texts; }
    } keptCustomTexts;
    if (language == 3) WriteMarkedCustomLanguage();
    switchLanguageTo(language);
    ASSERT_EQ(qor::CurrentLang, language);
    cores_[language] = tableCores(language);
    if (language == 3) {
        ASSERT_EQ(qor::LangText(3, qor::LangSection::Label, 911), std::string(kCustomMark) + "Value");
    }
    TReachWalk reach(*window_, [this] {
        showTwoChannelsAndCursors(*window_, file_);
        qor::SelectedArea = 1;
    });
    reach.Select = SelectFirstElement;
    reach.DriveFileDialogs = true;
    size_t judged = 0;
    size_t windows = 1;
    size_t fileDialogs = 0;
    std::string faults;
    if (const std::string texts =
            notOfShownLanguage(*window_, cores_, qtCores_, judged) + sharedAccelerators(*window_);
        !texts.empty())
        faults += "main window:\n" + texts;
    reach.Walk(kReachDepth, kNotWalked, [&](QWidget& window, const TReachRoad& road, TOpening&) {
        ++windows;
        auto* files = qobject_cast<QFileDialog*>(&window);
        fileDialogs += files != nullptr ? 1 : 0;
        const std::string texts = files != nullptr ? fileDialogFaults(*files, cores_[language], judged)
                                                   : notOfShownLanguage(window, cores_, qtCores_, judged) +
                                                         sharedAccelerators(window);
        if (!texts.empty()) faults += RoadName(road) + " (" + window.metaObject()->className() + "):\n" + texts;
    });
    EXPECT_TRUE(faults.empty()) << faults;
    EXPECT_GE(fileDialogs, 10u) << "the walk judged the file dialogs";
    std::cout << "language " << language << ": " << windows << " windows and panels (" << fileDialogs
              << " file dialogs), " << judged << " texts judged\n";
}

INSTANTIATE_TEST_SUITE_P(TraditionalAndCustom, ShownLanguageWalk, ::testing::Values(int16_t{2}, int16_t{3}));

}  // namespace
}  // namespace qortest::app
