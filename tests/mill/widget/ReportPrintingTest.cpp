// Printing a report through LibreOffice, with a stand-in soffice on the PATH: it gets a profile of its
// own and the document, and a print-only report's temporary copy is gone once it has ended.
#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "main/FakePrograms.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "mill/WordReport.h"

namespace qor {
namespace {

TEST(ReportPrinting, LibreOfficePrintsTheTemporaryCopyWhichIsThenRemoved) {
    qortest::ScratchDir dir;
    std::string error;
    TWordReport report;
    report.TemplatePath = dir.file("Report.docx");
    ASSERT_TRUE(WriteDocxPackage(report.TemplatePath, "<w:p><w:r><w:t>&amp;X</w:t></w:r></w:p>", error))
        << error;
    report.Replacements = {{"&X", "filled"}};
    report.Save = false;
    report.Print = true;
    WordReportHooks.AskSaveName = [&](const std::string&, const std::string&, const std::string&) {
        return dir.file("printed");
    };
    WordReportHooks.PrinterName = [] { return std::string("Plant PDF"); };

    qortest::FakePrograms programs;
    const std::string seen = dir.file("seen");
    // The stand-in notes whether the document was there when it ran.
    programs.add("soffice", 0,
                 "for a; do last=\"$a\"; done\n[ -f \"$last\" ] && echo present > '" + seen + "'\n");
    ASSERT_EQ(RunWordReport(report), TReportOutcome::Written);
    WordReportHooks = TWordReportHooks();

    // The temporary copy (the last argument) and the profile go once the stand-in has ended.
    qortest::WaitFor([&] { return std::filesystem::exists(seen); });
    const QStringList arguments =
        QString::fromStdString(programs.lastArguments("soffice")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 4) << arguments.join(' ').toStdString();
    const QString profilePrefix = QStringLiteral("-env:UserInstallation=");
    ASSERT_TRUE(arguments[0].startsWith(profilePrefix)) << arguments[0].toStdString();
    EXPECT_EQ(arguments[1], "--headless");
    EXPECT_EQ(arguments[2], "-p");
    const std::filesystem::path copyFolder = std::filesystem::path(arguments[3].toStdString()).parent_path();
    const std::filesystem::path profile =
        QUrl(arguments[0].mid(profilePrefix.size())).toLocalFile().toStdString();
    EXPECT_NE(copyFolder, dir.path());
    qortest::WaitFor(
        [&] { return !std::filesystem::exists(copyFolder) && !std::filesystem::exists(profile); });
    EXPECT_FALSE(std::filesystem::exists(copyFolder)) << copyFolder;
    EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
    EXPECT_EQ(qortest::readText(seen), "present\n");
}

}  // namespace
}  // namespace qor
