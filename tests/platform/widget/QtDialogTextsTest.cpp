// A dialog that writes its texts once, when it is made, follows a language switch while it is open: the
// texts still as it wrote them take those of a twin made in the language of the moment, at every switch;
// a text it wrote since (data: a printer's location) and what the user chose stay.
#include "platform/QtDialogTexts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

int language = 0;  // the language of the moment, for the dialogs made below

QString inLanguage(const char* english, const char* chinese) {
    return QString::fromUtf8(language == 0 ? english : chinese);
}

// A dialog that writes its texts as it is made, as Qt's print dialog does.
class TOnceWritten : public QDialog {
public:
    TOnceWritten() {
        setWindowTitle(inLanguage("Print", "打印"));
        auto* layout = new QVBoxLayout(this);
        Caption = new QLabel(inLanguage("Location:", "位置："), this);
        Location = new QLabel(inLanguage("local", "本地"), this);
        Box = new QGroupBox(inLanguage("Copies", "份数"), this);
        Sizes = new QComboBox(this);
        Sizes->addItems({inLanguage("Portrait", "纵向"), inLanguage("Landscape", "横向")});
        Button = new QPushButton(inLanguage("Properties", "属性"), this);
        Button->setToolTip(inLanguage("The printer's properties", "打印机属性"));
        for (QWidget* widget : std::initializer_list<QWidget*>{Caption, Location, Box, Sizes, Button})
            layout->addWidget(widget);
    }
    QLabel* Caption;
    QLabel* Location;
    QGroupBox* Box;
    QComboBox* Sizes;
    QPushButton* Button;
};

void switchTo(QWidget& dialog, int to) {
    language = to;
    QEvent changed(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &changed);
    QCoreApplication::processEvents();  // the twin's texts are taken once the dialog's widgets took the change
}

TEST(QtDialogTexts, TextsAsWrittenFollowEverySwitchDataAndChoicesStay) {
    language = 0;
    TOnceWritten dialog;
    int twins = 0;
    qor::FollowLanguageLikeTwin(dialog, [&twins] {
        ++twins;
        return std::make_unique<TOnceWritten>();
    });
    EXPECT_TRUE(qor::FollowsTwinTexts(dialog.Caption));
    dialog.Location->setText("Hall 2 / PR-17");  // written by the dialog after it was made
    dialog.Sizes->setCurrentIndex(1);             // chosen by the user

    switchTo(dialog, 1);
    EXPECT_EQ(twins, 1);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("打印"));
    EXPECT_EQ(dialog.Caption->text(), QString::fromUtf8("位置："));
    EXPECT_EQ(dialog.Box->title(), QString::fromUtf8("份数"));
    EXPECT_EQ(dialog.Sizes->itemText(0), QString::fromUtf8("纵向"));
    EXPECT_EQ(dialog.Button->text(), QString::fromUtf8("属性"));
    EXPECT_EQ(dialog.Button->toolTip(), QString::fromUtf8("打印机属性"));
    EXPECT_EQ(dialog.Location->text(), "Hall 2 / PR-17");
    EXPECT_EQ(dialog.Sizes->currentIndex(), 1);

    switchTo(dialog, 0);  // and back: the texts written from the first twin follow the next one
    EXPECT_EQ(dialog.windowTitle(), "Print");
    EXPECT_EQ(dialog.Caption->text(), "Location:");
    EXPECT_EQ(dialog.Sizes->itemText(1), "Landscape");
    EXPECT_EQ(dialog.Location->text(), "Hall 2 / PR-17");
    language = 0;
}

}  // namespace
