#pragma once
// Questions asked through the program's question road (qor::AskQuestion), answered as the test planned:
// planned answers are used once each, in order, then the standing answer, if any. A question nobody planned
// fails the test with its text and is answered Cancel (which keeps everything), so the test goes on at once
// instead of waiting for an answer nobody gives.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qortest {

class PlannedAnswers {
public:
    void plan(qor::TAnswer answer) { planned_.push_back(answer); }
    // Every question from now on, once the planned ones are used (a walk's rule); nullopt: none.
    void answerEvery(std::optional<qor::TAnswer> answer) { standing_ = answer; }
    qor::TAnswer answer(const qor::TQuestion& question) {
        asked.push_back(question.Text);
        if (!planned_.empty()) {
            const qor::TAnswer next = planned_.front();
            planned_.pop_front();
            return next;
        }
        if (standing_) return *standing_;
        ADD_FAILURE() << "a question nobody expected (answered Cancel): " << question.Caption << ": "
                      << question.Text;
        return qor::TAnswer::Cancel;
    }
    // The texts of the questions asked, oldest first.
    std::vector<std::string> asked;

private:
    std::deque<qor::TAnswer> planned_;
    std::optional<qor::TAnswer> standing_;
};

// A sink for tests that show no box of their own: boxes are kept, questions answered as planned. Installed
// while it lives.
class QuestionSink : public qor::MessageBoxSink {
public:
    QuestionSink() { qor::SetMessageBoxSink(this); }
    ~QuestionSink() override { qor::SetMessageBoxSink(nullptr); }
    QuestionSink(const QuestionSink&) = delete;
    QuestionSink& operator=(const QuestionSink&) = delete;
    void showMessageBox(qor::TOwnerWindow, const std::string& caption, const std::string& text,
                        qor::TMessageIcon) override {
        boxes.push_back(caption + ": " + text);
    }
    qor::TAnswer askQuestion(qor::TOwnerWindow, const qor::TQuestion& question) override {
        return questions.answer(question);
    }
    std::vector<std::string> boxes;
    PlannedAnswers questions;
};

}  // namespace qortest
