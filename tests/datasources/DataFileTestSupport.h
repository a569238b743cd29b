#pragma once
// Common ground of the data-file tests: a scratch folder for the files and the daily log, a sink that
// records message boxes, and empty data-file tables and configuration before every test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasources/DataFileFixtures.h"
#include "datasources/MessageBoxHook.h"
#include "main/PlannedAnswers.h"
#include "main/TestSupport.h"

namespace qortest::datafile {

struct RecordedBox {
    qor::TOwnerWindow owner;
    std::string caption;
    std::string text;
};

class RecordingMessageBoxes : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow owner, const std::string& caption, const std::string& text,
                        qor::TMessageIcon) override {
        boxes.push_back({owner, caption, text});
    }
    qor::TAnswer askQuestion(qor::TOwnerWindow, const qor::TQuestion& question) override {
        return questions.answer(question);
    }
    std::vector<RecordedBox> boxes;
    PlannedAnswers questions;
};

class DataFileTest : public ::testing::Test {
protected:
    static constexpr qor::TOwnerWindow kOwner = 0x5150;

    void SetUp() override;
    void TearDown() override;

    // Writes the bytes to a file of that name in the scratch folder and returns its path.
    std::string writeFile(const std::string& name, const Bytes& bytes) const;
    // Everything the daily log holds so far.
    std::string logText() const;
    // Lines of the daily log that contain the text.
    int logLinesWith(const std::string& text) const;
    bool markerExists(const std::string& path) const;

    ScratchDir scratch_;
    RecordingMessageBoxes boxes_;
};

}  // namespace qortest::datafile
