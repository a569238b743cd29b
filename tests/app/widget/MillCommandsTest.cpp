// The rolling-mill commands of the main window as a user meets them: "Create film table" writes the
// template into a fresh program folder, the Control menu opens the stretch and stiffness windows (each made
// once), the area pop-up's "Mill stiffness trace report" opens the same report window, "3D Surface" refuses
// an area without three curves, and the windows drawn with OpenGL say on Qt's offscreen platform that they
// cannot be shown there and stay closed.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "app/MainCommandMenus.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelState.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "mill/stiffness/StiffnessTraceWindow.h"
#include "mill/stiffness/StretchFitWindow.h"
#include "model/UnitLang.h"

namespace qortest::app {
namespace {

class MillCommands : public ShownMainWindowTest {
protected:
    QAction* action(const char* name) { return window_->CommandMenus()->Action(name); }
    // Runs the command and hands the modal window it opened to `look` before closing it.
    static QWidget* openedBy(const std::function<void()>& command,
                             const std::function<void(QWidget*)>& look = {}) {
        QWidget* opened = nullptr;
        // A timer of this call's own: when the command opens nothing modal, it ends here unfired instead
        // of firing into a later test with this frame gone.
        QTimer probe;
        probe.setSingleShot(true);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            opened = QApplication::activeModalWidget();
            if (opened == nullptr) return;
            if (look) look(opened);
            opened->close();
        });
        probe.start(0);
        command();
        return opened;
    }
};

TEST_F(MillCommands, CreateFilmTableAndTheWindowsOfTheControlMenu) {
    startMainWindow();
    QMenu* control = action("Control2")->menu();
    ASSERT_NE(control, nullptr);
    for (const char* item : {"StrFit1", "StretchFitB1", "Createfilmtable1", "Millstiffnesstracereport2"}) {
        ASSERT_NE(action(item), nullptr) << item;
        EXPECT_TRUE(control->actions().contains(action(item))) << item;
    }
    action("Createfilmtable1")->trigger();
    const std::string text = readText(scratch_.file("FxOilFilm.csv"));
    EXPECT_NE(text.find("[Theory]\r\nDbr=,1.500\r\nNf=,6\r\nNw=,11\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Mark]\r\nN=,22\r\n"), std::string::npos);
    EXPECT_EQ(qor::CurrentStand, qor::kTemplateStand);

    QWidget* stretch = openedBy(
        [&] { action("StretchFitB1")->trigger(); },
        [](QWidget* w) {
            auto* window = qobject_cast<qor::TfrmStrFit1*>(w);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->windowTitle(), "Stretch fit");
            EXPECT_EQ(window->StandNo(), 0);
            EXPECT_EQ(window->Side(), qor::TStretchSide::Both);
            EXPECT_EQ(window->Button11->text(), "Draw line");
            EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());  // no stand file: no result lines
            EXPECT_EQ(window->Series[2]->name(), "Position of fit");
            w->grab().save(QString::fromStdString((artifactDir() / "stretch-fit-window.png").string()));
        });
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(openedBy([&] { action("StretchFitB1")->trigger(); }), stretch);

    // The oil-film window draws with OpenGL, which Qt's offscreen platform has not: it says so and stays
    // closed (the window itself is tested with OpenGL in tests/app/gl).
    EXPECT_EQ(openedBy([&] { action("StrFit1")->trigger(); }), nullptr);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text, qor::LangText(qor::LangSection::Label, 961));

    QWidget* report = openedBy([&] { action("Millstiffnesstracereport2")->trigger(); });
    EXPECT_NE(qobject_cast<qor::TFrmStiffnessTrace*>(report), nullptr);
    EXPECT_EQ(openedBy([&] { action("Millstiffnesstracereport1")->trigger(); }), report);
}

TEST_F(MillCommands, SurfaceViewRefusesAnAreaWithoutThreeCurves) {
    startMainWindow();
    qor::SelectedArea = 1;
    EXPECT_EQ(openedBy([&] { action("N3DSurface1")->trigger(); }), nullptr);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text, "There are at least 3 curves in the view.");
}

TEST_F(MillCommands, TheOpenGLWindowsSayTheyCannotBeShownWithoutOpenGL) {
    startMainWindow();
    for (const char* item : {"N3D1", "N3DAnalysis1", "ToolButton52"}) {
        SCOPED_TRACE(item);
        boxes_.boxes.clear();
        ASSERT_NE(action(item), nullptr);
        EXPECT_EQ(openedBy([&] { action(item)->trigger(); }), nullptr);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_EQ(boxes_.boxes[0].Text, qor::LangText(qor::LangSection::Label, 961));
        EXPECT_TRUE(window_->isVisible());
    }
}

}  // namespace
}  // namespace qortest::app
