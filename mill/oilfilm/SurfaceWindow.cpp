/*
 * Shows the surface picture in a dialog, with the controls that shape the fit, the grid and the
 * view. FillFromArea stores the samples in Data; showing the dialog then starts a short timer that
 * calls Draw3D. Draw3D checks the edits, reads them through Settings, fits, calculates and writes
 * the grid where the surface type needs it, and leaves the picture in frame_. The canvas calls
 * paintFrame, which only renders frame_ with the current rotations and shifts, so turning or
 * dragging costs no new fit. ViewReady mutes the sliders while code sets them.
 */
#include "mill/oilfilm/SurfaceWindow.h"

#include <GL/gl.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

#include "analysis/View3DRenderer.h"
#include "analysis/View3DState.h"
#include "analysis/View3DWindow.h"
#include "curves/PanelState.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OnlineState.h"
#include "mill/MillTexts.h"
#include "mill/WordReport.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "platform/CodePage.h"
#include "platform/TextFit.h"

namespace qor {

namespace {

constexpr int kSurfaceCaption = 408;  // "3D Surface view and surface fit"
constexpr int kSurfaceType = 409;     // "Surface type"; items 410..412
constexpr int kFitDataLabel = 413;    // "Y=f(X,Z) Fit data"
constexpr int kRangeExample = 414;    // "Example for caculation surface range"
constexpr int kSegmentsX = 415;       // "Segment of x-axis(5~300)", 416 z
constexpr int kStoredNote = 417;      // "The fit data segment is stored in ..."
constexpr int kOffsetPoint = 418;     // "Offset point"
constexpr int kStandNoLabel = 419;    // "Stand no"
constexpr int kStandViewText = 450;   // "Redraw to &standard view"
constexpr int kSurfaceSystemInformation = 1243;
// Lets the window appear before the first fit and drawing start.
constexpr int kFirstDrawMs = 100;

// The stand ranges of the help text: forces, speeds in rpm and m/s, and the offset point.
const char* const kStandRanges[7][4] = {{"F0  x: 5000 ~ 40000 kN", "    w: 3.0  ~ 25    rpm",
                                         "       0.24 ~ 1.96  m/s", "F0:  40000 kN   3.0  rpm [0.24 m/s]"},
                                        {"F1  x: 5000 ~ 40000 kN", "    w: 4.5  ~ 40    rpm",
                                         "       0.35 ~ 3.14  m/s", "F1:  40000 kN   4.5  rpm [0.35 m/s]"},
                                        {"F2  x: 5000 ~ 40000 kN", "    w: 5.5  ~ 75    rpm",
                                         "       0.43 ~ 5.89  m/s", "F2:  40000 kN   5.5  rpm [0.43 m/s]"},
                                        {"F3  x: 5000 ~ 35000 kN", "    w: 7.0  ~ 100   rpm",
                                         "       0.55 ~ 7.85  m/s", "F3:  35000 kN   7.0  rpm [0.55 m/s]"},
                                        {"F4  x: 4000 ~ 35000 kN", "    w: 8.0  ~ 130   rpm",
                                         "       0.63 ~ 10.21 m/s", "F4:  35000 kN   8.0  rpm [0.63 m/s]"},
                                        {"F5  x: 4000 ~ 30000 kN", "    w: 9.0  ~ 170   rpm",
                                         "       0.71 ~ 13.35 m/s", "F5:  30000 kN   9.0  rpm [0.71 m/s]"},
                                        {"F6  x: 4000 ~ 30000 kN", "    w: 10.0 ~ 200   rpm",
                                         "       0.79 ~ 15.71 m/s", "F6:  30000 kN   10.0 rpm [0.79 m/s]"}};

// Texts of the curve model and the text tables are bytes in the interface's language and charset;
// this is the one way they reach the widgets here.
QString surfaceUi(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

// The parent owns the edit. Edits placed by a layout pass an empty rectangle, as the layout sets
// their geometry later; the lines over the picture pass a real one.
QLineEdit* surfaceEdit(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    return edit;
}

// Builds one tooltip text from the stand table: the fourth column alone for the offset points,
// otherwise the first three columns, with a blank line before each stand.
std::string rangeHint(bool indented, bool offsetPoints) {
    const std::string lead = indented ? "    " : "";
    std::string text = "Db = 1.5 m\n";
    for (const auto& stand : kStandRanges) {
        text += "\n";
        if (offsetPoints)
            text += lead + stand[3] + "\n";
        else
            for (int k = 0; k < 3; ++k) text += lead + stand[k] + "\n";
    }
    return text;
}

}  // namespace

// Builds the controls from top to bottom, since the row counter places each one below the last.
// The number rules are added after the captions are paired with their edits, and applyCaptions
// runs last because it touches nearly every control made here.
TfrmSurface::TfrmSurface(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSurface");
    setFixedSize(kClientWidth, kClientHeight);
    Canvas = new TView3DCanvas(this);
    Canvas->setGeometry(0, 0, kPanelLeft, kClientHeight);
    // The canvas only provides the surface to draw on; what is painted comes from this callback.
    Canvas->Paint = [this] { paintFrame(); };
    connect(Canvas, &TView3DCanvas::pressed, this, [this](QMouseEvent* e) {
        if (e->button() == Qt::RightButton) {
            PopupMenu1->popup(e->globalPosition().toPoint());
            return;
        }
        // A press with another button than left or right also ends a drag in progress.
        dragging_ = e->button() == Qt::LeftButton;
        dragX_ = e->position().x(), dragY_ = e->position().y();
        // The shift at the press is kept, so each move is worked out from the start of the drag
        // and rounding does not add up.
        dragShiftX_ = ShiftX, dragShiftY_ = ShiftY;
    });
    connect(Canvas, &TView3DCanvas::moved, this, [this](QMouseEvent* e) {
        if (!dragging_) return;
        // A drag over the full window width shifts the view by 2, so 100 pixels in a window of 800
        // give 0.25. The y term is subtracted because screen positions grow downwards.
        ShiftX = dragShiftX_ + 2 * (e->position().x() - dragX_) / width();
        ShiftY = dragShiftY_ - 2 * (e->position().y() - dragY_) / height();
        Canvas->update();
    });
    connect(Canvas, &TView3DCanvas::released, this, [this](QMouseEvent*) { dragging_ = false; });

    // The controls on the right stand in a grid (captions left, fields right) that grows with its texts:
    // the window widens where a language or the font needs more room than the design's 191 pixels.
    Panel = new QWidget(this);
    auto* grid = new QGridLayout(Panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Gives a widget both columns of the next row.
    const auto whole = [&](QWidget* widget) { grid->addWidget(widget, row++, 0, 1, 2); };
    // A refusal names an edit by the caption of its line (the caption's buddy is the line's first edit).
    std::map<QLineEdit*, QLineEdit*> captionedBy;
    // Puts a caption left and its fields right in one row. The first edit becomes the caption's
    // buddy before the map is filled, so it maps to itself and the later edits of the row map to
    // it.
    const auto pair = [&](QLabel* caption, std::initializer_list<QWidget*> fields) {
        grid->addWidget(caption, row, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (QWidget* field : fields) {
            line->addWidget(field);
            if (auto* edit = qobject_cast<QLineEdit*>(field)) {
                if (caption->buddy() == nullptr) caption->setBuddy(edit);
                captionedBy[edit] = qobject_cast<QLineEdit*>(caption->buddy());
            }
        }
        // Takes up the spare width, so the fields stay next to their caption.
        line->addStretch();
        grid->addLayout(line, row++, 1);
    };
    const auto sized = [](QLineEdit* edit, int width) {
        edit->setFixedWidth(width);
        return edit;
    };

    RadioGroup1 = new QGroupBox(Panel);
    RadioGroup1->setObjectName("RadioGroup1");
    auto* items = new QVBoxLayout(RadioGroup1);
    items->setContentsMargins(6, 2, 4, 2);
    items->setSpacing(0);
    CurveType = new QButtonGroup(this);
    // The button ids 0 to 2 are the CurveType values that Settings hands on, so the order of the
    // buttons is fixed.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(RadioGroup1);
        items->addWidget(item);
        CurveType->addButton(item, i);
    }
    CurveType->button(0)->setChecked(true);
    // idClicked comes from the user's clicks and not from setChecked, so code that checks a button
    // has to call Draw3D itself.
    connect(CurveType, &QButtonGroup::idClicked, this, [this] { Draw3D(); });
    whole(RadioGroup1);

    txtFit_ = new QLabel(Panel);
    whole(txtFit_);
    const char* exponents[3][2] = {{"Edity", "Editey"}, {"Editx", "Editex"}, {"Editz", "Editez"}};
    // These arrays run in step, in the order y, x, z; the pointers to the members let the loop
    // below fill the named fields.
    QLineEdit** powers[3] = {&Editey, &Editex, &Editez};
    QLineEdit** offsets[3] = {&edityoffset, &editxoffset, &editzoffset};
    const char* offsetNames[3] = {"edityoffset", "editxoffset", "editzoffset"};
    const char* letters = "yxz";
    for (int k = 0; k < 3; ++k) {
        auto* power = new QLabel(
            QString("%1= Power(( %2 -").arg(QChar(letters[k]).toUpper(), QChar(letters[k])), Panel);
        power->setObjectName(exponents[k][0]);
        *offsets[k] = sized(surfaceEdit(Panel, offsetNames[k], {}, "0.0"), 40);
        *powers[k] = sized(surfaceEdit(Panel, exponents[k][1], {}, "1.0"), 34);
        // With its caption the row reads as a formula, for instance Y = Power((y - 0.0), 1.0).
        pair(power, {*offsets[k], new QLabel("),", Panel), *powers[k], new QLabel(")", Panel)});
        for (QLineEdit* edit : {*offsets[k], *powers[k]})
            connect(edit, &QLineEdit::textEdited, this, [this] {
                // The old coefficients belong to another transform. Without this a failed fit
                // would leave them in use for the new exponents and offsets.
                std::fill(FitCoefficients.begin(), FitCoefficients.end(), 0.0);
                Draw3D();
            });
    }
    label5_ = new QLabel(Panel);
    // Stand 1 goes with the ranges preset below, which are those of the F1 entry in the stand
    // table.
    txtStandNo = sized(surfaceEdit(Panel, "txtStandNo", {}, "1"), 30);
    pair(label5_, {txtStandNo});
    label4_ = new QLabel(Panel);
    auto* help = new QToolButton(Panel);
    help->setObjectName("Image1");
    help->setText("?");
    help->setFixedSize(20, 20);
    auto* example = new QHBoxLayout;
    example->addWidget(label4_);
    example->addStretch();
    example->addWidget(help);
    grid->addLayout(example, row++, 0, 1, 2);
    labelx_ = new QLabel(Panel);
    // The presets of these edits repeat the defaults of TSurfaceSettings, so both have to be
    // changed together.
    Editx1 = sized(surfaceEdit(Panel, "Editx1", {}, "5000"), 48);
    Editx2 = sized(surfaceEdit(Panel, "Editx2", {}, "40000"), 48);
    pair(labelx_, {Editx1, new QLabel(" ~ ", Panel), Editx2});
    labelz_ = new QLabel(Panel);
    Editz1 = sized(surfaceEdit(Panel, "Editz1", {}, "4.5"), 48);
    Editz2 = sized(surfaceEdit(Panel, "Editz2", {}, "40"), 48);
    pair(labelz_, {Editz1, new QLabel(" ~ ", Panel), Editz2});
    CheckBox1 = new QCheckBox(Panel);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    // The drawing comes first and refreshes the offset; the tooltip then follows the new state of
    // the box.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        switchToSurface();
        offsetHint();
    });
    whole(CheckBox1);
    labelxOffset_ = new QLabel(Panel);
    Editxmin = sized(surfaceEdit(Panel, "Editxmin", {}, "40000"), 60);
    pair(labelxOffset_, {Editxmin});
    labelzOffset_ = new QLabel(Panel);
    Editzmin = sized(surfaceEdit(Panel, "Editzmin", {}, "4.5"), 60);
    pair(labelzOffset_, {Editzmin});
    // Shows a result and is never typed into; Draw3D fills it with the offset of the grid's last
    // force.
    txtYoffset = surfaceEdit(Panel, "txtYoffset", {}, "Yoffset= 0.0");
    txtYoffset->setReadOnly(true);
    whole(txtYoffset);
    // The force and speed ranges and the offset point matter to the calculated surface alone, so
    // editing one selects that type. textEdited does not fire for setText.
    for (QLineEdit* edit : {Editx1, Editx2, Editz1, Editz2, Editxmin, Editzmin})
        connect(edit, &QLineEdit::textEdited, this, [this] { switchToSurface(); });
    txtNf_ = new QLabel(Panel);
    txtPART_Nf = sized(surfaceEdit(Panel, "txtPART_Nf", {}, "10"), 40);
    pair(txtNf_, {txtPART_Nf});
    txtNw_ = new QLabel(Panel);
    txtPART_Nw = sized(surfaceEdit(Panel, "txtPART_Nw", {}, "20"), 40);
    pair(txtNw_, {txtPART_Nw});
    for (QLineEdit* edit : {txtPART_Nf, txtPART_Nw})
        connect(edit, &QLineEdit::textEdited, this, [this] { switchToSurface(); });
    // Finds the name for an edit that is not first in its row, such as the upper limit of a range,
    // by using the caption of the first. An edit that is its own caption's buddy gets an empty
    // function. The result captures the widget and not the map, which ends with the constructor.
    const auto named = [&captionedBy](QLineEdit* edit) -> std::function<QString()> {
        QLineEdit* first = captionedBy[edit];
        if (first == nullptr || first == edit) return {};
        return [first] { return NumberEditLabel(first); };
    };
    // These take any number the single-precision rule accepts, as Settings narrows them to float.
    for (QLineEdit* edit : {edityoffset, editxoffset, editzoffset, Editey, Editex, Editez, Editx1, Editx2,
                            Editz1, Editz2, Editxmin, Editzmin})
        numbers_.add(edit, SingleRule(), named(edit));
    // The rule uses the same limits as ClampSurfaceSegments, so an accepted count reaches the grid
    // unchanged.
    for (QLineEdit* edit : {txtPART_Nf, txtPART_Nw})
        numbers_.add(edit, WholeRule(kMinSurfaceSegments, kMaxSurfaceSegments), named(edit));
    numbers_.add(txtStandNo, WholeRule(0, 9), named(txtStandNo));  // the stand's digit
    // The stand only names the file the next drawing writes: its edit is checked as it is typed.
    connect(txtStandNo, &QLineEdit::textEdited, this, [this] { numbers_.acceptedMarked(); });
    // The text is put together at the click, so it follows the current language and the state of
    // the offset box. Widget texts are turned back into bytes because the message box takes bytes.
    connect(help, &QToolButton::clicked, this, [this] {
        std::string text = fromQString(label4_->text(), CurrentLang, UiCharset) + "\r\r    DBr = 1.5 m\r\r";
        for (const auto& stand : kStandRanges)
            for (int k = 0; k < 3; ++k) text += std::string("    ") + stand[k] + "\r";
        text += "\r\r";
        if (CheckBox1->isChecked()) {
            text += fromQString(CheckBox1->text(), CurrentLang, UiCharset) + "\r\r";
            for (const auto& stand : kStandRanges) text += std::string("    ") + stand[3] + "\r";
            text += "\r" + fromQString(txtYoffset->toolTip(), CurrentLang, UiCharset);
        }
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MillTextBytes(kSurfaceSystemInformation), text);
    });

