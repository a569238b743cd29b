/*
 * Connects the curve panel's cursors to the SPC report, the limit edits and the painted charts.
 * Cursor data enters through RefreshSpcWindowFromPanel and FollowCursors, which stores the sample
 * range in Inputs and may rewrite the limit edits. SPCCalc then reads the edits, fills results_
 * and both report columns, and Draw asks for a repaint that paintEvent serves from results_. The
 * calculate button repeats those last two steps on the range stored before. One window is kept
 * behind a guarded pointer, and the panel's path uses it only if it already exists.
 */
#include "analysis/SpcWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>

#include "curves/PanelState.h"
#include "datasources/OnlineState.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// The columns and the panel stand side by side: 126 + 65 = 191 is the panel's left edge, and 191 +
// 135 = 326 is the right edge that the chart geometry is given.
constexpr int kMemo1Width = 126;
constexpr int kMemo2Width = 65;
constexpr int kPanelWidth = 135;
constexpr int kPanelTop = 253;
const QColor kSpcSilver(192, 192, 192);

// The grade bands, shown under their title as the hint of both report columns.
const char* const kGradeBands =
    "\n0.00 <= D <0.67\n0.67 <= C <1.00\n1.00 <= B <1.33\n1.33 <= A <1.67\n1.67 <= A+<2.00\n2.00 <= A++";

// A caption in English, Simplified and Traditional Chinese; the custom language takes the text table's
// entry of the same meaning.
struct TCaption {
    // Indexed directly by the language number 0 to 2, so the order of the three texts must not
    // change.
    const char* Texts[3];
    LangSection Section;
    int Key;
};
const TCaption kWindowCaption{
    {"Statistical Process Control", "统计过程控制SPC", "統計過程控制SPC"}, LangSection::Label, 626};
const TCaption kMeanAsTarget{
    {"Mean as target", "平均值作为目标值", "平均值作為目標值"}, LangSection::Label, 651};
const TCaption kCalculate{{"Calculte", "计算", "計算"}, LangSection::Message, 107};
const TCaption kTarget{{"Target", "目标值", "目標值"}, LangSection::Label, 634};
const TCaption kUpper{{"Upperlimit", "上限", "上限"}, LangSection::Label, 652};
// The charts' titles: the mean chart and the range chart.
const TCaption kMeanChart{{"x-chart", "x 控制图", "x 控制圖"}, LangSection::Label, 1160};
const TCaption kRangeChart{{"R-chart", "R 控制图", "R 控制圖"}, LangSection::Label, 1161};
const TCaption kGrades{{"Cpk, Ppk grades", "Cpk, Ppk分级", "Cpk, Ppk分級"}, LangSection::Label, 1165};
const TCaption kLower{{"Lowerlimit", "下限", "下限"}, LangSection::Label, 653};

// Any language outside 0 to 2, a negative one included, reads the text table, whose 8-bit entry is
// converted with UiCharset; the built-in texts are UTF-8.
QString captionText(const TCaption& caption, int language) {
    if (language >= 0 && language < 3) return QString::fromUtf8(caption.Texts[language]);
    return toQString(LangText(language, caption.Section, caption.Key), language, UiCharset);
}

// Replaces the whole column, so an empty vector clears it. Going through c_str() ends a line at
// its first null character.
void setLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) texts << QString::fromUtf8(line.c_str());
    memo->setPlainText(texts.join('\n'));
}

// The QPointer turns null by itself when the window is destroyed, so SpcWindow then builds a new
// one instead of returning a dangling pointer.
QPointer<TfrmSPC>& instance() {
    static QPointer<TfrmSPC> window;
    return window;
}

}  // namespace

