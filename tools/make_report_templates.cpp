// Writes the report templates into a folder: make_report_templates app/templates
#include <cstdio>
#include <filesystem>
#include <string>

#include "mill/ReportTemplates.h"
#include "platform/DocxDocument.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    for (const qor::TReportTemplate& t : qor::ReportTemplates()) {
        std::string error;
        const std::string path = (folder / t.FileName).string();
        if (!qor::WriteDocxPackage(path, t.BodyXml, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