    // The fourth slider belongs to Edit6, so the names do not simply count up with the bar.
    const char* captionNames[4] = {"Edit1", "Edit2", "Edit3", "Edit6"};
    // Bars count from 1, as RotationCaption and the object names expect, while the arrays start at
    // 0.
    for (int bar = 1; bar <= 4; ++bar) {
        TrackCaptions[bar - 1] = surfaceEdit(Panel, captionNames[bar - 1], {}, QString());
        TrackCaptions[bar - 1]->setReadOnly(true);
        TrackCaptions[bar - 1]->setFrame(false);
        whole(TrackCaptions[bar - 1]);
        auto* slider = new QSlider(Qt::Horizontal, Panel);
        slider->setObjectName(QString("TrackBar%1").arg(bar));
        slider->setRange(-view3d::kRotationLimit, view3d::kRotationLimit);
        whole(slider);
        TrackBars[bar - 1] = slider;
        // valueChanged also fires when code moves the slider, hence the ViewReady test before
        // anything is stored.
        connect(slider, &QSlider::valueChanged, this, [this, bar](int position) {
            if (!ViewReady) return;
            Rotations[bar - 1] = position;
            // Slider 4 switches the camera to its XYZ mode, and moving one of the other three
            // switches back. View3DAxisMode lives outside this class and is what paintFrame reads.
            Slanted = bar == 4;
            View3DAxisMode = Slanted ? 1 : 0;
            TrackCaptions[bar - 1]->setText(surfaceUi(view3d::RotationCaption(bar, position, CurrentLang)));
            Canvas->update();
        });
    }
    // The empty last row takes the spare height and keeps the controls together at the top.
    grid->setRowStretch(row, 1);

