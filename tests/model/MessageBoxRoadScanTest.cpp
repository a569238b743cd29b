// A scan of the program's sources: every box goes through ShowMessageBox and every question through
// AskQuestion (datasources/MessageBoxHook.h). Only the program's sink (app/QtMessageBoxSink.cpp) makes a Qt
// message box. A box or question made anywhere else would stall unattended work (a report job, a command of
// another program) and could not be answered by a test's or a walk's plan. Code that only looks at a box
// already shown (a cast, a reference to one) may name the class.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "main/SourceScan.h"

namespace {

const std::set<std::string> kBoxRoad = {"app/QtMessageBoxSink.cpp"};

// True when the line makes, shows or answers a Qt message box: every naming of the class that is not an
// include, a comment, or a pointer or reference type (a cast to one, a parameter).
bool usesMessageBox(const std::string& line) {
    static const qortest::TScanPattern kClass({"QMessageBox"}, R"(\bQMessageBox\b)");
    static const std::regex kTypeOnly(R"(^\s*(const\s*)?[*&])");
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0 || line.compare(first, 1, "#") == 0)
        return false;
    for (auto match = kClass.Matches(line); match != std::sregex_iterator(); ++match) {
        const std::string after = line.substr(static_cast<size_t>(match->position() + match->length()));
        if (!std::regex_search(after, kTypeOnly)) return true;
    }
    return false;
}

TEST(MessageBoxRoadScan, NoBoxOrQuestionIsMadeOutsideTheBoxRoad) {
    std::string found;
    size_t files = 0;
    for (const qortest::TScannedSource* source : qortest::ScannedProgramSources()) {
        if (kBoxRoad.count(source->Relative) != 0) continue;
        ++files;
        const std::vector<std::string>& lines = source->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (usesMessageBox(lines[i]))
                found += source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i] + "\n";
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
    EXPECT_TRUE(found.empty()) << "message boxes made outside ShowMessageBox / AskQuestion:\n" << found;
}

// The scan finds the makings it is made for and lets a look at a shown box stand.
TEST(MessageBoxRoadScan, FindsTheMakingsItIsMadeFor) {
    for (const char* line :
         {"    return QMessageBox::question(this, caption, text) == QMessageBox::Yes;",
          "    QMessageBox::information(owner, caption, text);", "    QMessageBox box(QMessageBox::Warning, a, b);",
          "    auto* box = new QMessageBox(this);", "    if (answer != QMessageBox::Yes) return;",
          "    const auto ask = [](QMessageBox::StandardButton button) {"})
        EXPECT_TRUE(usesMessageBox(line)) << line;
    for (const char* line : {"#include <QMessageBox>", "    auto* box = qobject_cast<QMessageBox*>(widget);",
                             "    return qobject_cast<const QMessageBox *>(&dialog) != nullptr;",
                             "QStringList boxTexts(const QMessageBox& box) {", "    // a QMessageBox::question here"})
        EXPECT_FALSE(usesMessageBox(line)) << line;
}

}  // namespace
