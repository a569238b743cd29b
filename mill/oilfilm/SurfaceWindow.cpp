#include "mill/oilfilm/SurfaceWindow.h"

#include <GL/gl.h>

#include <QButtonGroup>
#include <QCheckBox>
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

#include "analysis/View3DRenderer.h"
#include "analysis/View3DState.h"
#include "analysis/View3DWindow.h"
#include "curves/PanelReadingWindow.h"
#include "curves/PanelState.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/MessageBoxHook.h"
#include "mill/MillTexts.h"
#include "mill/WordReport.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "platform/CodePage.h"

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

QString surfaceUi(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

QLineEdit* surfaceEdit(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    return edit;
}

QLabel* surfaceLabel(QWidget* parent, const QRect& place, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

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

TfrmSurface::TfrmSurface(QWidget* parent) : QDialog(parent) {
    MarkPanelReadingWindow(this);
    setObjectName("frmSurface");
    setFixedSize(kClientWidth, kClientHeight);
    Canvas = new TView3DCanvas(this);
    Canvas->setGeometry(0, 0, kPanelLeft, kClientHeight);
    Canvas->Paint = [this] { paintFrame(); };
    connect(Canvas, &TView3DCanvas::pressed, this, [this](QMouseEvent* e) {
        if (e->button() == Qt::RightButton) {
            PopupMenu1->popup(e->globalPosition().toPoint());
            return;
        }
        dragging_ = e->button() == Qt::LeftButton;
        dragX_ = e->position().x(), dragY_ = e->position().y();
        dragShiftX_ = ShiftX, dragShiftY_ = ShiftY;
    });
    connect(Canvas, &TView3DCanvas::moved, this, [this](QMouseEvent* e) {
        if (!dragging_) return;
        ShiftX = dragShiftX_ + 2 * (e->position().x() - dragX_) / width();
        ShiftY = dragShiftY_ - 2 * (e->position().y() - dragY_) / height();
        Canvas->update();
    });
    connect(Canvas, &TView3DCanvas::released, this, [this](QMouseEvent*) { dragging_ = false; });

    const int x = kPanelLeft + 6, w = kClientWidth - kPanelLeft - 12;
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->setGeometry(x, 2, w, 66);
    CurveType = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(RadioGroup1);
        item->setGeometry(6, 16 + 16 * i, w - 10, 16);
        CurveType->addButton(item, i);
    }
    CurveType->button(0)->setChecked(true);
    connect(CurveType, &QButtonGroup::idClicked, this, [this] { Draw3D(); });

    txtFit_ = surfaceLabel(this, {x, 70, w, 16});
    const char* exponents[3][2] = {{"Edity", "Editey"}, {"Editx", "Editex"}, {"Editz", "Editez"}};
    QLineEdit** powers[3] = {&Editey, &Editex, &Editez};
    QLineEdit** offsets[3] = {&edityoffset, &editxoffset, &editzoffset};
    const char* offsetNames[3] = {"edityoffset", "editxoffset", "editzoffset"};
    const char* letters = "yxz";
    for (int k = 0; k < 3; ++k) {
        const int top = 88 + 22 * k;
        surfaceLabel(this, {x, top, 90, 20},
                     QString("%1= Power(( %2 -").arg(QChar(letters[k]).toUpper(), QChar(letters[k])))
            ->setObjectName(exponents[k][0]);
        *offsets[k] = surfaceEdit(this, offsetNames[k], {x + 92, top, 40, 20}, "0.0");
        surfaceLabel(this, {x + 134, top, 10, 20}, "),");
        *powers[k] = surfaceEdit(this, exponents[k][1], {x + 146, top, 34, 20}, "1.0");
        surfaceLabel(this, {x + 182, top, 8, 20}, ")");
        for (QLineEdit* edit : {*offsets[k], *powers[k]})
            connect(edit, &QLineEdit::textEdited, this, [this] {
                std::fill(FitCoefficients.begin(), FitCoefficients.end(), 0.0);
                Draw3D();
            });
    }
    label5_ = surfaceLabel(this, {x, 156, 70, 20});
    txtStandNo = surfaceEdit(this, "txtStandNo", {x + 74, 156, 30, 20}, "1");
    label4_ = surfaceLabel(this, {x, 180, w, 18});
    labelx_ = surfaceLabel(this, {x, 200, 80, 20});
    Editx1 = surfaceEdit(this, "Editx1", {x + 82, 200, 48, 20}, "5000");
    surfaceLabel(this, {x + 132, 200, 14, 20}, " ~ ");
    Editx2 = surfaceEdit(this, "Editx2", {x + 146, 200, 48, 20}, "40000");
    labelz_ = surfaceLabel(this, {x, 222, 80, 20});
    Editz1 = surfaceEdit(this, "Editz1", {x + 82, 222, 48, 20}, "4.5");
    surfaceLabel(this, {x + 132, 222, 14, 20}, " ~ ");
    Editz2 = surfaceEdit(this, "Editz2", {x + 146, 222, 48, 20}, "40");
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(x, 244, w, 18);
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        switchToSurface();
        offsetHint();
    });
    labelxOffset_ = surfaceLabel(this, {x, 264, 80, 20});
    Editxmin = surfaceEdit(this, "Editxmin", {x + 82, 264, 60, 20}, "40000");
    labelzOffset_ = surfaceLabel(this, {x, 286, 80, 20});
    Editzmin = surfaceEdit(this, "Editzmin", {x + 82, 286, 60, 20}, "4.5");
    txtYoffset = surfaceEdit(this, "txtYoffset", {x, 308, w, 20}, "Yoffset= 0.0");
    txtYoffset->setReadOnly(true);
    for (QLineEdit* edit : {Editx1, Editx2, Editz1, Editz2, Editxmin, Editzmin})
        connect(edit, &QLineEdit::textEdited, this, [this] { switchToSurface(); });
    txtNf_ = surfaceLabel(this, {x, 330, 140, 20});
    txtPART_Nf = surfaceEdit(this, "txtPART_Nf", {x + 143, 330, 40, 20}, "10");
    txtNw_ = surfaceLabel(this, {x, 352, 140, 20});
    txtPART_Nw = surfaceEdit(this, "txtPART_Nw", {x + 143, 352, 40, 20}, "20");
    for (QLineEdit* edit : {txtPART_Nf, txtPART_Nw})
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            const int n = SafeStrToInt(text.toStdString());
            if (n >= kMinSurfaceSegments && n <= kMaxSurfaceSegments) switchToSurface();
        });
    auto* help = new QToolButton(this);
    help->setObjectName("Image1");
    help->setText("?");
    help->setGeometry(x + w - 22, 180, 20, 20);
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
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this),
                       MillTextBytes(kSurfaceSystemInformation, TTextRule::System), text);
    });

    const char* captionNames[4] = {"Edit1", "Edit2", "Edit3", "Edit6"};
    for (int bar = 1; bar <= 4; ++bar) {
        const int top = 376 + 34 * (bar - 1);
        TrackCaptions[bar - 1] = surfaceEdit(this, captionNames[bar - 1], {x, top, w, 16}, QString());
        TrackCaptions[bar - 1]->setReadOnly(true);
        TrackCaptions[bar - 1]->setFrame(false);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString("TrackBar%1").arg(bar));
        slider->setRange(-view3d::kRotationLimit, view3d::kRotationLimit);
        slider->setGeometry(x, top + 16, w, 18);
        TrackBars[bar - 1] = slider;
        connect(slider, &QSlider::valueChanged, this, [this, bar](int position) {
            if (!ViewReady) return;
            Rotations[bar - 1] = position;
            Slanted = bar == 4;
            View3DAxisMode = Slanted ? 1 : 0;
            TrackCaptions[bar - 1]->setText(surfaceUi(view3d::RotationCaption(bar, position, CurrentLang)));
            Canvas->update();
        });
    }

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
    QAction* standView = PopupMenu1->addAction(QString());
    standView->setObjectName("Set3Dcolor1");
    connect(standView, &QAction::triggered, this, [this] { StandView(); });
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kFirstDrawMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Draw3D(); });
    applyCaptions();
}

