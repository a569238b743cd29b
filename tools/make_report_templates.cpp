// Writes the report templates into a folder: make_report_templates app/templates
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "mill/ReportTemplates.h"
#include "platform/DocxDocument.h"
#include "tools/ToolArguments.h"

// Returns 2 for refused arguments and 1 at the first template that fails, keeping those already
// written.
int main(int argc, char** argv) {
    if (const std::optional<int> exit = qortool::CheckPlainArguments(argc, argv, 1, "<folder>")) return *exit;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::error_code code;
    // An existing folder is no error, and passing the code keeps a failure from throwing.
    std::filesystem::create_directories(folder, code);
    for (const qor::TReportTemplate& t : qor::ReportTemplates()) {
        std::string error;
        const std::string path = (folder / t.FileName).string();
        if (!qor::WriteDocxPackage(path, t.BodyXml, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // Printed only after a successful write, so standard output lists just the finished files.
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
