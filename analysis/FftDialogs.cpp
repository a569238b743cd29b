/*
 * Lets the user set the FFT time span and mask frequency, choose an FFT style, and put a low,
 * high, band pass or band stop filter on the selected area. Free functions turn the held settings
 * into field texts and typed texts back into settings; the dialogs add widgets, number checks and
 * message boxes. On every show a dialog fills its fields from the held settings and then marks
 * them as shown, so that a field left alone can later be told from one typed over. OK first runs
 * the number checks, and a refusal text from the later step keeps the filter or style dialog open.
 * Accepted settings and filters mark the areas concerned dirty before the panels are refreshed.
 */
#include "analysis/FftDialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/commands/GraphModeCommands.h"
#include "curves/dialogs/AreaDialogValues.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/AreaModeParameters.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"

namespace qor {

namespace {

constexpr int kOkText = 1366;
constexpr int kCancelText = 1371;
// Upper limit shared by the shown text, the spin button and the number rule of the span field, so
// the three agree on what is in range.
constexpr float kMaxSpanSeconds = 600;

std::string format(const char* pattern, double value) {
    // The values passed here come from floats, so even FLT_MAX with two decimals (39 digits, a
    // point and 2 more) fits the 64 characters.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

bool anyFftFlag(const TAreaSettings& s) {
    return s.FftAmplitude || s.FftPhase || s.FftDb || s.FftLowPass || s.FftHighPass || s.FftBandPass ||
           s.FftBandStop;
}

// Enter in an edit moves on instead of pressing a button.
void onEnter(QLineEdit* edit, std::function<void()> action) {
    StepOnEnter(edit, nullptr, std::move(action));
}

QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A small picture of a filter characteristic: gain over frequency, pass bands raised.
QPixmap characteristic(int item) {
    QPixmap picture(120, 60);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::blue, 2));
    // Pixel rows count downwards, so the smaller y (top, 10) is the raised pass band and floor
    // (50) the stop band. Each slope is 8 pixels wide, such as 50 to 58 for the low pass.
    const int lo = 50, hi = 85, top = 10, floor = 50;
    QPolygon line;
    switch (item) {
        case 0:
            line << QPoint(5, top) << QPoint(lo, top) << QPoint(lo + 8, floor) << QPoint(115, floor);
            break;
        case 1:
            line << QPoint(5, floor) << QPoint(lo, floor) << QPoint(lo + 8, top) << QPoint(115, top);
            break;
        case 2:
            line << QPoint(5, floor) << QPoint(lo - 8, floor) << QPoint(lo, top) << QPoint(hi, top)
                 << QPoint(hi + 8, floor) << QPoint(115, floor);
            break;
        default:
            line << QPoint(5, top) << QPoint(lo - 8, top) << QPoint(lo, floor) << QPoint(hi, floor)
                 << QPoint(hi + 8, top) << QPoint(115, top);
            break;
    }
    p.drawPolyline(line);
    p.setPen(Qt::black);
    // The frequency axis lies 5 pixels below the stop band, which keeps the blue line from being
    // drawn over.
    p.drawLine(5, floor + 5, 115, floor + 5);
    return picture;
}

// A frequency a filter field let through (a negative one held before counts by its size).
float typedFrequency(const std::string& text) {
    return std::fabs(static_cast<float>(TypedNumber(text, SingleRule())));
}

// A filter field left as it showed the frequency held keeps it.
float keptFrequency(const std::string& text, const std::string& shown, float held) {
    // Parsing an untouched text would replace the held value by its rounded display, so opening a
    // dialog and pressing OK could shift the frequency.
    return LeftAsShown(text, shown) ? held : typedFrequency(text);
}

// The mask as the fields and the caption show it: two decimals, or as many as the value held needs.
std::string maskText() {
    return SingleFixedText(FftMaskFrequency, 2);
}

}  // namespace

// ---- FFT settings ----

TFftSetupTexts FftSetupShowTexts() {
    TFftSetupTexts texts{SingleFixedText(FftMaxComputingTime, 0), maskText()};
    // Only the text is brought into 1 .. 600; FftMaxComputingTime itself stays as it is. A held
    // 1000 is shown as 600, which is why OK must tell an untouched field from a typed one.
    if (SafeStrToFloat(texts.Edit1) > kMaxSpanSeconds) texts.Edit1 = "600";
    // The negated comparison also catches a NaN, which a plain "less than 1" test would let
    // through.
    if (!(SafeStrToFloat(texts.Edit1) >= 1)) texts.Edit1 = "1";
    return texts;
}

