#include "datasources/ImportReading.h"

#include <iterator>

#include "datasources/ImportMessages.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// The first place of a fault is kept as one number, the file above the line, so that the least of several
// threads' places is found with one compare-and-swap.
constexpr unsigned kLineBits = 40;
constexpr uint64_t kNoPlace = UINT64_MAX;

struct TFaultText {
    TImportFault Fault;
    TImportTextKey Key;
};
constexpr TFaultText kFaultTexts[] = {
    {TImportFault::NotNumber, kImportNotNumbersKey},      {TImportFault::Missing, kImportMissingKey},
    {TImportFault::LeftOut, kImportLeftOutKey},           {TImportFault::NotTime, kImportNotTimesKey},
    {TImportFault::LinesLeftOut, kImportLinesLeftOutKey}, {TImportFault::UnevenTimes, kImportUnevenTimesKey},
};
static_assert(std::size(kFaultTexts) == kImportFaultKinds, "every kind of fault is told");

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
    const int32_t value = SafeStrToInt(field);
    int32_t whole = 0;
    double number = 0;
    // A number written with a point or an exponent stands as it is read only when it is that whole number
    // ("3.0"; "2.5" is read as 2 and "1e3" as 13).
    if (field.empty())
        note(TImportFault::Missing, file, line);
    else if (!StrictStrToInt32(field, whole) &&
             !(StrictStrToDouble(field, number) && number == static_cast<double>(value)))
        note(TImportFault::NotNumber, file, line);
    return value;
}

double TImportTally::time(std::string_view field, size_t file, size_t line) {
    double value = 0;
    if (TryParseDateTimeText(field, value)) return value;
    note(TImportFault::NotTime, file, line);
    return NowDateTime();
}

bool TImportRow::has() {
    if (!fields_.done()) return true;
    tally_.note(TImportFault::Missing, file_, line_);
    return false;
}

std::string_view TImportRow::text() {
    return has() ? fields_.next() : std::string_view();
}

double TImportRow::time() {
    return has() ? tally_.time(fields_.next(), file_, line_) : ParseDateTimeText({});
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

TImportTextStatus TImportReading::open(size_t file, TImportText& input, std::string& error) {
    const TImportTextStatus status = ReadImportText(files_.at(file), rules_, input, error);
    if (!input.Changed.empty()) changed_.push_back(input.Changed);
    return status;
}

std::string TImportReading::notice() const {
    std::string lines;
    for (const TFaultText& kind : kFaultTexts) {
        const uint64_t count = tally_.count(kind.Fault);
        if (count == 0) continue;
        const size_t file = tally_.firstFile(kind.Fault);
        lines += "\n" +
                 ImportMessage(kind.Key, {std::to_string(count), std::to_string(tally_.firstLine(kind.Fault)),
                                          file < files_.size() ? ShownFileName(files_[file]) : std::string()});
    }
    for (const std::string& changed : changed_) lines += "\n" + changed;
    return lines.empty() ? lines : ImportMessage(kImportNoticeLeadKey) + lines;
}

TImportRead TImportReading::finish(TImportRead read) const {
    if (read.Ok) read.Notice = notice();
    return read;
}

}  // namespace qor