    // These lines are children of the dialog made after the canvas, so they lie on top of the
    // picture.
    EditxMM = surfaceEdit(this, "EditxMM", {4, 4, 400, 18}, "x=");
    EdityMM = surfaceEdit(this, "EdityMM", {4, 22, 400, 18}, "y=");
    EditzMM = surfaceEdit(this, "EditzMM", {4, 40, 400, 18}, "z=");
    Edit14 = surfaceEdit(this, "Edit14", {4, kClientHeight - 40, kPanelLeft - 8, 18}, QString());
    Edit4 = surfaceEdit(this, "Edit4", {4, kClientHeight - 20, kPanelLeft - 8, 18}, QString());
    for (QLineEdit* edit : {EditxMM, EdityMM, EditzMM, Edit14, Edit4}) {
        edit->setReadOnly(true);
        edit->setFrame(false);
    }

    PopupMenu1 = new QMenu(this);
    // applyCaptions finds this entry as the first of the menu; another one put before it would get
    // its text.
    QAction* standView = PopupMenu1->addAction(QString());
    standView->setObjectName("Set3Dcolor1");
    connect(standView, &QAction::triggered, this, [this] { StandView(); });
    // A single shot, started again at each showing.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kFirstDrawMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Draw3D(); });
    applyCaptions();
}

