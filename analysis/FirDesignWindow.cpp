/*
 * Shows the FIR design dialog, where the user drags the corners of a tolerance scheme over an
 * amplitude plot and sees the response and phase of the filter found. The design itself lives in
 * global state: clicks and drags change the type, window or scheme points, RunFirOrderSearch
 * refills the arrays, and the drawing methods read them back. Pictures are painted into two images
 * and reach the screen only through showPictures. DrawFilterPlots starts from a blank grid, so
 * DrawSchemeHandles has to follow it. A drag moves the corner at once but searches again only when
 * the button is released.
 */
#include "analysis/FirDesignWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <cmath>
#include <initializer_list>

#include "curves/DialogTexts.h"
#include "platform/DialogKeys.h"

namespace qor {

namespace {

// Both plots share left edge and width, so a column means the same frequency in each. The size
// equals the start values of FirPlotWidth and FirPlotHeight.
constexpr QRect kImage1Rect(38, 19, 472, 165);
constexpr QRect kImage2Rect(38, 207, 472, 165);
const QColor kSilver(192, 192, 192);
const QColor kSchemeGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kResponseBlue(0, 0, 255);
const QColor kPhaseRed(255, 0, 0);
constexpr int kFirOkText = 1366;
constexpr int kFirCancelText = 1371;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

void fillWithGrid(QImage& picture) {
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(kSilver);
    const int w = picture.width(), h = picture.height();
    // Lines fall on every tenth of the size, counted from the left and from the bottom, to match
    // the axis labels. Those past the picture's edge are clipped by the painter.
    for (int i = 0; i <= 11; ++i) {
        p.drawLine(i * w / 10, 0, i * w / 10, h);
        p.drawLine(0, h - i * h / 10, w, h - i * h / 10);
    }
}

// Row of a value on a plot of height h that spans bottom..top.
int plotRow(double value, double bottom, double top, int h) {
    const double span = top - bottom;
    if (!(std::fabs(span) > 0)) return h;
    const double row = h - std::trunc((value - bottom) / span * h);
    if (!(row == row)) return h;
    return static_cast<int>(std::fmax(-10000.0, std::fmin(10000.0, row)));
}

// Button ids count up from 0 in the order of the items, so for the type and window groups an id is
// also the TFirFilterType or TFirWindowKind value; reordering the items would break that. The
// button group belongs to the box and goes with it. checked must be the index of an item.
QGroupBox* radioGroup(QWidget* parent, const char* title, std::initializer_list<const char*> items,
                      QButtonGroup*& group, int checked) {
    auto* box = new QGroupBox(latin(title), parent);
    group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 2, 6, 2);
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(latin(item), box);
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    group->button(checked)->setChecked(true);
    return box;
}

QChart* chartOf(QWidget* view) {
    // The cast is unchecked, so only views created as QChartView, like those in charts_, may be
    // passed.
    return static_cast<QChartView*>(view)->chart();
}

// The scheme's corners that the current type uses: P3, P4 or all five.
std::vector<int> schemeIndexes() {
    if (FirFilterType == kFirBandPass || FirFilterType == kFirBandStop) return {0, 1, 2, 3, 4};
    return {3, 4};
}

}  // namespace

