/*
 * Writes each report template to a scratch directory, reads it back and compares its text with the
 * committed copy, so a definition changed without regenerating the templates fails here. A second
 * test looks for placeholders in the first template and checks the path made from a .doc name.
 */
#include "mill/ReportTemplates.h"

#include <gtest/gtest.h>

#include "main/TestSupport.h"
#include "platform/DocxDocument.h"

using namespace qor;

namespace {

// The templates in the repository are what the generator makes of the definitions (regenerate them with
// tools/make_report_templates app/templates after a change).
TEST(ReportTemplatesTest, RepositoryFilesMatchTheDefinitions) {
    qortest::ScratchDir dir;
    for (const TReportTemplate& t : ReportTemplates()) {
        std::string error;
        ASSERT_TRUE(WriteDocxPackage(dir.file(t.FileName), t.BodyXml, error)) << error;
        TDocxDocument made, committed;
        ASSERT_TRUE(made.Open(dir.file(t.FileName), error)) << error;
        ASSERT_TRUE(
            committed.Open(std::string(QOR_TEST_SOURCE_DIR) + "/../app/templates/" + t.FileName, error))
            << error;
        // The extracted text is compared, not the bytes of the package. The frame count is checked
        // on the committed file against the definition.
        EXPECT_EQ(committed.Text(), made.Text()) << t.FileName;
        EXPECT_EQ(committed.FrameCount(), t.Frames) << t.FileName;
    }
}

TEST(ReportTemplatesTest, PlaceholdersOfTheCylinderReport) {
    const std::vector<TReportTemplate> all = ReportTemplates();
    const std::string body = all.front().BodyXml;
    // The placeholders are searched in their escaped form, because a bare angle bracket in the
    // body XML would start a tag.
    for (const char* p : {"&lt;Title&gt;", "&lt;F10&gt;", "&lt;F88&gt;", "&lt;F48&gt;"})
        EXPECT_NE(body.find(p), std::string::npos) << p;
    EXPECT_EQ(ReportTemplatePath("Cylinder.doc").substr(ReportTemplatePath("Cylinder.doc").rfind('/')),
              "/Cylinder.docx");
}

}  // namespace
