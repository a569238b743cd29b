// The input held during a load runs where it was given: a box that the end of the load shows (the limit
// message of a drop) is answered first, and the keys typed meanwhile reach the window they were typed in,
// not the box.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/LoadInputGate.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LoadProgress.h"
#include "main/WaitFor.h"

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
    EXPECT_TRUE(qortest::WaitFor([&] { return field->text() == QStringLiteral("a"); }));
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
    EXPECT_TRUE(qortest::WaitFor([&] { return gate.heldCount() == 0 && clicks > 0; }));
    EXPECT_EQ(gate.heldCount(), 0u);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isDown());
}

// Escape ends the load as its Cancel does and waits for nothing; a press, a double click, a turn of the wheel
// and a pop-up's request outside the load's own controls are refused, each told.
TEST(LoadInputGate, EscapeCancelsTheLoadAndRefusedInputIsTold) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    int told = 0;
    qor::TLoadInputGate gate(nullptr, nullptr, [&told] { ++told; });
    QCoreApplication::instance()->installEventFilter(&gate);
    qor::CurveLoadBusy = true;
    {
        const qor::TLoadStretch load;
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(qor::LoadCancelled());
    }
    EXPECT_EQ(gate.heldCount(), 0u) << "Escape is not given again";
    QTest::mousePress(field, Qt::LeftButton);
    EXPECT_EQ(told, 1);
    QTest::mouseRelease(field, Qt::LeftButton);
    QContextMenuEvent popup(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(field, &popup);
    QWheelEvent wheel(QPointF(2, 2), field->mapToGlobal(QPointF(2, 2)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(field, &wheel);
    EXPECT_EQ(told, 3);
    QCoreApplication::instance()->removeEventFilter(&gate);
    qor::CurveLoadBusy = false;
    EXPECT_EQ(gate.heldCount(), 0u);
}

}  // namespace
}  // namespace qortest::app
