/*
 * Shows the 3D view as a dialog with an OpenGL canvas, style buttons, rotation sliders, an area
 * list and curve labels. Controls change the shared view settings and then call Redraw, which
 * schedules a paint; Qt later calls paintGL, and through the Paint callback paintFrame prepares
 * the frame, copies the camera and draws. A timer asks for the same repaint when the panel's view
 * or data moves. View3DReady ties this together: it is 0 while the sliders are set from code and 1
 * once the window is shown, so that such changes do not count as rotations.
 */
#include "analysis/View3DWindow.h"

#include <GL/gl.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "curves/PanelState.h"
#include "curves/templates/AnalysisSaveDialog.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/ViewRange.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/MenuSkin.h"
#include "platform/TextFit.h"

namespace qor {

namespace {

constexpr int kTimerMs = 60;
constexpr int kWindowCaptionKey = 207;  // "3D Analysis"
constexpr int kStandViewKey = 208;      // "Redraw to &standard view"
constexpr int kStyleGroupKey = 209;     // "3D view type"
constexpr int kSetColorKey = 214;       // "Set 3D &color"
constexpr int kSaveHintKey = 2;         // "Save Analysis"
constexpr int kPopupDrop = 25;          // the popup opens this far below the pointer
// Showing the window sets the remembered begin back by this much, so the first completed check
// finds a difference and draws.
constexpr double kFirstTickLeadMs = 0.1;

// The position in this list is the button id and the value stored in View3DMode, so the order must
// match the style numbers.
const char* const kStyleItems[view3d::kStyleCount] = {
    "3D Strip",           "3D WirePolygon",   "3D Polygon",          "3D Line",          "3D WireShape",
    "3D Wireframe(Mono)", "3D Surface(Mono)", "3D Wireframe(Color)", "3D Surface(Color)"};

QString text(int language, LangSection section, int key) {
    return toQString(LangText(language, section, key), language, UiCharset);
}

QColor colourOf(int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QLineEdit* readOnlyEdit(QWidget* parent, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setGeometry(place);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

TView3DCanvas::TView3DCanvas(QWidget* parent) : QOpenGLWidget(parent) {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The drawing uses the fixed-function pipeline, which a core profile lacks, so desktop OpenGL
    // with the compatibility profile is asked for. The format has to be set before the widget
    // creates its context.
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    setFormat(format);
    setMouseTracking(false);
}

void TView3DCanvas::paintGL() {
    ++frames_;
    // Qt has made the context current here, so the callback can issue GL calls directly.
    if (Paint) Paint();
}

void TView3DCanvas::mousePressEvent(QMouseEvent* event) {
    // The event belongs to Qt and lives no longer than its delivery; a receiver must use it at
    // once and not queue the signal.
    Q_EMIT pressed(event);
}
void TView3DCanvas::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT moved(event);
}
void TView3DCanvas::mouseReleaseEvent(QMouseEvent* event) {
    Q_EMIT released(event);
}
void TView3DCanvas::wheelEvent(QWheelEvent* event) {
    // Accepting stops the wheel event from going on to the parent dialog.
    event->accept();
    Q_EMIT wheeled();
}

Tfrm3D::Tfrm3D(QWidget* parent) : QDialog(parent) {
    setObjectName("frm3D");
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(false);

    Canvas = new TView3DCanvas(this);
    Canvas->setGeometry(0, 0, kClientWidth, kClientHeight);
    Canvas->Paint = [this] { paintFrame(); };

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    Styles = new QButtonGroup(this);
    int widestStyle = 0;
    for (int i = 0; i < view3d::kStyleCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(kStyleItems[i]), RadioGroup1);
        widestStyle = std::max(widestStyle, item->sizeHint().width());
        Styles->addButton(item, i);
    }
    // The strip on the right as designed, or wider where the font needs it for the style names.
    const int stripWidth = std::max(kClientWidth - kStripLeft, widestStyle + 6 + 2 + 6);
    auto* strip = new QLineEdit(this);  // Edit4: the strip's background
    strip->setObjectName("Edit4");
    strip->setEnabled(false);
    strip->setReadOnly(true);
    strip->setGeometry(kClientWidth - stripWidth, 0, stripWidth, kClientHeight);
    // Both are lowered in turn, so the canvas ends at the bottom with the strip just above it and
    // the other controls on top.
    strip->lower();
    Canvas->lower();

    const int left = kClientWidth - stripWidth + 3, width = stripWidth - 6;
    RadioGroup1->setGeometry(left, 2, width, 168);
    for (int i = 0; i < view3d::kStyleCount; ++i)
        Styles->button(i)->setGeometry(6, 16 + 16 * i, width - 8, 16);
    // idClicked is not sent by setChecked, so checking a button in PrepareShow or showEvent does
    // not redraw.
    connect(Styles, &QButtonGroup::idClicked, this, [this](int index) {
        View3DMode = static_cast<int16_t>(index);
        Redraw();
    });

    const char* const captionNames[4] = {"Edit1", "Edit2", "Edit3", "Edit6"};
    for (int bar = 1; bar <= 4; ++bar) {
        // Bars count from 1 and the arrays from 0; each pair of caption and slider takes 36
        // pixels, so the tops are 174, 210, 246 and 282.
        const int top = 174 + 36 * (bar - 1);
        QLineEdit* caption = readOnlyEdit(this, QRect(left, top, width, 16));
        caption->setObjectName(captionNames[bar - 1]);
        caption->setFrame(false);
        TrackCaptions[bar - 1] = caption;
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString("TrackBar%1").arg(bar));
        slider->setRange(-view3d::kRotationLimit, view3d::kRotationLimit);
        slider->setGeometry(left, top + 16, width, 18);
        TrackBars[bar - 1] = slider;
        // valueChanged is sent for setValue too, so trackBarMoved has to rely on View3DReady to
        // tell the user's moves from the code's.
        connect(slider, &QSlider::valueChanged, this,
                [this, bar](int position) { trackBarMoved(bar, position); });
    }

