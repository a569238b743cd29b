/*
 * Keeps the open change logs of a thread as a stack: innermostLog points at the newest and outer_
 * links each log to the one below. The storing functions compare the given text with the kept one
 * and push a record onto the newest log alone, which adds the channel named last. When a log ends,
 * its records are appended to the log below, so the outermost one can tell them all in one
 * message.
 */
#include "model/FieldCuts.h"

#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CharBoundary.h"

namespace qor {

namespace {

constexpr int kChangedFieldsKey = 1220;  // the message's first line
constexpr int kChannelFieldCutKey = 1221;       // %1 channel, %2 field, %3 kept, %4 given
constexpr int kFieldBlankedKey = 1222;   // the same for a comma, colon or line break made a blank
constexpr int kMoreChangesKey = 1223;    // %1 changes not listed
constexpr int kNoChannelKey = 1224;      // in place of a channel that was not named
constexpr size_t kChangesListed = 12;

thread_local TFieldChangeLog* innermostLog = nullptr;

}  // namespace

TFieldChangeLog::TFieldChangeLog() : outer_(innermostLog) {
    innermostLog = this;
}

TFieldChangeLog::~TFieldChangeLog() {
    // Logs must end in the reverse order of their opening, as locals do; otherwise innermostLog
    // would be left pointing at a dead log.
    innermostLog = outer_;
    if (outer_ != nullptr) outer_->changes_.insert(outer_->changes_.end(), changes_.begin(), changes_.end());
}

std::string TFieldChangeLog::Message() const {
    if (changes_.empty()) return {};
    std::string text = LangText(LangSection::Label, kChangedFieldsKey);
    for (size_t k = 0; k < changes_.size() && k < kChangesListed; ++k) {
        const TFieldChange& change = changes_[k];
        const std::string channel =
            change.Channel.empty() ? LangText(LangSection::Label, kNoChannelKey) : change.Channel;
        text +=
            "\r" + FillTextArgs(LangText(LangSection::Label, change.Cut ? kChannelFieldCutKey : kFieldBlankedKey),
                                {channel, change.Field, change.Kept, change.Given});
    }
    // With 15 changes, 12 get a line of their own and this closing line says 3.
    if (changes_.size() > kChangesListed)
        text += "\r" + FillTextArgs(LangText(LangSection::Label, kMoreChangesKey),
                                    {std::to_string(changes_.size() - kChangesListed)});
    return text;
}

void NameFieldChannel(int32_t connectionNumber, int channelNumber) {
    if (innermostLog != nullptr) innermostLog->channel_ = FormatChannelId(connectionNumber, channelNumber);
}

void NoteFieldChange(TFieldChange change) {
    if (innermostLog == nullptr) return;
    // Overwrites whatever channel the caller gave. An inner log starts with none until one is
    // named in it.
    change.Channel = innermostLog->channel_;
    innermostLog->changes_.push_back(std::move(change));
}

std::string CutToFieldWidth(std::string_view text, size_t width, std::string_view field) {
    std::string kept = CutAtCharBoundary(text, width);
    if (kept.size() < text.size()) NoteFieldChange({{}, std::string(field), std::string(text), kept, true});
    return kept;
}

void NoteFieldBlanks(std::string_view field, std::string_view given, std::string_view kept) {
    if (given != kept)
        NoteFieldChange({{}, std::string(field), std::string(given), std::string(kept), false});
}

}  // namespace qor
