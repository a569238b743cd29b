#pragma once
// What the analysis tests share: a message-box sink that records the boxes instead of showing them, and
// the numpy/scipy oracle run through the system's Python.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"
#include "main/NumpyOracle.h"
#include "main/TestSupport.h"

namespace qortest {

struct RecordedBox {
    std::string caption;
    std::string text;
    qor::TMessageIcon icon;
};

// Installs itself for its lifetime.
class RecordingSink : public qor::MessageBoxSink {
public:
    RecordingSink() { qor::SetMessageBoxSink(this); }
    ~RecordingSink() override { qor::SetMessageBoxSink(nullptr); }
    void showMessageBox(qor::TOwnerWindow, const std::string& caption, const std::string& text,
                        qor::TMessageIcon icon) override {
        boxes.push_back({caption, text, icon});
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const RecordedBox& box : boxes) result.push_back(box.text);
        return result;
    }
    std::vector<RecordedBox> boxes;
};

// True when the system Python has numpy and scipy; the oracle tests skip with a message otherwise.
inline bool haveNumpy() {
    int code = 0;
    runCommand(std::string(kSystemPython) + " -c 'import numpy, scipy.special' 2>/dev/null", &code);
    return code == 0;
}

// Runs the Python program (written to a scratch file) and reads the numbers it prints, blank-separated.
inline std::vector<double> runPythonNumbers(const std::string& program) {
    ScratchDir dir;
    const std::string script = dir.file("oracle.py");
    writeText(script, program);
    int code = 0;
    const std::string output = runCommand(std::string(kSystemPython) + " " + script, &code);
    EXPECT_EQ(code, 0) << output;
    std::istringstream in(output);
    std::vector<double> values;
    double v;
    while (in >> v) values.push_back(v);
    return values;
}

// A Python list literal of the values, with every digit a double needs.
inline std::string pythonList(const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
    out << "]";
    return out.str();
}

}  // namespace qortest
