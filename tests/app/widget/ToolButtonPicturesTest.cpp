// The tool-button pictures drawn ahead on a worker at start (after the font configuration read ahead) are
// the pictures drawn when asked for, pixel for pixel, in both states and in every mode a button or a menu
// item shows them in.
#include <QIcon>
#include <QImage>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ReadAhead.h"
#include "app/ToolButtonIcons.h"

namespace qortest::app {
namespace {

struct ShownPicture {
    std::string Name;
    bool Active = true;
    QIcon::Mode Mode = QIcon::Normal;
    int Size = 16;
    QImage Picture;
};

std::vector<ShownPicture> EveryShownPicture() {
    std::vector<ShownPicture> pictures;
    for (int number = 1; number <= 99; ++number) {
        const std::string name = "ToolButton" + std::to_string(number);
        if (!qor::HasToolButtonIcon(name.c_str())) continue;
        for (const bool active : {true, false})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                for (const int size : {16, 32}) {
                    const QImage picture =
                        qor::ToolButtonIcon(name.c_str(), active).pixmap(size, mode).toImage();
                    pictures.push_back({name, active, mode, size, picture});
                }
    }
    return pictures;
}

TEST(ToolButtonPictures, DrawnAheadOnAWorkerTheyAreTheSame) {
    const std::vector<ShownPicture> drawnWhenAsked = EveryShownPicture();
    ASSERT_GT(drawnWhenAsked.size(), 400u);
    // As at the program's start: the worker first waits for the font configuration read ahead.
    qor::StartReadingAhead();
    qor::StartDrawingToolButtonPictures();
    const std::vector<ShownPicture> drawnAhead = EveryShownPicture();
    ASSERT_EQ(drawnAhead.size(), drawnWhenAsked.size());
    for (size_t i = 0; i < drawnAhead.size(); ++i) {
        const ShownPicture& asked = drawnWhenAsked[i];
        EXPECT_FALSE(asked.Picture.isNull()) << asked.Name;
        EXPECT_EQ(drawnAhead[i].Picture, asked.Picture)
            << asked.Name << (asked.Active ? " active" : " inactive") << " mode " << asked.Mode << " size "
            << asked.Size;
    }
}

}  // namespace
}  // namespace qortest::app
