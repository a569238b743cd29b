/*
 * Shows the refusal message, then walks from the field up to the dialog so that every page holding
 * the field is current before it takes the focus.
 */
#include "signals/config/FieldRefusalBox.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include "datasources/MessageBoxHook.h"

namespace qor {

void ShowFieldRefusal(QWidget* dialog, QWidget* field, const std::string& message) {
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(dialog), MessageBoxText(LangSection::Message, 0), message,
                   TMessageIcon::Warning);
    if (field == nullptr) return;
    // Every page on the way up is made the current one.
    for (QWidget* child = field; child != nullptr && child != dialog; child = child->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget())) {
            // QTabWidget keeps its pages in an inner stacked widget, so the switch goes through
            // the tab widget, which keeps the tab bar in step with the page.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(child)) scroll->ensureWidgetVisible(field);
    }
    field->setFocus();
}

}  // namespace qor
