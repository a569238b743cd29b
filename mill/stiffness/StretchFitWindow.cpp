/*
 * Shows the stretch test of one stand as three chart lines (rising points, falling points and
 * fitted curve) with a growing log of result lines, in stretch or stiffness mode. A stand button,
 * a radio choice or the showing of the window leads to LoadStand, which reads the stand's table,
 * fills the coefficient edits and the two measured lines and ends in DrawLine. DrawLine takes the
 * coefficients back from the edits, so typed values can be tried without a reload, and a reload
 * overwrites them. The current stand and the side's settings are kept between the two, so
 * LoadStand has to run before DrawLine has anything meaningful to draw.
 */
#include "mill/stiffness/StretchFitWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "curves/PanelState.h"
#include "mill/MillTexts.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/ClientSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kStretchCaption = 435;    // "Stretch fit"
constexpr int kStretchFileHint = 436;   // "The data file is located at current folder,..."
constexpr int kCurveTypeCaption = 437;  // "Curve type"
constexpr int kStretchItem = 438;       // "stretch", "stiffness"
constexpr int kSelectCaption = 285;     // "Select"
constexpr int kStiffnessTitles = 440;   // 440..442 stiffness series, 443..445 position series
constexpr int kPositionTitles = 443;
// These three positions are the Label keys named beside them plus 242, for example 537 + 242 =
// 779.
constexpr int kDrawLinePosition = 1242;  // Label 1000 "Draw line"
constexpr int kClearPosition = 779;      // Label 537 "Clear"
constexpr int kCopyPosition = 797;       // Label 555 "Copy"
// Indexed like Series: 0 is the rising half, 1 the falling half, 2 the fitted curve.
const QColor kSeriesColors[3] = {Qt::red, QColor(0, 255, 0), Qt::blue};

QLineEdit* coefficientEdit(const char* name, const QString& hint = {}) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

// "Zoomout all" of the zoom menu, without its key.
QString zoomAllText() {
    // Two spaces in a row separate the item from its key, so "Reset  Ctrl+R" would give "Reset". A
    // text without such a gap comes back whole.
    return toQString(LangText(LangSection::Zoom, 2), CurrentLang, UiCharset).section("  ", 0, 0).trimmed();
}

}  // namespace

