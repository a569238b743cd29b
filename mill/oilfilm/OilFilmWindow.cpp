/*
 * Builds the oil-film window and keeps its table, its picture and its texts in step. Choosing a
 * stand, a curve type or an accepted exponent ends in StandClick, which loads the stand's file,
 * writes it back, fits the surface if asked and calls Redraw. Redraw prepares the picture once and
 * stores it, and the canvas paints from that stored copy whenever it needs to. The table and
 * CurrentStand are globals shared with the table code, so CreateFilmTable changes them under an
 * open window too.
 */
#include "mill/oilfilm/OilFilmWindow.h"

#include <GL/gl.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

#include "analysis/View3DRenderer.h"
#include "analysis/View3DWindow.h"
#include "mill/MillTexts.h"
#include "mill/oilfilm/OilFilmFit.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/ClientSettings.h"
#include "model/SafeParse.h"
#include "platform/TextFit.h"

namespace qor {

namespace {

// Numbers of texts that MillText looks up when a caption is set.
constexpr int kFilmCaption = 446;  // "Film thickness curve"
constexpr int kRawItem = 447;      // "Raw film curve", "Fit film curve"
constexpr int kFileHint = 436;     // "The data file is located at current folder,..."
constexpr int kCurveType = 437;    // "Curve type"
constexpr int kCombineMs = 3000;
constexpr int kColumnRight = 1064;  // the right edge of the controls on the plate
constexpr int kPlateMargin = 10;    // the plate's room around them
// fitTexts puts blanks between head and tail, and the exponent's own field lies over that gap.
const char* const kFormulaHead = " F = Power( f, ";
const char* const kFormulaTail = ")";
constexpr int kClearText = 779, kCopyText = 797;

// A frameless read-only edit used as a caption. The parent owns it, so a caller may drop the
// pointer, as the axis titles below do.
QLineEdit* plainEdit(QWidget* parent, const QRect& place, const QString& text, bool bold = false) {
    auto* edit = new QLineEdit(text, parent);
    edit->setGeometry(place);
    edit->setFrame(false);
    edit->setReadOnly(true);
    if (bold) {
        QFont f = edit->font();
        f.setBold(true);
        edit->setFont(f);
    }
    return edit;
}

}  // namespace

// Controls stand at fixed pixel places in a window of fixed size; fitTexts then enlarges those
// whose texts need more. The order of creation matters, since a later child lies above an earlier
// one: the canvas comes first and the labels over it later.
TFormStr::TFormStr(QWidget* parent) : QDialog(parent) {
    setObjectName("FormStr");
    setFixedSize(kClientWidth, kClientHeight);
    ApplyTreeFont(this);
    Canvas = new TView3DCanvas(this);
    Canvas->setGeometry(0, 0, kClientWidth, kClientHeight);
    // The canvas calls back here to paint, so a change to the picture is shown by Redraw and not
    // by calling paintPicture directly.
    Canvas->Paint = [this] { paintPicture(); };

    Edit1 = plainEdit(this, {3, 0, 545, 19}, "Edit1");
    Edit1->setObjectName("Edit1");
    Label1 = new QLabel(this);
    Label1->setGeometry(68, 139, 89, 17);
    Label1->setAlignment(Qt::AlignRight);
    Label2 = new QLabel(this);
    Label2->setGeometry(68, 400, 89, 11);
    Label2->setAlignment(Qt::AlignRight);
    for (QLineEdit* axis : {plainEdit(this, {88, 256, 46, 22}, "o : mm", true),
                            plainEdit(this, {360, 504, 33, 22}, "f : kN", true),
                            plainEdit(this, {808, 456, 49, 22}, "w : rpm", true)})
        WidenLineEditToText(*axis);
    // Created before the controls it backs, otherwise it would cover them.
    Plate = new QLineEdit(this);
    Plate->setGeometry(944, 4, 129, 257);
    Plate->setEnabled(false);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->setGeometry(954, 13, 110, 48);
    CurveType = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(RadioGroup1);
        item->setGeometry(4, 14 + 15 * i, 104, 15);
        CurveType->addButton(item, i);
    }
    CurveType->button(0)->setChecked(true);
    // idClicked comes from a user's click and not from setChecked, so the default choice above and
    // the one made by the exponent's handler start nothing by themselves.
    connect(CurveType, &QButtonGroup::idClicked, this, [this] { CurveTypeClick(); });
    Edit5 = plainEdit(this, {954, 64, 110, 19}, " F = Power( f,          )", true);
    Edit5->setObjectName("Edit5");
    // Created after Edit5 so that it lies on top of the formula text.
    Edit6 = new QLineEdit("0.5", this);
    Edit6->setObjectName("Edit6");
    Edit6->setGeometry(1030, 64, 23, 19);
    Edit6->setFrame(false);
    QPalette red = Edit6->palette();
    red.setColor(QPalette::Text, Qt::red);
    Edit6->setPalette(red);
    TNumberRule exponent = SingleRule();
    exponent.Zero = TZeroRule::Never;
    exponent_.add(Edit6, exponent, [] { return QStringLiteral("F = Power(f, x): x"); });
    // Connected after the field has its "0.5", so building the window does not start a fit. Later
    // each accepted change of the text runs the whole path of StandClick, including the write of
    // the stand's file.
    connect(Edit6, &QLineEdit::textChanged, this, [this] {
        if (!exponent_.acceptedMarked()) return;  // refused (or not typed yet): the curve stays, the edit marked
        // Typing an exponent implies the fitted curve, so the choice is switched first; StandClick
        // asks Fitted() and would otherwise redraw the raw grid.
        CurveType->button(1)->setChecked(true);
        CurveTypeClick();
    });
    for (int n = 0; n < kStands; ++n) {
        Buttons[n] = new QPushButton(QString("F%1").arg(n), this);
        Buttons[n]->setObjectName(QString("Button%1").arg(n + 1));
        // Two columns of five: F7 has row 2 and stands at x 1013, y 155. The last row sits one
        // pixel higher, at y 222.
        const int row = n % 5;
        Buttons[n]->setGeometry(n < 5 ? 955 : 1013, 87 + row * 34 - (row == 4 ? 1 : 0), 50, 28);
        connect(Buttons[n], &QPushButton::clicked, this, [this, n] { StandClick(n); });
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(650, 528, 244, 36);
    Memo1->hide();
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    connect(popup->addAction(MillText(kClearText)), &QAction::triggered, Memo1, &QPlainTextEdit::clear);
    connect(popup->addAction(MillText(kCopyText)), &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(Memo1->toPlainText());
        Memo1->moveCursor(QTextCursor::End);
    });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(Memo1->mapToGlobal(at)); });
    Note = new QPlainTextEdit("Db = 1.5 m\nv = 1200 mpm = 20 m/s\nw = 254.6 rpm", this);
    Note->setObjectName("Memo2");
    Note->setGeometry(946, 563, 129, 44);
    Note->setReadOnly(true);
    Note->setFrameShape(QFrame::NoFrame);
    Note->setLineWrapMode(QPlainTextEdit::NoWrap);
    Note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Edit8 = plainEdit(this, {4, 587, 929, 19}, QString());
    Edit8->setObjectName("Edit8");

    Timer1 = new QTimer(this);
    Timer1->setInterval(kCombineMs);
    // Runs every three seconds from construction on, also while the window is hidden, and ends
    // when the window is destroyed.
    connect(Timer1, &QTimer::timeout, this, [] { CombineSideStretchFits(); });
    Timer1->start();

    // The window starts on stand F1. CurrentStand is set first because SaveOilFilmCsv picks the
    // file by it; with another stand there, F1's data would go into that stand's file.
    CurrentStand = 1;
    LoadOilFilmCsv(ProgramFolder(), 1);
    // Rewrites the file in the standard layout. If F1 has no file yet, this creates one with
    // counts of 0. The picture is not prepared here; OilFilmWindow does it once the view is set.
    SaveOilFilmCsv(ProgramFolder());
    resetStandButtons();
    QFont bold = Buttons[1]->font();
    bold.setBold(true);
    Buttons[1]->setFont(bold);
    applyCaptions();
}

