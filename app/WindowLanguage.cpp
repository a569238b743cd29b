#include "app/WindowLanguage.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVariant>

#include <functional>
#include <map>
#include <utility>

#include "app/FilledEntries.h"
#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DataItems.h"
#include "platform/QtDialogTexts.h"

namespace qor {

namespace {

// The language and character set a window's texts were last written in (kept on the window).
constexpr const char* kShownLanguageProperty = "qorShownLanguage";
constexpr const char* kShownCharsetProperty = "qorShownCharset";

// A shown text split into what the table holds and what the window put around it: blanks, an access key's
// "&", line breaks where the table has them, a closing "..." or ":".
struct TShownText {
    QString Lead;
    QString Core;  // one line, no "&", trimmed
    QString Tail;
    bool AccessKey = false;
    bool LineBreaks = false;
};

// What a window may put after a caption: "..." (the item opens a dialog) or a colon.
const QString kClosings[] = {QStringLiteral("..."), QStringLiteral(":"), QStringLiteral("\uFF1A")};

QString withoutAccessKeys(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;  // "&&" is one "&"
        plain += text[i];
    }
    return plain;
}

TShownText splitShown(const QString& text) {
    TShownText shown;
    shown.AccessKey = text.contains(QLatin1Char('&'));
    shown.LineBreaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    QString core = withoutAccessKeys(text);
    core.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    core.replace(QLatin1Char('\r'), QLatin1Char(' '));
    core.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype first = 0;
    while (first < core.size() && core[first].isSpace()) ++first;
    shown.Lead = core.left(first);
    core = core.mid(first);
    for (const QString& tail : kClosings) {
        QString trimmed = core;
        while (!trimmed.isEmpty() && trimmed.back().isSpace()) trimmed.chop(1);
        if (trimmed.endsWith(tail) && trimmed.size() > tail.size()) {
            shown.Tail = core.mid(trimmed.size() - tail.size()) + shown.Tail;
            core = trimmed.left(trimmed.size() - tail.size());
            break;
        }
    }
    qsizetype last = core.size();
    while (last > 0 && core[last - 1].isSpace()) --last;
    shown.Tail = core.mid(last) + shown.Tail;
    shown.Core = core.left(last);
    return shown;
}

// Where each text of a language stands in the table, by the text as a window shows it: made once per
// language and character set and kept until the next switch (a language.ini may change the texts).
class TTableIndex {
public:
    static TTableIndex& instance() {
        static TTableIndex index;
        return index;
    }

    void forget() { positions_.clear(); }

