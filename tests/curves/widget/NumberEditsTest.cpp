// The number edits of a window that follows every key: an edit the rule refuses is told where the user looks
// (framed, the refusal naming the field and its range as its tool tip) until its text is accepted, when its
// own tool tip comes back.
#include "curves/NumberEdits.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "model/UnitLang.h"

namespace qor {
namespace {

struct TEditWindow {
    TEditWindow() {
        window.setWindowTitle(QStringLiteral("Surface"));
        caption = new QLabel(QStringLiteral("Segments:"), &window);
        edit = new QLineEdit(QStringLiteral("10"), &window);
        caption->setBuddy(edit);
        edit->setToolTip(QStringLiteral("own tip"));
        numbers.add(edit, WholeRule(2, 99));
        numbers.markShown();
    }
    QWidget window;
    QLabel* caption = nullptr;
    QLineEdit* edit = nullptr;
    TNumberEdits numbers;
};

TEST(NumberEdits, ARefusalInAWindowThatFollowsEveryKeyIsShownAtTheEdit) {
    InitLanguageTexts();
    TEditWindow form;
    for (const char* bad : {"abc", "1e40", "0,5", "", "100"}) {
        form.edit->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(form.numbers.acceptedMarked()) << bad;
        EXPECT_TRUE(form.edit->toolTip().contains(QStringLiteral("Segments"))) << form.edit->toolTip().toStdString();
        EXPECT_EQ(form.edit->property(kNumberRefusalProperty).toString(), form.edit->toolTip()) << bad;
        EXPECT_FALSE(form.edit->styleSheet().isEmpty()) << bad;
    }
    form.edit->setText(QStringLiteral("12"));
    EXPECT_TRUE(form.numbers.acceptedMarked());
    EXPECT_EQ(form.edit->toolTip(), QStringLiteral("own tip"));
    EXPECT_TRUE(form.edit->property(kNumberRefusalProperty).toString().isEmpty());
    EXPECT_TRUE(form.edit->styleSheet().isEmpty());
}

}  // namespace
}  // namespace qor
