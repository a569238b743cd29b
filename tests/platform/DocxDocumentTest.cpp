#include "platform/DocxDocument.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "main/TestSupport.h"

using namespace qor;

namespace {

// A template whose placeholder "&Name" is split over three runs of different formatting, a paragraph with
// two occurrences, a frame between them and a second frame.
const std::string kTemplateBody =
    "<w:p><w:r><w:t xml:space=\"preserve\">Strip: "
    "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>&amp;Na</w:t></w:r>"
    "<w:r><w:rPr><w:i/></w:rPr><w:t>m</w:t></w:r><w:r><w:t xml:space=\"preserve\">e end</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:framePr w:w=\"6000\" w:h=\"2000\" w:hSpace=\"180\" w:wrap=\"around\" w:vAnchor=\"text\" "
    "w:hAnchor=\"margin\" w:y=\"1\"/></w:pPr><w:r><w:t>frame one</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">&amp;Max and &amp;Max and &amp;Keep</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:framePr w:w=\"6000\" w:h=\"2000\" w:wrap=\"around\" w:vAnchor=\"text\" "
    "w:hAnchor=\"margin\" w:y=\"3000\"/></w:pPr><w:r><w:t>frame two</w:t></w:r></w:p>";

std::string makeTemplate(const qortest::ScratchDir& dir) {
    const std::string path = dir.file("template.docx");
    std::string error;
    EXPECT_TRUE(WriteDocxPackage(path, kTemplateBody, error)) << error;
    return path;
}

std::string pythonDocxText(const std::string& path) {
    int code = 0;
    const std::string out = qortest::runCommand(
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
        "print('\\n'.join(p.text for p in d.paragraphs))\" '" +
            path + "' 2>&1",
        &code);
    return code == 0 ? out : "(python-docx failed) " + out;
}

bool havePythonDocx() {
    int code = 0;
    qortest::runCommand("/usr/bin/python3 -c 'import docx' 2>/dev/null", &code);
    return code == 0;
}

TEST(DocxDocumentTest, ReplaceAllAlsoAcrossRuns) {
    qortest::ScratchDir dir;
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(makeTemplate(dir), error)) << error;
    EXPECT_EQ(doc.ReplaceAll("&Name", "F3 <coil> & \"A\""), 1);
    EXPECT_EQ(doc.ReplaceAll("&Max", "12.5"), 2);
    EXPECT_EQ(doc.ReplaceAll("&Absent", "x"), 0);
    EXPECT_EQ(doc.ReplaceAll("", "x"), 0);
    EXPECT_EQ(doc.ReplaceAll("&Keep", ""), 1);
    const std::string expected = "Strip: F3 <coil> & \"A\" end\nframe one\n12.5 and 12.5 and \nframe two\n";
    EXPECT_EQ(doc.Text(), expected);
    const std::string out = dir.file("report.docx");
    ASSERT_TRUE(doc.SaveAs(out, error)) << error;