// Runs in the constructor and at each showing, so a changed language or charset reaches a window
// that is kept between uses. The font and all texts are set before layOutPanel, which measures
// them.
void TfrmSurface::applyCaptions() {
    QFont f = font();
    f.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(f);
    setWindowTitle(MillText(kSurfaceCaption));
    RadioGroup1->setTitle(MillText(kSurfaceType));
    // The item texts follow the title's number, so button 0 gets 410 and button 2 gets 412.
    for (int i = 0; i < 3; ++i) CurveType->button(i)->setText(MillText(kSurfaceType + 1 + i));
    txtFit_->setText(MillText(kFitDataLabel));
    label4_->setText(MillText(kRangeExample));
    txtNf_->setText(MillText(kSegmentsX));
    txtNw_->setText(MillText(kSegmentsX + 1));
    Edit14->setText(MillText(kStoredNote));
    CheckBox1->setText(MillText(kOffsetPoint));
    label5_->setText(MillText(kStandNoLabel));
    PopupMenu1->actions().front()->setText(MillText(kStandViewText));
    label4_->setToolTip(QString::fromStdString(rangeHint(false, false)));
    CheckBox1->setToolTip(QString::fromStdString(rangeHint(false, true)));
    // The slider captions carry translated text as well, so they are renewed before the panel is
    // measured.
    setTrackBars();
    layOutPanel();
}

