#include "datasources/ImportReading.h"

#include "datasources/MessageBoxHook.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

// The first place of a fault is kept as one number, the file above the line, so that the least of several
// threads' places is found with one compare-and-swap.
constexpr unsigned kLineBits = 40;
constexpr uint64_t kNoPlace = UINT64_MAX;

struct TFaultText {
    TImportFault Fault;
    int Key;
};
constexpr TFaultText kFaultTexts[] = {
    {TImportFault::NotNumber, kImportNotNumbersKey},
    {TImportFault::Missing, kImportMissingKey},
    {TImportFault::LeftOut, kImportLeftOutKey},
};

size_t Index(TImportFault fault) {
    return static_cast<size_t>(fault);
}

}  // namespace

TImportTally::TImportTally() {
    for (std::atomic<uint64_t>& count : counts_) count.store(0);
    for (std::atomic<uint64_t>& first : firsts_) first.store(kNoPlace);
}

void TImportTally::note(TImportFault fault, size_t file, size_t line, uint64_t count) {
    if (count == 0) return;
    counts_[Index(fault)].fetch_add(count, std::memory_order_relaxed);
    const uint64_t place = (static_cast<uint64_t>(file) << kLineBits) | line;
    std::atomic<uint64_t>& first = firsts_[Index(fault)];
    uint64_t least = first.load(std::memory_order_relaxed);
    while (place < least && !first.compare_exchange_weak(least, place, std::memory_order_relaxed)) {
    }
}

uint64_t TImportTally::count(TImportFault fault) const {
    return counts_[Index(fault)].load();
}

size_t TImportTally::firstFile(TImportFault fault) const {
    const uint64_t place = firsts_[Index(fault)].load();
    return place == kNoPlace ? 0 : static_cast<size_t>(place >> kLineBits);
}

size_t TImportTally::firstLine(TImportFault fault) const {
    const uint64_t place = firsts_[Index(fault)].load();
    return place == kNoPlace ? 0 : static_cast<size_t>(place & ((uint64_t{1} << kLineBits) - 1));
}

float TImportTally::number(std::string_view field, size_t file, size_t line) {
    float value = 0;
    if (!ReadImportNumber(field, value))
        note(field.empty() ? TImportFault::Missing : TImportFault::NotNumber, file, line);
    return value;
}

int32_t TImportTally::integer(std::string_view field, size_t file, size_t line) {
    int32_t value = 0;
    double number = 0;
    if (field.empty())
        note(TImportFault::Missing, file, line);
    else if (!StrictStrToInt32(field, value) && !StrictStrToDouble(field, number))
        note(TImportFault::NotNumber, file, line);
    return SafeStrToInt(field);
}

bool TImportRow::has() {
    if (!fields_.done()) return true;
    tally_.note(TImportFault::Missing, file_, line_);
    return false;
}

std::string_view TImportRow::text() {
    return has() ? fields_.next() : std::string_view();
}

float TImportRow::number() {
    return has() ? tally_.number(fields_.next(), file_, line_) : 0.0f;
}

int32_t TImportRow::integer() {
    return has() ? tally_.integer(fields_.next(), file_, line_) : 0;
}

void TImportRow::end() {
    uint64_t leftOut = 0;
    while (!fields_.done())
        if (!fields_.next().empty()) ++leftOut;
    tally_.note(TImportFault::LeftOut, file_, line_, leftOut);
}

TImportTextStatus TImportReading::open(size_t file, TImportText& input, std::string& error) const {
    return ReadImportText(files_.at(file), rules_, input, error);
}

std::string TImportReading::notice() const {
    std::string lines;
    for (const TFaultText& kind : kFaultTexts) {
        const uint64_t count = tally_.count(kind.Fault);
        if (count == 0) continue;
        const size_t file = tally_.firstFile(kind.Fault);
        lines += "\n" + FillTextArgs(MessageBoxText(LangSection::Label, kind.Key),
                                     {std::to_string(count), std::to_string(tally_.firstLine(kind.Fault)),
                                      file < files_.size() ? files_[file] : std::string()});
    }
    return lines.empty() ? lines : MessageBoxText(LangSection::Label, kImportNoticeLeadKey) + lines;
}

TImportRead TImportReading::finish(TImportRead read) const {
    if (read.Ok) read.Notice = notice();
    return read;
}

}  // namespace qor
