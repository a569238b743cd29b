#include "app/pickers/UtcDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "app/pickers/UtcConversion.h"
#include "curves/DialogTexts.h"
#include "curves/NumberEdits.h"
#include "curves/PanelState.h"
#include "curves/dialogs/DialogSupport.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

using S = LangSection;
constexpr int kUtcTickMs = 1000;
constexpr int kBeijingTimeKey = 766;  // "Beijing time"
constexpr int kUtcStampKey = 767;     // "UTC time stamp"

QString utcText(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

// A refusal, in the encoding of the chosen language.
QString refusalText(const std::string& text) {
    return toQString(text, CurrentLang, UiCharset);
}

}  // namespace

TfrmUTC::TfrmUTC(QWidget* parent) : QDialog(parent) {
    setObjectName("frmUTC");
    auto* layout = new QGridLayout(this);
    for (size_t i = 1; i < Edits.size(); ++i) {
        Edits[i] = new QLineEdit(this);
        Edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i));
        Edits[i]->setMinimumWidth(200);
    }
    for (QLabel*& label : labels_) label = new QLabel(this);
    Label10 = new QLabel(this);
    Label10->setObjectName("Label10");
    // Rows: now; a Beijing time entered and its stamps; a stamp entered and its Beijing time.
    const int rows[3][3] = {{1, 2, 3}, {4, 8, 5}, {7, 6, 0}};
    int label = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int edit = rows[r][c];
            if (edit == 0) continue;
            layout->addWidget(labels_[static_cast<size_t>(label++)], r * 2, c);
            layout->addWidget(Edits[static_cast<size_t>(edit)], r * 2 + 1, c);
        }
    layout->addWidget(Label10, 6, 0, 1, 3);
    // Why a result is not shown: a part typed that its rule refuses, or a time no nanosecond stamp holds.
    refusal_ = new QLabel(this);
    refusal_->setObjectName("Label11");
    refusal_->setWordWrap(true);
    layout->addWidget(refusal_, 7, 0, 1, 3);
    for (int readOnly : {1, 2, 3, 5, 6, 8}) Edits[static_cast<size_t>(readOnly)]->setReadOnly(true);
    // A refusal quotes the part as it was typed (full-width digits too), read by the number rule's reading.
    connect(Edits[4], &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::string read = NumberEditText(Edits[4]);
        const TUtcConverted converted = UtcMsOfBeijingText(read, LangText(S::Label, kBeijingTimeKey));
        std::string refusal;
        std::string nanoseconds;
        if (converted.Refusal.empty())
            nanoseconds =
                NanosecondsInRange(converted.Ms, LangText(S::Label, kUtcStampKey) + " (ns)", refusal);
        Edits[8]->setText(converted.Refusal.empty() ? QString::number(converted.Ms) : QString());
        Edits[5]->setText(utcText(nanoseconds));
        beijingRefusal_ =
            converted.Refusal.empty()
                ? refusalText(refusal)
                : RefusalAsTyped(converted.Refusal, read.substr(converted.RefusedAt, converted.RefusedLength),
                                 text.mid(static_cast<qsizetype>(converted.RefusedAt),
                                          static_cast<qsizetype>(converted.RefusedLength)));
        showRefusals();
    });
    connect(Edits[7], &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::string read = NumberEditText(Edits[7]);
        const TUtcText shown = BeijingTimeOfNanosecondsText(read, LangText(S::Label, kUtcStampKey) + " (ns)");
        Edits[6]->setText(utcText(shown.Text));
        stampRefusal_ = RefusalAsTyped(shown.Refusal, read, text);
        showRefusals();
    });
    timer_ = new QTimer(this);
    timer_->setInterval(kUtcTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    timer_->start();
}

void TfrmUTC::showEvent(QShowEvent* event) {
    ApplyDialogFont(*this);
    setWindowTitle(TableText(S::Label, 765, "Beijing time and UTC time stamp conversion"));
    const QString beijing = TableText(S::Label, kBeijingTimeKey, "Beijing time");
    const QString stamp = TableText(S::Label, kUtcStampKey, "UTC time stamp");
    const QString texts[8] = {beijing,         stamp + " (ms)", stamp + " (ns)", beijing,
                              stamp + " (ms)", stamp + " (ns)", stamp + " (ns)", beijing};
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(texts[i]);
    Label10->setText(beijing + TableText(S::Label, 1013));
    Timer1Timer();
    // The fields to convert start at the present time; once shown they hold what the user types (an
    // emptied field stays empty for what is typed next).
    const int64_t now = UtcNowMs();
    if (Edits[4]->text().isEmpty()) Edits[4]->setText(utcText(BeijingTimeText(now)));
    if (Edits[7]->text().isEmpty()) Edits[7]->setText(utcText(NanosecondsTextOfMs(now)));
    QDialog::showEvent(event);
}

void TfrmUTC::showRefusals() {
    refusal_->setText(beijingRefusal_ + (!beijingRefusal_.isEmpty() && !stampRefusal_.isEmpty() ? "\n" : "") +
                      stampRefusal_);
}

void TfrmUTC::Timer1Timer() {
    const int64_t now = UtcNowMs();
    Edits[1]->setText(utcText(BeijingTimeText(now)));
    Edits[2]->setText(QString::number(now));
    Edits[3]->setText(utcText(NanosecondsTextOfMs(now)));
}

}  // namespace qor
