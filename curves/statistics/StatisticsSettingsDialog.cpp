/*
 * Lets the user edit three time lengths, the export step and the data range, which live in globals
 * and in ClientSettings. FormShow turns the settings into six texts and remembers them, and
 * BitBtn1Click reads the edits back, has SetStatRefusal check them and then hands them to
 * ApplySettingsTexts. Times are held in milliseconds but edited in seconds. Texts, rules, label
 * keys and edits share one index order, 0 to 5, so a change to one of these lists must be made in
 * the others too.
 */
#include "curves/statistics/StatisticsSettingsDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "curves/NumberEdits.h"
#include "curves/PanelState.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/statistics/Cursors.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"

namespace qor {

uint16_t ExportStep = 1;

namespace {

// The pattern must take exactly one double. The result is cut at 63 characters, which the short
// settings texts here don't reach.
std::string formatSetting(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Enter moves on: the three time edits first become whole numbers, where their rule holds the text.
class TEnterFilter : public QObject {
public:
    TEnterFilter(QLineEdit* edit, QWidget* next, bool wholeNumber, TNumberRule rule, QObject* parent)
        : QObject(parent), edit_(edit), next_(next), wholeNumber_(wholeNumber), rule_(std::move(rule)) {}

protected:
    // Returning true swallows Enter, so neither the edit nor the dialog's default button sees it,
    // and the dialog stays open while the user moves through the fields. Other events go on to the
    // edit untouched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (wholeNumber_) {
            const std::string text = NumberEditText(edit_);
            const std::string whole = formatSetting("%.0f", AcceptedNumber(text, rule_));
            edit_->setText(QString::fromLatin1(EnterFieldText(text, whole, rule_).c_str()));
        }
        // After the last edit the next widget is the Ok button, which just gets the focus; another
        // key press is needed to apply.
        if (next_) next_->setFocus();
        return true;
    }

private:
    QLineEdit* edit_;
    QWidget* next_;
    bool wholeNumber_;
    TNumberRule rule_;
};

// A whole number a spin button steps from (0 for a text that holds none).
double typedWhole(const std::string& text) {
    // The rule spans the whole int32 range instead of the field's own, so a spin can start from a
    // number the field itself would refuse and then be brought back into range by its caller.
    return TypedNumber(text, WholeRule(INT32_MIN, INT32_MAX));
}

// The Label keys that name the edits in a refusal.
constexpr std::array<int, 6> kSetStatLabelKeys{157, 159, 160, 162, 619, 619};

}  // namespace

// The sum is made in 64 bits, so a step from the largest int32 can't overflow. With bound "600"
// and highest 86400, "600" down stays "600", "86400" up stays "86400", and a typed "300" up gives
// 301, which is below the bound and becomes "600".
std::string SpinStepText(const std::string& text, int step, const char* lowerBound, int64_t highest) {
    const auto value = static_cast<int64_t>(typedWhole(text)) + step;
    if (value < static_cast<int64_t>(typedWhole(lowerBound))) return lowerBound;
    return std::to_string(std::min(value, highest));
}

std::string ExportStepSpinText(const std::string& text, int step, int64_t highest) {
    const auto value = static_cast<int32_t>(typedWhole(text));
    // A step down at 1 or less hands the text back exactly as typed, even when it holds no number
    // and counts as 0. A step up from such a text gives "1", and 65535 stays 65535.
    if (step < 0 && value <= 1) return text;
    return std::to_string(std::min(static_cast<int64_t>(value) + step, highest));
}

// The times lose their fraction of a second here: 90400 ms becomes "90". Such a text must not be
// written back over the setting, which is why the callers compare against the shown texts.
TSetStatTexts SettingsToTexts() {
    return {formatSetting("%.0f", StatTimeLimit / 1000),
            formatSetting("%.0f", AutoScaleTimeLimit / 1000),
            formatSetting("%.0f", OnlineTimeSpan / 1000),
            std::to_string(ExportStep),
            SingleFixedText(ClientSettings.DataRangeStartPercent, 1),
            SingleFixedText(ClientSettings.DataRangeEndPercent, 1)};
}

// The array is built on the first call and lives until the program ends, so callers may keep the
// reference. The spin buttons take their upper limit from the same rules, which keeps them in step
// with what Ok accepts.
const std::array<TNumberRule, 6>& SetStatRules() {
    static const std::array<TNumberRule, 6> rules = [] {
        const TNumberRule percent = SingleRule(0, 100);
        return std::array<TNumberRule, 6>{WholeRule(60, 86400), WholeRule(60, 3600), WholeRule(60, 3600),
                                          WholeRule(1, 65535), percent, percent};
    }();
    return rules;
}

