/*
 * Implements the dialog that sets the colour scale limits of the flatness and crown views, in four
 * variants of one class, and a smaller one for the mold width. Controls are built once in the
 * constructor; each show then runs FormShow, which writes the texts in the current language and
 * loads the stored values. OK first checks the number edits, then passes their texts to the Apply
 * functions, and closes the dialog just when nothing was refused. Captions are kept as functions
 * beside their labels, so that they can be written again after a language change.
 */
#include "mill/profile/ProfileViewDialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"

namespace qor {

namespace {

// Label keys of the text table.
constexpr int kLengthText = 74;
constexpr int kOffsetText = 75;
constexpr int kSetupWidthText = 128;
constexpr int kMaxOfWidthText = 130;
constexpr int kThicknessSetText = 142;
constexpr int kByPdiText = 165;
constexpr int kCrownViewText = 614;
constexpr int kCrownXYViewText = 615;
constexpr int kWidthStartText = 624;
constexpr int kWidthIntervalText = 625;
constexpr int kUpperLimitText = 652;
constexpr int kPercentLimitRefusedKey = 1410;  // %1 the field, %2 the text typed, %3 the smallest size
constexpr int kLowerLimitText = 653;
constexpr int kByValueText = 712;
constexpr int kByPercentText = 713;
constexpr int kCrownTargetText = 715;
constexpr int kFixedWidthText = 784;
constexpr int kFlatnessCurveText = 963;
constexpr int kCrownCurveText = 964;
constexpr int kCurveText = 965;
constexpr int kPdiFlatnessMaxText = 966;
constexpr int kPdiFlatnessMinText = 967;
constexpr int kPdiCrownUpperText = 968;
constexpr int kPdiCrownLowerText = 969;
constexpr int kMaxText = 970;
constexpr int kMinText = 971;
constexpr int kIUnitText = 972;
constexpr int kMmText = 973;
constexpr int kFlatnessViewPopup = 27;  // Popu 27 "2D flatness view", 28 "... - X/Y"
// Key in the Message section, unlike the label keys above; shown when the flatness values are not
// accepted.
constexpr int kProfileErrorMessage = 16;
// The zone counts serve the list of curves alone, as the number of its last zone entry.
constexpr int kFlatnessZones = 61;
constexpr int kCrownZones = 112;

QString languageText(int language, LangSection section, int key) {
    return toQString(LangText(language, section, key), language, UiCharset);
}

// Reads CurrentLang at the time of the call, so a caption function built on it gives the new
// language when it is run again.
QString currentText(LangSection section, int key) {
    return languageText(CurrentLang, section, key);
}

// Reads the bytes as UTF-8 and is used for the value texts; texts of the language table go through
// toQString with the language and character set instead.
QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The sizes are fixed per view, and the constructor applies them with setFixedSize. The empty size
// at the end is reached just for a value outside the four views.
QSize clientSizeOf(TProfileView view) {
    switch (view) {
        case TProfileView::Flatness:
            return {302, 331};
        case TProfileView::FlatnessXY:
            return {328, 356};
        case TProfileView::Crown:
            return {366, 411};
        case TProfileView::CrownXY:
            return {365, 423};
    }
    return {};
}

// A vertical colour scale from the maximum (red, top) to the minimum (bottom).
class TColorScale : public QWidget {
public:
    TColorScale(bool flatness, QWidget* parent) : QWidget(parent), flatness_(flatness) {
        setFixedWidth(70);
        setMinimumHeight(120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Built from the current height at each paint, so the colours stretch with the layout. At
        // a height of 120 the flatness scale has yellow at 40 and blue at 80, the crown scale
        // green at 60.
        QLinearGradient scale(0, 0, 0, height());
        scale.setColorAt(0, Qt::red);
        if (flatness_) {
            scale.setColorAt(1.0 / 3, Qt::yellow);
            scale.setColorAt(2.0 / 3, Qt::blue);
            scale.setColorAt(1, Qt::green);
        } else {
            scale.setColorAt(0.5, Qt::green);
            scale.setColorAt(1, Qt::blue);
        }
        painter.fillRect(rect(), scale);
    }

private:
    bool flatness_;
};

// Both dialogs give their buttons the same object names, so a search by name has to start from the
// dialog it means.
void setOk(QPushButton* ok, QPushButton* cancel) {
    ok->setObjectName(QStringLiteral("BitBtn1"));
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    SetDefaultButton(ok);
}

// Called at every show, not in the constructor, so that the buttons follow the language chosen
// since the last one.
void setButtonTexts(QPushButton* ok, QPushButton* cancel) {
    ok->setText(currentText(LangSection::Confirm, 0));
    cancel->setText(currentText(LangSection::Cancel, 0));
}

}  // namespace

TfrmProfileView::TfrmProfileView(TProfileView view, QWidget* owner) : QDialog(owner), view_(view) {
    // Indexed by the enum's number: the names must stay in the order of the TProfileView
    // enumerators.
    static const char* const names[] = {"frmFlatness", "frmFlatnessXY", "frmCrown", "frmCrownXY"};
    setObjectName(names[static_cast<int>(view)]);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(clientSizeOf(view));
    const bool flatness = IsFlatnessView(view);

    auto* scale = new QVBoxLayout;
    scaleTop_ = new QLabel(this);
    scaleBottom_ = new QLabel(this);
    scale->addWidget(scaleTop_);
    scale->addWidget(new TColorScale(flatness, this), 1);
    scale->addWidget(scaleBottom_);

    auto* list = new QVBoxLayout;
    // Sets the two PDI labels that CheckBox1Click enables and disables, so it has to run before
    // that slot can be called.
    buildCurveList(pdiFirst_, pdiSecond_, listed_);
    list->setSpacing(1);
    for (QLabel* label : listed_) list->addWidget(label);
    list->addStretch();

    auto* values = new QVBoxLayout;
    // Stays null for the flatness views, which have no choice between value and percent; the
    // layout code below tests it.
    QWidget* limitKinds = nullptr;  // the crown's radio group
    byPdi_ = new QCheckBox(this);
    byPdi_->setObjectName(QStringLiteral("CheckBox1"));
    // The toggled signal comes just when the state changes, which is why FormShow also calls the
    // slot itself.
    connect(byPdi_, &QCheckBox::toggled, this, &TfrmProfileView::CheckBox1Click);
    values->addWidget(byPdi_);
    upper_ = new QLineEdit(this);
    lower_ = new QLineEdit(this);
    auto* grid = new QGridLayout;
    QLabel* upperCaption = new QLabel(this);
    QLabel* lowerCaption = new QLabel(this);
    upperCaption->setObjectName(QStringLiteral("UpperCaption"));
    lowerCaption->setObjectName(QStringLiteral("LowerCaption"));
    grid->addWidget(upperCaption, 0, 0);
    grid->addWidget(upper_, 0, 1);
    grid->addWidget(lowerCaption, 1, 0);
    grid->addWidget(lower_, 1, 1);
    upperCaption->setBuddy(upper_);
    lowerCaption->setBuddy(lower_);
    // Registers each edit with the rule its text must meet; BitBtn1Click checks them together. The
    // flatness maximum has a rule of its own, the other limits share the general one.
    numbers_.add(upper_, flatness ? FlatnessMaxRule() : SingleRule());
    numbers_.add(lower_, SingleRule());
    if (flatness) {
        // The same object name means different fields in different views: MaskEdit2 is the minimum
        // in the flatness view but the maximum in the flatness X-Y view. Code that finds edits by
        // name must know the view.
        upper_->setObjectName(view == TProfileView::FlatnessXY ? "MaskEdit2" : "MaskEdit1");
        lower_->setObjectName(view == TProfileView::FlatnessXY ? "MaskEdit3" : "MaskEdit2");
        caption(upperCaption, [] { return currentText(LangSection::Label, kMaxText); });
        caption(lowerCaption, [] { return currentText(LangSection::Label, kMinText); });
        for (int row = 0; row < 2; ++row) {
            auto* unit =
                caption(new QLabel(this), [] { return currentText(LangSection::Label, kIUnitText); });
            grid->addWidget(unit, row, 2);
            // The units join the controls that are disabled while the limits come from the PDI.
            valueControls_.push_back(unit);
        }
    } else {
        upper_->setObjectName(view == TProfileView::CrownXY ? "MaskEdit1" : "Edit2");
        lower_->setObjectName(view == TProfileView::CrownXY ? "MaskEdit3" : "Edit3");
        auto* group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("RadioGroup1"));
        auto* radios = new QVBoxLayout(group);
        // Both radio buttons have the group as parent, which makes them exclude each other without
        // a button group.
        byValue_ = new QRadioButton(group);
        byPercent_ = new QRadioButton(group);
        radios->addWidget(byValue_);
        radios->addWidget(byPercent_);
        limitKinds = group;
        // Entering the group is enough: Qt disables the radio buttons together with their parent.
        valueControls_.push_back(group);
        caption(upperCaption, [] { return currentText(LangSection::Label, kUpperLimitText) + ":"; });
        caption(lowerCaption, [] { return currentText(LangSection::Label, kLowerLimitText) + ":"; });
        caption(scaleTop_, [] { return currentText(LangSection::Label, kUpperLimitText); });
        caption(scaleBottom_, [] { return currentText(LangSection::Label, kLowerLimitText); });
    }
    for (QWidget* control : {static_cast<QWidget*>(upperCaption), static_cast<QWidget*>(upper_),
                             static_cast<QWidget*>(lowerCaption), static_cast<QWidget*>(lower_)})
        valueControls_.push_back(control);
    auto* controls = new QHBoxLayout;
    if (limitKinds != nullptr) controls->addWidget(limitKinds);
    controls->addLayout(grid);
    values->addLayout(controls);
    // Enter in an edit goes to editReturn, which decides where the focus moves, so no next control
    // is passed here.
    StepOnEnter(upper_, nullptr, [this] { editReturn(upper_); });
    StepOnEnter(lower_, nullptr, [this] { editReturn(lower_); });