void TFormStr::applyCaptions() {
    setWindowTitle(MillText(kFilmCaption));
    Edit1->setText(MillText(kFileHint));
    RadioGroup1->setTitle(MillText(kCurveType));
    CurveType->button(0)->setText(MillText(kRawItem));
    CurveType->button(1)->setText(MillText(kRawItem + 1));
    fitTexts();
}

// The designed places hold the texts in the design font only: with the tree font or another language the
// edit of the hint, the right-hand column (curve type, the force transform) and the note grow to their
// texts, the column and the note leftwards and upwards from the window's right and bottom edges.
void TFormStr::fitTexts() {
    WidenLineEditToText(*Edit1);

    // Starts from the designed width on each call, so the column can also become narrower again
    // when the texts do.
    int column = 110;
    for (QAbstractButton* item : CurveType->buttons())
        column = std::max(column, item->sizeHint().width() + 6);
    column = std::max(column, RadioGroup1->minimumSizeHint().width());
    // The force transform: its head, a gap of blanks wide enough for the exponent's field, and the ")".
    const QFontMetrics bold(Edit5->font());
    // The field is at least as wide as "0.50" needs. A longer exponent gets its room when the
    // accepted change reaches Redraw, which calls this method.
    const int exponentWidth =
        std::max(LineEditWidthFor(*Edit6, Edit6->text()), LineEditWidthFor(*Edit6, "0.50"));
    // The field starts a margin after the head's text: the blanks reach past its far end.
    const int headWidth = LineEditWidthFor(*Edit5, kFormulaHead);
    // Blanks are added one by one until the text, less a small allowance, reaches the far end of
    // the exponent's field, so the closing bracket appears to its right.
    QString gap(" ");
    while (bold.horizontalAdvance(kFormulaHead + gap) + 2 < headWidth + exponentWidth) gap += ' ';
    Edit5->setText(kFormulaHead + gap + kFormulaTail);
    Edit5->setCursorPosition(0);
    column = std::max(column, LineEditWidthFor(*Edit5, Edit5->text()));

    // The right edge stays at 1064 and the column grows to the left: 110 wide starts at 954, 130
    // wide at 934.
    const int left = kColumnRight - column;
    RadioGroup1->setGeometry(left, RadioGroup1->y(), column, RadioGroup1->height());
    for (QAbstractButton* item : CurveType->buttons()) item->resize(column - 6, item->height());
    Edit5->setGeometry(left, Edit5->y(), column, Edit5->height());
    Edit6->setGeometry(left + headWidth, Edit6->y(), exponentWidth, Edit6->height());
    // The plate starts a margin before the column but never right of 944, and ends 3 pixels before
    // the window's edge. A column at 954 gives 944 and width 129, one at 934 gives 924 and width
    // 149.
    Plate->setGeometry(std::min(944, left - kPlateMargin), Plate->y(),
                       kClientWidth - 3 - std::min(944, left - kPlateMargin), Plate->height());

    // The note: every line whole, its bottom right corner at the window's.
    const QFontMetrics note(Note->font());
    int noteWidth = 129, noteHeight = 44;
    const QStringList lines = Note->toPlainText().split('\n');
    for (const QString& line : lines) noteWidth = std::max(noteWidth, note.horizontalAdvance(line) + 12);
    noteHeight = std::max(noteHeight, static_cast<int>(lines.size()) * note.lineSpacing() + 10);
    Note->setGeometry(kClientWidth - noteWidth, kClientHeight - noteHeight, noteWidth, noteHeight);

    // The right edge is held, at 157 for both labels, because the text is right-aligned towards
    // the drawing. Widths start from the current one, so repeated calls widen a label but do not
    // shrink it.
    for (QLabel* range : {Label1, Label2}) {
        const int right = range->x() + range->width();
        const int width = std::max(range->width(), range->fontMetrics().horizontalAdvance(range->text()) + 2);
        range->setGeometry(right - width, range->y(), width,
                           std::max(range->height(), range->fontMetrics().height()));
    }
}

