/*
 * Turns down an output that would overwrite one of its inputs or hold no samples. The checks
 * return a message, empty to go on; the one for opened files gathers their names and leaves the
 * comparing to OutputReplacesInput, which uses SameFile.
 */
#include "datasources/OutputFromInput.h"

#include <filesystem>
#include <system_error>

#include "datasources/OpenedDataFiles.h"
#include "model/FileRoadTexts.h"
#include "platform/SystemReason.h"

namespace qor {

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    // With an error code, a name that does not exist gives false here instead of an exception, and
    // the path comparison below decides.
    if (std::filesystem::equivalent(first, second, error)) return true;
    const auto normal = [](const std::string& name) {
        std::error_code ignored;
        // Resolves the part of the path that exists, so an output not yet created can still be
        // compared.
        return std::filesystem::weakly_canonical(std::filesystem::path(name), ignored).lexically_normal();
    };
    return normal(first) == normal(second);
}

std::string OutputReplacesInput(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs)
        if (SameFile(output, input)) return FileRoadText(kOutputIsInputKey, {ShownFileName(input)});
    return {};
}

std::string OutputReplacesOpenedFile(const std::string& output) {
    std::vector<std::string> opened;
    for (const TOpenedDataFile& file : OpenedDataFiles) opened.push_back(file.FileName);
    return OutputReplacesInput(output, opened);
}

bool HoldsSamples(const TImportData& data) {
    for (const TImportConnection& connection : data.Connections)
        for (const TImportSeries& series : connection.Series)
            if (!series.Values.empty() || !series.Records.empty()) return true;
    return false;
}

std::string OutputOfNothing(const TImportData& data, const std::string& input) {
    return HoldsSamples(data) ? std::string() : FileRoadText(kOutputOfNothingKey, {ShownFileName(input)});
}

}  // namespace qor