// Builds the controls first and calls applyCaptions last, because that method dereferences the
// labels, the button, the check box and both report columns.
TfrmSPC::TfrmSPC(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setFixedSize(kClientWidth, kClientHeight);
    QFont windowFont("Microsoft Sans Serif");
    windowFont.setPixelSize(11);
    setFont(windowFont);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, kSpcSilver);
    setPalette(silver);
    setAutoFillBackground(false);

    // Wrapping stays off in both columns because a label and its value are matched only by line
    // number; one wrapped label would shift every pair below it.
    const auto memo = [this](int left, int width, Qt::Alignment alignment) {
        auto* m = new QPlainTextEdit(this);
        m->setReadOnly(true);
        m->setGeometry(left, 0, width, kClientHeight);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        QTextOption option(alignment);
        // A new QTextOption starts with word wrap, and it replaces the document's whole option, so
        // the mode has to be set here as well.
        option.setWrapMode(QTextOption::NoWrap);
        m->document()->setDefaultTextOption(option);
        return m;
    };
    Memo1 = memo(0, kMemo1Width, Qt::AlignRight);
    Memo2 = memo(kMemo1Width, kMemo2Width, Qt::AlignLeft);

    const auto chartTitle = [this](int y) {
        auto* title = new QLabel(this);
        title->setGeometry(478, y, 87, 14);
        title->setAlignment(Qt::AlignCenter);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(13);
        title->setFont(bold);
        title->setStyleSheet("color: white; background: rgb(192,192,192);");
        return title;
    };
    meanChartTitle_ = chartTitle(0);
    rangeChartTitle_ = chartTitle(252);

    const int panelLeft = kMemo1Width + kMemo2Width;
    auto* panel = new QWidget(this);
    panel->setGeometry(panelLeft, kPanelTop, kPanelWidth, 120);
    // A child widget lets its parent show through by default; the fill keeps anything painted on
    // the window out of the panel.
    panel->setAutoFillBackground(true);
    L5 = new QLabel(panel);
    L5->setGeometry(1, 1, 128, 15);
    CheckBox1 = new QCheckBox(panel);
    CheckBox1->setGeometry(2, 17, 128, 17);
    CheckBox1->setChecked(true);
    // Stores the new label and edit in the caller's members through the reference parameters, and
    // registers the edit with numbers_, whose check SPCCalc makes before it reads the limits.
    const auto row = [this, panel](int labelY, int editY, const char* text, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(panel);
        label->setGeometry(5, labelY, 66, 14);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit = new QLineEdit(QString::fromLatin1(text), panel);
        edit->setGeometry(74, editY, 58, 19);
        // Leaving an edit trims its text.
        connect(edit, &QLineEdit::editingFinished, edit, [edit] { edit->setText(edit->text().trimmed()); });
        label->setBuddy(edit);
        numbers_.add(edit, SingleRule());
    };
    row(39, 34, "100", L1, Edit1);
    row(58, 54, "120", L2, Edit2);
    row(78, 74, "80", L3, Edit3);
    Button2 = new QPushButton(panel);
    Button2->setGeometry(40, 98, 65, 21);
    // Enter moves on from edit to edit and then to the calculate button.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, Button2, [this] { Button2->setFocus(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        SPCCalc();
        Draw();
    });

    geometry_ =
        SpcGeometry(kClientWidth, kClientHeight, kClientWidth + 2 * kBorderWidth, panelLeft + kPanelWidth);
    // Must be set before the first calculation: it bounds the number of subgroups, and with the
    // default 0 a range of 20 or more samples would always get subgroups of 20.
    Inputs.ChartWidth = geometry_.ChartWidth;
    applyCaptions();
}

// Reads CurrentLang afresh on each call, so it can be repeated at any time. The limits, the curve
// name and the report lines are left as they are; the report changes only with the next
// calculation.
void TfrmSPC::applyCaptions() {
    const int messageLanguage = CurrentLang;
    setWindowTitle(captionText(kWindowCaption, messageLanguage));
    CheckBox1->setText(captionText(kMeanAsTarget, messageLanguage));
    Button2->setText(captionText(kCalculate, CurrentLang));
    L1->setText(captionText(kTarget, CurrentLang) + ":");
    L2->setText(captionText(kUpper, CurrentLang) + ":");
    L3->setText(captionText(kLower, CurrentLang) + ":");
    meanChartTitle_->setText(captionText(kMeanChart, CurrentLang));
    rangeChartTitle_->setText(captionText(kRangeChart, CurrentLang));
    const QString grades = captionText(kGrades, CurrentLang) + ": " + QString::fromLatin1(kGradeBands);
    for (QPlainTextEdit* memo : {Memo1, Memo2}) memo->setToolTip(grades);
}

void TfrmSPC::SPCCalc() {
    // A limit the rule refuses is framed and told at its edit; the charts keep the last limits accepted.
    if (!numbers_.acceptedMarked()) return;
    Inputs.TargetText = fromQString(Edit1->text(), CurrentLang, UiCharset);
    Inputs.UpperText = fromQString(Edit2->text(), CurrentLang, UiCharset);
    Inputs.LowerText = fromQString(Edit3->text(), CurrentLang, UiCharset);
    TSpcReport report;
    // Runs with the curve data held, since the samples are read from the shared curve buffers. The
    // returned flag needs no branch: on failure the report carries the error line and is shown in
    // the same way.
    TakenWithCurveData([&] { SpcCalc(Inputs, results_, report); });
    setLines(Memo1, report.Labels);
    setLines(Memo2, report.Values);
}