// Steps the span by one second. At a limit the text comes back unchanged: 599 goes up to 600 and
// stays there, 2 goes down to 1 and stays there.
std::string FftSetupSpinSpan(const std::string& text, bool up) {
    const auto value = static_cast<float>(TypedNumber(text, SingleRule()));
    if (up && value < kMaxSpanSeconds) return format("%.0f", value + 1);
    if (!up && value > 1) return format("%.0f", value - 1);
    return text;
}

// Steps the mask by 0.05 Hz, with no upper limit here; a value of 0.05 or less does not go down
// any further.
std::string FftSetupSpinMask(const std::string& text, bool up) {
    const auto value = static_cast<float>(TypedNumber(text, SingleRule()));
    if (up) return format("%.2f", value + 0.05);
    // The limit is a float like the value. The float nearest 0.05 is slightly larger than the
    // double 0.05, so against a double limit the text 0.05 would still pass and step down to 0.00.
    if (value > 0.05f) return format("%.2f", value - 0.05);
    return text;
}

std::string FftMaskCaption() {
    return LangTextAt(458) + " " + maskText() + "Hz " + LangTextAt(459);
}

// Stores both values before anything is marked or refreshed, so whatever reads them from then on
// sees the new ones. The returned caption is built last for the same reason: it reads the mask
// back from FftMaskFrequency.
std::string FftSetupApply(float span, float mask) {
    FftMaxComputingTime = span;
    FftMaskFrequency = mask;
    // Areas are numbered from 1, and the smaller of the two counts keeps the index within the area
    // arrays. Areas without an FFT view or filter are not marked.
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area)
        if (anyFftFlag(AreaSettings[area])) AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return FftMaskCaption();
}

// ---- FFT filter ----

void FftFilterPrefill(int area, int& item, std::string& edit1, std::string& edit2) {
    // With an invalid area, or one without a filter, item and both texts keep what the caller put
    // in; callers rely on this for their defaults.
    if (!IsValidArea(area)) return;
    const TAreaSettings& s = AreaSettings[area];
    // The single frequency of a low or high pass is held as the low frequency but goes into edit2,
    // because the filter dialog hides Edit1 for these two kinds.
    if (s.FftLowPass) {
        item = 0;
        edit2 = FormatDialogNumber("%.3f", FftLowFrequency(s));
    } else if (s.FftHighPass) {
        item = 1;
        edit2 = FormatDialogNumber("%.3f", FftLowFrequency(s));
    } else if (s.FftBandPass || s.FftBandStop) {
        item = s.FftBandPass ? 2 : 3;
        edit1 = FormatDialogNumber("%.3f", FftLowFrequency(s));
        edit2 = FormatDialogNumber("%.3f", FftHighFrequency(s));
    }
}

std::string ApplyFftFilter(int area, int item, const std::string& edit1, const std::string& edit2) {
    // An empty result means that nothing was refused, so for an invalid area the dialog closes
    // without a change.
    if (!IsValidArea(area)) return {};
    // The fields show the frequencies held only while the filter kind is the one held.
    int heldItem = item;
    // heldItem starts as the chosen item, so an area without a filter counts as the same kind and
    // leaves both shown texts empty.
    std::string shown1, shown2;
    FftFilterPrefill(area, heldItem, shown1, shown2);
    // Example: a low pass at 50 Hz is held and the user picks band pass, leaving 50.000 in the
    // second field. Compared with the low pass text it would count as untouched and take the held
    // high frequency, which was never on screen. With the shown texts emptied, the field is read
    // as typed.
    if (heldItem != item) shown1 = shown2 = {};
    // The lock lives until the function returns, so changing the settings, computing the
    // transforms and refreshing the panels all happen under it, and an early return releases it
    // too.
    const TCurveDataLock lock = LockCurveData();
    TAreaSettings& s = AreaSettings[area];
    s.FftAmplitude = s.FftPhase = s.FftDb = 0;
    if (item == 0 || item == 1) {
        // The held frequency is read as an argument before it is overwritten. The filter flag is
        // raised only after ClearAreaTransforms, so the clearing cannot take it away again.
        FftLowFrequency(s) = keptFrequency(edit2, shown2, FftLowFrequency(s));
        ClearAreaTransforms(area);
        (item == 0 ? s.FftLowPass : s.FftHighPass) = 1;
    } else {
        // Both frequencies go into locals first: a refused pair returns before the held
        // frequencies and the filter flags are touched.
        const float f1 = keptFrequency(edit1, shown1, FftLowFrequency(s));
        const float f2 = keptFrequency(edit2, shown2, FftHighFrequency(s));
        if (std::string refusal = FftBandRefusal(f1, f2); !refusal.empty()) return refusal;
        FftLowFrequency(s) = f1;
        FftHighFrequency(s) = f2;
        ClearAreaTransforms(area);
        (item == 2 ? s.FftBandPass : s.FftBandStop) = 1;
    }
    s.RescaleOnce = 1;
    // Runs once the frequencies and the filter flag are in place, since it gets nothing but the
    // area number, and before the refresh, so that the panels find the new result.
    ComputeAreaTransforms(area);
    AreaDirty[area] = 1;
    CurvePanelHooksInUse().allRefresh();
    return {};
}

