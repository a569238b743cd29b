/*
 * Runs RunWordReport on a small document template in a scratch folder and checks the documents it
 * leaves there. The save dialog, the printer and the message boxes are replaced by recorders that
 * live in the fixture. A test first sets answer, the path the fake dialog returns, then runs the
 * report, then opens the written file again and compares its text, the recorded calls and the
 * boxes. The hooks and the box sink are globals that point into the fixture, so they are installed
 * before a test and taken out after it.
 */
#include "mill/WordReport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "main/TestSupport.h"
#include "model/FileRoadTexts.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"

using namespace qor;

namespace {

struct TRecordedBox {
    std::string Caption;
    std::string Text;
};

class RecordingSink : public MessageBoxSink {
public:
    std::vector<TRecordedBox> Boxes;
    void showMessageBox(TOwnerWindow, const std::string& caption, const std::string& text,
                        TMessageIcon) override {
        Boxes.push_back({caption, text});
    }
};

class WordReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxSink(&sink);
        InitLanguageTexts();
        CurrentLang = 0;
        std::string error;
        templatePath = dir.file("Cylinder.docx");
        // The placeholder &Temp is split over two runs, "&Tem" and "p", so filling works only if
        // the search joins the text of neighbouring runs. The second paragraph has no text, only a
        // frame: it is the place for picture 1, and it is why the expected texts end in two line
        // ends.
        ASSERT_TRUE(
            WriteDocxPackage(templatePath,
                             "<w:p><w:r><w:t xml:space=\"preserve\">Test: &amp;Test, </w:t></w:r>"
                             "<w:r><w:t>&amp;Tem</w:t></w:r><w:r><w:t>p</w:t></w:r></w:p>"
                             "<w:p><w:pPr><w:framePr w:w=\"6000\" w:h=\"2000\" w:wrap=\"around\"/></w:pPr>"
                             "</w:p>",
                             error))
            << error;
        // The three dialog arguments are joined with "|" so that a test can compare them in one
        // string. An empty answer stands for a cancelled dialog.
        WordReportHooks.AskSaveName = [this](const std::string& title, const std::string& filter,
                                             const std::string& defaultName) {
            asked.push_back(title + "|" + filter + "|" + defaultName);
            return answer;
        };
        // Whether the file exists is noted during the call, because a print-only copy may be gone
        // later. The done callback is kept and not called, so a test decides when the printer has
        // finished reading. When the start is refused, done is dropped without being called.
        WordReportHooks.PrintDocument = [this](const std::string& path, std::string& error,
                                               std::function<void()> done) {
            printed.push_back(path);
            readableWhenPrinted.push_back(std::filesystem::exists(path));
            if (!printerStarts) {
                error = "no printer";
                return false;
            }
            printerDone = std::move(done);
            return true;
        };
    }
    // The lambdas hold this and the sink is a member, so both globals must be reset before the
    // fixture is destroyed.
    void TearDown() override {
        SetMessageBoxSink(nullptr);
        WordReportHooks = TWordReportHooks();
    }
    TWordReport report() const {
        TWordReport r;
        r.TemplatePath = templatePath;
        r.DefaultName = "Cylinder report";
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        r.Pictures.push_back({1, picture});
        // The value "Step <1> & 2" holds characters that XML reserves, so it must be escaped on
        // its way into the document. The degree literal is cut before "C" because C is a hex digit
        // and would otherwise become part of the \xB0 escape.
        r.Replacements = {{"&Test", "Step <1> & 2"},
                          {"&Temp",
                           "45 \xB0"
                           "C"}};  // Windows-1252 degree sign
        return r;
    }
    // Counts only the files directly in the scratch folder; subfolders and what they hold are left
    // out.
    size_t fileCount() const {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    qortest::ScratchDir dir;
    RecordingSink sink;
    std::string templatePath;
    std::string answer;
    std::vector<std::string> asked;
    std::vector<std::string> printed;
    // Runs parallel to printed: entry i tells whether the path printed[i] existed when the printer
    // was asked.
    std::vector<bool> readableWhenPrinted;
    bool printerStarts = true;
    std::function<void()> printerDone;
};