    Edit5 = readOnlyEdit(this, QRect(left, 320, 56, 22));
    Edit5->setObjectName("Edit5");
    Edit5->setText("3D Area");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(left + 60, 320, width - 60, 22);
    ComboBox1->setToolTip("3D Area");
    // activated is sent for a choice by the user, not for setCurrentIndex, so filling the list
    // does not run ChooseArea.
    connect(ComboBox1, &QComboBox::activated, this, [this](int entry) { ChooseArea(entry); });

    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn1->setGeometry(left, 350, 32, 32);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { SaveTemplate(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    ReDrawtostandview1 = PopupMenu1->addAction(QString());
    ReDrawtostandview1->setObjectName("ReDrawtostandview1");
    connect(ReDrawtostandview1, &QAction::triggered, this, [this] { StandView(); });
    Set3Dcolor1 = PopupMenu1->addAction(QString());
    Set3Dcolor1->setObjectName("Set3Dcolor1");
    Set3Dcolor1->setEnabled(false);

    connect(Canvas, &TView3DCanvas::pressed, this, [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) drag_ = view3d::StartDrag(e->position().x(), e->position().y());
        // The canvas starts at the client corner but the sum starts at the frame corner: a frame
        // at 100,100 and a click at 40,60 open the menu at 140,185.
        if (e->button() == Qt::RightButton)
            PopupMenu1->popup(frameGeometry().topLeft() + e->position().toPoint() + QPoint(0, kPopupDrop));
    });
    connect(Canvas, &TView3DCanvas::moved, this, [this](QMouseEvent* e) {
        if (!drag_.Active) return;
        view3d::DragTo(drag_, e->position().x(), e->position().y(), frameGeometry().width(),
                       frameGeometry().height());
        Redraw();
    });
    connect(Canvas, &TView3DCanvas::released, this, [this](QMouseEvent*) { drag_.Active = false; });
    connect(Canvas, &TView3DCanvas::wheeled, this, [this] { ComboBox1->setFocus(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });

    if (area_ == 0) area_ = 1;
    applyCaptions();
    SkinWindowMenus(this, kAllMenuKinds);
}

void Tfrm3D::applyCaptions() {
    QFont windowFont = font();
    windowFont.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(windowFont);
    setWindowTitle(text(CurrentLang, LangSection::Label, kWindowCaptionKey));
    ReDrawtostandview1->setText(text(CurrentLang, LangSection::Label, kStandViewKey));
    Set3Dcolor1->setText(text(CurrentLang, LangSection::Label, kSetColorKey));
    RadioGroup1->setTitle(text(CurrentLang, LangSection::Label, kStyleGroupKey));
    BitBtn1->setToolTip(text(CurrentLang, LangSection::ShowTip, kSaveHintKey));
    for (int bar = 1; bar <= 4; ++bar)
        TrackCaptions[bar - 1]->setText(toQString(
            view3d::RotationCaption(bar, view3d::RotationOf(bar), CurrentLang), CurrentLang, UiCharset));
}

void Tfrm3D::setTrackBars() {
    // Callers clear View3DReady first; otherwise each setValue that changes a slider would run
    // ApplyRotation and switch the axis mode. The captions are then filled by applyCaptions, as
    // trackBarMoved returns early.
    for (int bar = 1; bar <= 4; ++bar) TrackBars[bar - 1]->setValue(view3d::RotationOf(bar));
    applyCaptions();
}

void Tfrm3D::PrepareShow() {
    View3DReady = 0;
    if (QAbstractButton* item = Styles->button(View3DMode)) item->setChecked(true);
    setTrackBars();
    ComboBox1->clear();
    for (int area = 1; area <= AreaCount; ++area) ComboBox1->addItem(QString::number(area));
    if (SelectedArea > AreaCount) SelectedArea = AreaCount;
    area_ = view3d::AreaToShow();
    ComboBox1->setCurrentIndex(SelectedArea >= 1 ? SelectedArea - 1 : 0);
    if (ComboBox1->currentIndex() < 0 && ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    TemplateIs3D = 0;
}

int Tfrm3D::ShowFromMainWindow() {
    PrepareShow();
    return exec();
}

void Tfrm3D::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyCaptions();
    if (QAbstractButton* item = Styles->button(View3DMode)) item->setChecked(true);
    area_ = view3d::AreaToShow();
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(std::min(area_, ComboBox1->count()) - 1);
    VarInfoRefresh();
    ComboBox1->setFocus();
    View3DReady = 1;
    LastViewBeginTime = ViewRangeNow().Begin - kFirstTickLeadMs / kMsPerDay;
    Timer1->start();
}

void Tfrm3D::hideEvent(QHideEvent* event) {
    View3DReady = 0;
    Timer1->stop();
    QDialog::hideEvent(event);
}

void Tfrm3D::Redraw() {
    // update() schedules the paint instead of drawing at once, so several requests before the next
    // paint end in a single drawing.
    Canvas->update();
}

void Tfrm3D::paintFrame() {
    frame_ = view3d::Draw3D(area_);
    // Copied before the axis mode is cleared below: a move of the slanted bar is drawn about the
    // slanted axis in this paint, and later ones go back to the x, y and z angles until that bar
    // moves again.
    const view3d::TCamera3D camera = view3d::CurrentCamera();
    if (slantedOnce_) {
        View3DAxisMode = 0;
        slantedOnce_ = false;
    }
    if (!frame_.Presented) return;
    glClearColor(1, 1, 1, 1);
    glColor3f(0, 0, 1);
    // RenderFrame3D does nothing for a frame that is not drawn, so this clear is what leaves a
    // white picture for an area not in use.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view3d::RenderFrame3D(frame_, camera);
    glFlush();
}

void Tfrm3D::trackBarMoved(int bar, int position) {
    if (!view3d::ApplyRotation(bar, position)) return;
    TrackCaptions[bar - 1]->setText(
        toQString(view3d::RotationCaption(bar, position, CurrentLang), CurrentLang, UiCharset));
    // Only the slanted bar sets this; a move of another bar before the paint takes it back.
    slantedOnce_ = bar == 4;
    Redraw();
}

void Tfrm3D::StandView() {
    View3DReady = 0;
    view3d::ApplyStandView();
    setTrackBars();
    View3DReady = 1;
    Redraw();
}

void Tfrm3D::SaveTemplate() {
    SaveAnalysisFile(parentWidget() != nullptr ? parentWidget()->window() : this, 1,
                     LangText(LangSection::ShowTip, kSaveHintKey));
}

void Tfrm3D::TimerTick() {
    if (view3d::ViewMoved(area_, dataMark_)) Redraw();
}

void Tfrm3D::ChooseArea(int entry) {
    const int area = view3d::AreaOfEntry(entry);
    if (area == 0) return;
    area_ = area;
    SelectedArea = area;
    VarInfoRefresh();
    Redraw();
}

void Tfrm3D::VarInfoRefresh() {
    const int count = CountedSlots(area_);
    for (int slot = 1; slot <= view3d::kLegendSlots; ++slot) {
        // A reference to the pointer, so a label made below is stored in the array and reused by
        // later refreshes. The index is the slot number.
        QLineEdit*& label = CurveLabels[slot];
        if (slot > count) {
            // Labels left from an area with more curves are hidden and kept for later use.
            if (label != nullptr) label->hide();
            continue;
        }
        const view3d::TLegendLabel legend = view3d::LegendLabelOf(area_, slot);
        if (label == nullptr) {
            label = new QLineEdit(this);
            label->setReadOnly(true);
            label->setFrame(false);
            label->setFocusPolicy(Qt::NoFocus);
            label->setFont(QFont("Arial"));
            label->hide();
        }
        QPalette palette = label->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, colourOf(legend.Color));
        label->setPalette(palette);
        label->setText(toQString(legend.Text, CurrentLang, UiCharset));
        label->setCursorPosition(0);  // the label shows the start of its text
        // At least as wide as its text in the label's own font: six pixels a character cut the unit's "]".
        label->setGeometry(legend.Left, legend.Top,
                           std::max(legend.Width, LineEditWidthFor(*label, label->text())),
                           std::max(16, label->fontMetrics().height()));
        label->show();
    }
}

Tfrm3D* View3DWindow(QWidget* owner) {
    // QPointer turns null when the window is deleted, for example with its owner, so the next call
    // makes a new one; while the window lives, the owner passed is ignored.
    static QPointer<Tfrm3D> window;
    if (window == nullptr) window = new Tfrm3D(owner);
    return window;
}

}  // namespace qor
