// The input held during a load runs where it was given: a box that the end of the load shows (the limit
// message of a drop) is answered first, and the keys typed meanwhile reach the window they were typed in,
// not the box.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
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
    EXPECT_EQ(gate.heldCount(), 1u);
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

}  // namespace
}  // namespace qortest::app