TEST_F(WordReportTest, FillsACopyOfTheTemplate) {
    // The name has no ending here, and the saved path below shows that ".docx" was added.
    answer = dir.file("report one");
    TWordReport r = report();
    r.Print = true;
    std::string saved;
    ASSERT_EQ(RunWordReport(r, &saved), TReportOutcome::Written);
    EXPECT_EQ(saved, dir.file("report one.docx"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save report as|DOCX files (*.docx)|Cylinder report");
    // When the report is saved as well as printed, the printer gets the saved file itself, not a
    // temporary copy.
    EXPECT_EQ(printed, std::vector<std::string>{saved});
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(saved, error)) << error;
    EXPECT_EQ(doc.Text(), "Test: Step <1> & 2, 45 \u00B0C\n\n");
    EXPECT_TRUE(sink.Boxes.empty());
    // The template itself is untouched.
    ASSERT_TRUE(doc.Open(templatePath, error));
    EXPECT_EQ(doc.Text(), "Test: &Test, &Temp\n\n");
}

TEST_F(WordReportTest, MissingTemplateOrCancelWritesNothing) {
    TWordReport r = report();
    r.TemplatePath = dir.file("Missing.docx");
    answer = dir.file("out.docx");
    EXPECT_EQ(RunWordReport(r), TReportOutcome::Failed);
    ASSERT_EQ(sink.Boxes.size(), 1u);
    EXPECT_EQ(sink.Boxes[0].Caption, "System information");
    EXPECT_EQ(sink.Boxes[0].Text, dir.file("Missing.docx") + "\r\rtemplate file is not existing! ");
    // No name was asked for, so the template is checked before the save dialog opens.
    EXPECT_TRUE(asked.empty());

    answer.clear();  // the user cancels the save dialog
    EXPECT_EQ(RunWordReport(report()), TReportOutcome::Cancelled);
    EXPECT_EQ(fileCount(), 1u);  // the template only
    EXPECT_TRUE(printed.empty());
}

// With Save off, the filled document goes to a temporary folder, while the chosen name gets the
// unfilled template. The temporary copy has to outlive RunWordReport, because printing goes on
// after it returns; the done callback is what ends its life.
TEST_F(WordReportTest, PrintOnlyCopyLivesUntilThePrinterHasReadIt) {
    answer = dir.file("print only");
    TWordReport r = report();
    r.Save = false;
    r.Print = true;
    ASSERT_EQ(RunWordReport(r), TReportOutcome::Written);
    ASSERT_EQ(printed.size(), 1u);
    const std::filesystem::path copy = printed[0];
    EXPECT_NE(copy.parent_path(), dir.path()) << "the filled copy is a temporary one";
    EXPECT_TRUE(readableWhenPrinted[0]);
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(copy.string(), error)) << error;
    EXPECT_EQ(doc.Text(), "Test: Step <1> & 2, 45 \u00B0C\n\n");
    ASSERT_TRUE(doc.Open(dir.file("print only.docx"), error)) << "the chosen name holds the template";
    EXPECT_EQ(doc.Text(), "Test: &Test, &Temp\n\n");
    EXPECT_TRUE(std::filesystem::exists(copy)) << "the printer has not read it yet";
    printerDone();
    // The parent folder is checked, not just the file: the temporary folder must go as a whole.
    EXPECT_FALSE(std::filesystem::exists(copy.parent_path()));

    // A printer that cannot start lets go of the copy at once, and the user is told.
    printerStarts = false;
    printerDone = nullptr;
    // The result is still Written, since the document was filled; the failed print shows only in
    // the message box. As the fake printer never stored the callback, the copy can only have been
    // removed by the report code's own failure path.
    ASSERT_EQ(RunWordReport(r), TReportOutcome::Written);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(printed[1]).parent_path()));
    ASSERT_EQ(sink.Boxes.size(), 1u);
    EXPECT_EQ(sink.Boxes[0].Text, "no printer");
}