    ok_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    setOk(ok_, cancel_);
    connect(ok_, &QPushButton::clicked, this, &TfrmProfileView::BitBtn1Click);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    values->addLayout(buttons);

    // The colour scale with the order of the curves beside it, the values and buttons under them.
    auto* picture = new QHBoxLayout;
    picture->addLayout(scale);
    picture->addLayout(list, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(picture, 1);
    layout->addLayout(values);
}

QString TfrmProfileView::text(int labelKey) const {
    return currentText(LangSection::Label, labelKey);
}

void TfrmProfileView::buildCurveList(QLabel*& pdiFirst, QLabel*& pdiSecond, std::vector<QLabel*>& listed) {
    const bool flatness = IsFlatnessView(view_);
    // Each label's text is written again at every show, in the language chosen then.
    auto add = [&](std::function<QString()> text) {
        // Goes through caption, which also remembers the function. The label is returned so that
        // the callers below can name it or keep it.
        auto* label = caption(new QLabel(this), std::move(text));
        listed.push_back(label);
        return label;
    };
    // The functions below copy this and the other locals, because they run again in FormShow after
    // this method has returned; a reference to a local would dangle by then.
    const auto curve = [this] { return QStringLiteral(" ") + text(kCurveText); };
    // The X-Y views have the length curve as an extra first entry, ahead of the zones.
    if (IsXYView(view_)) add([this, curve] { return text(kLengthText) + curve(); });
    const int zoneKey = flatness ? kFlatnessCurveText : kCrownCurveText;
    // The crown X-Y list writes its zones with two blanks, as that dialog always has.
    const QString gap = view_ == TProfileView::CrownXY ? QStringLiteral("  ") : QStringLiteral(" ");
    const int zones = flatness ? kFlatnessZones : kCrownZones;
    const QString secondGap = view_ == TProfileView::CrownXY ? gap : QStringLiteral(" ");
    add([this, zoneKey] { return text(zoneKey) + QStringLiteral(" 1"); });
    add([this, zoneKey, secondGap] { return text(zoneKey) + secondGap + QStringLiteral("2"); });
    add([this, zoneKey, gap] { return text(zoneKey) + gap + QStringLiteral("3"); });
    add([] { return QStringLiteral("......"); });
    // Closes the shortened zone list, which reads 1, 2, 3, dots and then 61 for flatness or 112
    // for crown.
    add([this, zoneKey, gap, zones] { return text(zoneKey) + gap + QString::number(zones); });
    if (!flatness)
        add([this, curve] {
            return text(kThicknessSetText) + QStringLiteral(" / ") + text(kCrownTargetText) + curve();
        });
    add([this, curve] { return text(kWidthStartText) + curve(); })->setObjectName(QStringLiteral("Label17"));
    add([this, curve] {
        return text(kWidthIntervalText) + curve();
    })->setObjectName(QStringLiteral("Label18"));
    const int pdiFirstKey = flatness ? kPdiFlatnessMaxText : kPdiCrownUpperText;
    const int pdiSecondKey = flatness ? kPdiFlatnessMinText : kPdiCrownLowerText;
    // Handed back through the reference parameters, since these two entries are enabled just while
    // the PDI limits are in use.
    pdiFirst = add([this, pdiFirstKey] { return text(pdiFirstKey); });
    pdiSecond = add([this, pdiSecondKey] { return text(pdiSecondKey); });
}

void TfrmProfileView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmProfileView::changeEvent(QEvent* event) {
    // A language switch while the dialog is open: its composed captions in the new language.
    if (event->type() == QEvent::LanguageChange)
        for (const auto& [label, text] : captions_) label->setText(text());
    QDialog::changeEvent(event);
}

// Writes the text now and keeps the function for later runs. The label is stored as a plain
// pointer, so it must live as long as the dialog, as its child labels do.
QLabel* TfrmProfileView::caption(QLabel* label, std::function<QString()> text) {
    label->setText(text());
    captions_.emplace_back(label, std::move(text));
    return label;
}

// Runs at every show and loads the stored values again, so whatever was typed before a Cancel is
// gone. The captions come first, then title and buttons, then the values, and last the enabled
// state and the focus, which depend on the values.
void TfrmProfileView::FormShow() {
    ApplyDialogFont(*this);
    for (const auto& [label, text] : captions_) label->setText(text());
    switch (view_) {
        case TProfileView::Flatness:
        case TProfileView::FlatnessXY:
            // The two flatness titles are neighbours in the popup section: 27 for the plain view
            // and 27 + 1 = 28 for X-Y.
            setWindowTitle(currentText(LangSection::Popu,
                                       kFlatnessViewPopup + (view_ == TProfileView::FlatnessXY ? 1 : 0)));
            break;
        case TProfileView::Crown:
            setWindowTitle(currentText(LangSection::Label, kCrownViewText));
            break;
        case TProfileView::CrownXY:
            setWindowTitle(currentText(LangSection::Label, kCrownXYViewText));
            break;
    }
    byPdi_->setText(currentText(LangSection::Label, kByPdiText));
    setButtonTexts(ok_, cancel_);
    bool byPdi = false;
    if (IsFlatnessView(view_)) {
        // The values belong to the area selected at this moment; BitBtn1Click names SelectedArea
        // again when it applies them.
        const TFlatnessValues values = ShowFlatnessValues(view_, SelectedArea);
        byPdi = values.ByPdi;
        upper_->setText(fromStd(values.Max));
        lower_->setText(fromStd(values.Min));
    } else {
        byValue_->setText(currentText(LangSection::Label, kByValueText));
        byPercent_->setText(currentText(LangSection::Label, kByPercentText));
        const TCrownValues values = ShowCrownValues(SelectedArea);
        byPdi = values.ByPdi;
        (values.LimitKind == 0 ? byValue_ : byPercent_)->setChecked(true);
        upper_->setText(fromStd(values.Upper));
        lower_->setText(fromStd(values.Lower));
    }
    byPdi_->setChecked(byPdi);
    // Needed because setChecked sends no signal when the box already has that state, for example
    // at a first show with the PDI off; the enabled states would then not be set.
    CheckBox1Click();
    // Comes after the edits have received their texts, so that what is marked as shown is the
    // loaded content.
    numbers_.markShown();
    // With the limits taken from the PDI the edit is disabled and cannot take the focus.
    if (upper_->isEnabled()) {
        upper_->selectAll();
        upper_->setFocus();
    }
}

// The two sources of the limits exclude each other: with the box checked, the PDI curve entries
// are enabled and the typed limits with their captions disabled, and the reverse without it.
void TfrmProfileView::CheckBox1Click() {
    const bool byPdi = byPdi_->isChecked();
    pdiFirst_->setEnabled(byPdi);
    pdiSecond_->setEnabled(byPdi);
    for (QWidget* control : valueControls_) control->setEnabled(!byPdi);
}

void TfrmProfileView::editReturn(QLineEdit* edit) {
    // Flatness edits show their text as FlatnessEditText returns it for this view; crown texts
    // stay as typed.
    if (IsFlatnessView(view_)) edit->setText(fromStd(FlatnessEditText(view_, edit->text().toStdString())));
    // The flatness maximum leads on to the minimum. The flatness minimum and both crown limits
    // lead straight to OK.
    if (IsFlatnessView(view_) && edit == upper_) {
        lower_->setFocus();
        lower_->selectAll();
    } else {
        ok_->setFocus();
    }
}

void TfrmProfileView::BitBtn1Click() {
    // Has to come first: the code below reads the edits as numbers or passes their texts on. A
    // refusal leaves the dialog open with nothing applied.
    if (!numbers_.accepted(this)) return;
    const std::string upper = upper_->text().toStdString();
    const std::string lower = lower_->text().toStdString();
    if (IsFlatnessView(view_)) {
        // Here the check lies in the apply function itself: a false result shows the warning and
        // keeps the dialog open for a correction.
        if (!ApplyFlatnessValues(view_, SelectedArea, byPdi_->isChecked(), upper, lower)) {
            ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), "",
                           LangText(LangSection::Message, kProfileErrorMessage), TMessageIcon::Warning);
            return;
        }
    } else {
        // A limit in percent that the view would take for none (0.01 or less in size) is refused where it is
        // typed: taken, it was shown again as 1 or -1 and stored so at the next OK.
        if (!byPdi_->isChecked() && !byValue_->isChecked())
            for (QLineEdit* edit : {upper_, lower_}) {
                // The upper limit is tested before the lower one and the first refused field ends
                // the loop, so one message appears at a time and neither limit is applied.
                if (CrownPercentLimitHolds(numbers_.value(edit))) continue;
                const int field = edit == upper_ ? kUpperLimitText : kLowerLimitText;
                ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), "",
                               FillTextArgs(LangText(LangSection::Label, kPercentLimitRefusedKey),
                                            {LangText(LangSection::Label, field),
                                             fromQStringAsTyped(edit->text(), CurrentLang, UiCharset),
                                             kSmallestCrownPercentText}),
                               TMessageIcon::Warning);
                // Puts the user back in the refused field with its text selected, so that typing
                // replaces it.
                edit->setFocus();
                edit->selectAll();
                return;
            }
        TCrownValues values;
        values.ByPdi = byPdi_->isChecked();
        // 0 is by value and 1 by percent, the same coding FormShow uses to choose the radio
        // button.
        values.LimitKind = byValue_->isChecked() ? 0 : 1;
        values.Upper = upper;
        values.Lower = lower;
        ApplyCrownValues(view_, SelectedArea, values);
    }
    accept();
}

