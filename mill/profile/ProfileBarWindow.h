#pragma once
// TfrmFlatnessBar and TfrmCrownBar: the two small windows that stay on top of the others and show the
// strip profile at the cursor while the user moves it through a flatness or crown area. Each is a frame of
// dotted grid lines with five scale labels; the bars come from the statistics grid's fill (one call after
// every fill, mill/profile/ProfileBars.h computes them). A window is created on first use at its saved
// position, never destroyed, and keeps its position in the client settings when it loses the focus or is
// closed.
#include <QWidget>

#include <array>

#include "mill/profile/ProfileBars.h"
#include "model/ClientSettings.h"

class QLabel;

namespace qor {

enum class TProfileBarKind { Flatness, Crown };

class TfrmProfileBar : public QWidget {
    Q_OBJECT

public:
    explicit TfrmProfileBar(TProfileBarKind kind);

    TProfileBarKind Kind() const { return kind_; }
    // Lays out the lines and empties the labels (every show).
    void FormShow();
    // Takes the bars and texts of a fill.
    void ShowProfile(const TProfileBarPicture& picture);
    const TProfileBarPicture& Profile() const { return picture_; }
    QLabel* Label(int number) const { return labels_[static_cast<size_t>(number) - 1]; }  // Label1..Label5
    // Stores the window's position in its entry of the client settings.
    void StorePosition();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TWindowPos& savedPosition() const;

    TProfileBarKind kind_;
    std::array<QLabel*, 5> labels_{};
    TProfileBarPicture picture_;
    TProfileBarFrame frame_;
};

// The window, created (and shown) on first use.
TfrmProfileBar* FlatnessBarWindow();
TfrmProfileBar* CrownBarWindow();
// The window when it exists, else null.
TfrmProfileBar* ExistingFlatnessBarWindow();
TfrmProfileBar* ExistingCrownBarWindow();

// The statistics grid's followers: fill the window while the cursors are shown and the window is shown.
void RefreshFlatnessBar(int rows);
void RefreshCrownBar(int rows);
// At shutdown: each existing window stores its position and closes.
void CloseProfileBarWindows();

}  // namespace qor