void TfrmSurface::applyCaptions() {
    QFont f = font();
    f.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(f);
    setWindowTitle(MillText(kSurfaceCaption, TTextRule::System));
    RadioGroup1->setTitle(MillText(kSurfaceType));
    for (int i = 0; i < 3; ++i)
        CurveType->button(i)->setText(MillText(kSurfaceType + 1 + i, TTextRule::System));
    txtFit_->setText(MillText(kFitDataLabel));
    label4_->setText(MillText(kRangeExample));
    txtNf_->setText(MillText(kSegmentsX));
    txtNw_->setText(MillText(kSegmentsX + 1));
    Edit14->setText(MillText(kStoredNote));
    CheckBox1->setText(MillText(kOffsetPoint, TTextRule::System));
    label5_->setText(MillText(kStandNoLabel));
    PopupMenu1->actions().front()->setText(MillText(kStandViewText));
    label4_->setToolTip(QString::fromStdString(rangeHint(false, false)));
    CheckBox1->setToolTip(QString::fromStdString(rangeHint(false, true)));
    setTrackBars();
}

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

void TfrmSurface::varInfoRefresh() {
    if (!IsValidArea(Data.Area)) return;
    const std::string name1 = CurveSlots[Data.Area][1].Name.str();
    txtStandNo->setText(
        QString::number(StandFromName(name1, SafeStrToInt(txtStandNo->text().toStdString()))));
    const QString x = surfaceUi(CurveSlots[Data.Area][1].Name.str()).trimmed() + " : ";
    const QString z = surfaceUi(CurveSlots[Data.Area][3].Name.str()).trimmed() + " : ";
    labelx_->setText(x);
    labelxOffset_->setText(x);
    labelz_->setText(z);
    labelzOffset_->setText(z);
}