// Builds the controls without texts or values; FormShow supplies both, so the dialog is complete
// just after its first show.
TfrmMoldWidthSetup::TfrmMoldWidthSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmMoldWidthSetup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(374, 168);
    auto* grid = new QGridLayout;
    offsetCaption_ = new QLabel(this);
    maxWidthCaption_ = new QLabel(this);
    offset_ = new QLineEdit(this);
    offset_->setObjectName(QStringLiteral("Edit1"));
    maxWidth_ = new QLineEdit(this);
    maxWidth_->setObjectName(QStringLiteral("Edit2"));
    grid->addWidget(offsetCaption_, 0, 0);
    grid->addWidget(offset_, 0, 1);
    grid->addWidget(maxWidthCaption_, 1, 0);
    grid->addWidget(maxWidth_, 1, 1);
    offsetCaption_->setBuddy(offset_);
    maxWidthCaption_->setBuddy(maxWidth_);
    numbers_.add(offset_, SingleRule());
    numbers_.add(maxWidth_, SingleRule());
    for (int row = 0; row < 2; ++row) {
        // The unit labels are collected so that FormShow can write their text in the current
        // language.
        units_.push_back(new QLabel(this));
        grid->addWidget(units_.back(), row, 2);
    }
    fixedWidth_ = new QCheckBox(this);
    fixedWidth_->setObjectName(QStringLiteral("CheckBox1"));
    ok_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    setOk(ok_, cancel_);
    connect(ok_, &QPushButton::clicked, this, &TfrmMoldWidthSetup::BitBtn1Click);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Enter leads from the offset to the maximum width, whose text is selected for overwriting,
    // and from there to OK.
    StepOnEnter(offset_, nullptr, [this] {
        maxWidth_->setFocus();
        maxWidth_->selectAll();
    });
    StepOnEnter(maxWidth_, ok_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(fixedWidth_);
    layout->addLayout(buttons);
}

void TfrmMoldWidthSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Reads the stored values at each show, including the check box, so the dialog starts from the
// current settings and not from its last use.
void TfrmMoldWidthSetup::FormShow() {
    ApplyDialogFont(*this);
    setWindowTitle(currentText(LangSection::Label, kSetupWidthText));
    fixedWidth_->setText(currentText(LangSection::Label, kFixedWidthText));
    offsetCaption_->setText(currentText(LangSection::Label, kOffsetText));
    maxWidthCaption_->setText(currentText(LangSection::Label, kMaxOfWidthText));
    for (QLabel* unit : units_) unit->setText(currentText(LangSection::Label, kMmText));
    setButtonTexts(ok_, cancel_);
    const TMoldWidthValues values = ShowMoldWidthValues();
    fixedWidth_->setChecked(values.FixedLegendWidth);
    offset_->setText(fromStd(values.Offset));
    maxWidth_->setText(fromStd(values.MaxWidth));
    numbers_.markShown();
    offset_->setFocus();
}

void TfrmMoldWidthSetup::BitBtn1Click() {
    if (!numbers_.accepted(this)) return;
    // Passes on the two texts alone; the check box is handled in done(), which accept() calls
    // next.
    ApplyMoldWidthValues(offset_->text().toStdString(), maxWidth_->text().toStdString());
    accept();
}

// QDialog runs this for accept() and reject() alike, so the fixed width choice is passed on after
// Cancel too, while offset and maximum width are applied by OK alone. After OK those two have been
// applied before this call.
void TfrmMoldWidthSetup::done(int result) {
    CloseMoldWidthDialog(fixedWidth_->isChecked());
    QDialog::done(result);
}

}  // namespace qor
