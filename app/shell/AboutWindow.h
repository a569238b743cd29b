#pragma once
// TfrmAbout, the about box: the program's picture, its name and version and the maker's texts from the text
// table, laid out anew at every showing.
#include <QColor>
#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace qor {

inline constexpr const char* kProgramVersion = "1.0";

// The box's background: a colour that matches the picture's edge for the two picture widths the program
// ships, else the dialog colour.
QColor AboutBackground(int pictureWidth);
// The program's picture (282 pixels wide).
QImage AboutPicture();

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr, QImage picture = AboutPicture());

    QLabel* Image1() const { return image_; }
    QLabel* LabelVer() const { return version_; }
    QLabel* Label1() const { return family_; }
    QLabel* Label2() const { return address_; }
    QLabel* Label3() const { return rights_; }
    QLabel* Label4() const { return maker_; }
    QPushButton* Button1() const { return ok_; }

    // Fills the texts and lays the box out.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    // The texts are written again in the language switched to while the box is open.
    void changeEvent(QEvent* event) override;

private:
    QImage picture_;
    QLabel* image_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* family_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* rights_ = nullptr;
    QLabel* maker_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace qor