// Only schedules a paint, so several calls before the event loop runs end in one repaint with the
// latest results.
void TfrmSPC::Draw() {
    update();
}

// The order matters: the range and the limit edits must be in place before SPCCalc, which takes
// both.
void TfrmSPC::FollowCursors(const TSpcCursorFeed& feed) {
    Inputs.CurveBuffer = feed.CurveBuffer;
    // The cursors may have crossed: samples 90 and 40 give the inclusive range 40 to 90.
    Inputs.StartIndex = std::min(feed.Sample1, feed.Sample2);
    Inputs.EndIndex = std::max(feed.Sample1, feed.Sample2);
    TSpcLimitTexts limits;
    // Limits follow the cursors only from a target that the number rule accepts.
    double target = 0;
    // With mean 50, max 60, min 44 and target 100, the target is 50 away, more than a tenth of the
    // mean, so the edits become 50.000, 65.000 and 41.000. A later mean of 51 is within a tenth of
    // it from 50, so the limits then stay still during small cursor moves.
    if (CheckBox1->isChecked() &&
        ReadNumberField(fromQString(Edit1->text(), CurrentLang, UiCharset), SingleRule(), target) &&
        SpcLimitsFromCursors(static_cast<float>(target), feed.Mean, feed.Max, feed.Min, limits)) {
        Edit1->setText(QString::fromStdString(limits.Target));
        Edit2->setText(QString::fromStdString(limits.Upper));
        Edit3->setText(QString::fromStdString(limits.Lower));
    }
    // Joined as 8-bit text and converted once. A unit of blanks adds no brackets, while unit "N"
    // turns "Force" into "Force[N]".
    std::string name = feed.Name;
    if (!TrimText(feed.Unit).empty()) name += "[" + feed.Unit + "]";
    L5->setText(toQString(name, CurrentLang, UiCharset));
    SPCCalc();
    Draw();
}

// Computes nothing, so uncovering the window costs no new statistics. It can run before any
// calculation, and then passes on default-constructed results.
void TfrmSPC::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSpcCharts(painter, results_, geometry_);
}

// Refreshes the captions here because the window outlives its closing and the language may differ
// from that of the last showing.
void TfrmSPC::showEvent(QShowEvent* event) {
    applyCaptions();
    QWidget::showEvent(event);
}

// x() and y() include the window frame, as move() in SpcWindow expects, so a stored position comes
// back without drift.
void TfrmSPC::changeEvent(QEvent* event) {
    // Leaving the window remembers where it stands; the settings file keeps it for the next start.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        ClientSettings.SpcWindowPos = {x(), y()};
    // A language switch while the window is open: its captions in the new language.
    if (event->type() == QEvent::LanguageChange) applyCaptions();
    QWidget::changeEvent(event);
}

TfrmSPC* SpcWindow() {
    QPointer<TfrmSPC>& window = instance();
    if (window.isNull()) {
        // Created without a parent and still hidden; showing it is up to the caller. The stored
        // position is applied only at creation, so later calls do not move the window.
        window = new TfrmSPC();
        window->move(ClientSettings.SpcWindowPos.Left, ClientSettings.SpcWindowPos.Top);
    }
    return window.data();
}

TfrmSPC* ExistingSpcWindow() {
    return instance().data();
}

void RefreshSpcWindowFromPanel() {
    TfrmSPC* window = ExistingSpcWindow();
    // A drag never creates the window. The visibility test also spares the calculation while the
    // window is closed.
    if (window == nullptr || !window->isVisible() || !ShowX1X2 || (X1Grabbed == 0 && X2Grabbed == 0)) return;
    const TCurveSlot* slot = CurveSlotAt(SelectedArea, 1);
    if (slot == nullptr) return;
    // The mean, maximum and minimum are taken from the slot and not recomputed, so the panel must
    // have updated them before this call.
    TSpcCursorFeed feed;
    feed.CurveBuffer = slot->BufferIndex;
    feed.Sample1 = slot->CursorSample1;
    feed.Sample2 = slot->CursorSample2;
    feed.Mean = slot->StatMean;
    feed.Max = slot->StatMax;
    feed.Min = slot->StatMin;
    feed.Name = slot->Name.str();
    feed.Unit = slot->Unit.str();
    window->FollowCursors(feed);
}

}  // namespace qor
