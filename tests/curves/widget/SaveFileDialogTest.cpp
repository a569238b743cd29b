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
#include "main/WaitFor.h"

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
        dialog.setEndingAlwaysAdded();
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
    const QString ending = FilterEnding(QStringLiteral("(*.csv) (*.csv)"));
    for (const char* typed :
         {"/plant/grid", "/plant/grid.csv", "/plant/grid.v2", "/plant/coil 12.5", "/plant/2026.12.15"}) {
        const QString asked = WithEnding(QString::fromUtf8(typed), ending, true);
        EXPECT_EQ(CsvFileName(SaveFileNameBytes(asked)), SaveFileNameBytes(asked)) << typed;
    }
}

}  // namespace
}  // namespace qor