    // Read back by ourselves and by an independent reader.
    TDocxDocument again;
    ASSERT_TRUE(again.Open(out, error)) << error;
    EXPECT_EQ(again.Text(), expected);
    if (!havePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
    EXPECT_EQ(pythonDocxText(out), expected);
}

TEST(DocxDocumentTest, ReplaceIgnoresCaseAndBreaksLines) {
    qortest::ScratchDir dir;
    const std::string path = dir.file("case.docx");
    std::string error;
    ASSERT_TRUE(WriteDocxPackage(path,
                                 "<w:p><w:r><w:t xml:space=\"preserve\">Coil: &amp;COIL, &amp;coil, "
                                 "\xC3\x96l &amp;\xC3\x96LSTAND</w:t></w:r></w:p>"
                                 "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Note: "
                                 "&amp;Note.</w:t></w:r></w:p>",
                                 error))
        << error;
    TDocxDocument doc;
    ASSERT_TRUE(doc.Open(path, error)) << error;
    EXPECT_EQ(doc.ReplaceAll("&Coil", "A7"), 2);
    EXPECT_EQ(doc.ReplaceAll("&\xC3\xB6lstand", "3 m"), 1);  // "&\u00F6lstand" finds "&\u00D6LSTAND"
    EXPECT_EQ(doc.ReplaceAll("&note", "first\r\nsecond\rthird\nfourth"), 1);
    const std::string expected = "Coil: A7, A7, \xC3\x96l 3 m\nNote: first\nsecond\nthird\nfourth.\n";
    EXPECT_EQ(doc.Text(), expected);
    const std::string out = dir.file("filled.docx");
    ASSERT_TRUE(doc.SaveAs(out, error)) << error;

    // An independent reader sees three line breaks (not line feeds inside a text), all in the bold run.
    if (!havePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
    EXPECT_EQ(pythonDocxText(out), expected);
    int code = 0;
    const std::string breaks = qortest::runCommand(
        "/usr/bin/python3 -c \"import docx,sys; p=docx.Document(sys.argv[1]).paragraphs[1]; "
        "print(len(p._p.xpath('.//w:br')), all('\\\\n' not in t.text for t in p._p.xpath('.//w:t')), "
        "[r.bold for r in p.runs])\" '" +
            out + "' 2>&1",
        &code);
    EXPECT_EQ(breaks, "3 True [True]\n");
}

// A picture taller than the page left below the text before its frame is scaled down to that room, so that
// it stays on the page with the title; a frame with a height bounds it by that height.
TEST(DocxDocumentTest, ATallPictureFitsThePageBelowTheTextBeforeIt) {
    qortest::ScratchDir dir;
    const std::string path = dir.file("tall.docx");
    std::string error;
    ASSERT_TRUE(WriteDocxPackage(path,
                                 "<w:p><w:r><w:t>Title</w:t></w:r></w:p>"
                                 "<w:p><w:pPr><w:framePr w:w=\"9600\" w:wrap=\"notBeside\"/></w:pPr></w:p>"
                                 "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                                 "<w:pgMar w:top=\"1440\" w:bottom=\"1440\"/></w:sectPr>",
                                 error))
        << error;
    TDocxDocument doc;
    ASSERT_TRUE(doc.Open(path, error)) << error;
    QImage tall(600, 2400, QImage::Format_RGB32);  // 6.25 x 25 inches at 96 dots per inch
    tall.fill(Qt::blue);
    ASSERT_TRUE(doc.PutPicture(1, tall, error)) << error;
    const std::string out = dir.file("tall-out.docx");
    ASSERT_TRUE(doc.SaveAs(out, error)) << error;
    const std::string script = dir.file("extent.py");
    qortest::writeText(script,
                       "import re, sys, zipfile\n"
                       "body = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
                       "print(re.search(r'<wp:extent cx=\"[0-9]+\" cy=\"[0-9]+\"', body).group(0))\n");
    int code = 0;
    const std::string extent = qortest::runCommand("/usr/bin/python3 '" + script + "' '" + out + "' 2>&1", &code);
    // The text height of A4 with inch margins less one line for the title: 13682 twips = 8688070 EMU; the
    // width keeps the picture's proportions.
    EXPECT_EQ(extent, "<wp:extent cx=\"2172017\" cy=\"8688070\"\n") << extent;
}

TEST(DocxDocumentTest, PictureIntoFrameOpensInLibreOffice) {
    qortest::ScratchDir dir;
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(makeTemplate(dir), error)) << error;
    EXPECT_EQ(doc.FrameCount(), 2);
    QImage picture(300, 96, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    for (int x = 0; x < 300; x += 20)
        for (int y = 0; y < 96; ++y) picture.setPixelColor(x, y, Qt::blue);
    EXPECT_FALSE(doc.PutPicture(3, picture, error));
    EXPECT_EQ(error, "the document has no frame 3");
    ASSERT_TRUE(doc.PutPicture(2, picture, error)) << error;
    doc.ReplaceAll("&Name", "with picture");
    const std::string out = dir.file("framed.docx");
    ASSERT_TRUE(doc.SaveAs(out, error)) << error;
    TDocxDocument again;
    ASSERT_TRUE(again.Open(out, error)) << error;
    EXPECT_EQ(again.Text(), "Strip: with picture end\nframe one\n&Max and &Max and &Keep\n\n");

    if (!qortest::haveProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed or left out of this pass";
    // A profile of our own, so that parallel runs do not share LibreOffice's lock.
    const std::string profile = "file://" + dir.file("lo-profile");
    int code = 0;
    const std::string log =
        qortest::runCommand("cd '" + dir.path().string() + "' && soffice -env:UserInstallation=" + profile +
                                " --headless --convert-to pdf framed.docx 2>&1",
                            &code);
    const std::string pdf = dir.file("framed.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << log;
    if (qortest::haveProgram("pdftotext")) {
        const std::string text = qortest::runCommand("pdftotext '" + pdf + "' - 2>/dev/null");
        EXPECT_NE(text.find("with picture"), std::string::npos) << text;
    }
    if (!qortest::haveProgram("pdftoppm")) return;
    const std::string page = (qortest::artifactDir() / "docx-framed-page").string();
    qortest::runCommand("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + page + "'", &code);
    QImage rendered(QString::fromStdString(page + ".png"));
    ASSERT_FALSE(rendered.isNull());
    // The picture shows on the page: some of its yellow arrives.
    bool yellow = false;
    for (int y = 0; y < rendered.height() && !yellow; ++y)
        for (int x = 0; x < rendered.width() && !yellow; ++x) {
            const QColor c = rendered.pixelColor(x, y);
            yellow = c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_TRUE(yellow);
}

TEST(DocxDocumentTest, FramesAsLibreOfficeSavesThemTakeThePicture) {
    // A template with two frames saved by LibreOffice: each frame became a text box (a drawing shape with a
    // fallback in the older vector markup). Both count as frames, in document order, and the picture goes
    // into the second, replacing its content in both markups; the placeholders are still found.
    qortest::ScratchDir dir;
    const std::string fixture = std::string(QOR_TEST_SOURCE_DIR) + "/fixtures/docx/frames-libreoffice.docx";
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(fixture, error)) << error;
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_GE(doc.ReplaceAll("<Title>", "coil 0815"), 1);
    QImage picture(900, 120, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    EXPECT_FALSE(doc.PutPicture(3, picture, error));
    ASSERT_TRUE(doc.PutPicture(2, picture, error)) << error;
    const std::string out = dir.file("report.docx");
    ASSERT_TRUE(doc.SaveAs(out, error)) << error;

    TDocxDocument again;
    ASSERT_TRUE(again.Open(out, error)) << error;
    EXPECT_EQ(again.FrameCount(), 2);
    const std::string text = again.Text();
    EXPECT_NE(text.find("Report coil 0815"), std::string::npos) << text;
    EXPECT_NE(text.find("Picture 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Picture 2"), std::string::npos) << text;  // gone from both markups

    if (!qortest::haveProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed or left out of this pass";
    const std::string profile = "file://" + dir.file("lo-profile");
    int code = 0;
    const std::string log =
        qortest::runCommand("cd '" + dir.path().string() + "' && soffice -env:UserInstallation=" + profile +
                                " --headless --convert-to pdf report.docx 2>&1",
                            &code);
    const std::string pdf = dir.file("report.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << log;
    if (!qortest::haveProgram("pdftoppm")) return;
    const std::string page = (qortest::artifactDir() / "docx-libreoffice-frames-page").string();
    qortest::runCommand("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + page + "'", &code);
    QImage rendered(QString::fromStdString(page + ".png"));
    ASSERT_FALSE(rendered.isNull());
    // The picture shows, scaled down to the frame's width (9600 twips, less than the page's 8.5 inches).
    int yellowColumns = 0;
    for (int x = 0; x < rendered.width(); ++x) {
        bool yellow = false;
        for (int y = 0; y < rendered.height() && !yellow; ++y) {
            const QColor c = rendered.pixelColor(x, y);
            yellow = c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
        yellowColumns += yellow ? 1 : 0;
    }
    EXPECT_GT(yellowColumns, 0);
    EXPECT_LE(yellowColumns, rendered.width() * 4 / 5);
}

TEST(DocxDocumentTest, FailuresLeaveNothingBehind) {
    qortest::ScratchDir dir;
    TDocxDocument doc;
    std::string error;
    EXPECT_FALSE(doc.Open(dir.file("missing.docx"), error));
    EXPECT_EQ(error, dir.file("missing.docx") + " does not exist");
    EXPECT_EQ(doc.failure().Kind, TDocxFailure::TKind::Unreadable);
    EXPECT_EQ(doc.failure().Read, TReadOpeningStatus::Missing);
    qortest::writeText(dir.file("plain.docx"), "not a zip");
    EXPECT_FALSE(doc.Open(dir.file("plain.docx"), error));
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.failure().Kind, TDocxFailure::TKind::NotADocument);
    EXPECT_EQ(doc.failure().FileName, dir.file("plain.docx"));

    ASSERT_TRUE(doc.Open(makeTemplate(dir), error)) << error;
    EXPECT_EQ(doc.failure().Kind, TDocxFailure::TKind::None);
    // Saving into a folder that does not exist fails without a partial file anywhere; the writer's step and
    // reason are handed on for the message.
    EXPECT_FALSE(doc.SaveAs(dir.file("no-such-folder/out.docx"), error));
    EXPECT_EQ(doc.failure().Kind, TDocxFailure::TKind::NotWritten);
    EXPECT_EQ(doc.failure().Written.Step, TWriteStep::Create);
    EXPECT_EQ(doc.failure().Written.Error, ENOENT);
    // An existing document is replaced whole when the save succeeds.
    const std::string out = dir.file("out.docx");
    qortest::writeText(out, "old");
    ASSERT_TRUE(doc.SaveAs(out, error)) << error;
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 3);  // template, plain.docx and out.docx: no temporary left
    EXPECT_NE(qortest::readText(out), "old");
}

}  // namespace
