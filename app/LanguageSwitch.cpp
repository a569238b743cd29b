#include "app/LanguageSwitch.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/MainCommandMenus.h"
#include "app/QtTranslations.h"
#include "app/WindowLanguage.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/LanguageIni.h"
#include "model/ProgramFolders.h"
#include "online/ClockSteps.h"
#include "platform/CodePage.h"
#include "platform/PlatformPaths.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"

namespace qor {

namespace {

constexpr int16_t kCustomLanguage = 3;
constexpr uint8_t kSmallTreeFont = 8;
constexpr uint8_t kChineseTreeFont = 10;
constexpr uint8_t kLegendRowPitch = 16;
constexpr uint8_t kLargeLegendRowPitch = 20;
// The monitoring button's line about a step of the server's clock (%1: seconds).
constexpr int kClockBackKey = 952;
constexpr int kClockForwardKey = 953;

QString latinSwitchText(const char* text) {
    return QString::fromLatin1(text);
}

// A menu caption has one line: the table's line breaks become blanks.
QString oneLine(QString text) {
    text.replace(latinSwitchText("\r\n"), latinSwitchText(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

// The window's actions and submenus by component name, gathered in one walk over its children: a language
// switch names a few hundred components, and a search of the whole window for each of them cost more than
// setting the texts.
class TComponentActions {
public:
    explicit TComponentActions(QMainWindow& window, TLangItems items = TLangItems::All) : items_(items) {
        for (QAction* action : window.findChildren<QAction*>())
            if (!captionsItself(action)) actions_[action->objectName()].append(action);
        for (QMenu* menu : window.findChildren<QMenu*>())
            if (!captionsItself(menu)) menus_[menu->objectName()].append(menu);
    }

    explicit TComponentActions(const QList<QAction*>& actions) {
        for (QAction* action : actions) actions_[action->objectName()].append(action);
    }

    // Every action of that component name, and the menu actions of submenus of that name.
    QList<QAction*> operator()(const char* component) const {
        const QString name = latinSwitchText(component);
        QList<QAction*> actions = actions_.value(name);
        for (QMenu* menu : menus_.value(name))
            if (!actions.contains(menu->menuAction())) actions.append(menu->menuAction());
        return actions;
    }

    // The actions of that name whose captions and check marks the switch writes.
    QList<QAction*> captions(const char* component) const {
        QList<QAction*> actions = (*this)(component);
        if (items_ != TLangItems::All)
            actions.removeIf([this](const QAction* action) {
                return shownOutsideMenus(action) != (items_ == TLangItems::Visible);
            });
        return actions;
    }

    // The actions of that name whose hints the switch writes: a hint shows only when the pointer rests on
    // its item, never in the first picture of the window.
    QList<QAction*> hints(const char* component) const {
        return items_ == TLangItems::Visible ? QList<QAction*>() : (*this)(component);
    }

private:
    // The signal tree window and the dialogs inside the main window take their captions from rows of
    // their own; a component of theirs that shares a name with one of the main window's (their "Copy1"
    // is the channel copy, not the area's "Copy view") keeps its text.
    static bool captionsItself(const QObject* object) {
        for (const QObject* owner = object->parent(); owner != nullptr; owner = owner->parent())
            if (qobject_cast<const TForm5*>(owner) != nullptr ||
                qobject_cast<const QDialog*>(owner) != nullptr)
                return true;
        return false;
    }

    // An item shows outside menus when a widget other than a menu carries it (the menu bar, a tool bar
    // and its button, the window itself).
    static bool shownOutsideMenus(const QAction* action) {
        const QList<QObject*> owners = action->associatedObjects();
        return std::any_of(owners.begin(), owners.end(), [](const QObject* owner) {
            return owner->isWidgetType() && qobject_cast<const QMenu*>(owner) == nullptr;
        });
    }

    TLangItems items_ = TLangItems::All;
    QHash<QString, QList<QAction*>> actions_;
    QHash<QString, QList<QMenu*>> menus_;
};

void setCaption(const TComponentActions& components, const char* component, const QString& text) {
    for (QAction* action : components.captions(component)) action->setText(oneLine(text));
}

void setHint(const TComponentActions& components, const char* component, const QString& text) {
    for (QAction* action : components.hints(component)) action->setToolTip(text);
}

// The pause item and button say "Stop/Play" and "Pause / play" while monitoring runs (the view then only
// stands still or follows the server), "Stop" and "Pause" otherwise.
// The monitoring button's hint also says, while it lasts, that the server's shared memory cannot be used
// (monitoring then reads the slower monitor file) and why.
void applyMonitoringTexts(const TComponentActions& components, bool monitoring) {
    using S = LangSection;
    setCaption(components, "Stopplay1", monitoring ? CaptionText(S::Play, 4) : CaptionText(S::ShowTip, 10));
    setHint(components, "ToolButton1", monitoring ? HintText(S::ShowTip, 15) : HintText(S::ShowTip, 9));
    setHint(components, "ToolButton40", MonitoringButtonHint());
}

// The texts composed of several entries and of the current state.
void applyComposedTexts(const TComponentActions& components) {
    using S = LangSection;
    applyMonitoringTexts(components, MonitoringOn);
    // One blank before the value, whether or not the text ends in one (a language.ini keeps none).
    setCaption(components, "RestominconnTB1",
               CaptionText(S::Setup, 6).trimmed() + QString::asprintf(" %.3fms", MinTimeBase));
    setCaption(components, "Fastfouriorsetup1",
               CaptionText(S::Label, 216) +
                   QString::asprintf(" %.2fHz ", static_cast<double>(FftMaskFrequency)) +
                   CaptionText(S::Label, 217));
    setCaption(components, "AboutQORClient1",
               CaptionText(S::About, 0) + latinSwitchText(" ") + CaptionText(S::SoftName, 0) +
                   latinSwitchText("..."));
    setHint(components, "ToolButton64",
            HintText(S::Label, 771) + latinSwitchText(" - ") + HintText(S::Label, 770));
    setCaption(components, "TimeTemplateMenu", CaptionText(S::Message, 89));
    setCaption(components, "LenTemplateMenu", CaptionText(S::Message, 90));
    setCaption(components, "Createconlinedata1",
               CaptionWithFolder(CaptionText(S::Record, 2), ClientSettings.OnlineDataFolder));
}

// The check marks of the language items and of the variable-name font size.
void applyChecks(const TComponentActions& components) {
    for (const TLanguageItem& item : kLanguageItems)
        for (QAction* action : components.captions(item.Component))
            action->setChecked(item.Language == CurrentLang);
    for (QAction* action : components.captions("Switchvariablenamefontsize1"))
        action->setChecked(LargeNameFont != 0);
}

bool languageHasTexts(int language) {
    for (int position = 0; position < LangEntryCount; ++position)
        if (!LangTexts[language].at(position).empty()) return true;
    return false;
}

// Language 3 before it is switched to: the template is written when the program folder has no
// language.ini, and the program folder's file is loaded. A custom language that never got any text shows
// the English texts rather than empty menus.
void prepareCustomLanguage() {
    const std::filesystem::path programIni = std::filesystem::path(ExeDir) / std::string(LanguageIniFileName);
    std::error_code error;
    if (!std::filesystem::exists(programIni, error)) ExportLanguageIni();
    if (std::filesystem::exists(programIni, error)) LoadLanguageIni(programIni.string());
    if (!languageHasTexts(kCustomLanguage)) LangTexts[kCustomLanguage] = LangTexts[0];
}

}  // namespace

void ApplyMonitoringTexts(QMainWindow& window, bool monitoring) {
    applyMonitoringTexts(TComponentActions(window), monitoring);
}

QString CaptionWithFolder(const QString& caption, const std::string& folder) {
    const qsizetype open = caption.indexOf(QLatin1Char('"'));
    const qsizetype close = caption.lastIndexOf(QLatin1Char('"'));
    if (open < 0 || close <= open) return caption;
    QString shown = QFile::decodeName(QByteArray::fromStdString(mapWindowsPath(folder)));
    if (!shown.endsWith(QLatin1Char('/'))) shown += QLatin1Char('/');
    return caption.left(open + 1) + shown + caption.mid(close);
}

QString SharedMemoryRefusalText(const TServerMapRefusal& refusal) {
    // Label 958 "The client cannot use the recording server's shared memory ...", 959 the reason of an
    // object of another user or writable by others, 960 that of another failure (the system's text follows).
    constexpr int kRefusedKey = 958;
    constexpr int kUntrustedKey = 959;
    constexpr int kFailedKey = 960;
    using S = LangSection;
    switch (refusal.Kind) {
        case TMapRefusal::None:
            return {};
        case TMapRefusal::Untrusted:
            return HintText(S::Label, kRefusedKey) + latinSwitchText(" ") + HintText(S::Label, kUntrustedKey);
        case TMapRefusal::Failed:
            return HintText(S::Label, kRefusedKey) + latinSwitchText(" ") + HintText(S::Label, kFailedKey) +
                   latinSwitchText(" ") + QString::fromStdString(refusal.Detail);
    }
    return {};
}

QString MonitoringButtonHint() {
    const QString refusal = SharedMemoryRefusalText(ServerMapRefusal());
    QString hint = HintText(LangSection::ShowTip, 11);
    if (!refusal.isEmpty()) hint += latinSwitchText("\n") + refusal;
    // The server clock's last step that the live curves followed, until monitoring is switched on again.
    const double step = LastClockStepSeconds();
    if (step != 0) {
        QString said = HintText(LangSection::Label, step < 0 ? kClockBackKey : kClockForwardKey);
        said.replace(latinSwitchText("%1"), QString::fromStdString(FormatStepSeconds(step / 86400.0)));
        hint += latinSwitchText("\n") + said;
    }
    return hint;
}

QString CaptionText(LangSection section, int key) {
    return toQString(LangText(section, key), CurrentLang, UiCharset);
}

QString HintText(LangSection section, int key) {
    QString text = CaptionText(section, key);  // a caption whose line ends are the tool tip's
    text.replace(latinSwitchText("\r\n"), latinSwitchText("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

QString TitleText(LangSection section, int key) {
    const QString caption = CaptionText(section, key);
    QString title;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;  // "&&" is one "&"
        title += caption[i];
    }
    return title;
}

QString ShownLangText(const TLangTextTarget& target) {
    if (target.Use == TLangTextUse::Hint) return HintText(target.Section, target.Key);
    QString text = CaptionText(target.Section, target.Key);
    if (target.Use == TLangTextUse::CaptionDots) text += latinSwitchText("...");
    return oneLine(text);
}

uint8_t TreeFontSizeForCharset(uint8_t size, int charset) {
    if (charset == Gb2312Charset) return size < kChineseTreeFont ? kChineseTreeFont : size;
    return size <= kChineseTreeFont ? kSmallTreeFont : size;
}

TLanguageItemEffect LanguageItemEffect(int16_t current, int16_t chosen, uint8_t charset, int systemLangId) {
    TLanguageItemEffect effect;
    if (current == chosen) return effect;
    effect.Switches = true;
    const bool chinese = chosen == 1 || chosen == 2;
    if (!chinese)
        effect.Charset = DefaultCharset;
    else
        effect.Charset = systemLangId == LangIdSimplifiedChinese ? charset : Gb2312Charset;
    return effect;
}

TLanguageSwitch::TLanguageSwitch(TContext context) : QObject(context.Window), context_(context) {}

void TLanguageSwitch::AddMenuItems(QMenu* help, QMenu* setup) {
    QMainWindow* window = context_.Window;
    QList<QAction*> added;
    auto add = [window, &added](QMenu* menu, const char* name, const char* caption, auto run) {
        auto* action = new QAction(latinSwitchText(caption), window);
        action->setObjectName(name);
        connect(action, &QAction::triggered, window, run);
        menu->addAction(action);
        added.append(action);
        return action;
    };
    if (help != nullptr) {
        help->addSeparator();
        const char* captions[] = {"&English", "&Chinese Simplified", "&Chinese Traditional", "CustomLang"};
        for (const TLanguageItem& item : kLanguageItems) {
            const int16_t language = item.Language;
            add(help, item.Component, captions[language], [this, language] {
                SelectLanguage(language);
            })->setCheckable(true);
        }
        help->addSeparator();
        add(help, "Englishstringtodlanguageini1", "English string to \"language.ini\"",
            [] { ExportLanguageIni(); });
        add(help, "Deletelanguageini1", "Delete \"language.ini\"", [] {
            std::error_code error;
            std::filesystem::remove(std::filesystem::path(ExeDir) / std::string(LanguageIniFileName), error);
        });
    }
    if (setup != nullptr) {
        setup->addSeparator();
        add(setup, "Setfont1", "Set font...", [this] {
            if (context_.Tree != nullptr) context_.Tree->Setfont1Click();
        });
        add(setup, "Resetdefaultfont1", "Reset default font", [this] {
            if (context_.Tree != nullptr) context_.Tree->Resetfont1Click();
        });
        add(setup, "Switchvariablenamefontsize1", "Switch variable name font size", [this] {
            SwitchVariableNameFontSize();
        })->setCheckable(true);
    }
    // The tree window's font dialog applies the chosen character set to every window.
    if (context_.Tree != nullptr) context_.Tree->CharsetChosen = [this] { CharsetSwitch(); };
    applyChecks(TComponentActions(added));
}

void TLanguageSwitch::LangSwitch(TLangItems items) {
    InstallQtTranslation(CurrentLang);
    const TComponentActions components(*context_.Window, items);
    for (const TLangTextTarget& target : MainWindowLangTargets()) {
        if (target.Use == TLangTextUse::Hint)
            for (QAction* action : components.hints(target.Component))
                action->setToolTip(ShownLangText(target));
        else
            for (QAction* action : components.captions(target.Component))
                action->setText(ShownLangText(target));
    }
    applyComposedTexts(components);
    applyChecks(components);
    if (items != TLangItems::Visible) ShowTimeBase();  // the time-base buttons' hints
    if (items == TLangItems::Hidden) return;
    if (context_.Tree != nullptr) context_.Tree->ApplyCaptions();
    if (frmSingalGrid != nullptr) frmSingalGrid->ApplyLanguage();
    AnnounceLanguageChange();  // every other window re-reads its texts
}

void TLanguageSwitch::CharsetSwitch() {
    ClientSettings.TreeFontSize = TreeFontSizeForCharset(ClientSettings.TreeFontSize, UiCharset);
    CreatePanelFonts();
    TForm5* tree = context_.Tree;
    if (tree != nullptr && tree->TreeView1() != nullptr) {
        QFont font = tree->TreeView1()->font();
        font.setPointSize(ClientSettings.TreeFontSize);
        tree->ApplyTreeFont(font);
    }
}

void TLanguageSwitch::SelectLanguage(int16_t language) {
    const TLanguageItemEffect effect =
        LanguageItemEffect(CurrentLang, language, UiCharset, SystemDefaultLanguageId);
    if (!effect.Switches) return;
    if (language == kCustomLanguage) prepareCustomLanguage();
    UiCharset = effect.Charset;
    CharsetSwitch();
    CurrentLang = language;
    LangSwitch();
    // The panel's texts are written anew in the new language and fonts.
    AreaDirty.fill(1);
    if (context_.Panel != nullptr) context_.Panel->AllRefresh();
}

void TLanguageSwitch::SetLanguageKeepingCharset(int16_t language) {
    if (language == kCustomLanguage && !languageHasTexts(kCustomLanguage))
        LangTexts[kCustomLanguage] = LangTexts[0];
    CurrentLang = language;
    LangSwitch();
}

void TLanguageSwitch::SwitchVariableNameFontSize() {
    LargeNameFont = LargeNameFont ? 0 : 1;
    CharsetSwitch();
    LegendRowPitch = LargeNameFont ? kLargeLegendRowPitch : kLegendRowPitch;
    AreaDirty.fill(1);
    applyChecks(TComponentActions(*context_.Window));
    if (context_.Panel != nullptr) context_.Panel->AllRefresh();
}

}  // namespace qor
