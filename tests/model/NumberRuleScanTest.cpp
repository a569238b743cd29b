// A scan of the program's sources: no window reads a number from what the user typed except through the
// one number rule (model/NumberFieldChecks.h, read by curves/NumberEdits.h in the windows). A
// conversion applied to a widget's text - toInt(), toDouble(), SafeStrToFloat, stod, atof, sscanf and
// their kin - stores whatever the lenient reading makes of "abc", "1e40" or "0,5"; the rule names the field
// and its range instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

const char* const kProgramFolders[] = {"analysis", "app",    "curves",   "datasources", "formula", "mill",
                                       "mimic",    "model",  "online",   "platform",    "signals"};

// A text typed into a widget.
const std::string kTyped = R"(\b(text|currentText|toPlainText|displayText|cleanText)\(\)|\bEditLatin\()";
// A lenient conversion whose argument reaches to a typed text in the same statement ...
const std::regex kConversionOfTyped(
    R"(\b(SafeStrTo\w+|StrictStrTo\w+|std::sto[a-z]+|ato[fil]|strto[a-z]+|sscanf)\s*\([^;]*()" + kTyped + ")");
// ... or Qt's own conversion of the text.
const std::regex kQtConversionOfTyped(
    R"(\b(text|currentText|toPlainText|displayText|cleanText)\(\)(\.trimmed\(\))?\.to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)\()");

bool readsTyped(const std::string& line) {
    // Only lines that read a typed text go through the expressions (the scan stays cheap).
    if (line.find("Text()") == std::string::npos && line.find("text()") == std::string::npos &&
        line.find("EditLatin(") == std::string::npos)
        return false;
    return std::regex_search(line, kConversionOfTyped) || std::regex_search(line, kQtConversionOfTyped);
}

TEST(NumberRuleScan, NoWindowConvertsTypedTextAroundTheRule) {
    const std::filesystem::path root = std::filesystem::path(QOR_TEST_SOURCE_DIR).parent_path();
    std::string found;
    size_t files = 0;
    for (const char* folder : kProgramFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            if (entry.path().filename() == "NumberFieldChecks.cpp") continue;  // the rule itself
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                if (readsTyped(line))
                    found += std::filesystem::relative(entry.path(), root).string() + ":" +
                             std::to_string(number) + ": " + line + "\n";
        }
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
    EXPECT_TRUE(found.empty()) << "numbers read from typed text without the one number rule:\n" << found;
}

// The scan finds the readings it is made for.
TEST(NumberRuleScan, FindsTheReadingsItIsMadeFor) {
    for (const char* line : {"    value = SafeStrToFloat(EditLatin(Edit1));",
                             "    const int n = SafeStrToInt(edit->text().toStdString());",
                             "    rate = std::stod(box->currentText().toStdString());",
                             "    double x = Edit2->text().toDouble();",
                             "    int y = Edit3->text().trimmed().toInt(&ok);"})
        EXPECT_TRUE(readsTyped(line)) << line;
    for (const char* line : {"    const double value = numbers_.value(Edit1);",
                             "    ApplyAlignSetting(area, property(\"Tag\").toInt(), box->currentText());",
                             "    const int n = SafeStrToInt(GetDelimitedField(node->text(0), 1, \":\"));"})
        EXPECT_FALSE(readsTyped(line)) << line;
}

}  // namespace
