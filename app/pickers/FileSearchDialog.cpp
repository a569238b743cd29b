/*
 * Builds the window that looks for data files by name parts and kind below a folder. The search
 * button, a kind's radio button, the folder edit, the popup action and a recorder day all lead to
 * one search method, which reads the widgets, makes a query and passes it to a replaceable
 * function; its rows and their count are then shown. Texts are set at each show instead of at
 * construction, so a window kept between openings follows the language in use. The folder is saved
 * to the client settings on leaving and read back at the next show.
 */
#include "app/pickers/FileSearchDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <filesystem>

#include "app/WorkProgressDialog.h"
#include "app/pickers/DatePickers.h"
#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/dialogs/DialogSupport.h"
#include "model/ClientSettings.h"
#include "model/DateTime.h"
#include "model/SystemSettings.h"
#include "platform/PlatformPaths.h"

namespace qor {

namespace {

using S = LangSection;

// Gives the edit's text as bytes in the system's file name encoding, so that non-ASCII folders and
// conditions reach the query in the form paths have on disk.
std::string searchEditText(const QLineEdit* edit) {
    return QFile::encodeName(edit->text()).toStdString();
}

}  // namespace

TFormFileSearch::TFormFileSearch(QWidget* parent) : TFilePickerBase(parent, "FormFileSearch", true) {
    OkButton->setObjectName("Button2");
    CancelButton->setObjectName("Button3");
    auto* grid = new QGridLayout;
    conditionsA_ = new QLabel(this);
    conditionsB_ = new QLabel(this);
    grid->addWidget(conditionsA_, 0, 0);
    grid->addWidget(conditionsB_, 1, 0);
    // Three conditions to a row, right of the row's label: index 4 lands in row 1, column 2.
    for (size_t i = 0; i < Conditions.size(); ++i) {
        Conditions[i] = new QLineEdit(this);
        Conditions[i]->setObjectName(QStringLiteral("Condition%1").arg(i + 1));
        grid->addWidget(Conditions[i], static_cast<int>(i / 3), 1 + static_cast<int>(i % 3));
    }
    // A kind's index is its value too, since Search casts it to TDataFileKind; reordering the
    // buttons would change what is searched for.
    for (size_t i = 0; i < Kinds.size(); ++i) {
        Kinds[i] = new QRadioButton(this);
        Kinds[i]->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        grid->addWidget(Kinds[i], 2, static_cast<int>(i));
        connect(Kinds[i], &QRadioButton::clicked, this, [this] { Search(); });
    }
    // setChecked emits toggled but not clicked, so this default starts no search while the window
    // is still being built.
    Kinds[2]->setChecked(true);
    CheckBox3 = new QCheckBox(this);
    CheckBox3->setObjectName("CheckBox3");
    CheckBox3->setChecked(true);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName("BitBtn1");
    recorderDay_ = new QPushButton(this);
    recorderDay_->setObjectName("Image4");
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName("Label2");
    limit_ = new QLabel(QStringLiteral("<=%1").arg(kSearchHitLimit), this);
    limit_->setObjectName("Label1");
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, Label2, limit_, CheckBox3, recorderDay_})
        row->addWidget(w);
    row->addStretch();
    grid->addLayout(row, 3, 0, 1, 4);
    controls()->addLayout(grid);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { Search(); });
    connect(recorderDay_, &QPushButton::clicked, this, [this] {
        TFormDate& dialog = RecorderDateDialog(this);
        if (dialog.exec() == QDialog::Accepted) SearchRecorderDay(dialog.SelectedDate());
    });
    ChainEnter(Edit1, nullptr, [this] { Search(); });
    // The last condition hands on to the search button; the cast gives both branches of the
    // conditional a common pointer type.
    for (size_t i = 0; i < Conditions.size(); ++i)
        ChainEnter(Conditions[i],
                   i + 1 < Conditions.size() ? static_cast<QWidget*>(Conditions[i + 1]) : BitBtn1);
    QAction* search = listPopup()->addAction(QString(), this, [this] {
        SetRows({});
        Label2->setText(QStringLiteral("0"));
        Search();
    });
    search->setObjectName("Search1");
    RunSearch = [this](const TFileSearchQuery& query) {
        TWorkProgress progress;
        std::vector<TFoundFile> rows;
        // The walk writes into the local rows by reference, so this call must not return before
        // the walk has ended.
        RunWithProgressDialog(this, TableText(S::Label, 938, "Searching data files..."), progress,
                              [&] { rows = SearchDataFiles(query, &progress); });
        return rows;
    };
}