TfrmStrFit1::TfrmStrFit1(QWidget* parent) : QDialog(parent) {
    setObjectName("frmStrFit1");
    ApplyTreeFont(this);
    resize(1000, 640);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    for (int k = 0; k < 3; ++k) {
        Series[k] = new QLineSeries;
        Series[k]->setColor(kSeriesColors[k]);
        chart->addSeries(Series[k]);
    }
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    // An axis must belong to the chart before a series can be attached to it, and each series
    // needs both axes, or fitAxes would change the scale without moving its line.
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (QLineSeries* s : Series) {
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
    }
    Chart1 = new QChartView(chart);
    Chart1->setObjectName("Chart1");
    Chart1->setRubberBand(QChartView::RectangleRubberBand);
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* chartMenu = new QMenu(this);
    QAction* zoomAll = chartMenu->addAction(zoomAllText());
    zoomAll->setObjectName("UnDrawing1");
    connect(zoomAll, &QAction::triggered, this, [this] {
        // zoomReset returns to the range held before the zooming began; fitAxes then sets the
        // range from the points now in the series.
        Chart1->chart()->zoomReset();
        fitAxes();
    });
    // The item is part of a table text (the zoom menu's, without its key): written in the language of the
    // moment each time the pop-up opens.
    connect(Chart1, &QWidget::customContextMenuRequested, this, [this, chartMenu, zoomAll](const QPoint& at) {
        zoomAll->setText(zoomAllText());
        chartMenu->popup(Chart1->mapToGlobal(at));
    });

    Label4 = new QLabel("mm");
    Label4->setObjectName("Label4");
    auto* label5 = new QLabel("kN");
    label5->setObjectName("Label5");

    auto* right = new QVBoxLayout;
    auto* stands = new QGridLayout;
    for (int n = 0; n < kStandButtons; ++n) {
        StandButtons[n] = new QPushButton(QString("F%1").arg(n));
        // The object names run two ahead of the stand number: F0 is Button2 and F8 is Button10.
        StandButtons[n]->setObjectName(QString("Button%1").arg(n + 2));
        connect(StandButtons[n], &QPushButton::clicked, this, [this, n] { LoadStand(n); });
        stands->addWidget(StandButtons[n], n / 3, n % 3);
    }
    right->addLayout(stands);

    const auto radioGroup = [this](const char* name, QButtonGroup*& buttons, int count, int checked) {
        auto* box = new QGroupBox;
        box->setObjectName(name);
        auto* layout = new QVBoxLayout(box);
        buttons = new QButtonGroup(this);
        for (int i = 0; i < count; ++i) {
            auto* item = new QRadioButton;
            layout->addWidget(item);
            // The id is the meaning of the choice: StiffnessMode tests for 1 and Side casts the id
            // to TStretchSide, so the buttons must keep this order.
            buttons->addButton(item, i);
        }
        buttons->button(checked)->setChecked(true);
        // idClicked comes from user clicks only, so the setChecked above loads nothing while the
        // window is still being built. A click reloads the current stand, which replaces typed
        // coefficients and adds another result block to the memo.
        connect(buttons, &QButtonGroup::idClicked, this, [this] { LoadStand(standNo_); });
        return box;
    };
    RadioGroup1 = radioGroup("RadioGroup1", CurveType, 2, 0);
    RadioGroup2 = radioGroup("RadioGroup2", SideChoice, 3, 2);
    SideChoice->button(0)->setText("Os");
    SideChoice->button(1)->setText("Ds");
    SideChoice->button(2)->setText("Os+Ds");
    right->addWidget(RadioGroup1);
    right->addWidget(RadioGroup2);

    auto* coefficients = new QGridLayout;
    txtC0 = coefficientEdit("txtC0");
    txtC1 = coefficientEdit("txtC1");
    txtC2 = coefficientEdit("txtC2");
    // The last two edits are for display: LoadStand fills them and DrawLine does not read them.
    txtC1a = coefficientEdit("txtC1a", "= C1 * 2.0");
    txtC2a = coefficientEdit("txtC2a", "= C2 * sqrt(2)");
    const char* names[] = {"C0", "C1", "C2", "", ""};
    QLineEdit* edits[] = {txtC0, txtC1, txtC2, txtC1a, txtC2a};
    for (int k = 0; k < 5; ++k) {
        coefficients->addWidget(new QLabel(names[k]), k, 0);
        coefficients->addWidget(edits[k], k, 1);
    }
    right->addLayout(coefficients);
    Button11 = new QPushButton;
    Button11->setObjectName("Button11");
    connect(Button11, &QPushButton::clicked, this, [this] { DrawLine(); });
    right->addWidget(Button11);
    right->addStretch();

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* memoMenu = new QMenu(this);
    QAction* clear = memoMenu->addAction(MillText(kClearPosition));
    clear->setObjectName("Clear1");
    connect(clear, &QAction::triggered, Memo1, &QPlainTextEdit::clear);
    QAction* copy = memoMenu->addAction(MillText(kCopyPosition));
    copy->setObjectName("Copy1");
    connect(copy, &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(Memo1->toPlainText());
        Memo1->moveCursor(QTextCursor::End);
    });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this, memoMenu](const QPoint& at) { memoMenu->popup(Memo1->mapToGlobal(at)); });

    Label6 = new QLabel;
    Label6->setObjectName("Label6");

    auto* left = new QVBoxLayout;
    auto* units = new QHBoxLayout;
    units->addWidget(Label4);
    units->addStretch();
    units->addWidget(label5);
    left->addLayout(units);
    left->addWidget(Chart1, 3);
    left->addWidget(Memo1, 1);
    left->addWidget(Label6);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right);
    // Must stay last, since it writes into the labels, group boxes and buttons created above.
    applyCaptions();
}

void TfrmStrFit1::applyCaptions() {
    setWindowTitle(MillText(kStretchCaption));
    Label6->setText(MillText(kStretchFileHint));
    RadioGroup1->setTitle(MillText(kCurveTypeCaption));
    CurveType->button(0)->setText(MillText(kStretchItem));
    CurveType->button(1)->setText(MillText(kStretchItem + 1));
    RadioGroup2->setTitle(MillText(kSelectCaption));
    Button11->setText(MillText(kDrawLinePosition));
}

void TfrmStrFit1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Repeated at each showing so that the captions follow the current language; the series names
    // follow through DrawLine at the end of LoadStand. The radio choices are left as they were at
    // the last showing.
    applyCaptions();
    LoadStand(0);
}

bool TfrmStrFit1::StiffnessMode() const {
    return CurveType->checkedId() == 1;
}

TStretchSide TfrmStrFit1::Side() const {
    // checkedId is -1 when no button is checked; the clamp turns that into Os instead of an
    // invalid enum value.
    return static_cast<TStretchSide>(std::clamp(SideChoice->checkedId(), 0, 2));
}

