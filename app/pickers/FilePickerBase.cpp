/*
 * Builds a dialog in which the user chooses a folder in a tree, marks files in a list and gathers
 * their paths in a text box. A new current folder in the tree fills the path field and calls
 * folderChanged, which a subclass implements; SetRows puts files into the one model that the
 * report and icon views share. AddMarkedRows merges the marked rows into Memo1, whose text is the
 * store of the picked list, and PickedFiles reads it back. The constructor leaves captions empty;
 * applyCommonTexts supplies them and finds the menu actions by object name.
 */
#include "app/pickers/FilePickerBase.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/dialogs/DialogSupport.h"
#include "model/TextFields.h"
#include "platform/DialogKeys.h"
#include "platform/MenuSkin.h"

namespace qor {

namespace {

using S = LangSection;
// Carries the file's full path on the first column's item, so picking does not depend on whether
// the caption shows the name or the path.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kReportStyle = 2;

QString pickerPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The folder tree shows folders only, while its model asks the icon and the type of every file of each
// folder it lists, and again at every change in that folder (a busy temporary folder changes many times a
// second): a look into the MIME database each. The files it never shows are given none; folders get what
// the model's own kind of provider gives. Never freed: a model's gatherer thread may ask to its end.
template <typename TProvider>
class TFolderTreeIcons : public TProvider {
public:
    using TProvider::icon;
    // The using line above keeps the base's other icon overload visible, which this override would
    // otherwise hide.
    QIcon icon(const QFileInfo& info) const override { return info.isDir() ? TProvider::icon(info) : QIcon(); }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? TProvider::type(info) : QString();
    }
};

// Picks the replacement by the kind of provider the model came with, so folders keep their usual
// icons. Both objects are built at the first call and shared by later dialogs.
QAbstractFileIconProvider* folderTreeIcons(const QAbstractFileIconProvider* modelsOwn) {
    static auto* const widgetIcons = new TFolderTreeIcons<QFileIconProvider>;
    static auto* const plainIcons = new TFolderTreeIcons<QAbstractFileIconProvider>;
    if (dynamic_cast<const QFileIconProvider*>(modelsOwn) != nullptr) return widgetIcons;
    return plainIcons;
}

std::string pickerPathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TFilePickerBase::TFilePickerBase(QWidget* parent, const char* objectName, bool fullPathCaptions)
    : QDialog(parent), fullPathCaptions_(fullPathCaptions) {
    setObjectName(objectName);
    resize(900, 600);
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    outer->addWidget(split, 1);

    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    styleButton_ = new QToolButton(left);
    styleButton_->setObjectName("ViewStyleButton");
    styleButton_->setPopupMode(QToolButton::InstantPopup);
    upButton_ = new QToolButton(left);
    upButton_->setObjectName("FolderUpButton");
    upButton_->setArrowType(Qt::UpArrow);
    tools->addWidget(styleButton_);
    tools->addWidget(upButton_);
    tools->addStretch();
    leftLayout->addLayout(tools);
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The provider has to be in place before setRootPath, which starts the listing that asks for
    // icons and types.
    folders_->setIconProvider(folderTreeIcons(folders_->iconProvider()));
    folders_->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(left);
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) ShellTreeView1->hideColumn(column);
    ShellTreeView1->header()->hide();
    leftLayout->addWidget(ShellTreeView1);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit(right);
    Edit1->setObjectName("Edit1");
    Edit1->installEventFilter(this);
    rightLayout->addWidget(Edit1);
    controls_ = new QVBoxLayout;
    rightLayout->addLayout(controls_);
    rows_ = new QStandardItemModel(0, 3, this);
    views_ = new QStackedWidget(right);
    report_ = new QTreeView(views_);
    report_->setObjectName("ListView1");
    report_->setRootIsDecorated(false);
    icons_ = new QListView(views_);
    icons_->setObjectName("ListView1Icons");
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
        // Both views show the same rows_, but setModel gives each a selection model of its own: a
        // row marked in the report is not marked in the icon view. The methods that set or read
        // marks therefore go through currentView().
        view->setModel(rows_);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // selectedRows() reports a row when all its columns are selected, so the views select
        // whole rows; with single cells marked, markedRows() would come back empty.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in viewport coordinates, hence the mapping through viewport() and
        // not through the view itself.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { listPopup_->popup(view->viewport()->mapToGlobal(at)); });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { addAndClose(); });
        views_->addWidget(view);
    }
    // A tree view's header is not clickable by default, and without this sectionClicked would not
    // be emitted.
    report_->header()->setSectionsClickable(true);
    connect(report_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
    views_->setCurrentWidget(report_);
    rightLayout->addWidget(views_, 1);
    split->setStretchFactor(1, 2);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(120);
    outer->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button4 = new QPushButton(this);
    OkButton = new QPushButton(this);
    CancelButton = new QPushButton(this);
    Button1->setObjectName("Button1");
    Button4->setObjectName("Button4");
    buttons->addWidget(Button1);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    SetDefaultButton(OkButton);
    outer->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { AddMarkedRows(); });
    connect(Button4, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    connect(OkButton, &QPushButton::clicked, this, [this] { addAndClose(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    listPopup_ = new QMenu(this);
    // The object names given to these actions are the keys by which applyCommonTexts finds them; a
    // renamed action would stay without a caption.
    listPopup_->addAction(QString(), this, [this] { AddMarkedRows(); })->setObjectName("Add1");
    listPopup_->addAction(QString(), this, [this] { addAndClose(); })->setObjectName("Ok1");
    listPopup_->addSeparator();
    stylePopup_ = new QMenu(this);
    auto* styles = new QActionGroup(this);
    static constexpr const char* kStyleNames[4] = {"Icon1", "List1", "Report1", "Smallicon1"};
    // One QAction per style sits in both the button's menu and the list's popup, so the check mark
    // agrees in both, and the exclusive group unchecks the previous style. The index is the value
    // SetViewStyle takes, so the order of the names matters.
    for (int style = 0; style < 4; ++style) {
        QAction* item = stylePopup_->addAction(QString(), this, [this, style] { SetViewStyle(style); });
        item->setObjectName(kStyleNames[style]);
        item->setCheckable(true);
        item->setChecked(style == kReportStyle);
        styles->addAction(item);
        listPopup_->addAction(item);
    }
    listPopup_->addSeparator();
    listPopup_->addAction(QString(), this, [this] { MarkAllRows(); })->setObjectName("Selectall1");
    listPopup_->addAction(QString(), this, [this] { folderChanged(SelectedFolder()); })
        ->setObjectName("Refresh1");
    styleButton_->setMenu(stylePopup_);
    connect(upButton_, &QToolButton::clicked, this, [this] {
        const QModelIndex parent = ShellTreeView1->currentIndex().parent();
        if (parent.isValid()) ShellTreeView1->setCurrentIndex(parent);
    });
    // Runs when the current folder changes, by a click or through SelectFolder, but not when the
    // same folder is set again. It calls the pure virtual folderChanged, so no folder may be
    // selected before the subclass is constructed.
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                const std::string folder = pickerPathBytes(folders_->filePath(current));
                Edit1->setText(pickerPath(folder));
                folderChanged(folder);
            });
    SkinWindowMenus(this, xcPopupMenu);
}

void TFilePickerBase::applyCommonTexts() {
    ApplyDialogFont(*this);
    rows_->setHorizontalHeaderLabels({TableText(S::Label, 37, "Name"), TableText(S::Label, 539, "Size"),
                                      TableText(S::Label, 540, "Modification time")});
    report_->setColumnWidth(0, fullPathCaptions_ ? 600 : 300);
    report_->setColumnWidth(1, 80);
    report_->setColumnWidth(2, 130);
    Button1->setText(TableText(S::Label, 536, "Add"));
    Button4->setText(TableText(S::Label, 537, "Clear"));
    OkButton->setText(TableText(S::Confirm, 0, "Ok"));
    CancelButton->setText(TableText(S::Cancel, 0, "&Cancel"));
    const std::pair<const char*, QString> items[] = {{"Add1", TableText(S::Label, 536, "Add")},
                                                     {"Ok1", TableText(S::Confirm, 0, "Ok")},
                                                     {"Icon1", TableText(S::Label, 541, "Icon")},
                                                     {"List1", TableText(S::Label, 542, "List")},
                                                     {"Report1", TableText(S::Label, 543, "Report")},
                                                     {"Smallicon1", TableText(S::Label, 544, "Small icon")},
                                                     {"Selectall1", TableText(S::Label, 569, "Select all")},
                                                     {"Refresh1", TableText(S::Label, 768, "Refresh")}};
    // The search is recursive and so reaches the actions inside the menus. Separators and actions
    // under other names match no entry and stay as they are.
    for (QAction* action : findChildren<QAction*>())
        for (const auto& [name, text] : items)
            if (action->objectName() == name) action->setText(text);
    styleButton_->setText(TableText(S::Label, 934, "View"));
    upButton_->setToolTip(TableText(S::Label, 933, "Up"));
}

// Replaces the list and with it the marks, while the picked list in Memo1 stays. removeRows keeps
// the header labels, which clear() would drop too.
void TFilePickerBase::SetRows(const std::vector<TFoundFile>& rows) {
    rows_->removeRows(0, rows_->rowCount());
    for (const TFoundFile& file : rows) {
        const QString path = pickerPath(file.Path);
        auto* caption = new QStandardItem(fullPathCaptions_ ? path : pickerPath(file.Name));
        caption->setData(path, kPathRole);
        auto* size = new QStandardItem(QString::number(file.Size));
        // The UTC seconds are shown in local time.
        auto* time = new QStandardItem(
            QDateTime::fromSecsSinceEpoch(file.ModifiedSec).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        rows_->appendRow({caption, size, time});
    }
}

int TFilePickerBase::RowCount() const {
    return rows_->rowCount();
}

std::string TFilePickerBase::SelectedFolder() const {
    const QModelIndex current = ShellTreeView1->currentIndex();
    return current.isValid() ? pickerPathBytes(folders_->filePath(current)) : std::string();
}

// cleanPath drops a trailing slash, so "/data/" compares equal to the tree's "/data"; a relative
// path is resolved against the process's current directory. The comparison at the end also gives
// false when the folder exists but the tree did not take it.
bool TFilePickerBase::OpenTypedFolder() {
    const QString typed = QDir::cleanPath(Edit1->text().trimmed());
    if (typed.isEmpty() || !QFileInfo(typed).isDir()) return false;
    const std::string folder = pickerPathBytes(QFileInfo(typed).absoluteFilePath());
    if (folder == SelectedFolder())
        folderChanged(folder);  // listed anew: the tree's choice does not change
    else
        SelectFolder(folder);
    return SelectedFolder() == folder;
}

bool TFilePickerBase::eventFilter(QObject* watched, QEvent* event) {
    // Both Return and the keypad's Enter are consumed even when the path is refused, so a typing
    // error gives a beep and leaves the dialog open.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!OpenTypedFolder()) QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Setting the current index sets off the currentChanged connection, which fills Edit1 and calls
// folderChanged. A path the model has no index for changes nothing.
void TFilePickerBase::SelectFolder(const std::string& folder) {
    const QModelIndex index = folders_->index(pickerPath(folder));
    if (!index.isValid()) return;
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
}

// The cast relies on views_ holding just the two item views the constructor adds; a page of
// another type would break it.
QAbstractItemView* TFilePickerBase::currentView() const {
    return static_cast<QAbstractItemView*>(views_->currentWidget());
}

void TFilePickerBase::MarkAllRows() {
    currentView()->selectAll();
}

// Select without Clear adds to the existing marks, and Rows covers the row's other columns, which
// selectedRows() needs.
void TFilePickerBase::MarkRow(int row) {
    currentView()->selectionModel()->select(rows_->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<int> TFilePickerBase::markedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : currentView()->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no list order. Sorted, the rows are added from top to bottom,
    // so the line limit cuts off the lowest ones.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TFilePickerBase::MarkedRowCount() const {
    return static_cast<int>(markedRows().size());
}

// Reads the picked list back from Memo1, merges the marked paths and writes the text anew. With 98
// lines picked and 5 new rows marked, the first 2 are added and 3 are left out, yet the marks of
// all 5 are cleared. Because of that clearing, OK right after Add finds nothing more to add.
void TFilePickerBase::AddMarkedRows() {
    std::vector<std::string> candidates;
    for (int row : markedRows())
        candidates.push_back(pickerPathBytes(rows_->item(row, 0)->data(kPathRole).toString()));
    currentView()->clearSelection();
    std::vector<std::string> lines = PickedFiles();
    AddToPickedList(lines, candidates);
    QStringList text;
    for (const std::string& line : lines) text << pickerPath(line);
    Memo1->setPlainText(text.join('\n'));
}

std::vector<std::string> TFilePickerBase::PickedFiles() const {
    std::vector<std::string> lines;
    // Skipping empty parts makes an empty box give no entries instead of one empty path.
    for (const QString& line : Memo1->toPlainText().split('\n', Qt::SkipEmptyParts))
        lines.push_back(pickerPathBytes(line));
    return lines;
}

// The marks are added before accept(), so PickedFiles() is complete when the dialog returns. With
// nothing marked, the lines gathered earlier are the result.
void TFilePickerBase::addAndClose() {
    AddMarkedRows();
    accept();
}

// Takes the rows out of the model, sorts them by their shown texts and puts them back, which loses
// the marks. The direction flag is no member of this class and flips at every call whatever the
// column, so a first click on another column also runs opposite to the last sort.
void TFilePickerBase::SortByColumn(int column) {
    struct TSortRow {
        TListItemTexts Texts;
        QList<QStandardItem*> Items;
    };
    std::vector<TSortRow> sorted;
    while (rows_->rowCount() > 0) {
        // takeRow hands the items over without deleting them, so a row must return through
        // appendRow or its items would leak. The indexes 0 to 2 rely on the three items SetRows
        // creates.
        QList<QStandardItem*> items = rows_->takeRow(0);
        TListItemTexts texts{items[0]->text().toStdString(),
                             {items[1]->text().toStdString(), items[2]->text().toStdString()}};
        sorted.push_back({std::move(texts), std::move(items)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [column](const TSortRow& a, const TSortRow& b) {
        return CompareListViewItems(a.Texts, b.Texts, column) < 0;
    });
    for (TSortRow& row : sorted) rows_->appendRow(row.Items);
    ListSortAscending = !ListSortAscending;
}

// The one icons_ view serves styles 0, 1 and 3, so mode, icon size, flow and wrapping are set anew
// at each switch to it; a property left out would keep the previous style's value. Style 1 fills
// columns from top to bottom, style 0 fills rows from the left.
void TFilePickerBase::SetViewStyle(int style) {
    if (style == kReportStyle) {
        views_->setCurrentWidget(report_);
        return;
    }
    icons_->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    icons_->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    icons_->setFlow(style == 1 ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(style != 3);
    views_->setCurrentWidget(icons_);
}

}  // namespace qor