void TfrmSurface::layOutPanel() {
    // Brings the layout up to date first; otherwise the size hint could still be that of the
    // former texts.
    Panel->layout()->activate();
    int width = std::max(kClientWidth - kPanelLeft - 12, Panel->sizeHint().width());
    // The read-only lines show values that change: room for the widest the slider and the offset give.
    for (int bar = 1; bar <= 4; ++bar)
        width = std::max(
            width,
            LineEditWidthFor(*TrackCaptions[bar - 1],
                             surfaceUi(view3d::RotationCaption(bar, -view3d::kRotationLimit, CurrentLang))));
    // A sample of the longest offset text, with sign and exponent, so that a later value does not
    // need a wider window.
    width = std::max(width, LineEditWidthFor(*txtYoffset, "Yoffset= -0.000E+000"));
    // The panel keeps 2 pixels free above and below, which are the 4 added here and taken off
    // again in the next line.
    const int height = std::max(kClientHeight, Panel->sizeHint().height() + 4);
    Panel->setGeometry(kPanelLeft + 6, 2, width, height - 4);
    // The 12 pixels are the margins of 6 on either side of the panel. With the smallest width,
    // kClientWidth - kPanelLeft - 12, the sum is kClientWidth again.
    setFixedSize(kPanelLeft + width + 12, height);
}