void TFormFileSearch::showEvent(QShowEvent* event) {
    applyCommonTexts();
    QFont font = this->font();
    font.setPointSize(ClientSettings.TreeFontSize);
    ShellTreeView1->setFont(font);
    OkButton->setText(TableText(S::Confirm, 0, "Ok"));
    CheckBox3->setText(TableText(S::Label, 568, "Append files on multiselect"));
    BitBtn1->setText(TableText(S::Label, 935, "Search"));
    BitBtn1->setToolTip(TableText(S::Label, 567, "Search data files"));
    recorderDay_->setText(TableText(S::Message, 92, "Select date") + "...");
    conditionsA_->setText(TableText(S::Label, 931, "Name contains (all of)"));
    conditionsB_->setText(TableText(S::Label, 932, "or name contains (all of)"));
    // Language keys and fallback texts run parallel to Kinds, index by index.
    static constexpr int kKindKeys[3] = {925, 926, 927};
    static constexpr const char* kKindTexts[3] = {"Time data files", "Length data files", "All data files"};
    for (size_t i = 0; i < Kinds.size(); ++i)
        Kinds[i]->setText(TableText(S::Label, kKindKeys[i], kKindTexts[i]));
    // The popup's action has no member of its own, so it is found again by the object name given
    // in the constructor.
    for (QAction* action : findChildren<QAction*>())
        if (action->objectName() == "Search1") action->setText(TableText(S::Label, 935, "Search"));
    std::error_code error;
    const std::string& last = ClientSettings.SearchDialogFolder;
    // The error_code overload makes an unreachable folder count as no directory instead of
    // throwing; the program folder then takes its place.
    SelectFolder(!last.empty() && std::filesystem::is_directory(last, error) ? last : ProgramFolder());
    Conditions[0]->setFocus();
    TFilePickerBase::showEvent(event);
}

void TFormFileSearch::folderChanged(const std::string&) {
    // The folder only goes to the search's edit; the list keeps its rows.
}

// Clears the old rows first, so that they never stand beside changed conditions while the walk
// runs. RunSearch blocks until its rows are there, and the count is taken from the list
// afterwards.
void TFormFileSearch::Search() {
    SetRows({});
    std::array<std::string, 6> texts;
    for (size_t i = 0; i < Conditions.size(); ++i) texts[i] = searchEditText(Conditions[i]);
    int kind = 2;
    for (size_t i = 0; i < Kinds.size(); ++i)
        if (Kinds[i]->isChecked()) kind = static_cast<int>(i);
    const TFileSearchQuery query =
        MakeFileSearchQuery(searchEditText(Edit1), texts, static_cast<TDataFileKind>(kind));
    // A folder of at most one character, such as an empty one or the root "/", is not searched;
    // the list stays empty.
    if (query.Folder.size() <= 1) return;
    SetRows(RunSearch(query));
    Label2->setText(QString::number(RowCount()));
}

// Works through the folder edit, because Search reads the folder from there; the conditions and
// the kind stay in force. 5 March 2024 gives the share followed by "/2024/2024-03-05", month and
// day padded to two digits.
void TFormFileSearch::SearchRecorderDay(double date) {
    const TDateTimeParts parts = DecodeDateTime(date);
    const QString day = QStringLiteral("%1-%2-%3")
                            .arg(parts.year, 4, 10, QLatin1Char('0'))
                            .arg(parts.month, 2, 10, QLatin1Char('0'))
                            .arg(parts.day, 2, 10, QLatin1Char('0'));
    const std::string share = mapWindowsPath(ClientSettings.RecorderShare);
    Edit1->setText(QFile::decodeName(QByteArray::fromStdString(share)) + "/" + QString::number(parts.year) +
                   "/" + day);
    Search();
}

// QDialog's accept and reject both pass through here, so the folder is remembered after a cancel
// as well.
void TFormFileSearch::done(int result) {
    ClientSettings.SearchDialogFolder = SelectedFolder();
    TFilePickerBase::done(result);
}

void TFormFileSearch::closeEvent(QCloseEvent* event) {
    ClientSettings.SearchDialogFolder = SelectedFolder();
    TFilePickerBase::closeEvent(event);
}

}  // namespace qor