TTypedRefusal SetStatRefusal(const TSetStatTexts& texts, const TSetStatTexts& shown) {
    std::vector<TTypedNumber> typed;
    // The entries go in by edit index because BitBtn1Click uses the refusal's Field to pick both
    // the text and the edit to focus.
    for (size_t i = 0; i < texts.size(); ++i)
        typed.push_back({LangText(LangSection::Label, kSetStatLabelKeys[i]), texts[i], SetStatRules()[i], shown[i]});
    return FirstNumberRefusal(typed);
}

bool ApplySettingsTexts(TSetStatTexts& texts) {
    // A field left as shown keeps the value held, which its form may show rounded.
    const TSetStatTexts shown = SettingsToTexts();
    // The values are copied before anything is assigned, as the return value compares them with
    // the settings afterwards. OnlineTimeSpan is read with load() so that the tuple holds a plain
    // number.
    const auto held =
        std::make_tuple(StatTimeLimit, AutoScaleTimeLimit, OnlineTimeSpan.load(), ExportStep,
                        ClientSettings.DataRangeStartPercent, ClientSettings.DataRangeEndPercent);
    auto typed = [&](size_t i) { return TypedNumber(texts[i], SetStatRules()[i]); };
    auto kept = [&](size_t i) { return LeftAsShown(texts[i], shown[i]); };
    if (!kept(0)) StatTimeLimit = typed(0) * 1000;
    if (!kept(1)) AutoScaleTimeLimit = typed(1) * 1000;
    if (!kept(2)) OnlineTimeSpan = typed(2) * 1000;
    // The mask leaves 1 to 65535, the range of the field's rule, unchanged. A number beyond it
    // would wrap, 70000 to 4464 for example, so the texts must have passed SetStatRefusal first.
    if (!kept(3)) ExportStep = static_cast<uint16_t>(static_cast<uint32_t>(typed(3)) & 0xFFFFu);
    // KeptNumber is given the held value next to the text and the shown text, so the one-decimal
    // display need not replace a finer value.
    ClientSettings.DataRangeStartPercent = static_cast<float>(
        KeptNumber(texts[4], shown[4], ClientSettings.DataRangeStartPercent, SetStatRules()[4]));
    ClientSettings.DataRangeEndPercent = static_cast<float>(
        KeptNumber(texts[5], shown[5], ClientSettings.DataRangeEndPercent, SetStatRules()[5]));
    // The texts are made anew from the settings just stored, so the edits show what is really
    // held. The two percent texts stay as the user typed them.
    const TSetStatTexts now = SettingsToTexts();
    for (size_t i = 0; i < 4; ++i) texts[i] = now[i];
    // Values are compared, not texts: typing 600 where 600000 ms is already held counts as no
    // change and spares the reload.
    return held != std::make_tuple(StatTimeLimit, AutoScaleTimeLimit, OnlineTimeSpan.load(), ExportStep,
                                   ClientSettings.DataRangeStartPercent, ClientSettings.DataRangeEndPercent);
}

TfrmSetStat::TfrmSetStat(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSetStat");
    setWindowTitle("Setup time length and data range");
    auto* layout = new QGridLayout(this);
    const std::array<const char*, 6> names{"Edit1", "Edit2", "Edit3", "Edit4", "Edit6", "Edit7"};
    for (int i = 0; i < 6; ++i) {
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(names[i]);
    }
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    struct TRow {
        const char* Label;
        const char* LabelName;
        const char* Unit;
        const char* UnitName;
        const char* LowerBound;  // null: the export step
    };
    // The bound is where a downward spin stops and can lie above the rule's minimum: the
    // statistics time spins down to 600, while 60 can still be typed. An empty UnitName means the
    // row gets no unit label.
    const std::array<TRow, 4> rows{{{"Statistics time:", "Label1", "s [60~86400]", "Label2", "600"},
                                    {"Yaxis auto scale time:", "Label3", "s [60~3600]", "Label4", "600"},
                                    {"Online time:", "Label5", "s [60~3600]", "Label6", "60"},
                                    {"Export one dot per:", "Label7", "", "", nullptr}}};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(label(rows[i].LabelName, rows[i].Label), i, 0);
        layout->addWidget(edits_[i], i, 1);
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setObjectName(QString("SpinButton%1Up").arg(i + 1));
        down->setObjectName(QString("SpinButton%1Down").arg(i + 1));
        const char* bound = rows[i].LowerBound;
        QLineEdit* edit = edits_[i];
        const auto highest = static_cast<int64_t>(SetStatRules()[static_cast<size_t>(i)].Max);
        // The lambda outlives this loop and the rows array, so it captures copies. The bound stays
        // valid as a pointer because it refers to a string literal.
        auto spin = [edit, bound, highest](int step) {
            const std::string text = NumberEditText(edit);
            edit->setText(QString::fromLatin1((bound != nullptr ? SpinStepText(text, step, bound, highest)
                                                                : ExportStepSpinText(text, step, highest))
                                                  .c_str()));
        };
        connect(up, &QToolButton::clicked, this, [spin] { spin(1); });
        connect(down, &QToolButton::clicked, this, [spin] { spin(-1); });
        layout->addWidget(up, i, 2);
        layout->addWidget(down, i, 3);
        if (rows[i].UnitName[0] != '\0') layout->addWidget(label(rows[i].UnitName, rows[i].Unit), i, 4);
    }
    layout->addWidget(label("Label10", "Data range:"), 4, 0);
    layout->addWidget(edits_[4], 4, 1);
    layout->addWidget(label("Label8", "% ~"), 4, 2);
    layout->addWidget(edits_[5], 4, 3);
    layout->addWidget(label("Label9", "%"), 4, 4);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("BitBtn1");
    SetDefaultButton(ok);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BitBtn2");
    layout->addWidget(ok, 5, 1);
    layout->addWidget(cancel, 5, 3);
    connect(ok, &QPushButton::clicked, this, &TfrmSetStat::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < 6; ++i) {
        QWidget* next = i < 5 ? static_cast<QWidget*>(edits_[i + 1]) : ok;
        // The first three edits, the times, are the ones rounded to whole numbers on Enter. The
        // dialog is the filter's parent and so deletes it.
        edits_[i]->installEventFilter(new TEnterFilter(edits_[i], next, i < 3, SetStatRules()[i], this));
    }
}