// The window is kept between showings, so captions are looked up and fitted again each time it
// appears.
void TFormStr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyCaptions();
}

bool TFormStr::Fitted() const {
    return CurveType->checkedId() == 1;
}

void TFormStr::resetStandButtons() {
    for (QPushButton* b : Buttons) {
        QFont f = b->font();
        f.setBold(false);
        b->setFont(f);
    }
}

// The order is load, save, fit, draw. A failed save shows its message and the method goes on with
// the table in memory; a refused exponent skips only the fit. Values changed in memory but not
// saved are lost, since the table is read from the file again.
void TFormStr::StandClick(int stand) {
    if (stand < 0 || stand >= kStands) return;
    CurrentStand = static_cast<uint8_t>(stand);
    const std::string folder = ProgramFolder();
    LoadOilFilmCsv(folder, stand);
    SaveOilFilmCsv(folder);
    if (Fitted() && exponent_.accepted(this)) {
        std::string formula;
        if (FitOilFilmSurface(folder, static_cast<float>(exponent_.value(Edit6)), formula))
            Edit8->setText(QString::fromLatin1(formula.c_str()));
        Edit8->setCursorPosition(0);
    }
    resetStandButtons();
    QFont bold = Buttons[stand]->font();
    bold.setBold(true);
    Buttons[stand]->setFont(bold);
    Redraw();
}