void TfrmStrFit1::setSeries(QLineSeries* series, const std::vector<TChartPoint>& points) {
    QList<QPointF> list;
    for (const TChartPoint& p : points)
        if (std::isfinite(p.X) && std::isfinite(p.Y)) list.append(QPointF(p.X, p.Y));
    // The points of the falling half come in order of falling force; sorting by X makes the line
    // run from left to right. Values that are not finite have to be gone by now, because a NaN
    // breaks the ordering the sort relies on. Points of equal X keep their measured order.
    std::stable_sort(list.begin(), list.end(),
                     [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    series->replace(list);
}

void TfrmStrFit1::fitAxes() {
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    bool any = false;
    for (QLineSeries* s : Series)
        for (const QPointF& p : s->points()) {
            // The first point replaces the 0..1 default, so that the range does not stretch to
            // zero when all points lie far from it.
            if (!any) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
                any = true;
            }
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    // An axis needs some width: points that all have X = 500 give 500..501. Without any points
    // both axes show 0..1.
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    const QList<QAbstractAxis*> xs = Chart1->chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> ys = Chart1->chart()->axes(Qt::Vertical);
    if (!xs.isEmpty()) xs.front()->setRange(x0, x1);
    if (!ys.isEmpty()) ys.front()->setRange(y0, y1);
}

void TfrmStrFit1::LoadStand(int stand) {
    standNo_ = std::clamp(stand, 0, kStandButtons - 1);
    for (int n = 0; n < kStandButtons; ++n) {
        QFont f = StandButtons[n]->font();
        f.setBold(n == standNo_);
        StandButtons[n]->setFont(f);
    }
    Chart1->chart()->zoomReset();
    // Has to come before the calls below, which take coefficients and measured points from the
    // table it fills for this stand.
    LoadOilFilmCsv(ProgramFolder(), standNo_);
    const TStretchSide side = Side();
    const std::array<double, 3>& c = SideCoefficients(side);
    txtC0->setText(QString::fromStdString(CoefficientEditText(c[0])));
    txtC1->setText(QString::fromStdString(CoefficientEditText(c[1])));
    txtC2->setText(QString::fromStdString(CoefficientEditText(c[2])));
    // The same curve written for half the force: with F = 2f, c1 F + c2 sqrt F becomes (2 c1) f +
    // (sqrt 2 c2) sqrt f. So c1 = 0.002 shows 0.004, and c2 = 0.01 shows 0.014142136.
    txtC1a->setText(QString::fromStdString(CoefficientEditText(c[1] * 2)));
    txtC2a->setText(QString::fromStdString(CoefficientEditText(c[2] * std::sqrt(2.0))));
    // Kept in a member because a later press of the draw button needs the force step without a new
    // load.
    side_ = SideSettingsOf(side);
    const TMeasuredSeries measured = MeasuredSeriesOf(MeasuredStretchPoints(side), StiffnessMode());
    setSeries(Series[0], measured.Rise);
    setSeries(Series[1], measured.Drop);
    DrawLine();
}

void TfrmStrFit1::DrawLine() {
    // Read from the edits even right after a load, so the curve uses the coefficients as rounded
    // to nine decimals there.
    const std::array<double, 3> c = CoefficientsFromTexts(
        txtC0->text().toStdString(), txtC1->text().toStdString(), txtC2->text().toStdString());
    const int titles = StiffnessMode() ? kStiffnessTitles : kPositionTitles;
    for (int k = 0; k < 3; ++k) Series[k]->setName(MillText(titles + k));
    Label4->setText(StiffnessMode() ? "kN/mm" : "mm");
    // Edits left empty (a table without points to fit) draw no fit curve.
    const bool noCoefficients = txtC0->text().trimmed().isEmpty() && txtC1->text().trimmed().isEmpty() &&
                                txtC2->text().trimmed().isEmpty();
    setSeries(Series[2], noCoefficients ? std::vector<TChartPoint>{}
                                        : FitCurvePoints(c, side_.ForceStep, StiffnessMode()));
    // Runs after all three series are set, so the range covers measured points and curve together;
    // it also replaces a range the user had zoomed to.
    fitAxes();
    // Blocks are appended, never cleared here, so results of several stands or trial coefficients
    // can be compared until the user clears the memo.
    for (const std::string& line : StretchResultLines(standNo_, Side(), c))
        Memo1->appendPlainText(toQString(line, CurrentLang, UiCharset));
}

TfrmStrFit1* StretchFitWindow(QWidget* owner) {
    // The owner counts only at creation. If it deletes the window, the QPointer becomes null and
    // the next call builds a new one instead of returning a dangling pointer.
    static QPointer<TfrmStrFit1> window;
    if (window == nullptr) window = new TfrmStrFit1(owner);
    return window;
}

}  // namespace qor