// Builds the controls with fixed geometry and provisional English texts, which FormShow replaces.
// The items checked here (low pass, FIR, Blackman) match the start values of the design state; the
// buttons are not set from that state later.
TFormFilter::TFormFilter(QWidget* owner) : QDialog(owner) {
    setWindowTitle(latin("Filter design"));
    setFixedSize(683, 388);
    image1_ = new QLabel(this);
    image1_->setGeometry(kImage1Rect);
    // Without tracking, Qt sends move events only while a button is held, and hovering over a
    // corner would show no text.
    image1_->setMouseTracking(true);
    image1_->installEventFilter(this);
    image2_ = new QLabel(this);
    image2_->setGeometry(kImage2Rect);
    amplitude_ = QImage(kImage1Rect.size(), QImage::Format_RGB32);
    phase_ = QImage(kImage2Rect.size(), QImage::Format_RGB32);
    amplitude_.fill(Qt::white);
    phase_.fill(Qt::white);

    typeGroup_ =
        radioGroup(this, "Selectivity", {"Lowpass", "Highpass", "Bandpass", "Bandstop"}, RadioFilterType, 0);
    typeGroup_->setGeometry(520, 4, 158, 92);
    implementationGroup_ =
        radioGroup(this, "Filter implementation",
                   {"IIR (Infinite Impulse Response)", "FIR (Finite Impulse Response)"}, RadioIirFirType, 1);
    implementationGroup_->setGeometry(520, 98, 158, 56);
    WindowGroup = radioGroup(this, "Window",
                             {"Rectangular", "Hamming", "Hanning", "Blackman", "Gaussian", "Welch", "Parzen",
                              "Bartlett", "Kaiser(alpha=7.865)"},
                             RadioWindowType, 3);
    WindowGroup->setGeometry(520, 156, 158, 196);
    // Not kept as a member: the buttons belong to the box, and FormShow finds them again as its
    // children.
    QButtonGroup* approximation = nullptr;
    ApproximationGroup =
        radioGroup(this, "Filter approximation",
                   {"Butterworth", "Chebyshev", "Elliptic", "Inv-Chebyshev", "Bessel"}, approximation, 0);
    // Takes the same place as the window group; RadioIirFirTypeClick shows one of the two at a
    // time.
    ApproximationGroup->setGeometry(WindowGroup->geometry());
    ApproximationGroup->hide();
    // idClicked comes from user clicks and not from setChecked, so checking a button in code
    // neither changes the design state nor draws.
    connect(RadioFilterType, &QButtonGroup::idClicked, this, [this] { RadioFilterTypeClick(); });
    connect(RadioWindowType, &QButtonGroup::idClicked, this, [this] { RadioWindowTypeClick(); });
    connect(RadioIirFirType, &QButtonGroup::idClicked, this, [this] { RadioIirFirTypeClick(); });

    ok_ = new QPushButton(latin("Confirm"), this);
    cancel_ = new QPushButton(latin("Cancel"), this);
    ok_->setGeometry(520, 358, 76, 25);
    cancel_->setGeometry(602, 358, 76, 25);
    SetDefaultButton(ok_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Four small charts kept out of sight: ideal impulse response, window and designed taps.
    for (size_t i = 0; i < charts_.size(); ++i) {
        auto* chart = new QChart;
        chart->legend()->hide();
        chart->addSeries(new QLineSeries(chart));
        chart->createDefaultAxes();
        auto* view = new QChartView(chart, this);
        view->setGeometry(700 + static_cast<int>(i) * 10, 400, 200, 150);
        view->hide();
        charts_[i] = view;
    }
}

// Gives 0 for an index outside 0..3. For charts 1 to 3 the count equals FirOrder after
// DrawFilterPlots, so it is 0 when no length was found.
int TFormFilter::ChartPointCount(int chart) const {
    if (chart < 0 || chart > 3) return 0;
    const QList<QAbstractSeries*> series = chartOf(charts_[static_cast<size_t>(chart)])->series();
    return series.isEmpty() ? 0 : static_cast<int>(static_cast<QLineSeries*>(series.front())->count());
}

void TFormFilter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormFilter::createLabelRows() {
    if (dbLabels_[0] != nullptr) return;  // created on the first showing and kept
    auto row = [this](std::array<QLabel*, 12>& labels, const QRect& image, const QColor& color) {
        for (int i = 0; i < 12; ++i) {
            auto* l = new QLabel(this);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Label 0 sits at the bottom of the plot and label 10 at its top: for the upper image
            // the y values run from 177 down to 12. Label 11 is placed again below as the title
            // over the plot.
            l->setGeometry(image.left() - 105, image.top() + image.height() * (10 - i) / 10 - 7, 100, 20);
            l->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
            labels[static_cast<size_t>(i)] = l;
            // Qt does not show children added to a parent that is already visible, and these are
            // created while the dialog is being shown.
            l->show();
        }
        QLabel* title = labels[11];
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setGeometry(image.left(), image.top() - 15 - 5, 200, 20);
    };
    row(dbLabels_, kImage1Rect, kResponseBlue);
    row(phaseLabels_, kImage2Rect, kPhaseRed);
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(kImage2Rect.left() + kImage2Rect.width() * i / 10 - 10, kImage2Rect.bottom() + 4, 38,
                       20);
        l->setStyleSheet(QStringLiteral("color: %1").arg(kResponseBlue.name()));
        freqLabels_[static_cast<size_t>(i)] = l;
        l->show();
    }
}

