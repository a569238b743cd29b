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

// The refusal quotes the text as typed, whatever the language's code page holds, and cut short enough
// for a message box.
TEST(NumberEdits, ARefusalQuotesTheTextAsTypedAndCutShort) {
    InitLanguageTexts();
    TEditWindow form;
    const QString fullWidth = QString::fromUtf8("\uFF11\uFF12");  // full-width "12"
    const QString long400 = QString(400, QLatin1Char('7'));
    struct TCase {
        int Language;
        QString Typed;
        QString Quoted;
    };
    const TCase cases[] = {{0, fullWidth, fullWidth},
                           {2, fullWidth, fullWidth},
                           {0, long400, QString(40, QLatin1Char('7')) + QStringLiteral("...")},
                           {2, long400, QString(40, QLatin1Char('7')) + QStringLiteral("...")}};
    for (const TCase& c : cases) {
        CurrentLang = static_cast<int16_t>(c.Language);
        form.edit->setText(c.Typed);
        EXPECT_FALSE(form.numbers.acceptedMarked());
        const QString told = form.edit->toolTip();
        EXPECT_TRUE(told.contains(QLatin1Char('"') + c.Quoted + QLatin1Char('"'))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("??"))) << told.toStdString();
        EXPECT_LT(told.size(), 200) << told.toStdString();
    }
    CurrentLang = 0;
}

// A text left as shown, which the rule's range refuses now, keeps the value it shows; a text typed is read
// only where the rule accepts it.
TEST(NumberEdits, ATextLeftAsShownKeepsItsValue) {
    TEditWindow form;
    form.edit->setText(QStringLiteral("1184"));  // held before, beyond 2..99
    form.numbers.markShown();
    EXPECT_TRUE(form.numbers.leftAsShown(form.edit));
    EXPECT_EQ(form.numbers.value(form.edit), 1184);
    form.edit->setText(QStringLiteral("1185"));
    EXPECT_EQ(form.numbers.value(form.edit), 0);
    form.edit->setText(QStringLiteral("42"));
    EXPECT_EQ(form.numbers.value(form.edit), 42);
}

}  // namespace
}  // namespace qor
