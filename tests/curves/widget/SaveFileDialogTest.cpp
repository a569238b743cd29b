// The save dialog adds the chosen filter's ending to a name typed that does not end with it before it asks
// anything, so that its question whether to replace a file is asked of the file that will be written, and
// the file is listed by the open dialog of its kind.
#include "curves/SaveFileDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "curves/statistics/StatGridText.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/FileDialogTexts.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

TEST(SaveFileDialog, TheFiltersEndingIsAddedToANameTypedWithoutIt) {
    struct TEndingCase {
        const char* Filter;
        const char* Typed;
        const char* Taken;
    };
    const TEndingCase cases[] = {
        {"(*.csv) (*.csv)", "/plant/grid", "/plant/grid.csv"},
        {"Screens (*.dmc)", "/plant.v2/meters", "/plant.v2/meters.dmc"},
        {"Word (*.docx *.doc)", "/plant/report", "/plant/report.docx"},
        {"Word (*.docx *.doc)", "/plant/report.DOC", "/plant/report.DOC"},  // any ending of the kind, any case
        {"CSV files (*.csv)", "/plant/plant.v2", "/plant/plant.v2.csv"},     // a dot is no ending of the kind
        {"CSV files (*.csv)", "/plant/grid.txt", "/plant/grid.txt.csv"},
        {"CSV files (*.csv)", "/plant/grid.csv", "/plant/grid.csv"},
        {"CSV files (*.csv)", "/plant/", "/plant/"},
        {"All files (*)", "/plant/grid", "/plant/grid"},
        {"All files (*.*)", "/plant/grid", "/plant/grid"},
    };
    for (const TEndingCase& c : cases)
        EXPECT_EQ(WithEnding(QString::fromUtf8(c.Typed), FilterEndings(QString::fromUtf8(c.Filter))).toStdString(),
                  c.Taken)
            << c.Filter << " " << c.Typed;
}

// Names as they come from a hand or a paste: a dot typed at the end, a blank after the ending, nothing
// before the ending. None of them may become a second ending ("plant..csv", "plant.csv .csv") or a hidden
// file (".csv") that the kind's own open dialog does not list.
TEST(SaveFileDialog, ANameTypedWithADotOrBlankAtItsEndTakesTheEndingOnce) {
    InitLanguageTexts();
    CurrentLang = 0;
    const QStringList csv = FilterEndings(QStringLiteral("CSV files (*.csv)"));
    const std::pair<const char*, const char*> cases[] = {
        {"/plant/plant.", "/plant/plant.csv"},
        {"/plant/plant.csv ", "/plant/plant.csv"},
        {"/plant/plant ", "/plant/plant.csv"},
    };
    for (const auto& [typed, taken] : cases)
        EXPECT_EQ(WithEnding(QString::fromUtf8(typed), csv).toStdString(), taken) << '"' << typed << '"';
    EXPECT_EQ(WithEnding(QStringLiteral("/plant/.csv"), csv), QStringLiteral("/plant/") + UntitledFileName() + ".csv");
}

// The dialog proposes the untitled name of the shown language as a window makes it (a folder, a filter);
// a window's own name replaces it.
TEST(SaveFileDialog, ProposesTheUntitledNameOfTheShownLanguage) {
    InitLanguageTexts();
    qortest::ScratchDir folder;
    for (const int16_t language : {int16_t{0}, int16_t{2}}) {
        CurrentLang = language;
        TSaveFileDialog dialog(nullptr, QStringLiteral("Save config as"));
        dialog.setDirectory(QString::fromStdString(folder.path().string()));
        dialog.setNameFilter(FileKindFilter({"csv"}));
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameEdit, nullptr);
        EXPECT_EQ(nameEdit->text(), UntitledFileName()) << language;
        dialog.selectFile(QStringLiteral("coil 12"));
        EXPECT_EQ(nameEdit->text(), QStringLiteral("coil 12")) << language;
    }
    EXPECT_EQ(UntitledFileName(), QString::fromUtf8("未命名"));
    CurrentLang = 0;
}

// The whole road in Qt's own dialog: a name typed without the filter's ending ("grid", or "grid.v2" with a
// dot of its own) over an existing file with it asks whether to replace that file (answered No here, so the
// dialog stays open, nothing is taken and the file keeps its bytes).
TEST(SaveFileDialog, ANameTypedWithoutItsEndingIsAskedAboutAsTheFileThatWillBeWritten) {
    for (const char* typed : {"grid", "grid.v2"}) {
        const std::string written = std::string(typed) + ".csv";
        qortest::ScratchDir folder;
        qortest::writeText(folder.file(written), "keep me");
        TSaveFileDialog dialog(nullptr, QStringLiteral("Export grid"));
        dialog.setNameFilter(QStringLiteral("(*.csv) (*.csv)"));
        dialog.setDirectory(QString::fromStdString(folder.path().string()));
        dialog.show();
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameEdit, nullptr);
        // As typed by the user, in the name field with the focus (Qt's selectFile leaves such a field alone).
        dialog.activateWindow();
        ASSERT_TRUE(qortest::WaitFor([&dialog] { return dialog.isActiveWindow(); }));
        nameEdit->setFocus();
        ASSERT_TRUE(nameEdit->hasFocus());
        nameEdit->setText(QString::fromUtf8(typed));

        QString asked;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            asked = box->text();
            answer.stop();
            box->reject();
        });
        answer.start(10);
        dialog.accept();
        EXPECT_TRUE(asked.contains(QString::fromStdString(written))) << typed << ": " << asked.toStdString();
        EXPECT_EQ(dialog.result(), 0) << typed;
        EXPECT_EQ(qortest::readText(folder.file(written)), "keep me") << typed;
    }
}

// The name asked about is the name the grid export writes, for names with dots of their own too (plants
// name files by date or coil).
TEST(SaveFileDialog, TheNameAskedAboutIsTheNameTheGridExportWrites) {
    const QStringList endings = FilterEndings(QStringLiteral("(*.csv) (*.csv)"));
    for (const char* typed :
         {"/plant/grid", "/plant/grid.csv", "/plant/grid.v2", "/plant/coil 12.5", "/plant/2026.12.15"}) {
        const QString asked = WithEnding(QString::fromUtf8(typed), endings);
        EXPECT_EQ(CsvFileName(SaveFileNameBytes(asked)), SaveFileNameBytes(asked)) << typed;
    }
}

}  // namespace
}  // namespace qor