bool TfrmSurface::FillFromArea(int area) {
    const int refusal = SurfaceAreaRefusal(area);
    if (refusal != 0) {
        ShowMessageBox(ReportOwnerWindow, MillTextBytes(kSurfaceSystemInformation, TTextRule::System),
                       MillTextBytes(refusal, TTextRule::System), TMessageIcon::Warning);
        return false;
    }
    Data = SurfaceDataOf(area);
    return true;
}

TSurfaceSettings TfrmSurface::Settings() const {
    const auto number = [](const QLineEdit* edit) { return SafeStrToFloat(edit->text().toStdString()); };
    TSurfaceSettings s;
    s.CurveType = std::max(CurveType->checkedId(), 0);
    s.ExpX = number(Editex), s.ExpY = number(Editey), s.ExpZ = number(Editez);
    s.OffsetX = number(editxoffset), s.OffsetY = number(edityoffset), s.OffsetZ = number(editzoffset);
    s.Nf = SafeStrToInt(txtPART_Nf->text().toStdString());
    s.Nw = SafeStrToInt(txtPART_Nw->text().toStdString());
    s.X1 = number(Editx1), s.X2 = number(Editx2), s.Z1 = number(Editz1), s.Z2 = number(Editz2);
    s.XMin = number(Editxmin), s.ZMin = number(Editzmin);
    s.OffsetPoint = CheckBox1->isChecked();
    return s;
}

void TfrmSurface::switchToSurface() {
    CurveType->button(2)->setChecked(true);
    Draw3D();
}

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

void TfrmSurface::Draw3D() {
    const TSurfaceSettings s = Settings();
    TSurfaceGrid grid;
    if (s.CurveType >= 1) {
        std::string formula;
        if (FitSurface(Data, s, FitCoefficients, formula)) Edit4->setText(surfaceUi(formula));
        Edit4->setCursorPosition(0);
    }
    if (s.CurveType == 2) {
        grid = CalculateSurfaceGrid(FitCoefficients, s);
        txtYoffset->setText(QString::fromStdString("Yoffset= " + OilFilmNumber(grid.LastOffset, 3)));
        if (IsValidArea(Data.Area))
            WriteSurfaceTheory(ProgramFolder(), SafeStrToInt(txtStandNo->text().toStdString()), grid,
                               CurveSlots[Data.Area][1].Unit.str(), CurveSlots[Data.Area][2].Unit.str(),
                               CurveSlots[Data.Area][3].Unit.str());
    }
    frame_ = PrepareSurfaceFrame(Data, s, FitCoefficients, grid);
    axisTexts_ = SurfaceAxisTexts(Data, s, grid);
    EditxMM->setText(surfaceUi(axisTexts_[0]));
    EdityMM->setText(surfaceUi(axisTexts_[1]));
    EditzMM->setText(surfaceUi(axisTexts_[2]));
    Canvas->update();
}

void TfrmSurface::StandView() {
    ViewReady = false;
    Rotations = {30, -30, 0, 45};
    setTrackBars();
    ShiftX = -0.5, ShiftY = -0.2, ShiftZ = 0;
    ViewReady = true;
    Draw3D();
}

void TfrmSurface::paintFrame() {
    view3d::TCamera3D camera;
    camera.ShiftX = ShiftX, camera.ShiftY = ShiftY;
    camera.RotateX = Rotations[0], camera.RotateY = Rotations[1], camera.RotateZ = Rotations[2];
    camera.RotateXYZ = Rotations[3];
    camera.XYZMode = View3DAxisMode != 0;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view3d::RenderFrame3D(frame_, camera);
    glFlush();
}

void TfrmSurface::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyCaptions();
    varInfoRefresh();
    offsetHint();
    ViewReady = true;
    Timer1->start();
}

TfrmSurface* SurfaceWindow(QWidget* owner) {
    static QPointer<TfrmSurface> window;
    if (window == nullptr) window = new TfrmSurface(owner);
    return window;
}

}  // namespace qor