// ---- TForm2 ----

TForm2::TForm2(QWidget* owner) : QDialog(owner) {
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    // Placeholder captions: FormShow replaces the first three with texts in the current language,
    // and only "Hz" stays as written here.
    const char* texts[] = {"Max allowed computing time:", "sec", "Max allowed computing time:", "Hz"};
    for (int i = 0; i < 4; ++i) labels_[i] = new QLabel(QString::fromLatin1(texts[i]), this);
    // Builds an up and down button pair for one edit. The click handler copies edit, step and up,
    // because it runs long after this constructor and its locals are gone.
    auto spin = [this](QLineEdit* edit, std::string (*step)(const std::string&, bool)) {
        auto* box = new QVBoxLayout;
        for (bool up : {true, false}) {
            auto* b = button(this, up ? "SpinUp" : "SpinDown", "");
            b->setText(up ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
            b->setFixedSize(18, 12);
            connect(b, &QPushButton::clicked, this,
                    [edit, step, up] { edit->setText(q(step(edit->text().toStdString(), up))); });
            box->addWidget(b);
        }
        return box;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(labels_[0], 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addLayout(spin(Edit1, FftSetupSpinSpan), 0, 2);
    grid->addWidget(labels_[1], 0, 3);
    grid->addWidget(labels_[2], 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addLayout(spin(Edit2, FftSetupSpinMask), 1, 2);
    grid->addWidget(labels_[3], 1, 3);
    ok_ = button(this, "BitBtn1", "&Ok");
    cancel_ = button(this, "BitBtn2", "&Cancel");
    SetDefaultButton(ok_);
    connect(ok_, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    labels_[0]->setBuddy(Edit1);
    labels_[2]->setBuddy(Edit2);
    // The Enter handlers below dereference the rule found for their edit, so each edit has to be
    // registered here before Enter can be pressed in it.
    numbers_.add(Edit1, SingleRule(1, kMaxSpanSeconds));
    numbers_.add(Edit2, SingleRule(0, FLT_MAX));
    onEnter(Edit1, [this] {
        ok_->setFocus();
        ReformatNumberEdit(Edit1, "%.0f", *numbers_.ruleOf(Edit1));
    });
    onEnter(Edit2, [this] {
        ok_->setFocus();
        ReformatNumberEdit(Edit2, "%.2f", *numbers_.ruleOf(Edit2));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm2::FormShow() {
    ApplyDialogFont(*this);
    setWindowTitle(DialogText(334));
    ok_->setText(DialogText(kOkText));
    cancel_->setText(DialogText(kCancelText));
    labels_[0]->setText(DialogText(335));
    labels_[1]->setText(DialogText(336));
    labels_[2]->setText(DialogText(457));
    const TFftSetupTexts texts = FftSetupShowTexts();
    Edit1->setText(q(texts.Edit1));
    Edit2->setText(q(texts.Edit2));
    // Must follow both setText calls: the texts present now are what keptValue later takes as
    // untouched.
    numbers_.markShown();
}

void TForm2::BitBtn1Click() {
    // A failed number check leaves the dialog open with nothing stored.
    if (!numbers_.accepted(this)) return;
    // A field left as shown keeps the value held: the mask shows two decimals, the span a range cut.
    const std::string caption =
        FftSetupApply(static_cast<float>(numbers_.keptValue(Edit1, FftMaxComputingTime)),
                      static_cast<float>(numbers_.keptValue(Edit2, FftMaskFrequency)));
    // The callback is optional; without one the new caption is simply dropped.
    if (MaskCaptionChanged) MaskCaptionChanged(toQString(caption, CurrentLang, UiCharset));
    accept();
}

// ---- TFormFFTstyle ----

TFormFFTstyle::TFormFFTstyle(QWidget* owner) : QDialog(owner) {
    // The captions are the lines of one table entry: the title, the group, the five styles.
    captions_.add([this](const QString& title) { setWindowTitle(title); }, kFftStyleCaptions, 0, "FFT style select");
    auto* group = new QGroupBox(this);
    captions_.add([group](const QString& title) { group->setTitle(title); }, kFftStyleCaptions, 1, "FFT style");
    RadioGroup1 = new QButtonGroup(this);
    auto* items = new QVBoxLayout(group);
    const char* names[] = {"Normal", "Lowerpass", "Highpass", "Bandpass", "Bandstop"};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(group);
        captions_.add([radio](const QString& caption) { radio->setText(caption); }, kFftStyleCaptions, 2 + i,
                      names[i]);
        // The button id is the style number that StyleItem returns and FftStylePrefill selects by,
        // so the order of names is fixed.
        RadioGroup1->addButton(radio, i);
        items->addWidget(radio);
    }
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit2 = new QLineEdit(QStringLiteral("1000"), this);
    auto* grid = new QGridLayout;
    for (QLineEdit* edit : {Edit1, Edit2}) {
        const int row = edit == Edit1 ? 0 : 1;
        auto* caption = new QLabel(edit == Edit1 ? QStringLiteral("f1:") : QStringLiteral("f2:"), this);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Hz"), this), row, 2);
    }
    ok_ = button(this, "BitBtn1", "&Ok");
    cancel_ = button(this, "BitBtn2", "&Cancel");
    SetDefaultButton(ok_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!numbers_.accepted(this)) return;
        // Runs after the number check, on texts already accepted as numbers. When nothing is
        // refused the handler just accepts, and the choice stays readable in StyleItem and the two
        // edits.
        const std::string refusal = FftViewRefusal(SelectedArea, StyleItem(), Edit1->text().toStdString(),
                                                   Edit2->text().toStdString());
        if (!refusal.empty()) {
            ShowSystemInformation(this, toQString(refusal, CurrentLang, UiCharset));
            return;
        }
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    numbers_.add(Edit1, SingleRule(0, FLT_MAX));
    numbers_.add(Edit2, SingleRule(0, FLT_MAX));
    onEnter(Edit1, [this] {
        Edit2->setFocus();
        ReformatNumberEdit(Edit1, "%.3f", *numbers_.ruleOf(Edit1));
    });
    onEnter(Edit2, [this] {
        ok_->setFocus();
        ReformatNumberEdit(Edit2, "%.3f", *numbers_.ruleOf(Edit2));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TFormFFTstyle::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Renews the title, the group and the style captions while the dialog exists; the OK and
    // Cancel texts are renewed only in FormShow.
    if (event->type() == QEvent::LanguageChange) captions_.apply();
}

void TFormFFTstyle::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormFFTstyle::FormShow() {
    ApplyDialogFont(*this);
    ok_->setText(DialogText(kOkText));
    cancel_->setText(DialogText(kCancelText));
    std::string f1 = Edit1->text().toStdString(), f2 = Edit2->text().toStdString();
    // The edits' present texts go in as starting values and are written back below. The returned
    // style must be one of the ids 0 .. 4, as the group gives a null button for any other.
    RadioGroup1->button(FftStylePrefill(SelectedArea, f1, f2))->setChecked(true);
    Edit1->setText(q(f1));
    Edit2->setText(q(f2));
    numbers_.markShown();
}

int TFormFFTstyle::StyleItem() const {
    // The group reports -1 while nothing is checked; that counts as style 0, Normal.
    return std::max(RadioGroup1->checkedId(), 0);
}

// ---- TForm14 ----

TForm14::TForm14(QWidget* owner) : QDialog(owner) {
    group_ = new QGroupBox(QStringLiteral("Selectivity"), this);
    RadioFilterType = new QButtonGroup(this);
    auto* items = new QVBoxLayout(group_);
    const char* names[] = {"Lowpass", "Highpass", "Bandpass", "Bandstop"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(names[i]), group_);
        RadioFilterType->addButton(radio, i);
        items->addWidget(radio);
    }
    // Gives FilterItem a real choice from the start; FormShow later moves it to the filter held,
    // if there is one.
    RadioFilterType->button(0)->setChecked(true);
    // This signal comes from clicks only, not from setChecked, so FormShow has to call
    // RadioFilterRefresh itself.
    connect(RadioFilterType, &QButtonGroup::idClicked, this, [this] { RadioFilterRefresh(); });
    // The four pictures share one place: a fixed area with the edits below them.
    auto* picture = new QWidget(this);
    picture->setFixedSize(190, 100);
    for (int i = 0; i < 4; ++i) {
        Images[i] = new QLabel(picture);
        Images[i]->setPixmap(characteristic(i));
        // The picture widget has no layout; its children are placed by hand, all four images on
        // the same spot, and RadioFilterRefresh shows one at a time.
        Images[i]->move(35, 0);
        Images[i]->hide();
    }
    Edit1 = new QLineEdit(QStringLiteral("2.0"), picture);
    Edit2 = new QLineEdit(QStringLiteral("5.0"), picture);
    hz_ = new QLabel(QStringLiteral("Hz"), picture);
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setFixedWidth(60);
        edit->move(94, 70);
    }
    ok_ = button(this, "BitBtn1", "Confirm");
    cancel_ = button(this, "BitBtn2", "Cancel");
    SetDefaultButton(ok_);
    connect(ok_, &QPushButton::clicked, this, &TForm14::BitBtn1Click);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The field names are functions because the window title is set only in FormShow and the
    // second field changes its name: "f" when it stands alone, "f2" next to a visible f1.
    numbers_.add(Edit1, SingleRule(0, FLT_MAX), [this] { return windowTitle() + QStringLiteral(" f1"); });
    numbers_.add(Edit2, SingleRule(0, FLT_MAX), [this] {
        // isHidden tells whether the edit itself was hidden; isVisible would also be false
        // whenever the dialog is not on screen.
        return windowTitle() + (Edit1->isHidden() ? QStringLiteral(" f") : QStringLiteral(" f2"));
    });
    onEnter(Edit1, [this] {
        ReformatNumberEdit(Edit1, "%.3f", *numbers_.ruleOf(Edit1));
        Edit2->setFocus();
    });
    onEnter(Edit2, [this] {
        ReformatNumberEdit(Edit2, "%.3f", *numbers_.ruleOf(Edit2));
        ok_->setFocus();
    });
    auto* top = new QHBoxLayout;
    top->addWidget(group_);
    top->addWidget(picture);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void TForm14::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

int TForm14::FilterItem() const {
    return std::max(RadioFilterType->checkedId(), 0);
}

void TForm14::FormShow() {
    ApplyDialogFont(*this);
    setWindowTitle(DialogText(337));
    group_->setTitle(DialogText(338));
    for (int i = 0; i < 4; ++i) RadioFilterType->button(i)->setText(DialogText(339 + i));
    ok_->setText(DialogText(kOkText));
    cancel_->setText(DialogText(kCancelText));
    // The dialog's own choice and texts are the starting values. For an area without a filter they
    // stay, which means 2.0 and 5.0 on the first show and the last entries after that.
    int item = FilterItem();
    std::string e1 = Edit1->text().toStdString(), e2 = Edit2->text().toStdString();
    FftFilterPrefill(SelectedArea, item, e1, e2);
    RadioFilterType->button(item)->setChecked(true);
    Edit1->setText(q(e1));
    Edit2->setText(q(e2));
    numbers_.markShown();
    // Comes last because picture, edits and focus depend on the button checked above.
    RadioFilterRefresh();
}

void TForm14::RadioFilterRefresh() {
    const int item = FilterItem();
    for (QLabel* image : Images) image->hide();
    Images[item]->show();
    // Items 2 and 3, band pass and band stop, need two frequencies; the others use Edit2 alone.
    const bool band = item >= 2;
    Edit1->setVisible(band);
    Edit1->move(54, Edit1->y());
    // Next to Edit1, which covers 54 to 114, Edit2 starts at 126, leaving a gap of 12 pixels;
    // alone it sits at 94.
    Edit2->move(band ? 126 : 94, Edit2->y());
    // Taken from the position of Edit2, so it has to come after the move above.
    hz_->move(Edit2->x() + Edit2->width() + 5, Edit2->y() + 3);
    (band ? Edit1 : Edit2)->setFocus();
}

void TForm14::BitBtn1Click() {
    if (!numbers_.accepted(this)) return;
    const std::string message =
        ApplyFftFilter(SelectedArea, FilterItem(), Edit1->text().toStdString(), Edit2->text().toStdString());
    // A refused band is explained and the dialog stays open, so the typed values can be corrected.
    if (!message.empty()) {
        ShowSystemInformation(this, toQString(message, CurrentLang, UiCharset));
        return;
    }
    accept();
}

}  // namespace qor
