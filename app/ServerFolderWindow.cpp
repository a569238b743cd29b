/*
 * Lets the user edit a numbered list of folders in a grid and stores it as a small ini text. Each
 * showing runs FormShow, which sets the texts in the current language, fills the folder column
 * from KnownFolders and then fits the widths. A click on the save button reads the grid back
 * through rows(), and SaveServerFolderIni builds the text and hands it to WriteWholeFile. Between
 * showing and saving, the grid's cells are the only place that holds the rows, so what is typed
 * there is what gets written.
 */
#include "app/ServerFolderWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/ProgramShutdown.h"
#include "app/TemplateFolders.h"
#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/FileRoadTexts.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"

namespace qor {

namespace {

constexpr int kNumberColumnWidth = 20;
constexpr int kFolderColumnWidth = 300;
constexpr int kCellMargin = 6;     // a cell's text from its left and right edges
constexpr int kTitleKey = 491;     // Label 491 "Set paths of QORServer"
constexpr int kSaveKey = 781;      // Label 781 "Save as" and "QORServer.ini" on two lines
constexpr int kSmallFontSize = 9;  // with the default character set
constexpr int kLargeFontSize = 10;
constexpr int kRowPadding = 6;

// The counterpart of encodeName in rows(): a folder is decoded for the grid here and encoded again
// there, so both must use the same pair of calls.
QString folderFileText(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

QString tableText(const std::string& text, int language) {
    QString shown = toQString(text, language, UiCharset);
    // CR LF goes first: replacing single CRs before it would turn each pair into two line feeds
    // and put an empty line into the button's text.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

}  // namespace

std::string ServerFolderIniText(const TServerFolderRows& rows, const std::string& selectedFolder,
                                const std::string& programFolder) {
    std::vector<std::string> lines{"[Path]"};
    for (int row = 0; row < kServerFolderRows; ++row)
        lines.push_back(std::to_string(row + 1) + "=" + rows[row]);
    // Both folders are mapped before the comparison, so two spellings of one mapped folder count
    // as equal. The line itself holds the selected folder as it was given.
    if (MappedFolder(selectedFolder) != MappedFolder(programFolder))
        lines.push_back("Selected=" + selectedFolder);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
    return text;
}

TWriteOutcome SaveServerFolderIni(const std::string& exeDir, const TServerFolderRows& rows,
                                  const std::string& selectedFolder) {
    // An existing file keeps its name whatever its letter case, so that the readers find this one.
    std::string file = FindFileNoCase(exeDir, kServerFolderIniName);
    // The constant's own spelling is used only when no file was found under another letter case.
    if (file.empty()) file = (std::filesystem::path(exeDir) / kServerFolderIniName).string();
    return WriteWholeFile(file, ServerFolderIniText(rows, selectedFolder, exeDir));
}

TFrmSetQORServerPath::TFrmSetQORServerPath(QWidget* owner) : QDialog(owner) {
    setObjectName("FrmSetQORServerPath");
    grid_ = new QTableWidget(kServerFolderRows, 2, this);
    grid_->setObjectName("StringGrid1");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, kNumberColumnWidth);
    grid_->setColumnWidth(1, kFolderColumnWidth);
    grid_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < kServerFolderRows; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // Enabled alone leaves out the editable and selectable flags, so the row numbers cannot be
        // typed over.
        number->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(row, 0, number);
        // Each folder cell gets its item here, because FormShow, fitToTexts and rows() use
        // item(row, 1) without a null test.
        grid_->setItem(row, 1, new QTableWidgetItem());
    }
    save_ = new QPushButton(this);
    save_->setObjectName("BitBtn1");
    close_ = new QPushButton(this);
    close_->setObjectName("BitBtn2");
    connect(save_, &QPushButton::clicked, this, &TFrmSetQORServerPath::BitBtn1Click);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(kNumberColumnWidth + kFolderColumnWidth + 60, 520);
}

void TFrmSetQORServerPath::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFrmSetQORServerPath::FormShow() {
    setWindowTitle(tableText(MessageBoxText(LangSection::Label, kTitleKey), CurrentLang));
    save_->setText(tableText(LangText(LangSection::Label, kSaveKey), CurrentLang));
    close_->setText(tableText(LangText(LangSection::Close), CurrentLang));
    // Without a KnownFolders function the list is empty and the cells keep their text. Folders
    // after the twentieth are not shown.
    const std::vector<std::string> known = KnownFolders ? KnownFolders() : std::vector<std::string>{};
    for (int row = 0; row < kServerFolderRows && row < static_cast<int>(known.size()); ++row)
        grid_->item(row, 1)->setText(folderFileText(known[row]));
    fitToTexts();
}

void TFrmSetQORServerPath::fitToTexts() {
    // The font of the language's character set, and a folder column as wide as its widest folder in it.
    QFont font = this->font();
    font.setPointSize(UiCharset == DefaultCharset ? kSmallFontSize : kLargeFontSize);
    // The font is set before anything is measured, since fontMetrics() below is that of the
    // dialog's current font.
    setFont(font);
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
    // The default width is the lower limit. A widest text of 400 pixels gives 400 + 2 * 6 = 412,
    // while one of 200 leaves the column at 300.
    int folderWidth = kFolderColumnWidth;
    for (int row = 0; row < kServerFolderRows; ++row)
        folderWidth = std::max(
            folderWidth, fontMetrics().horizontalAdvance(grid_->item(row, 1)->text()) + 2 * kCellMargin);
    grid_->setColumnWidth(1, folderWidth);
    // The scroll bar's width is counted in, so that it does not cover the end of the widest
    // folder.
    const int gridWidth = kNumberColumnWidth + folderWidth + 2 * grid_->frameWidth() +
                          grid_->verticalScrollBar()->sizeHint().width();
    grid_->setMinimumWidth(gridWidth);
    // The layout is brought up to date first, so that minimumSizeHint() below reckons with the
    // grid's new minimum width. The window only grows here; one the user made wider keeps its
    // width.
    layout()->activate();
    if (width() < minimumSizeHint().width()) resize(minimumSizeHint().width(), height());
}

TServerFolderRows TFrmSetQORServerPath::rows() const {
    TServerFolderRows rows;
    for (int row = 0; row < kServerFolderRows; ++row)
        rows[row] = QFile::encodeName(grid_->item(row, 1)->text()).toStdString();
    return rows;
}

void TFrmSetQORServerPath::BitBtn1Click() {
    grid_->setCurrentIndex(QModelIndex());  // a cell being edited gives its text to the grid first
    // A folder that takes no file or a full disk is told, and the dialog stays open with the rows typed.
    const TWriteOutcome saved = SaveServerFolderIni(ExeDir, rows(), ServerDir);
    if (!saved.ok()) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0),
                       FileWriteMessage(saved), TMessageIcon::Warning);
        return;
    }
    // Called after the file is written and before the dialog closes, so the listener can already
    // read the new file.
    if (Saved) Saved();
    accept();
}

}  // namespace qor