void TFormStr::CurveTypeClick() {
    // CurrentStand is 10 after CreateFilmTable. The template has no button here, so a change of
    // curve type does nothing until a stand is chosen.
    if (CurrentStand < kStands) StandClick(CurrentStand);
}

void TFormStr::Redraw() {
    // Prepared before the labels are placed, since their texts and positions come from the
    // picture. fitTexts follows the new range texts because it measures them.
    picture_ = PrepareOilFilmPicture(Fitted());
    placeLabels(FLabels, picture_.ForceLabels);
    placeLabels(WLabels, picture_.SpeedLabels);
    Label1->setText(QString::fromStdString(picture_.MaxText));
    Label2->setText(QString::fromStdString(picture_.MinText));
    fitTexts();
    Canvas->update();
}

void TFormStr::placeLabels(std::vector<QLabel*>& labels, const std::vector<TOilFilmLabel>& places) {
    // Labels are reused between pictures and the list only grows. When 11 were shown and 6 are
    // needed, the other 5 are hidden and kept for later.
    while (labels.size() < places.size()) {
        // Axis captions of 30 x 11 pixels; a plain label, so that the whole number fits.
        auto* label = new QLabel(this);
        QFont f("Arial");
        f.setPixelSize(10);
        label->setFont(f);
        label->resize(30, 11);
        labels.push_back(label);
    }
    for (size_t k = 0; k < labels.size(); ++k) {
        if (k >= places.size()) {
            labels[k]->hide();
            continue;
        }
        QPalette palette = labels[k]->palette();
        palette.setColor(QPalette::WindowText, places[k].Blue ? Qt::blue : Qt::black);
        labels[k]->setPalette(palette);
        labels[k]->setText(QString::fromStdString(places[k].Text));
        // 30 x 11 is the least size; a longer number or a taller font enlarges the label to the
        // right and downwards from its place.
        labels[k]->resize(std::max(30, labels[k]->fontMetrics().horizontalAdvance(labels[k]->text()) + 2),
                          std::max(11, labels[k]->fontMetrics().height()));
        labels[k]->move(places[k].Left, places[k].Top);
        // Needed because a child made after its parent was shown stays hidden until it is told to
        // show, and a reused label may have been hidden before.
        labels[k]->show();
    }
}

// Draws the stored picture_ and does not read the table, so a repaint is cheap and shows the state
// of the last Redraw. It needs the canvas's OpenGL context to be current.
void TFormStr::paintPicture() {
    view3d::TCamera3D camera;
    camera.ShiftX = ViewShiftX;
    camera.ShiftY = ViewShiftY;
    // The angles are cut to whole degrees, so a fraction set in ViewRotX, ViewRotY or ViewRotZ has
    // no effect.
    camera.RotateX = static_cast<int>(ViewRotX);
    camera.RotateY = static_cast<int>(ViewRotY);
    camera.RotateZ = static_cast<int>(ViewRotZ);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view3d::RenderFrame3D(picture_.Frame, camera);
    glFlush();
}

TFormStr* OilFilmWindow(QWidget* owner) {
    // The pointer turns null when the dialog is destroyed, for instance together with its owner,
    // and the next call then builds a new one. While the window exists, owner is ignored.
    static QPointer<TFormStr> window;
    if (window == nullptr) {
        window = new TFormStr(owner);
        // The view is set before the first Redraw, so the first picture already appears from this
        // angle.
        window->ViewRotX = 30;
        window->ViewRotY = -30;
        window->ViewRotZ = 0;
        window->ViewShiftX = -0.3;
        window->ViewShiftY = 0;
        window->Redraw();
    }
    return window;
}

// Replaces parts of the table in memory and leaves CurrentStand at 10, which is how the save finds
// the template file. Load a stand again before working on it.
void CreateFilmTable() {
    PrepareFilmTableTemplate();
    SaveOilFilmCsv(ProgramFolder());
}

}  // namespace qor
