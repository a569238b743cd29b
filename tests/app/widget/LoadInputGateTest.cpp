// The input held during a load runs where it was given: a box that the end of the load shows (the limit
// message of a drop) is answered first, and the keys typed meanwhile reach the window they were typed in,
// not the box.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/LoadInputGate.h"
#include "datasources/CoordinationFlags.h"

namespace qortest::app {
namespace {

TEST(LoadInputGate, HeldInputWaitsForABoxShownAfterTheLoad) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    qor::TLoadInputGate gate(nullptr);
    QCoreApplication::instance()->installEventFilter(&gate);
    qor::CurveLoadBusy = true;
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(gate.heldCount(), 2u) << "the press and the release";
    EXPECT_TRUE(field->text().isEmpty()) << "held while the load runs";
    QCoreApplication::instance()->removeEventFilter(&gate);
    qor::CurveLoadBusy = false;

    // The load is over and tells something in a box of its own.
    QDialog box(&window);
    auto* boxField = new QLineEdit(&box);
    QString typedInBox = QStringLiteral("unseen");
    QTimer::singleShot(0, &box, [&] {
        QApplication::setActiveWindow(&box);
        boxField->setFocus();
    });
    QTimer::singleShot(300, &box, [&] {
        typedInBox = boxField->text();
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(typedInBox.isEmpty()) << "the key typed in the window does not reach the box";
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::qWait(150);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(gate.heldCount(), 0u);
}

// Space on a button that has the focus: its press and release wait together, and the button clicks once
// the load is over; the repeats of a key held down are not replayed.
TEST(LoadInputGate, AKeyOnAFocusedButtonClicksItAfterTheLoad) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("go"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    button->setFocus();
    qor::TLoadInputGate gate(nullptr);
    QCoreApplication::instance()->installEventFilter(&gate);
    qor::CurveLoadBusy = true;
    QTest::keyPress(button, Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(button, &repeat);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(clicks, 0) << "held while the load runs";
    QCoreApplication::instance()->removeEventFilter(&gate);
    qor::CurveLoadBusy = false;
    QTest::qWait(150);
    EXPECT_EQ(gate.heldCount(), 0u);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isDown());
}

}  // namespace
}  // namespace qortest::app
