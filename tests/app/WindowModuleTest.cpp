// The windows module: registered before main where a program links its code, and a module that cannot be
// opened is a message box, not a crash.
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/WindowModule.h"

namespace qortest::app {
namespace {

class WindowModule : public AppTest {
protected:
    void TearDown() override {
        qor::RegisterWindowModule(linked_);
        AppTest::TearDown();
    }

    const qor::TWindowModule* const linked_ = qor::WindowModule(nullptr);
};

TEST_F(WindowModule, TheLinkedWindowsAreRegisteredWithEveryEntry) {
    ASSERT_NE(linked_, nullptr);
    const std::vector<bool> present{
        linked_->ShowView3D != nullptr,         linked_->ShowFirDesign != nullptr,
        linked_->ShowOilFilmFit != nullptr,     linked_->ShowStretchFit != nullptr,
        linked_->CreateFilmTable != nullptr,    linked_->ShowSurfaceView != nullptr,
        linked_->PrintWindowPicture != nullptr, linked_->ShowPrintSetup != nullptr};
    EXPECT_EQ(present, std::vector<bool>(present.size(), true));
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowModule, AModuleThatCannotBeOpenedIsAMessageBox) {
    qor::RegisterWindowModule(nullptr);
    struct Case {
        std::string Path;
        std::string Reason;
    };
    const std::vector<Case> cases{{"/nonexistent/QORClientWindows.so", "cannot be loaded"},
                                  {"libz.so.1", "holds no windows"}};  // opens, registers nothing
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(qor::OpenWindowModule(c.Path, error), nullptr) << c.Path;
        EXPECT_NE(error.find(c.Path), std::string::npos) << error;
        EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    }

    // No module beside the test program: the user is told why, nothing is shown.
    EXPECT_EQ(qor::WindowModule(nullptr), nullptr);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].Icon, qor::TMessageIcon::Error);
    EXPECT_NE(boxes_.boxes[0].Text.find("cannot be loaded"), std::string::npos) << boxes_.boxes[0].Text;
}

}  // namespace
}  // namespace qortest::app