// Runs at each showing, so the texts are fetched anew, while the scheme and the search are set up
// only the first time. Later showings draw the design as it was left.
void TFormFilter::FormShow() {
    ApplyDialogFont(*this);
    // Must come before the search, which uses the plot width as its number of columns; only then
    // does entry i of the response belong to pixel column i.
    FirPlotHeight = static_cast<int16_t>(image1_->height());
    FirPlotWidth = static_cast<int16_t>(image1_->width());
    createLabelRows();
    setWindowTitle(DialogText(343));
    typeGroup_->setTitle(DialogText(338));
    for (int i = 0; i < 4; ++i) RadioFilterType->button(i)->setText(DialogText(339 + i));
    implementationGroup_->setTitle(DialogText(344));
    for (int i = 0; i < 2; ++i) RadioIirFirType->button(i)->setText(DialogText(345 + i));
    WindowGroup->setTitle(DialogText(347));
    for (int i = 0; i < 9; ++i) RadioWindowType->button(i)->setText(DialogText(348 + i));
    ApproximationGroup->setTitle(DialogText(357));
    // Text i goes to the i-th button found, which relies on the children being listed in the order
    // radioGroup created them.
    const QList<QAbstractButton*> approximations = ApproximationGroup->findChildren<QAbstractButton*>();
    for (int i = 0; i < approximations.size() && i < 5; ++i) approximations[i]->setText(DialogText(358 + i));
    ok_->setText(DialogText(kFirOkText));
    cancel_->setText(DialogText(kFirCancelText));
    if (!initialised_) {
        // The search reads the scheme points, so they have to be set first.
        FirstShowingScheme();
        RunFirOrderSearch();
        initialised_ = true;
    }
    DrawFilterPlots();
    DrawSchemeHandles();
}

// The order matters: the plots show the arrays the search fills, and drawing them wipes the
// handles, which therefore come last.
void TFormFilter::RecomputeAndDraw() {
    RunFirOrderSearch();
    DrawFilterPlots();
    DrawSchemeHandles();
}

void TFormFilter::RadioFilterTypeClick() {
    // checkedId is -1 when nothing is checked; max turns that into type 0 instead of letting the
    // cast make it 255.
    FirFilterType = static_cast<uint8_t>(std::max(RadioFilterType->checkedId(), 0));
    DefaultSchemeOf(FirFilterType);
    RecomputeAndDraw();
}

// Leaves the scheme as it is and searches again for the same corners with the new window.
void TFormFilter::RadioWindowTypeClick() {
    FirWindowKind = static_cast<uint8_t>(std::max(RadioWindowType->checkedId(), 0));
    RecomputeAndDraw();
}

void TFormFilter::RadioIirFirTypeClick() {
    const bool iir = RadioIirFirType->checkedId() == 0;
    ApproximationGroup->setVisible(iir);
    WindowGroup->setVisible(!iir);
    // Redraws without a search, since nothing the search reads has changed; the handles appear
    // only while FIR is checked.
    DrawFilterPlots();
    DrawSchemeHandles();
}

