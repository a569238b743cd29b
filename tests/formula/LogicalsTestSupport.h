#pragma once
// A program folder of its own for the tests that read and write Logicals.ini, a configuration with named
// channels, and a recorder of message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasources/DataSourceTables.h"
#include "datasources/MessageBoxHook.h"
#include "formula/LogicalsIni.h"
#include "main/TestSupport.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"

namespace qortest::formula {

class BoxRecorder : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow, const std::string& caption, const std::string& text,
                        qor::TMessageIcon) override {
        boxes.push_back(caption + "|" + text);
    }
    std::vector<std::string> boxes;
};

class LogicalsFolderTest : public qor::testing_tables::DataSourceTablesTest {
protected:
    void SetUp() override {
        DataSourceTablesTest::SetUp();
        qor::ExeDir = scratch_.path().string();
        qor::InitLanguageTexts();
        qor::SetMessageBoxSink(&boxes_);
    }
    void TearDown() override {
        qor::SetMessageBoxSink(nullptr);
        qor::ExeDir.clear();
        DataSourceTablesTest::TearDown();
    }
    void writeLogicals(const std::string& text) const { writeText(qor::LogicalsIniPath(), text); }
    std::string logicalsText() const { return readText(qor::LogicalsIniPath()); }

    ScratchDir scratch_;
    BoxRecorder boxes_;
};

}  // namespace qortest::formula