    // The first entry that shows the text in `language` and has a text in the current language.
    int positionOf(const QString& core, int language, int charset) {
        auto& positions = positions_[{language, charset}];
        if (positions.isEmpty()) {
            for (int position = 0; position < LangEntryCount; ++position) {
                const std::string& bytes = LangTexts[language].at(position);
                if (bytes.empty()) continue;
                const QString text = splitShown(toQString(bytes, language, charset)).Core;
                if (!text.isEmpty()) positions[text].push_back(position);
            }
        }
        for (const int position : positions.value(core))
            if (!LangTexts[CurrentLang].at(position).empty()) return position;
        return -1;
    }

private:
    std::map<std::pair<int, int>, QHash<QString, QList<int>>> positions_;
};

// A text is data, not a caption, when it holds no letter (a number, a sign).
bool holdsLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// Qt's file list with its type and date columns made when they are drawn: in the language and the locale
// of the moment, where the file system model keeps the type it read first ("Folder") and writes dates in
// the system's locale. A view asks for these texts at every paint and size hint, and a file's type means a
// look into the MIME database and its date a time-zone conversion: each text is kept until the language or
// the locale changes or the list tells of a change of its files.
class TFileListOfTheMoment : public QIdentityProxyModel {
public:
    explicit TFileListOfTheMoment(QObject* owner) : QIdentityProxyModel(owner) {
        const auto forget = [this] { texts_.clear(); };
        connect(this, &QAbstractItemModel::dataChanged, this, forget);
        connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(this, &QAbstractItemModel::modelReset, this, forget);
        connect(this, &QAbstractItemModel::layoutChanged, this, forget);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        constexpr int kTypeColumn = 2;
        constexpr int kDateColumn = 3;
        if (index.column() != kDateColumn &&
            (index.column() != kTypeColumn || files->iconProvider() == nullptr))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QString moment = QLocale().name() + QLatin1Char('/') + QString::number(CurrentLang);
        if (moment != textsMoment_) {
            texts_.clear();
            textsMoment_ = moment;
        }
        const QString key = QString::number(index.column()) + QLatin1Char('/') + files->filePath(source);
        if (const auto kept = texts_.constFind(key); kept != texts_.constEnd()) return *kept;
        QString text;
        if (index.column() == kDateColumn) {
            text = QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        } else {
            const QFileInfo info = files->fileInfo(source);
            text = files->iconProvider()->type(info);
            // Qt's catalogs of the Chinese languages hold a folder's type under the file dialog's name.
            if (info.isDir() && text == QLatin1String("Folder"))
                text = QCoreApplication::translate("QFileDialog", "Folder", "All other platforms");
        }
        texts_.insert(key, text);
        return text;
    }

private:
    mutable QString textsMoment_;
    mutable QHash<QString, QString> texts_;
};

void followInFileDialog(QFileDialog& dialog) {
    if (dialog.proxyModel() != nullptr) return;
    dialog.setProxyModel(new TFileListOfTheMoment(&dialog));
}

class TWindowLanguageWatch : public QObject {
public:
    explicit TWindowLanguageWatch(QObject* owner)
        : QObject(owner), language_(CurrentLang), charset_(UiCharset) {
        qApp->installEventFilter(this);
    }
    ~TWindowLanguageWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::LanguageChange && watched == qApp) {
            // The language the windows showed until now, for those that kept no note of it.
            if (language_ != CurrentLang || charset_ != UiCharset) {
                previousLanguage_ = language_;
                previousCharset_ = charset_;
                language_ = CurrentLang;
                charset_ = UiCharset;
                TTableIndex::instance().forget();
                ForgetFilledEntries();
            }
            return false;
        }
        if (type != QEvent::Show && type != QEvent::LanguageChange) return false;
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) return false;
        if (type == QEvent::Show) {
            if (auto* files = qobject_cast<QFileDialog*>(window)) followInFileDialog(*files);
            // A window made before the last switch and shown only now was written in the language of then.
            if (!window->property(kShownLanguageProperty).isValid()) note(*window);
            return false;
        }
        // The main window writes its own texts from its table of components.
        if (qobject_cast<QMainWindow*>(window) != nullptr) return false;
        const QVariant shownLanguage = window->property(kShownLanguageProperty);
        const int fromLanguage = shownLanguage.isValid() ? shownLanguage.toInt() : previousLanguage_;
        const int fromCharset =
            shownLanguage.isValid() ? window->property(kShownCharsetProperty).toInt() : previousCharset_;
        if (fromLanguage != CurrentLang || fromCharset != UiCharset)
            RereadWindowTexts(*window, fromLanguage, fromCharset);
        note(*window);
        return false;
    }

private:
    static void note(QWidget& window) {
        window.setProperty(kShownLanguageProperty, static_cast<int>(CurrentLang));
        window.setProperty(kShownCharsetProperty, static_cast<int>(UiCharset));
    }

    int language_;
    int charset_;
    int previousLanguage_ = 0;
    int previousCharset_ = DefaultCharset;
};

}  // namespace

QString JoinedSentences(const QString& first, const QString& second) {
    if (first.isEmpty() || second.isEmpty()) return first + second;
    const QChar last = first.back();
    const QChar::Script script = last.script();
    const bool ideographic = script == QChar::Script_Han || script == QChar::Script_Hiragana ||
                             script == QChar::Script_Katakana || last.unicode() == 0x3002;
    if (ideographic)
        return first + (last.unicode() == 0x3002 ? QString() : QStringLiteral("\u3002")) + second;
    if (last == '.' || last == '!' || last == '?') return first + ' ' + second;
    return first + QStringLiteral(". ") + second;
}

void AnnounceLanguageChange() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(application, &changed);
    }
}

QString TextInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset) {
    if (fromLanguage < 0 || fromLanguage >= LanguageCount) return shown;
    if (std::optional<QString> entry = EntryInCurrentLanguage(shown, fromLanguage, fromCharset)) return *entry;
    // A caption of several entries, one a line ("Confirm and" / "Save all to" / "Config.csv"), or a title of
    // several ("Open file - Main tank data"): each part on its own.
    for (const QString& separator : {QStringLiteral("\n"), QStringLiteral(" - ")}) {
        if (!shown.contains(separator)) continue;
        QStringList pieces = shown.split(separator);
        for (QString& piece : pieces) piece = TextInCurrentLanguage(piece, fromLanguage, fromCharset);
        return pieces.join(separator);
    }
    return shown;
}

