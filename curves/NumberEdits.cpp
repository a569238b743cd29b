/*
 * Reads a window's number edits as text, has the number rules judge them and shows what was
 * refused. A window registers its edits with add, calls markShown once they are filled, and asks
 * accepted or acceptedMarked before it takes numbers from value or keptValue. The entries carry
 * the shown, last accepted and last refused texts from one call to the next. The free functions
 * find an edit's caption, word the refusal and reformat on Enter.
 */
#include "curves/NumberEdits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

QString shownRefusal(const std::string& refusal, const QLineEdit* edit) {
    return RefusalAsTyped(refusal, NumberEditText(edit), edit->text());
}

}  // namespace

void TNumberEdits::add(QLineEdit* edit, const TNumberRule& rule, std::function<QString()> label) {
    edit->setProperty(kNumberRuleProperty, true);
    // The values follow the order of TEntry's fields. Held starts as the present text, so
    // markShown has something to put back even before the first acceptance.
    entries_.push_back({edit, rule, std::move(label), {}, false, NumberEditText(edit), {}, false, false, {}});
}

void TNumberEdits::markShown() {
    for (TEntry& entry : entries_) {
        // If "5" was accepted and "abc" then refused, an edit still showing "abc" goes back to
        // "5". A text the window has filled in anew differs from the refused one and stays.
        if (entry.HasRefused && NumberEditText(entry.Edit) == entry.Refused)
            entry.Edit->setText(QString::fromLatin1(entry.Held.c_str()));
        entry.HasRefused = false;
        // Read after the put-back, so the restored text is the one that counts as shown.
        entry.Shown = NumberEditText(entry.Edit);
        // An edit shown empty holds no value to keep.
        entry.Marked = entry.Shown.find_first_not_of(' ') != std::string::npos;
    }
}

bool TNumberEdits::accepted(QWidget* owner) const {
    std::vector<TTypedNumber> typed;
    std::vector<const TEntry*> checked;
    for (const TEntry& entry : entries_) {
        // isHidden tells whether the edit itself was hidden, so an edit on a page that is merely
        // not in front is still checked.
        if (!entry.Edit->isEnabled() || entry.Edit->isHidden()) continue;  // not in use
        const QString label = entry.Label ? entry.Label() : NumberEditLabel(entry.Edit);
        typed.push_back({fromQString(label, CurrentLang, UiCharset), NumberEditText(entry.Edit), entry.Rule,
                         entry.Marked ? std::optional<std::string>(entry.Shown) : std::nullopt});
        // Runs in step with typed, because refusal.Field counts only the edits in use: with the
        // second of three disabled, field 1 is the third edit.
        checked.push_back(&entry);
    }
    const TTypedRefusal refusal = FirstNumberRefusal(typed);
    if (!refusal) {
        // Held moves on only when every edit in use passed; one refusal leaves all the held texts
        // as they were.
        for (const TEntry* entry : checked) entry->Held = NumberEditText(entry->Edit);
        return true;
    }
    const TEntry& refused = *checked[refusal.Field];
    refused.Refused = NumberEditText(refused.Edit);
    refused.HasRefused = true;
    ShowSystemInformation(owner, shownRefusal(refusal.Message, refused.Edit));
    refused.Edit->setFocus();
    refused.Edit->selectAll();
    return false;
}

bool TNumberEdits::acceptedMarked() const {
    bool all = true;
    // Goes through all the edits instead of stopping at the first refusal, so each frame matches
    // its text. An edit not in use keeps an empty refusal and loses its frame.
    for (const TEntry& entry : entries_) {
        std::string refusal;
        if (entry.Edit->isEnabled() && !entry.Edit->isHidden()) {
            const std::string text = NumberEditText(entry.Edit);
            const std::string label =
                fromQString(entry.Label ? entry.Label() : NumberEditLabel(entry.Edit), CurrentLang, UiCharset);
            refusal = entry.Marked ? ChangedFieldRefusal(label, text, entry.Shown, entry.Rule)
                                   : NumberFieldRefusal(label, text, entry.Rule);
        }
        QLineEdit* edit = entry.Edit;
        if (!refusal.empty()) {
            all = false;
            // Saved on the first refusal only; at the next key the tool tip is already the refusal
            // and would replace the edit's own.
            if (!entry.MarkedRefused) entry.ToolTip = edit->toolTip();
            entry.MarkedRefused = true;
            const QString told = shownRefusal(refusal, edit);
            edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid red; }"));
            edit->setToolTip(told);
            edit->setProperty(kNumberRefusalProperty, told);
            if (edit->hasFocus()) QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), told, edit);
        } else if (entry.MarkedRefused) {
            entry.MarkedRefused = false;
            // Hides the tip only if it shows this edit's refusal, which is why the property is
            // compared before it is cleared.
            if (QToolTip::isVisible() && QToolTip::text() == edit->property(kNumberRefusalProperty).toString())
                QToolTip::hideText();
            edit->setStyleSheet(QString());
            edit->setToolTip(entry.ToolTip);
            edit->setProperty(kNumberRefusalProperty, QString());
        }
    }
    return all;
}