// Paints both pictures, the axis labels and the hidden charts from the current design state
// without computing anything new. The labels exist only after createLabelRows, hence the null
// tests.
void TFormFilter::DrawFilterPlots() {
    const int w = amplitude_.width(), h = amplitude_.height();
    fillWithGrid(amplitude_);
    for (int i = 0; i <= 9; ++i)
        if (freqLabels_[static_cast<size_t>(i)] != nullptr)
            freqLabels_[static_cast<size_t>(i)]->setText(QString::asprintf("%3d", i * FirSampleRate / 20));
    if (freqLabels_[10] != nullptr) freqLabels_[10]->setText(latin("(Hz)"));
    for (int i = 0; i <= 10 && dbLabels_[0] != nullptr; ++i) {
        dbLabels_[static_cast<size_t>(i)]->setText(
            QString::asprintf("%.0f", FirDbBottom + (FirDbTop - FirDbBottom) * i / 10.0));
        // The phase axis follows the design: with 21 taps and 472 columns it runs from about -1796
        // to 0 degrees.
        phaseLabels_[static_cast<size_t>(i)]->setText(QString::asprintf(
            "%.0f", FirPhaseMin + (static_cast<double>(FirPhaseMax) - FirPhaseMin) * i / 10.0));
    }
    if (dbLabels_[11] != nullptr) {
        dbLabels_[11]->setText(DialogText(363));
        phaseLabels_[11]->setText(DialogText(364));
    }
    {
        QPainter p(&amplitude_);
        p.setPen(kSchemeGreen);
        QPolygon scheme;
        for (int i : schemeIndexes())
            scheme << QPoint(SchemePoints[static_cast<size_t>(i)].x, SchemePoints[static_cast<size_t>(i)].y);
        p.drawPolyline(scheme);
        // After a failed search the arrays still hold the last length tried, so FirOrder decides
        // whether a curve may be drawn.
        if (FirOrder <= 0) {
            p.setPen(Qt::black);
            p.drawText(QPoint(w / 2 - 60, h / 2 + 20 + p.fontMetrics().ascent()),
                       latin("Filter could not be realized"));
        } else {
            p.setPen(kResponseBlue);
            QPolygon response;
            for (int i = 0; i < w && i < kFirMaxColumns; ++i)
                response << QPoint(i,
                                   plotRow(FirAmplitudeDb[static_cast<size_t>(i)], FirDbBottom, FirDbTop, h));
            p.drawPolyline(response);
        }
    }
    fillWithGrid(phase_);
    if (FirOrder > 0) {
        QPainter p(&phase_);
        p.setPen(kPhaseRed);
        QPolygon line;
        for (int i = 0; i < phase_.width() && i < kFirMaxColumns; ++i)
            line << QPoint(
                i, plotRow(FirPhaseDeg[static_cast<size_t>(i)], FirPhaseMin, FirPhaseMax, phase_.height()));
        p.drawPolyline(line);
    }
    // The charts: the taps of the length found (none when no length meets the scheme).
    const std::array<const std::array<float, kFirMaxTaps>*, 3> taps = {&FirIdealTaps, &FirWindowTaps,
                                                                       &FirTaps};
    const QString windowName =
        RadioWindowType->checkedButton() != nullptr ? RadioWindowType->checkedButton()->text() : QString();
    const QString titles[3] = {latin("Ideal filter impulse response"), windowName + latin("-window"),
                               latin("Filter impluse response")};
    for (int c = 1; c <= 3; ++c) {
        QChart* chart = chartOf(charts_[static_cast<size_t>(c)]);
        auto* series = static_cast<QLineSeries*>(chart->series().front());
        series->clear();
        chart->setTitle(titles[c - 1]);
        QList<QPointF> points;
        // With FirOrder 0 the list stays empty and the chart is cleared.
        for (int i = 0; i < FirOrder && i < kFirMaxTaps; ++i)
            points << QPointF(i, (*taps[static_cast<size_t>(c - 1)])[static_cast<size_t>(i)]);
        series->replace(points);
    }
    showPictures();
}