// Copies Rotations to the sliders and their captions. ViewReady is off meanwhile, so the slider
// handler neither writes back nor changes the axis mode, and the captions are therefore set here.
// The former state is restored, which keeps the sliders muted when StandView calls this in the
// middle of its own changes.
void TfrmSurface::setTrackBars() {
    const bool ready = ViewReady;
    ViewReady = false;
    for (int bar = 1; bar <= 4; ++bar) {
        TrackBars[bar - 1]->setValue(Rotations[bar - 1]);
        TrackCaptions[bar - 1]->setText(
            surfaceUi(view3d::RotationCaption(bar, Rotations[bar - 1], CurrentLang)));
    }
    ViewReady = ready;
}

// Takes the stand number and the captions from the names of the area's curves. Without a valid
// area nothing changes.
void TfrmSurface::varInfoRefresh() {
    if (!IsValidArea(Data.Area)) return;
    const std::string name1 = CurveSlots[Data.Area][1].Name.str();
    // The number in the edit is passed along as the fallback, so a name without a digit keeps it;
    // a name with F3 as its only digit part sets 3.
    txtStandNo->setText(QString::number(StandFromName(name1, static_cast<int>(numbers_.value(txtStandNo)))));
    const QString x = surfaceUi(CurveSlots[Data.Area][1].Name.str()).trimmed() + " : ";
    const QString z = surfaceUi(CurveSlots[Data.Area][3].Name.str()).trimmed() + " : ";
    labelx_->setText(x);
    labelxOffset_->setText(x);
    labelz_->setText(z);
    labelzOffset_->setText(z);
}

// A refusal is shown to the user and leaves the earlier Data in place. Success only stores the
// samples; the drawing follows when the window is shown or Draw3D runs.
bool TfrmSurface::FillFromArea(int area) {
    const int refusal = SurfaceAreaRefusal(area);
    if (refusal != 0) {
        ShowMessageBox(ReportOwnerWindow, MillTextBytes(kSurfaceSystemInformation), MillTextBytes(refusal),
                       TMessageIcon::Warning);
        return false;
    }
    // SurfaceDataOf expects the curve data to be held, which this wrapper provides while the copy
    // is made.
    Data = TakenWithCurveData([area] { return SurfaceDataOf(area); });
    return true;
}

// Collects the edits into one value so that the calculations do not touch widgets. Depth has no
// control and keeps its default. Draw3D calls this after the edits have been accepted.
TSurfaceSettings TfrmSurface::Settings() const {
    const auto number = [this](const QLineEdit* edit) { return static_cast<float>(numbers_.value(edit)); };
    TSurfaceSettings s;
    // checkedId is -1 when no button is checked; that counts as the raw trace.
    s.CurveType = std::max(CurveType->checkedId(), 0);
    s.ExpX = number(Editex), s.ExpY = number(Editey), s.ExpZ = number(Editez);
    s.OffsetX = number(editxoffset), s.OffsetY = number(edityoffset), s.OffsetZ = number(editzoffset);
    s.Nf = static_cast<int>(numbers_.value(txtPART_Nf));
    s.Nw = static_cast<int>(numbers_.value(txtPART_Nw));
    s.X1 = number(Editx1), s.X2 = number(Editx2), s.Z1 = number(Editz1), s.Z2 = number(Editz2);
    s.XMin = number(Editxmin), s.ZMin = number(Editzmin);
    s.OffsetPoint = CheckBox1->isChecked();
    return s;
}

// Checking the button from code does not emit idClicked, so the picture is drawn once, by the call
// here.
void TfrmSurface::switchToSurface() {
    CurveType->button(2)->setChecked(true);
    Draw3D();
}

// Explains the zero line in a tooltip. Points with the same ratio of x to z as the offset point
// have their own fitted value subtracted: with 40000 and 4.5, the point 20000 and 2.25 gives zero
// as well. The text is empty when the offset is off or there is no valid area.
void TfrmSurface::offsetHint() {
    if (!CheckBox1->isChecked() || !IsValidArea(Data.Area)) {
        txtYoffset->setToolTip(QString());
        return;
    }
    const TSurfaceSettings s = Settings();
    txtYoffset->setToolTip(
        QString("if %1/%2 = %3/%4 = %5 , then y=0.0")
            .arg(surfaceUi(CurveSlots[Data.Area][1].Name.str()),
                 surfaceUi(CurveSlots[Data.Area][3].Name.str()),
                 QString::fromStdString(OilFilmNumber(s.XMin, 3)),
                 QString::fromStdString(OilFilmNumber(s.ZMin, 3)),
                 QString::fromStdString(OilFilmNumber(static_cast<double>(s.XMin) / s.ZMin, 3))));
}

