// With nobody to answer, a question gets the answer that keeps everything, one the question offers: with
// nobody at the screen (logged like a box), with no sink, with a sink that cannot ask, and when a sink
// closes a question of Yes and No unanswered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qortest {
namespace {

// Answers Cancel to everything, as a box closed by its title bar does.
class QuestionClosingSink : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow, const std::string&, const std::string&, qor::TMessageIcon) override {}
    qor::TAnswer askQuestion(qor::TOwnerWindow, const qor::TQuestion&) override { return qor::TAnswer::Cancel; }
};

// Asks nothing: the base class's answer.
class QuestionMuteSink : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow, const std::string&, const std::string&, qor::TMessageIcon) override {}
};

qor::TQuestion RoadQuestion(const std::string& text, const std::string& cancelText, qor::TAnswer safe) {
    qor::TQuestion question;
    question.Caption = "Caption";
    question.Text = text;
    question.CancelText = cancelText;
    question.Default = qor::TAnswer::Yes;  // never the answer given for nobody
    question.Safe = safe;
    return question;
}

TEST(QuestionRoad, NobodyToAnswerGivesTheAnswerThatKeepsEverything) {
    const struct {
        qor::TQuestion Asked;
        qor::TAnswer Kept;
    } questions[] = {
        {RoadQuestion("End the server?", "", qor::TAnswer::No), qor::TAnswer::No},
        {RoadQuestion("Save first?", "Cancel", qor::TAnswer::Cancel), qor::TAnswer::Cancel},
        {RoadQuestion("Replace it?", "", qor::TAnswer::Cancel), qor::TAnswer::No},  // no Cancel to give
    };
    for (const auto& q : questions) {
        SCOPED_TRACE(q.Asked.Text);
        {
            qor::TUnattendedBoxes unattended("question road test");
            EXPECT_EQ(qor::AskQuestion(0, q.Asked), q.Kept);
            EXPECT_EQ(unattended.Take(), std::vector<std::string>{"Caption: " + q.Asked.Text});
        }
        EXPECT_EQ(qor::AskQuestion(0, q.Asked), q.Kept) << "no sink";
        for (const std::shared_ptr<qor::MessageBoxSink>& sink :
             {std::shared_ptr<qor::MessageBoxSink>(std::make_shared<QuestionMuteSink>()),
              std::shared_ptr<qor::MessageBoxSink>(std::make_shared<QuestionClosingSink>())}) {
            qor::SetMessageBoxSink(sink.get());
            EXPECT_EQ(qor::AskQuestion(0, q.Asked), q.Kept);
            qor::SetMessageBoxSink(nullptr);
        }
    }
}

}  // namespace
}  // namespace qortest
