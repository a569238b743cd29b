#pragma once
// The number edits of a window, read through the one number rule (model/NumberFieldChecks.h): each edit
// with its rule and the caption that names it. OK asks `accepted`, which names the first edit whose text
// the rule refuses (its caption, the text and the range) in a message and puts the focus there; nothing
// may be stored while it refuses. Enter reformats an edit only where the rule holds the text and the new
// form keeps its value. Every window of the panel, the analysis and the mill tools reads its numbers so.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "model/NumberFieldChecks.h"

class QLineEdit;
class QWidget;

namespace qor {

class TNumberEdits {
public:
    // The caption of the edit (a label whose buddy it is, else the window's title) unless `label` is given.
    void add(QLineEdit* edit, const TNumberRule& rule, std::function<QString()> label = {});
    // The texts as the window shows them now: a text left as shown is kept although the rule would refuse
    // it (a value held before, outside the rule's range). A text refused before and still there (the window
    // left with Cancel and shown again) is put back to the last text accepted, so that OK does not refuse a
    // field the user did not touch this time.
    void markShown();
    // True when the text of every edit in use (enabled, not hidden) is accepted; otherwise the refusal is
    // shown, owned by `owner`.
    bool accepted(QWidget* owner) const;
    // The same for windows that follow every key (the surface and oil-film views), told where the user
    // looks instead of in a message box: an edit the rule refuses is framed in red, and the refusal (its
    // caption, the text and the range) is shown beside it while it has the focus and kept as its tool tip
    // (and in kNumberRefusalProperty) until its text is accepted. The window leaves its picture as it is
    // while this is false.
    bool acceptedMarked() const;
    // The rules' values of the edits' texts (0 for an accepted empty text, or a refused text); a text left
    // as shown gives the value it shows, inside the rule's range or not.
    double value(const QLineEdit* edit) const;

    // Whether the edit still shows the text markShown found there (a value held before, which the rule
    // may refuse; its value is the one held, not value()'s).
    bool leftAsShown(const QLineEdit* edit) const;
    // What OK stores from the edit: `held`, the value it was shown from, where it is left as shown (its
    // text may show fewer digits, or a range cut for showing), so that OK without an edit changes nothing;
    // the value typed otherwise.
    double keptValue(const QLineEdit* edit, double held) const;

    const TNumberRule* ruleOf(const QLineEdit* edit) const;

private:
    struct TEntry {
        QLineEdit* Edit;
        TNumberRule Rule;
        std::function<QString()> Label;
        std::string Shown;
        bool Marked = false;
        mutable std::string Held;      // the text the rule accepted last
        mutable std::string Refused;   // the text it refused last, while nothing was accepted since
        mutable bool HasRefused = false;
        mutable bool MarkedRefused = false;  // framed as refused, its own tool tip kept in ToolTip
        mutable QString ToolTip;
    };
    std::vector<TEntry> entries_;
};

// The property of an edit refused by acceptedMarked: the refusal, as shown (empty once accepted).
inline constexpr char kNumberRefusalProperty[] = "qorNumberRefusal";

// The caption that names the edit in a refusal: the text of the label whose buddy it is (without "&" and a
// closing ":"), joined to the window's title where the label holds no letter (">"); the title without one.
QString NumberEditLabel(const QLineEdit* edit);
// A refusal as a window shows it: the text quoted as the user typed it (`typed`, of which `read` is the
// rule's reading), cut as the rule cuts it, where the language's code page cannot hold it (full-width digits
// in English would read "??").
QString RefusalAsTyped(const std::string& refusal, const std::string& read, const QString& typed);
// The edit's text as the number rule reads it.
std::string NumberEditText(const QLineEdit* edit);
// Enter in a number edit: its text in the form `pattern` ("%.3f") where the rule holds the text and the
// form keeps its value; the text as typed otherwise.
void ReformatNumberEdit(QLineEdit* edit, const char* pattern, const TNumberRule& rule);

}  // namespace qor