// The edits are refilled on each show, before the base class handles the event, so texts left from
// a cancelled session don't come back.
void TfrmSetStat::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Captions are matched by the object names given in the constructor, so a renamed widget would
// silently keep its English text. Label8 and Label9 hold just percent signs and are left out.
void TfrmSetStat::ApplyLanguage() {
    auto text = [](LangSection section, int key, const char* suffix = "") {
        return PanelText(LangText(section, key) + suffix);
    };
    setWindowTitle(text(LangSection::Label, 156));
    const std::pair<const char*, QString> labels[] = {
        {"Label1", text(LangSection::Label, 157, "(TBase=1ms)")},
        {"Label2", text(LangSection::Label, 158)},
        {"Label3", text(LangSection::Label, 159, "(TBase=1ms)")},
        {"Label4", text(LangSection::Label, 158)},
        {"Label5", text(LangSection::Label, 160)},
        {"Label6", text(LangSection::Label, 676)},
        {"Label7", text(LangSection::Label, 162)},
        {"Label10", text(LangSection::Label, 619)},
        {"BitBtn1", text(LangSection::Confirm, 0)},
        {"BitBtn2", text(LangSection::Cancel, 0)}};
    for (const auto& [name, caption] : labels) {
        // An entry with no text leaves the caption set in the constructor.
        if (caption.isEmpty()) continue;
        if (auto* label = findChild<QLabel*>(name)) label->setText(caption);
        if (auto* button = findChild<QPushButton*>(name)) button->setText(caption);
    }
}

void TfrmSetStat::FormShow() {
    ApplyLanguage();
    const TSetStatTexts texts = SettingsToTexts();
    for (int i = 0; i < 6; ++i) edits_[i]->setText(QString::fromLatin1(texts[i].c_str()));
    // These must be the very texts put into the edits: SetStatRefusal tells a changed field from
    // an untouched one by comparing with them.
    shown_ = texts;
    edits_[0]->setFocus();
}

void TfrmSetStat::BitBtn1Click() {
    TSetStatTexts texts;
    for (int i = 0; i < 6; ++i) texts[i] = NumberEditText(edits_[i]);
    // All six texts are checked before a setting is written, so a refusal leaves the settings as
    // they were. The dialog stays open with the focus on the refused edit.
    if (const TTypedRefusal refused = SetStatRefusal(texts, shown_)) {
        // The refused text quoted as typed, whatever the language's code page holds.
        const QString told =
            RefusalAsTyped(refused.Message, texts[refused.Field], edits_[refused.Field]->text());
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), LangText(LangSection::Message, 0),
                       fromQStringAsTyped(told, CurrentLang, UiCharset), TMessageIcon::Warning);
        edits_[refused.Field]->setFocus();
        return;
    }
    const bool changed = ApplySettingsTexts(texts);
    for (int i = 0; i < 4; ++i) edits_[i]->setText(QString::fromLatin1(texts[i].c_str()));
    // The reload is skipped while monitoring runs, when nothing changed, or when no ResetView was
    // set. It comes after the settings are stored because the view is prepared from them.
    if (changed && !MonitoringOn && ResetView) ResetView();
    // The result 1 equals QDialog::Accepted, so a caller of exec() can tell Ok from Cancel.
    done(1);
}

}  // namespace qor
