#pragma once
// Qt's own dialogs that write their texts once, when they are made (the print and page-setup dialogs, the
// font dialog's list of writing systems), follow a language switch while they are open. At the switch a
// twin of the dialog is made in the language of the moment (and shown off the screen where the dialog is
// shown: a print dialog writes its printer's location and type as it shows); every text the dialog still
// shows as Qt wrote it (its title, a caption, a button, a group title, a tab, a tool tip, a list item) takes
// the twin's text at the same place. What the user chose or changed since (another printer and its
// location, a paper size) stays as it is. The program's language watch leaves these dialogs to their twin.
//
// The program makes these dialogs only through `QtDialogOfTheMoment` (a scan of the sources holds it so).
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace qor {

// The property that marks a widget whose texts follow a twin (the language watch leaves them alone).
inline constexpr const char* kTextsOfTwinProperty = "qorTextsOfTwin";

using TDialogTwinMaker = std::function<std::unique_ptr<QWidget>()>;

// Makes `dialog` follow every language switch while it lives, its texts taken from twins made by
// `makeTwin`; call it once the dialog is made, before anything changes its texts.
void FollowLanguageLikeTwin(QWidget& dialog, TDialogTwinMaker makeTwin);

// True when `widget` or a widget it lies in follows a twin.
bool FollowsTwinTexts(const QWidget* widget);

// One of Qt's dialogs made with `arguments` and the parent, following every switch while it lives; its twins
// are made with the same arguments (no parent).
template <typename TQtDialog, typename... TArguments>
std::unique_ptr<TQtDialog> QtDialogOfTheMoment(QWidget* parent, TArguments... arguments) {
    auto dialog = std::make_unique<TQtDialog>(arguments..., parent);
    FollowLanguageLikeTwin(*dialog, [arguments...]() -> std::unique_ptr<QWidget> {
        return std::make_unique<TQtDialog>(arguments...);
    });
    return dialog;
}

}  // namespace qor
