// The save dialog adds the chosen filter's ending to a name typed without one before it asks anything, so
// that its question whether to replace a file is asked of the file that will be written.
#include "curves/SaveFileDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "curves/statistics/StatGridText.h"
#include "main/TestSupport.h"

namespace qor {
namespace {

TEST(SaveFileDialog, TheFiltersEndingIsAddedToANameTypedWithoutOne) {
    struct TEndingCase {
        const char* Filter;
        const char* Typed;
        const char* Taken;
    };
    const TEndingCase cases[] = {
        {"(*.csv) (*.csv)", "/plant/grid", "/plant/grid.csv"},
        {"Screens (*.dmc)", "/plant.v2/meters", "/plant.v2/meters.dmc"},
        {"Word (*.docx *.doc)", "/plant/report", "/plant/report.docx"},
        {"(*.csv) (*.csv)", "/plant/grid.txt", "/plant/grid.txt"},  // an ending of its own is kept
        {"All files (*)", "/plant/grid", "/plant/grid"},
        {"All files (*.*)", "/plant/grid", "/plant/grid"},
    };
    for (const TEndingCase& c : cases)
        EXPECT_EQ(WithEnding(QString::fromUtf8(c.Typed), FilterEnding(QString::fromUtf8(c.Filter))).toStdString(),
                  c.Taken)
            << c.Filter << " " << c.Typed;
}

// The whole road in Qt's own dialog: "grid" typed over an existing grid.csv asks whether to replace grid.csv
// (answered No here, so the dialog stays open and nothing is taken).
TEST(SaveFileDialog, ANameTypedWithoutItsEndingIsAskedAboutAsTheFileThatWillBeWritten) {
    qortest::ScratchDir folder;
    qortest::writeText(folder.file("grid.csv"), "keep me");
    TSaveFileDialog dialog(nullptr, QStringLiteral("Export grid"));
    dialog.setNameFilter(QStringLiteral("(*.csv) (*.csv)"));
    dialog.setDirectory(QString::fromStdString(folder.path().string()));
    dialog.show();
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    nameEdit->setText(QStringLiteral("grid"));
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    EXPECT_TRUE(dialog.selectedFiles().front().endsWith(QStringLiteral("/grid.csv")))
        << dialog.selectedFiles().front().toStdString();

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
    EXPECT_TRUE(asked.contains(QStringLiteral("grid.csv"))) << asked.toStdString();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(qortest::readText(folder.file("grid.csv")), "keep me");
}

// Found by the attack (open): a name with a dot of its own ("grid.v2", "coil 12.5", "2026.12.15") keeps no
// filter ending in the dialog, so Qt asks whether to replace "grid.v2", and the statistics grid's export then
// adds ".csv" after every question: an existing grid.v2.csv is replaced without being asked about, and the
// held-file check judged another name. The digital meters' save (ScreenSavePath) and the Word reports
// (WithReportExtension) add their endings the same way. Enabled once the name the dialog asks about is the
// name the window writes.
TEST(SaveFileDialog, DISABLED_TheNameAskedAboutIsTheNameTheGridExportWrites) {
    const QString ending = FilterEnding(QStringLiteral("(*.csv) (*.csv)"));
    for (const char* typed :
         {"/plant/grid", "/plant/grid.csv", "/plant/grid.v2", "/plant/coil 12.5", "/plant/2026.12.15"}) {
        const QString asked = WithEnding(QString::fromUtf8(typed), ending);
        EXPECT_EQ(CsvFileName(SaveFileNameBytes(asked)), SaveFileNameBytes(asked)) << typed;
    }
}

}  // namespace
}  // namespace qor