// Rebuilds everything that depends on the samples or the edits; the camera is left to paintFrame.
void TfrmSurface::Draw3D() {
    // A number the rule refuses (a key typed half way) leaves the picture as it is, the edit marked.
    if (!numbers_.acceptedMarked()) return;
    const TSurfaceSettings s = Settings();
    TSurfaceGrid grid;
    if (s.CurveType >= 1) {
        std::string formula;
        // When the fit fails, the formula line and the coefficients keep what they held before.
        if (FitSurface(Data, s, FitCoefficients, formula)) Edit4->setText(surfaceUi(formula));
        // A long formula is then shown from its beginning.
        Edit4->setCursorPosition(0);
    }
    if (s.CurveType == 2) {
        // For the other types the grid stays empty, and PrepareSurfaceFrame does not read it.
        grid = CalculateSurfaceGrid(FitCoefficients, s);
        txtYoffset->setText(QString::fromStdString("Yoffset= " + OilFilmNumber(grid.LastOffset, 3)));
        // The units come from the area's slots, hence the check. The file is written at each
        // drawing of the surface, so also at each accepted key; the result needs no handling, as a
        // failure has already been reported.
        if (IsValidArea(Data.Area))
            WriteSurfaceTheory(ProgramFolder(), static_cast<int>(numbers_.value(txtStandNo)), grid,
                               CurveSlots[Data.Area][1].Unit.str(), CurveSlots[Data.Area][2].Unit.str(),
                               CurveSlots[Data.Area][3].Unit.str());
    }
    // The picture is kept in a member because the canvas may ask for a repaint long after this
    // call.
    frame_ = PrepareSurfaceFrame(Data, s, FitCoefficients, grid);
    axisTexts_ = SurfaceAxisTexts(Data, s, grid);
    EditxMM->setText(surfaceUi(axisTexts_[0]));
    EdityMM->setText(surfaceUi(axisTexts_[1]));
    EditzMM->setText(surfaceUi(axisTexts_[2]));
    Canvas->update();
}

// Sets the four rotations and the shift back to fixed values. The sliders are muted until all are
// in place, and the axis mode stays as it is, so either the first three angles or the fourth takes
// effect.
void TfrmSurface::StandView() {
    ViewReady = false;
    Rotations = {30, -30, 0, 45};
    setTrackBars();
    ShiftX = -0.5, ShiftY = -0.2, ShiftZ = 0;
    ViewReady = true;
    Draw3D();
}

// Called by the canvas for each repaint; it reads members and changes none of them.
void TfrmSurface::paintFrame() {
    view3d::TCamera3D camera;
    camera.ShiftX = ShiftX, camera.ShiftY = ShiftY;
    camera.RotateX = Rotations[0], camera.RotateY = Rotations[1], camera.RotateZ = Rotations[2];
    // All four angles are handed over, and XYZMode tells the renderer which set counts.
    camera.RotateXYZ = Rotations[3];
    camera.XYZMode = View3DAxisMode != 0;
    glClearColor(1, 1, 1, 1);
    // Both buffers are cleared, or parts of the former view would show through and hide new lines
    // by their old depth.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view3d::RenderFrame3D(frame_, camera);
    glFlush();
}

// Texts come first, then the names from the current Data, then the tooltip that uses them.
// ViewReady is set only after the sliders have their values. The timer draws once the window is
// up, so FillFromArea has to run before the showing to be seen in that drawing.
void TfrmSurface::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyCaptions();
    varInfoRefresh();
    offsetHint();
    ViewReady = true;
    Timer1->start();
}

// Hands out one shared window, made at the first call. The QPointer turns null when the window is
// destroyed, for example with its owner, and the next call makes a new one; while it lives, the
// owner argument has no effect.
TfrmSurface* SurfaceWindow(QWidget* owner) {
    static QPointer<TfrmSurface> window;
    if (window == nullptr) window = new TfrmSurface(owner);
    return window;
}

}  // namespace qor