// With a range of 0 to 100, an untouched "150" gives 150, but a typed "150" gives 0. An edit never
// added also gives 0.
double TNumberEdits::value(const QLineEdit* edit) const {
    const TNumberRule* rule = ruleOf(edit);
    if (rule == nullptr) return 0;
    // A text left as shown keeps the value it shows, although the rule's range may refuse it now.
    return leftAsShown(edit) ? TypedNumber(NumberEditText(edit), *rule)
                             : AcceptedNumber(NumberEditText(edit), *rule);
}

bool TNumberEdits::leftAsShown(const QLineEdit* edit) const {
    for (const TEntry& entry : entries_)
        if (entry.Edit == edit) return entry.Marked && NumberEditText(edit) == entry.Shown;
    return false;
}

// A held 1.23456 shown as "1.235" comes back as 1.23456 while the text is untouched.
double TNumberEdits::keptValue(const QLineEdit* edit, double held) const {
    for (const TEntry& entry : entries_)
        if (entry.Edit == edit)
            return KeptNumber(NumberEditText(edit), entry.Marked ? entry.Shown : std::string(), held,
                              entry.Rule);
    return 0;
}

const TNumberRule* TNumberEdits::ruleOf(const QLineEdit* edit) const {
    for (const TEntry& entry : entries_)
        if (entry.Edit == edit) return &entry.Rule;
    return nullptr;
}

QString NumberEditLabel(const QLineEdit* edit) {
    const QWidget* window = edit->window();
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == edit && !label->text().trimmed().isEmpty()) {
            QString text = label->text().remove('&').trimmed();
            // Trims after each sign taken off, so "Width = :" ends as "Width"; 0xFF1A is the
            // full-width colon.
            while (text.endsWith(':') || text.endsWith('=') || text.endsWith(QChar(0xFF1A))) {
                text.chop(1);
                text = text.trimmed();
            }
            // A sign alone (">", "<") is named together with the window.
            const bool named = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
            return named ? text.trimmed() : window->windowTitle() + ' ' + text;
        }
    return window->windowTitle();
}

QString RefusalAsTyped(const std::string& refusal, const std::string& read, const QString& typed) {
    QString told = toQString(refusal, CurrentLang, UiCharset);
    const QString inPage = toQString(RefusalQuote(TrimText(read)), CurrentLang, UiCharset);
    QString shown = typed.trimmed();
    if (static_cast<size_t>(shown.size()) > kRefusalQuoteChars)
        shown = shown.left(static_cast<qsizetype>(kRefusalQuoteChars)) + QStringLiteral("...");
    // Searched together with its quotation marks, so that a typed 5 does not match a 5 in the
    // caption or the range. If it is not found, the message stays as it is.
    const qsizetype at = told.indexOf(QLatin1Char('"') + inPage + QLatin1Char('"'));
    if (at >= 0) told.replace(at + 1, inPage.size(), shown);
    return told;
}

std::string NumberEditText(const QLineEdit* edit) {
    return edit->text().toLatin1().toStdString();
}

// With "%.3f", "2.5" becomes "2.500", while "0.00012" stays as typed because "0.000" would lose
// its value.
void ReformatNumberEdit(QLineEdit* edit, const char* pattern, const TNumberRule& rule) {
    const std::string text = NumberEditText(edit);
    char normal[64];
    std::snprintf(normal, sizeof normal, pattern, AcceptedNumber(text, rule));
    edit->setText(QString::fromLatin1(EnterFieldText(text, normal, rule).c_str()));
}

}  // namespace qor
