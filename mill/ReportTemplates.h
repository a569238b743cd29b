#pragma once
// The report templates the program ships beside itself: plain documents with the placeholders and
// frames the reports fill. They are made by tools/make_report_templates from these definitions, so that
// the files in the repository can be checked against a readable source.
#include <string>
#include <vector>

namespace qor {

struct TReportTemplate {
    std::string FileName;  // e.g. "Cylinder.docx"
    std::string BodyXml;   // the paragraphs of the document body
    int Frames = 0;        // frames for pictures, numbered from 1 in document order
};

std::vector<TReportTemplate> ReportTemplates();

// The template of a report in the program folder: the report's own name with the extension of our
// documents (".doc" becomes ".docx").
std::string ReportTemplatePath(const std::string& reportName);

}  // namespace qor