std::optional<QString> EntryInCurrentLanguage(const QString& shown, int fromLanguage, int fromCharset) {
    if (fromLanguage < 0 || fromLanguage >= LanguageCount) return std::nullopt;
    const TShownText parts = splitShown(shown);
    if (!holdsLetter(parts.Core)) return std::nullopt;
    const int position = TTableIndex::instance().positionOf(parts.Core, fromLanguage, fromCharset);
    if (position < 0) return std::nullopt;
    const std::string& bytes = LangTexts[CurrentLang].at(position);
    if (bytes.empty()) return shown;
    QString text = toQString(bytes, CurrentLang, UiCharset);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!parts.LineBreaks) text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!parts.AccessKey) text = withoutAccessKeys(text);
    // The entry's own closing "..." or ":" gives way to the one the window put there.
    text = text.trimmed();
    for (const QString& tail : kClosings)
        if (text.endsWith(tail) && text.size() > tail.size()) {
            text = text.left(text.size() - tail.size()).trimmed();
            break;
        }
    return parts.Lead + text + parts.Tail;
}

void RereadWindowTexts(QWidget& window, int fromLanguage, int fromCharset) {
    const auto now = [&](const QString& text) {
        return TextInCurrentLanguage(text, fromLanguage, fromCharset);
    };
    const auto reread = [&](const QString& text, const std::function<void(const QString&)>& set) {
        if (text.isEmpty()) return;
        const QString shown = now(text);
        if (shown != text) set(shown);
    };
    const auto rereadItems = [&](QTreeWidgetItem* item, const auto& self) -> void {
        if (!item->data(0, ItemIsDataRole).toBool())
            for (int column = 0; column < item->columnCount(); ++column)
                reread(item->text(column), [&](const QString& text) { item->setText(column, text); });
        for (int child = 0; child < item->childCount(); ++child) self(item->child(child), self);
    };
    if (FollowsTwinTexts(&window)) return;
    if (auto* menu = qobject_cast<QMenu*>(&window)) {
        // A window's pop-up: its items (the main window's menus are written from its table of components).
        const QWidget* owner = menu->parentWidget();
        if (owner != nullptr && qobject_cast<const QMainWindow*>(owner->window()) != nullptr) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                reread(action->text(), [&](const QString& text) { action->setText(text); });
        return;
    }
    reread(window.windowTitle(), [&](const QString& text) { window.setWindowTitle(text); });
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->window() != &window) continue;  // a window of its own follows by itself
        if (FollowsTwinTexts(widget)) continue;     // one of Qt's dialogs, written again from its twin
        reread(widget->toolTip(), [&](const QString& text) { widget->setToolTip(text); });
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->textFormat() != Qt::RichText && !label->text().contains(QLatin1Char('<')))
                reread(label->text(), [&](const QString& text) { label->setText(text); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            reread(button->text(), [&](const QString& text) { button->setText(text); });
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            reread(box->title(), [&](const QString& text) { box->setTitle(text); });
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                reread(tabs->tabText(i), [&](const QString& text) { tabs->setTabText(i, text); });
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // An editable list's entries as well (what is typed in its field stays as typed); an entry
            // marked as data keeps its text.
            for (int i = 0; i < combo->count(); ++i)
                if (!combo->itemData(i, ItemIsDataRole).toBool())
                    reread(combo->itemText(i), [&](const QString& text) { combo->setItemText(i, text); });
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* head = table->horizontalHeaderItem(c))
                    reread(head->text(), [&](const QString& text) { head->setText(text); });
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            rereadItems(tree->headerItem(), rereadItems);
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                rereadItems(tree->topLevelItem(i), rereadItems);
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                reread(list->item(i)->text(), [&](const QString& text) { list->item(i)->setText(text); });
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            // A view over a list of the window's own: its column heads (the rows are data).
            if (auto* rows = qobject_cast<QStandardItemModel*>(view->model()))
                for (int c = 0; c < rows->columnCount(); ++c)
                    if (QStandardItem* head = rows->horizontalHeaderItem(c))
                        reread(head->text(), [&](const QString& text) { head->setText(text); });
        }
    }
}

void FollowLanguageInEveryWindow(QObject* owner) {
    new TWindowLanguageWatch(owner);
}

}  // namespace qor
