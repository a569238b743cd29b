#pragma once
// TFormStr, the oil-film fit window: the oil-film table of one stand as a fixed-view wire drawing
// (thickness over force and roll speed; the theory grid or the fitted surface) with the actual points of
// the stretch measurement in red. The buttons F0..F9 load a stand, write it back in normalised form,
// optionally fit the surface, and redraw. Created once by the main window and shown modally.
#include <QDialog>

#include <array>
#include <vector>

#include "curves/NumberEdits.h"
#include "mill/oilfilm/OilFilmDrawing.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qor {

class TView3DCanvas;

class TFormStr : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 1076;
    static constexpr int kClientHeight = 607;
    static constexpr int kStands = 10;

    explicit TFormStr(QWidget* parent = nullptr);

    double ViewRotX = 30, ViewRotY = -30, ViewRotZ = 0, ViewShiftX = -0.3, ViewShiftY = 0;

    void StandClick(int stand);  // "F0" .. "F9"
    void CurveTypeClick();       // the radio group
    bool Fitted() const;
    const TOilFilmPicture& LastPicture() const { return picture_; }
    void Redraw();

    TView3DCanvas* Canvas = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* CurveType = nullptr;
    QLineEdit* Edit5 = nullptr;  // " F = Power( f, ... )" around the exponent's field
    QLineEdit* Edit6 = nullptr;  // the exponent e of F = f^e
    QLineEdit* Edit8 = nullptr;  // the fitted formula
    std::array<QPushButton*, kStands> Buttons{};
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Note = nullptr;  // the fixed note of roll diameter and speed
    QLineEdit* Plate = nullptr;      // the plate behind the right-hand controls
    QTimer* Timer1 = nullptr;
    std::vector<QLabel*> FLabels, WLabels;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TNumberEdits exponent_;  // Edit6: the exponent of the power curve
    void applyCaptions();
    void fitTexts();
    void resetStandButtons();
    void paintPicture();
    void placeLabels(std::vector<QLabel*>& labels, const std::vector<TOilFilmLabel>& places);

    TOilFilmPicture picture_;
};

// The one oil-film window; the first call creates it with the main window's view.
TFormStr* OilFilmWindow(QWidget* owner);

// "Create film table": the template table written as "FxOilFilm.csv" in the program folder.
void CreateFilmTable();

}  // namespace qor
