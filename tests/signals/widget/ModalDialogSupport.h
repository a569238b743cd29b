#pragma once
// What the configuration dialogs' widget tests share: the message boxes a test records instead of showing,
// a step run on a modal dialog once it is shown, and a signal tree over the connections a test sets.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../SignalTreeTestSupport.h"
#include "datasources/MessageBoxHook.h"
#include "main/PlannedAnswers.h"
#include "model/UnitLang.h"

namespace qortest::tree {

class RecordedBoxes : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow, const std::string&, const std::string& text,
                        qor::TMessageIcon) override {
        texts.push_back(text);
    }
    qor::TAnswer askQuestion(qor::TOwnerWindow, const qor::TQuestion& question) override {
        return questions.answer(question);
    }
    std::vector<std::string> texts;
    PlannedAnswers questions;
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

// The main signal tree over the connections a test sets, its message boxes recorded, and an owner window
// for the dialogs.
class ConfigDialogTest : public SignalTreeTest {
protected:
    void showConnections(const std::vector<qor::TConnection>& connections) {
        qor::InitLanguageTexts();
        qor::SetMessageBoxSink(&boxes);
        setConfiguration(connections);
        configure(tree, 1, false, 0, 2);
        qor::SignalTreeViews[qor::kMainTreeSlot] = &tree;
        qor::RefreshRegisteredTrees();
    }
    void TearDown() override {
        qor::SetMessageBoxSink(nullptr);
        SignalTreeTest::TearDown();
    }
    qor::TTreeNode* channelNode(const std::string& connection, const std::string& channel) {
        qor::TTreeNode* node = child(tree.Root(), connection);
        qor::ExpandConnectionNode(&tree, node, false, 0);
        return child(node, channel);
    }

    RecordedBoxes boxes;
    qor::TSignalTree tree;
    QWidget owner;
};

}  // namespace qortest::tree
