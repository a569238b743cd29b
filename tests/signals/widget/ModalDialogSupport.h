#pragma once
// What the configuration dialogs' widget tests share: the message boxes a test records instead of showing,
// and a step run on a modal dialog once it is shown.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qortest::tree {

class RecordedBoxes : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow, const std::string&, const std::string& text,
                        qor::TMessageIcon) override {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

// Runs `step` on the modal dialog of type T once it is shown.
template <typename T>
void WhenShown(const std::function<void(T&)>& step) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
    });
}

}  // namespace qortest::tree