void TFormFilter::DrawSchemeHandles() {
    // The handles belong to the FIR scheme, so IIR gets none, but the pictures still have to be
    // brought to the screen.
    if (RadioIirFirType->checkedId() != 1) {
        showPictures();
        return;
    }
    QPainter p(&amplitude_);
    const std::vector<int> indexes = schemeIndexes();
    p.setPen(kLime);
    p.setBrush(kLime);
    // All the green discs are drawn before the white centres, so where two corners lie close
    // together neither disc covers the other's centre.
    for (int i : indexes)
        p.drawEllipse(QPoint(SchemePoints[static_cast<size_t>(i)].x, SchemePoints[static_cast<size_t>(i)].y),
                      4, 4);
    p.setPen(kSchemeGreen);
    p.setBrush(Qt::white);
    for (int i : indexes)
        p.drawEllipse(QPoint(SchemePoints[static_cast<size_t>(i)].x, SchemePoints[static_cast<size_t>(i)].y),
                      2, 2);
    // Ends painting on the image before showPictures converts it to a pixmap.
    p.end();
    showPictures();
}

void TFormFilter::showPictures() {
    image1_->setPixmap(QPixmap::fromImage(amplitude_));
    image2_->setPixmap(QPixmap::fromImage(phase_));
}

void TFormFilter::Image1MouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    // A negative index means that no corner is dragged from this spot, and the press does nothing.
    const TSchemeDrag drag = StartSchemeDrag(x, y);
    if (drag.Index < 0) return;
    drag_ = drag;
    dragging_ = true;
}

// Moves the dragged corner first, so the hover test below sees its new place. The blue response
// stays that of the last search until the button is released, because a search can take well over
// a thousand trial designs.
void TFormFilter::Image1MouseMove(int x, int y) {
    if (dragging_) MoveSchemePoint(drag_, x, y);
    const int w = amplitude_.width(), h = amplitude_.height();
    // Keeps the text inside the picture: it goes below the pointer, or above it in the last 35
    // rows, and 80 pixels to the left near the right edge. In a plot 472 wide, x = 400 gives 480
    // and is shifted.
    const int dy = y + 35 < h ? 20 : -20;
    const int dx = x + 80 < w ? 0 : -80;
    bool hovering = false;
    for (int i = 0; i < 5; ++i) {
        const TSchemePoint& p = SchemePoints[static_cast<size_t>(i)];
        // A corner is hit when the pointer is at most 3 pixels away in both directions.
        if (std::abs(x - p.x) >= 4 || std::abs(y - p.y) >= 4) continue;
        // Starts again from a fresh plot to remove the text of the previous move. If two corners
        // are hit, the text of the higher index is the one that remains.
        DrawFilterPlots();
        {
            QPainter painter(&amplitude_);
            painter.setPen(Qt::red);
            painter.drawText(QPoint(x + dx, y + dy + painter.fontMetrics().ascent()),
                             QString::fromStdString(SchemePointText(i)));
        }
        DrawSchemeHandles();
        hovering = true;
    }
    // One more redraw after the pointer leaves a corner removes its text; a drag needs it as well
    // when the pointer is off the corners. Other moves draw nothing.
    if (!hovering && (hoverBefore_ || dragging_)) {
        DrawFilterPlots();
        DrawSchemeHandles();
    }
    hoverBefore_ = hovering;
}

void TFormFilter::Image1MouseUp(Qt::MouseButton button, int, int) {
    if (button != Qt::LeftButton) return;
    // A release without a drag starts no search.
    if (dragging_) RecomputeAndDraw();
    dragging_ = false;
}

bool TFormFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == image1_) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* e = static_cast<QMouseEvent*>(event);
                // Positions are relative to image1_, which has the size of the amplitude picture,
                // so they compare directly with the pixel places of the scheme points.
                Image1MouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
                // Returning true ends the event here, and the label does not handle it itself.
                return true;
            }
            case QEvent::MouseMove: {
                const auto* e = static_cast<QMouseEvent*>(event);
                Image1MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                const auto* e = static_cast<QMouseEvent*>(event);
                Image1MouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
                return true;
            }
            default:
                break;
        }
    }
    // Everything else, including the second press of a double click, which Qt reports as a
    // separate event type, goes to the base class.
    return QDialog::eventFilter(watched, event);
}

}  // namespace qor
