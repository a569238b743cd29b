#pragma once
// Fixtures of the reach walk that meet what a command needs inside a window: a digital meters screen that
// opens with elements on it, and the click a user gives an element before its pop-up's commands act on it.
#include <QAction>
#include <QTest>
#include <QWidget>

#include <string>

#include "main/TestSupport.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/MimicSurface.h"

namespace qortest::app {

// The screen the digital meters window opens from the program's folder: a label, a field and a shape.
inline void WriteScreenWithElements(const std::string& programFolder) {
    qortest::writeText(programFolder + "/Config.dmc",
                       "[Number]\r\nLabelA=1\r\nEditA=1\r\nShapeA=1\r\n"
                       "[LabelA0]\r\nCaption=Label\r\nLeft=20\r\nTop=20\r\nWidth=80\r\nHeight=20\r\n"
                       "[EditA0]\r\nLeft=20\r\nTop=60\r\nWidth=80\r\nHeight=22\r\n"
                       "[ShapeA0]\r\nLeft=20\r\nTop=100\r\nWidth=60\r\nHeight=40\r\n");
}

// In a digital meters window: an element on the screen clicked, as a user picks one before the element's
// commands (its properties, copy and paste of its format): the first field, which has the most properties,
// else the first label. A screen whose elements the walk removed gets a label first, through the tree's own
// "Add label" (a field needs a configured channel, which a data file alone does not give).
inline void SelectFirstElement(QWidget& window) {
    auto* screen = qobject_cast<qor::TDigitalMetersForm*>(&window);
    if (screen == nullptr) return;
    const auto first = [screen]() -> qor::TMimicElement* {
        for (const qor::MimicKind kind : {qor::MimicKind::EditA, qor::MimicKind::LabelA})
            for (const auto& element : screen->model().list(kind))
                if (element) return element.get();
        return nullptr;
    };
    if (first() == nullptr)
        if (auto* addLabel = screen->findChild<QAction*>(QStringLiteral("Addlabel1"))) addLabel->trigger();
    if (qor::TMimicElement* element = first())
        QTest::mouseClick(screen->surface(), Qt::LeftButton, {},
                          screen->surface()->elementGeometry(*element).center());
}

}  // namespace qortest::app