TEST_F(WordReportTest, ExtensionAndContinuedForms) {
    // The ending is compared without regard to case, and another ending such as ".doc" is kept and
    // extended, not replaced.
    EXPECT_EQ(WithReportExtension("a.DOCX"), "a.DOCX");
    EXPECT_EQ(WithReportExtension("a.doc"), "a.doc.docx");

    // A test form continues an existing document instead of starting again from the template.
    answer = dir.file("form.docx");
    TWordReport r = report();
    // The first run finds no form.docx and starts from the template. The second finds it and fills
    // it further, which the word "Step" proves: it comes from the first run's replacement and does
    // not occur in the template.
    r.CopyOnlyWhenMissing = true;
    ASSERT_EQ(RunWordReport(r), TReportOutcome::Written);
    r.Replacements = {{"Step", "Second"}};
    r.Pictures.clear();
    ASSERT_EQ(RunWordReport(r), TReportOutcome::Written);
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(answer, error));
    EXPECT_EQ(doc.Text(), "Test: Second <1> & 2, 45 \u00B0C\n\n");

    // A frame the template does not have is reported and the document keeps its last saved state.
    r.Pictures.push_back({5, QImage(4, 4, QImage::Format_RGB32)});
    EXPECT_EQ(RunWordReport(r), TReportOutcome::Failed);
    ASSERT_EQ(sink.Boxes.size(), 1u);
    EXPECT_EQ(sink.Boxes[0].Text, "the document has no frame 5");
    ASSERT_TRUE(doc.Open(answer, error));
    EXPECT_EQ(doc.Text(), "Test: Second <1> & 2, 45 \u00B0C\n\n");
}

// A report that cannot be saved keeps the document the name held, byte for byte, leaves no temporary file,
// and says why in the shown language, naming the file as the user reads it; a template that is no document
// is named as such. A name at the system's limit is saved.
TEST_F(WordReportTest, AFailedSaveKeepsTheOldReportAndSaysWhyInTheShownLanguage) {
    InstallSystemReasonTexts(nullptr);
    CurrentLang = 1;
    const std::filesystem::path folder = dir.path() / "中文 报表";
    std::filesystem::create_directories(folder);
    answer = (folder / "旧 报表.docx").string();
    // Each case makes one step of writing the file fail with a given system error, from creating
    // it to the final rename.
    const struct {
        const char* Name;
        TWriteFault Fault;
    } cases[] = {
        {"read-only folder", {TWriteStep::Create, 1, EACCES}}, {"1st write", {TWriteStep::Write, 1, ENOSPC}},
        {"flush", {TWriteStep::Flush, 1, ENOSPC}},             {"sync", {TWriteStep::Sync, 1, EIO}},
        {"rename", {TWriteStep::Rename, 1, EIO}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every round starts with known old content under the chosen name. It is no document,
        // which does no harm: without CopyOnlyWhenMissing the report starts from the template and
        // never opens the old file.
        qortest::writeText(answer, "old report, kept");
        sink.Boxes.clear();
        InjectWriteFault(c.Fault);
        EXPECT_EQ(RunWordReport(report()), TReportOutcome::Failed);
        // An empty fault switches the injection off before the next round writes its files.
        InjectWriteFault({});
        EXPECT_EQ(qortest::readText(answer), "old report, kept");
        // The template lies in the parent folder, so the old report must be the only entry here; a
        // left-over temporary file would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
        ASSERT_EQ(sink.Boxes.size(), 1u);
        // The box text is decoded with the language it was made in, so CurrentLang must still be 1
        // at this point.
        const QString shown = toQString(sink.Boxes[0].Text, CurrentLang);
        EXPECT_TRUE(shown.contains(QStringLiteral("旧 报表.docx"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("未能保存"))) << shown.toStdString();
    }

    // A template that is no document.
    qortest::writeText(templatePath, "not a document");
    sink.Boxes.clear();
    EXPECT_EQ(RunWordReport(report()), TReportOutcome::Failed);
    ASSERT_EQ(sink.Boxes.size(), 1u);
    EXPECT_TRUE(toQString(sink.Boxes[0].Text, CurrentLang).contains(QStringLiteral("不是文字处理文档")))
        << toQString(sink.Boxes[0].Text, CurrentLang).toStdString();
    CurrentLang = 0;
}

TEST_F(WordReportTest, ANameAtTheSystemsLimitIsSaved) {
    // 250 letters and the 5 of ".docx" make 255 bytes, the usual limit for one file name on Linux.
    // A temporary name made by adding to the full name would no longer fit.
    answer = dir.file(std::string(250, 'r'));  // 255 bytes with the ending
    std::string saved;
    ASSERT_EQ(RunWordReport(report(), &saved), TReportOutcome::Written);
    EXPECT_EQ(std::filesystem::path(saved).filename().string().size(), 255u);
    TDocxDocument doc;
    std::string error;
    EXPECT_TRUE(doc.Open(saved, error)) << error;
    EXPECT_TRUE(sink.Boxes.empty());
}

}  // namespace
