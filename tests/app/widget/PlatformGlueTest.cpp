// The glue to the desktop: message boxes of a worker thread shown on the GUI thread with their texts in the
// language's code page, and the program's font registered with the application only.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <thread>

#include "app/AppTestSupport.h"
#include "app/ProgramFont.h"
#include "app/QtMessageBoxSink.h"
#include "main/WaitFor.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

class PlatformGlue : public AppTest {};

TEST_F(PlatformGlue, WorkerThreadBoxIsShownOnTheGuiThreadInItsCodePage) {
    qor::CurrentLang = 1;  // Simplified Chinese: GBK texts
    const std::string caption = qor::LangText(1, qor::LangSection::Message, 0);
    ASSERT_FALSE(caption.empty());
    QString shownTitle;
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownTitle = box->windowTitle();
            shownText = box->text();
            shownIcon = box->icon();
            box->accept();
        }
    });
    closer.start(10);

    qor::TQtMessageBoxSink sink;
    bool returned = false;
    std::thread worker([&] {
        sink.showMessageBox(0, caption, "\"a.dat\"", qor::TMessageIcon::Warning);
        returned = true;
    });
    WaitFor([&] { return returned; });
    worker.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(shownTitle, qor::toQString(caption, 1));
    EXPECT_FALSE(shownTitle.contains(QChar(0xFFFD)));
    EXPECT_EQ(shownText, "\"a.dat\"");
    EXPECT_EQ(shownIcon, QMessageBox::Warning);
}

// A question shows the buttons of its answers, the caller's words on them (the system's own where it gave
// none), Enter on its default, and Escape gives the answer that keeps everything.
TEST_F(PlatformGlue, AQuestionShowsItsAnswersAndEscapeKeepsEverything) {
    qor::TQuestion twoAnswers;
    twoAnswers.Caption = "Caption";
    twoAnswers.Text = "End the server?";
    twoAnswers.Default = qor::TAnswer::Yes;
    twoAnswers.Safe = qor::TAnswer::No;
    qor::TQuestion threeAnswers = twoAnswers;
    threeAnswers.YesText = "Read again";
    threeAnswers.NoText = "Overwrite";
    threeAnswers.CancelText = "Keep";
    threeAnswers.Default = qor::TAnswer::Cancel;
    threeAnswers.Safe = qor::TAnswer::Cancel;
    threeAnswers.Warns = true;
    const struct {
        const qor::TQuestion& Question;
        QStringList Buttons;
        QString DefaultButton;
        QMessageBox::Icon Icon;
        qor::TAnswer Escaped;
    } cases[] = {
        {twoAnswers, {"&Yes", "&No"}, "&Yes", QMessageBox::Question, qor::TAnswer::No},
        {threeAnswers, {"Read again", "Overwrite", "Keep"}, "Keep", QMessageBox::Warning, qor::TAnswer::Cancel},
    };
    qor::TQtMessageBoxSink sink;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Question.Text + " " + c.Question.CancelText);
        QStringList buttons;
        QString defaultButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            if (box->defaultButton() != nullptr) defaultButton = box->defaultButton()->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(sink.askQuestion(0, c.Question), c.Escaped);
        buttons.sort();
        QStringList expected = c.Buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(defaultButton, c.DefaultButton);
        EXPECT_EQ(icon, c.Icon);
    }
}

TEST_F(PlatformGlue, FontIsRegisteredWithTheApplicationOnly) {
    const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(system)) GTEST_SKIP() << "no font file to register";
    const std::string own = scratch_.file("arial.ttf");
    std::filesystem::copy_file(system, own);
    const std::string family = qor::RegisterProgramFont(qor::ProgramFontCandidates(scratch_.path().string()));
    ASSERT_FALSE(family.empty());
    if (family != "Arial") {
        EXPECT_EQ(family, "DejaVu Sans");
        // Where fontconfig maps Arial to its metric-compatible Liberation Sans, that mapping comes before
        // the application's substitution; either way Arial text is drawn with a font that exists.
        const std::string resolved = QFontInfo(QFont("Arial")).family().toStdString();
        EXPECT_TRUE(resolved == family || resolved == "Liberation Sans") << resolved;
    }
    // The font was taken from where it lies: nothing was written beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace qortest::app
