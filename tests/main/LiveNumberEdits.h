#pragma once
// The number edits of a window that follows every key (the surface and oil-film views), found by the number
// rule's mark, fed the number walk's bad inputs one at a time as a user's edit gives them to the window: each
// is either taken (a number the field may hold), or refused at the edit naming the field (not the window
// alone) while what the window keeps (its picture, the file it writes: `kept`) stays as it was; an input no
// field holds ("abc", "1e40", "0,5") is refused. The edit's own text is put back after each input.
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cmath>
#include <functional>
#include <string>

#include "curves/NumberEdits.h"
#include "model/NumberFieldChecks.h"

namespace qortest {

inline std::string LiveNumberEditFaults(QWidget& window, const std::function<std::string()>& kept) {
    static const char* const kBadInputs[] = {"abc", "1e40", "-1", "nan", "inf", "0,5", "", "   ", "99999", "1e-50"};
    // A user's edit: what was there is selected and replaced (the window hears one edit).
    const auto give = [](QLineEdit& edit, const QString& text) {
        edit.setFocus();
        edit.selectAll();
        if (text.isEmpty())
            edit.del();
        else
            edit.insert(text);
    };
    // A number single precision holds, or a blank (which a field may read as 0); every other input is
    // refused by every rule.
    const auto mayBeTaken = [](const char* input) {
        bool read = false;
        const QString text = QString::fromLatin1(input).trimmed();
        const double value = text.toDouble(&read);
        return text.isEmpty() || (read && std::isfinite(value) && std::fabs(value) <= 3.4e38 &&
                                  (value == 0 || std::fabs(value) >= 1e-37));
    };
    std::string faults;
    int edits = 0;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->property(qor::kNumberRuleProperty).toBool() || edit->isReadOnly() || !edit->isVisible() ||
            !edit->isEnabled())
            continue;
        ++edits;
        const QString own = edit->text();
        for (const char* input : kBadInputs) {
            const std::string before = kept();
            give(*edit, QString::fromLatin1(input));
            const QString refusal = edit->property(qor::kNumberRefusalProperty).toString();
            const std::string field = edit->objectName().toStdString() + " \"" + input + "\"";
            if (refusal.isEmpty() && !mayBeTaken(input))
                faults += field + ": no field holds it, yet nothing was refused at the edit\n";
            if (!refusal.isEmpty()) {
                if (refusal.startsWith(window.windowTitle()))
                    faults += field + ": refused naming only the window: " + refusal.toStdString() + "\n";
                if (kept() != before) faults += field + ": refused, but the window's picture or file changed\n";
            }
            give(*edit, own);
            if (!edit->property(qor::kNumberRefusalProperty).toString().isEmpty())
                faults += field + ": the edit's own text \"" + own.toStdString() + "\" refused after it\n";
        }
    }
    if (edits == 0) faults += "no number edit found in " + window.objectName().toStdString() + "\n";
    return faults;
}

}  // namespace qortest
