/*
 * Keeps the interface texts of the languages in one table and finds a text by section and key or
 * by position. The record's methods share the templates below: a position is first turned into a
 * section and key, the section into a span over the matching member, and the key picks the string,
 * with an exception for anything outside. The LangText functions check first and give an empty
 * string instead. The Init functions copy the built-in languages into the table.
 */
#include "model/UnitLang.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "model/LangTextData.h"

namespace qor {

std::array<TLangStr, LanguageCount> LangTexts;
int16_t CurrentLang = 0;

namespace {

// Handed out by reference when a lookup finds nothing, so it has to outlive the call; a local
// string could not serve here.
const std::string EmptyText;

// Record is deduced as TLangStr or const TLangStr and the element type follows it, so one switch
// serves both forms of section(). The span points into the record and copies no text.
template <typename Record>
auto sectionOf(Record& r, LangSection section) {
    using Text = std::conditional_t<std::is_const_v<Record>, const std::string, std::string>;
    using Span = std::span<Text>;
    switch (section) {
        case LangSection::File:
            return Span(r.File);
        case LangSection::Analysis:
            return Span(r.Analysis);
        case LangSection::Play:
            return Span(r.Play);
        case LangSection::View:
            return Span(r.View);
        case LangSection::Record:
            return Span(r.Record);
        case LangSection::Control:
            return Span(r.Control);
        case LangSection::GraphMode:
            return Span(r.GraphMode);
        case LangSection::Zoom:
            return Span(r.Zoom);
        case LangSection::Setup:
            return Span(r.Setup);
        case LangSection::Help:
            return Span(r.Help);
        case LangSection::Popu:
            return Span(r.Popu);
        case LangSection::ShowTip:
            return Span(r.ShowTip);
        case LangSection::Label:
            return Span(r.Label);
        case LangSection::Message:
            return Span(r.Message);
        case LangSection::Corporation:
            return Span(&r.Corporation, 1);
        case LangSection::Contact:
            return Span(&r.Contact, 1);
        case LangSection::Confirm:
            return Span(&r.Confirm, 1);
        case LangSection::Set:
            return Span(&r.Set, 1);
        case LangSection::Send:
            return Span(&r.Send, 1);
        case LangSection::OpenPort:
            return Span(&r.OpenPort, 1);
        case LangSection::ClosePort:
            return Span(&r.ClosePort, 1);
        case LangSection::Cancel:
            return Span(&r.Cancel, 1);
        case LangSection::Close:
            return Span(&r.Close, 1);
        case LangSection::Exit:
            return Span(&r.Exit, 1);
        case LangSection::About:
            return Span(&r.About, 1);
        case LangSection::Copyright:
            return Span(&r.Copyright, 1);
        case LangSection::Comment:
            return Span(&r.Comment, 1);
        case LangSection::SoftName:
            return Span(&r.SoftName, 1);
    }
    throw std::out_of_range("text table: unknown section");
}

// The returned reference stays good after the local span is gone, because the string belongs to
// the record. An unknown section throws in sectionOf, before the message below looks up its name.
template <typename Record>
auto& entryOf(Record& r, LangSection section, int key) {
    auto texts = sectionOf(r, section);
    if (key < 0 || static_cast<size_t>(key) >= texts.size()) {
        throw std::out_of_range("text table: key " + std::to_string(key) + " outside section " +
                                std::string(langSectionInfo(section).name));
    }
    return texts[static_cast<size_t>(key)];
}

template <typename Record>
auto& atPosition(Record& r, int position) {
    std::optional<LangKey> key = langKeyAt(position);
    if (!key)
        throw std::out_of_range("text table: position " + std::to_string(position) + " outside the table");
    return entryOf(r, key->section, key->key);
}

// Copies the given sections of the built-in languages into the table.
void fillBuiltIn(LangSection first, LangSection last) {
    const BuiltInTexts& builtIn = BuiltInTextsFromResources();
    for (int language = 0; language < BuiltInLanguageCount; ++language) {
        for (int s = static_cast<int>(first); s <= static_cast<int>(last); ++s) {
            auto source = builtIn.languages[language].section(langSectionAt(s));
            auto target = LangTexts[language].section(langSectionAt(s));
            // Copies as many entries as the source has, so the source must not be longer than the
            // target section.
            std::copy(source.begin(), source.end(), target.begin());
        }
    }
}

}  // namespace

std::optional<LangSection> findLangSection(std::string_view name) {
    for (int i = 0; i < LangSectionCount; ++i) {
        if (LangSectionTable[i].name == name) return langSectionAt(i);
    }
    return std::nullopt;
}

std::optional<LangKey> langKeyAt(int position) {
    // Positions behind the record are tried first. For 1400 the Label section gives grown = 1400 -
    // 1378 = 22, below its 410 added keys, so the key is 1001 + 22 = 1023.
    for (int i = LangSectionCount - 1; i >= 0; --i) {
        const LangSectionInfo& info = LangSectionTable[i];
        const int grown = position - info.grownFirstPosition;
        if (info.grownFirstPosition >= 0 && grown >= 0 && grown < info.entryCount - info.recordCount)
            return LangKey{langSectionAt(i), info.recordCount + grown};
    }
    // Without this test 1788, one past the last Label key, would fall through to SoftName as key
    // 411.
    if (position >= LangRecordCount) return std::nullopt;
    // Going backwards, the first section that starts at or before the position contains it: for
    // 1269 that is Message, which starts at 1243, giving key 26. A negative position matches none.
    for (int i = LangSectionCount - 1; i >= 0; --i) {
        if (position >= LangSectionTable[i].firstPosition)
            return LangKey{langSectionAt(i), position - LangSectionTable[i].firstPosition};
    }
    return std::nullopt;
}

std::span<std::string> TLangStr::section(LangSection s) {
    return sectionOf(*this, s);
}
std::span<const std::string> TLangStr::section(LangSection s) const {
    return sectionOf(*this, s);
}
std::string& TLangStr::entry(LangSection s, int key) {
    return entryOf(*this, s, key);
}
const std::string& TLangStr::entry(LangSection s, int key) const {
    return entryOf(*this, s, key);
}
std::string& TLangStr::at(int position) {
    return atPosition(*this, position);
}
const std::string& TLangStr::at(int position) const {
    return atPosition(*this, position);
}

const std::string& LangText(int language, LangSection section, int key) {
    if (language < 0 || language >= LanguageCount) return EmptyText;
    // entry() would throw for such a key; testing the position first turns that case into an empty
    // text.
    if (langPosition(section, key) < 0) return EmptyText;
    return LangTexts[language].entry(section, key);
}

const std::string& LangText(LangSection section, int key) {
    return LangText(CurrentLang, section, key);
}

const std::string& LangTextAt(int position) {
    std::optional<LangKey> key = langKeyAt(position);
    return key ? LangText(key->section, key->key) : EmptyText;
}

// The four fills together cover each of the 28 sections once. Running them again overwrites
// whatever was changed since in languages 0 to 2.
void InitLanguageTexts() {
    fillBuiltIn(LangSection::File, LangSection::ShowTip);
    fillBuiltIn(LangSection::Message, LangSection::Message);
    InitLanguageLabelTexts();
    InitLanguageCaptions();
}

void InitLanguageLabelTexts() {
    fillBuiltIn(LangSection::Label, LangSection::Label);
}

void InitLanguageCaptions() {
    fillBuiltIn(LangSection::Corporation, LangSection::SoftName);
}

}  // namespace qor
