#include "app/LanguageSwitch.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <filesystem>
#include <system_error>

#include "app/MainCommandMenus.h"
#include "curves/AreaTransforms.h"
#include "curves/PanelA.h"
#include "curves/PanelScaleCommands.h"
#include "curves/PanelState.h"
#include "curves/PanelSurfaces.h"
#include "curves/StatisticsWindow.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/LanguageIni.h"
#include "model/ProgramFolders.h"
#include "platform/CodePage.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"

namespace qor {

namespace {

constexpr int16_t kCustomLanguage = 3;
constexpr uint8_t kSmallTreeFont = 8;
constexpr uint8_t kChineseTreeFont = 10;
constexpr uint8_t kLegendRowPitch = 16;
constexpr uint8_t kLargeLegendRowPitch = 20;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// A menu caption has one line: the table's line breaks become blanks.
QString oneLine(QString text) {
    text.replace(latin("\r\n"), latin(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

// Every action of that component name, and the menu actions of submenus of that name.
QList<QAction*> componentActions(QMainWindow& window, const char* component) {
    const QString name = latin(component);
    QList<QAction*> actions = window.findChildren<QAction*>(name);
    for (QMenu* menu : window.findChildren<QMenu*>(name))
        if (!actions.contains(menu->menuAction())) actions.append(menu->menuAction());
    return actions;
}

void setCaption(QMainWindow& window, const char* component, const QString& text) {
    for (QAction* action : componentActions(window, component)) action->setText(oneLine(text));
}

void setHint(QMainWindow& window, const char* component, const QString& text) {
    for (QAction* action : componentActions(window, component)) action->setToolTip(text);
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

QString CaptionText(LangSection section, int key) {
    return toQString(LangText(section, key), CurrentLang, UiCharset);
}

QString HintText(LangSection section, int key) {
    const int language = MessageBoxLanguage();
    QString text = toQString(LangText(language, section, key), language, UiCharset);
    text.replace(latin("\r\n"), latin("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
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
    auto add = [window](QMenu* menu, const char* name, const char* caption, auto run) {
        auto* action = new QAction(latin(caption), window);
        action->setObjectName(name);
        connect(action, &QAction::triggered, window, run);
        menu->addAction(action);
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
    applyChecks();
}

void TLanguageSwitch::LangSwitch() {
    QMainWindow& window = *context_.Window;
    for (const TLangTextTarget& target : MainWindowLangTargets()) {
        if (target.Use == TLangTextUse::Hint) {
            setHint(window, target.Component, HintText(target.Section, target.Key));
            continue;
        }
        QString text = CaptionText(target.Section, target.Key);
        if (target.Use == TLangTextUse::CaptionDots) text += latin("...");
        setCaption(window, target.Component, text);
    }
    applyComposedTexts();
    applyChecks();
    if (context_.Tree != nullptr) context_.Tree->ApplyCaptions();
    if (frmSingalGrid != nullptr) frmSingalGrid->ApplyLanguage();
}

void TLanguageSwitch::applyComposedTexts() {
    QMainWindow& window = *context_.Window;
    using S = LangSection;
    const bool monitoring = MonitoringOn;
    setCaption(window, "Stopplay1", monitoring ? CaptionText(S::Play, 4) : CaptionText(S::ShowTip, 10));
    setHint(window, "ToolButton1", monitoring ? HintText(S::ShowTip, 15) : HintText(S::ShowTip, 9));
    setCaption(window, "RestominconnTB1",
               CaptionText(S::Setup, 6) + QString::asprintf("%.3fms", MinTimeBase));
    setCaption(window, "Fastfouriorsetup1",
               CaptionText(S::Label, 216) +
                   QString::asprintf(" %.2fHz ", static_cast<double>(FftMaskFrequency)) +
                   CaptionText(S::Label, 217));
    setCaption(window, "AboutQORClient1",
               CaptionText(S::About, 0) + latin(" ") + CaptionText(S::SoftName, 0) + latin("..."));
    setHint(window, "ToolButton64", HintText(S::Label, 771) + latin(" - ") + HintText(S::Label, 770));
    setCaption(window, "TimeTemplateMenu", CaptionText(S::Message, 89));
    setCaption(window, "LenTemplateMenu", CaptionText(S::Message, 90));
}

void TLanguageSwitch::applyChecks() {
    QMainWindow& window = *context_.Window;
    for (const TLanguageItem& item : kLanguageItems)
        for (QAction* action : componentActions(window, item.Component))
            action->setChecked(item.Language == CurrentLang);
    for (QAction* action : componentActions(window, "Switchvariablenamefontsize1"))
        action->setChecked(LargeNameFont != 0);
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
    applyChecks();
    if (context_.Panel != nullptr) context_.Panel->AllRefresh();
}

}  // namespace qor
