/*
 * Turns comma-separated planning tables into minute-by-minute series: recipes first, then tank
 * fills that look up their recipe by name. ParseFermentationRow derives the coefficients,
 * RecoveryProfile draws the flow curve from them and RunningRecovery adds the flow up to amounts.
 * The recipe import stores these curves as they are; the tank import shifts each to the fill's
 * start, scales it by the volume, and derives totals, running amounts and daily amounts. The tank
 * import therefore needs the recipes of an earlier recipe import; a fill whose recipe is missing
 * only yields a message. Both readers check their limits before they allocate the series, and set
 * Ok only once all series are filled.
 */
#include "datasources/FermentationImport.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datasources/ImportReading.h"
#include "datasources/ImportText.h"
#include "model/DateTime.h"
#include "model/FieldCuts.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/CodePage.h"

namespace qor {

// The readers below do not touch these two tables: they hand back fresh ones in TFermentationRead,
// and the tank import gets its recipes as a parameter.
std::vector<TFermentation> FermentationTable;
std::vector<TTank> TankTable;

namespace {

constexpr int kMinutesPerHour = 60;
constexpr double kMinutesPerDay = 1440.0;
// Room after the latest time of the table, so that the curve of a late fill still fits on the
// grid; what runs past these 240 hours is dropped.
constexpr double kTankExtraDays = 10.0;
// Start value for the search of the earliest time; an earlier time in the table replaces it.
constexpr double kNoFirstTime = 99999.0;
// Line numbers count from 1: the two lines before this one are skipped, as is the single line
// before the first tank row.
constexpr size_t kRecipeFirstLine = 3;
constexpr size_t kTankFirstLine = 2;
constexpr int kSimplifiedChinese = 1;
// The planning tables are CSVs as the exports write them.
constexpr TImportTextRules kFermentationRules{};

// The Chinese texts of the channel names, in the code page of the model's Chinese texts.
std::string Gbk(const char* utf8) {
    // The literals are UTF-8, so each Chinese piece has to pass through here before it is joined
    // to a name. Plain ASCII pieces such as "kg/HL" have the same bytes in both encodings and are
    // added directly.
    return fromQString(QString::fromUtf8(utf8), kSimplifiedChinese);
}

std::string Field(std::string_view line, int number) {
    return GetDelimitedField(line, number, ",");
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
    // number on failure. The clamp cuts a long result to 63 characters and turns a failure into an
    // empty text.
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// Has to hold before ProfileLength is called: a negative sum would become a huge size there, and
// unbounded nodes could overflow the addition.
bool NodesBounded(const TFermentation& recipe) {
    for (int32_t node : {recipe.T1, recipe.T2, recipe.T3, recipe.T4})
        if (node < 0 || node > kMaxFermentationHours) return false;
    return true;
}

// One value per minute including both ends: T1 = 10 and T4 = 50 give 60 x 60 + 1 = 3601. With
// bounded nodes the result is at least 1, so a profile has a last value.
size_t ProfileLength(const TFermentation& recipe) {
    return static_cast<size_t>(recipe.T1 + recipe.T4) * kMinutesPerHour + 1;
}

// The statistics behind the amount channel's name.
std::string RecoveryStatistics(const TFermentation& recipe, float lastAmount) {
    // The last figure is the end of the amount curve, brought to scale with the divisor that the
    // tank volumes use: 9142.5 kg shows as 1.00. The closing bracket of the text sits in that last
    // format.
    return Gbk("(理论回收率=") + Printf("%.2f", recipe.R) + "kg/HL" + Gbk(" 计算值1=") +
           Printf("%.2f", recipe.S) + Gbk(" 计算值2=") + Printf("%.2f", recipe.C) + Gbk(" 计算值3=") +
           Printf("%.0f", recipe.K) + Gbk(" 预测回收率=") +
           Printf("%.2f)", lastAmount / kRecoveryVolumeDivisor / 10.0);
}

// Rounds instead of truncating, because a whole minute held as a fraction of a day can lie just
// below its true value. Half a day gives 720. The result fits 32 bits up to about 1.49 million
// days.
int32_t MinuteIndex(double days) {
    return static_cast<int32_t>(std::nearbyint(days * kMinutesPerDay));
}

// Note names the connection and also begins the names of its tank channels; Total names the
// channel after the last tank.
struct TTankConnectionText {
    const char* Note;
    const char* Total;
    const char* Unit;
};

// The order is fixed: the code reaches the entries by number, for example c + 2 for the amount
// that belongs to flow c, so moving a row would put values under the wrong name.
constexpr TTankConnectionText kTankConnections[kFermentationConnections] = {
    {"理论值.完全回收流量", "理论值.总完全回收流量", "Kg/Hr"},
    {"理论值.实际回收流量", "理论值.总实际回收流量", "Kg/Hr"},
    {"理论值.完全回收量", "理论值.总完全回收量", "Kg"},
    {"理论值.实际回收量", "理论值.总实际回收量", "Kg"},
    {"理论值.日完全回收量", "理论值.总日完全回收量", "Kg"},
    {"理论值.日实际回收量", "理论值.总日实际回收量", "Kg"},
    {"实际值.流量", "实际值.总流量", "Kg/Hr"},
    {"实际值.回收量", "实际值.总回收量", "Kg"},
};

// Connection c (0-based) of the tank file: c = 0 full flow, 1 actual flow, 2 and 3 their amounts, 4 and 5
// the daily amounts, 6 and 7 the measured values.
std::vector<float>& TankSeries(TImportData& data, int c, int32_t channel) {
    // Channels count from 1, with the total as the last one, while Series counts from 0. Channel
    // 0, the mark of a rejected tank row, must not get here.
    return data.Connections[static_cast<size_t>(c)].Series[static_cast<size_t>(channel) - 1].Values;
}

// Adds channels 1 to totalChannel - 1, so the total never counts itself. The sum runs in double to
// keep float rounding from piling up over many tanks. All series of the connection must have the
// same length.
void SumIntoTotal(TImportData& data, int c, int32_t totalChannel) {
    std::vector<float>& total = TankSeries(data, c, totalChannel);
    std::vector<double> sum(total.size(), 0.0);
    for (int32_t k = 1; k < totalChannel; ++k) {
        const std::vector<float>& tank = TankSeries(data, c, k);
        for (size_t j = 0; j < sum.size(); ++j) sum[j] += tank[j];
    }
    std::transform(sum.begin(), sum.end(), total.begin(), [](double v) { return static_cast<float>(v); });
}

// Every minute of a day gets the amount that day ended with; the minutes after the last day change stay 0.
void DailyAmounts(const std::vector<float>& amount, double first, std::vector<float>& daily) {
    size_t dayStart = 0;
    double currentDay = std::floor(first);
    for (size_t j = 0; j < amount.size(); ++j) {
        const double day = std::floor(first + static_cast<double>(j) / kMinutesPerDay);
        if (day == currentDay) continue;
        // Here j is the first minute of the new day. As amount[j] holds the flow up to minute j -
        // 1, the difference is exactly the finished day's flow. With first = 100.5 the day changes
        // at j = 720, and minutes 0 to 719 get amount[720] - amount[0].
        const float gained = amount[j] - amount[dayStart];
        std::fill(daily.begin() + static_cast<std::ptrdiff_t>(dayStart),
                  daily.begin() + static_cast<std::ptrdiff_t>(j), gained);
        dayStart = j;
        currentDay = day;
    }
}

}  // namespace

TFermentation ParseFermentationRow(std::string_view line, TImportTally* tally, size_t lineNumber) {
    auto number = [&](int n) {
        const std::string field = Field(line, n);
        return tally != nullptr ? tally->number(field, 0, lineNumber) : SafeStrToFloat(field);
    };
    auto integer = [&](int n) {
        const std::string field = Field(line, n);
        return tally != nullptr ? tally->integer(field, 0, lineNumber) : SafeStrToInt(field);
    };
    TFermentation recipe;
    recipe.Name = Field(line, 2);
    recipe.SecondName = Field(line, 3);
    recipe.WortExtract = number(4);
    recipe.T1 = integer(5);
    recipe.T2 = integer(6);
    recipe.T3 = integer(7);
    recipe.T4 = integer(8);
    recipe.Fmax = number(9);
    recipe.RE = number(10);
    // Held as double so that S, C and K are worked out in double and rounded only when stored.
    const double fmax = recipe.Fmax;
    // R only appears in the channel name; the curve does not use it. An extract of 12 with RE = 4
    // gives about 3.82.
    recipe.R = static_cast<float>((static_cast<double>(recipe.WortExtract) - recipe.RE) / 100 * 1.0526 *
                                  0.98 * 0.9565 / 2.0665 * 1000 / 10);
    // Equal nodes would divide by zero. The rise then covers no minute, so a slope of 0 is never
    // used. Otherwise T1 = 10, T2 = 20 and Fmax = 50 give S = 5.
    recipe.S = recipe.T2 == recipe.T1
                   ? 0.0f
                   : static_cast<float>(fmax / (static_cast<double>(recipe.T2) - recipe.T1));
    // The nodes are not range-checked yet at this point, so the difference is taken in double,
    // where it cannot overflow.
    const double fall = static_cast<double>(recipe.T4) - recipe.T3;
    // Chosen so that the parabola has lost all of Fmax at T4: T3 = 40, T4 = 50 and Fmax = 50 give
    // -50 / 100 = -0.5.
    recipe.C = recipe.T4 == recipe.T3 ? 0.0f : static_cast<float>(-fmax / (fall * fall));
    // Shifts the rising line so that it is 0 at T1 and Fmax at T2: 20 x 5 - 50 = 50, and at hour
    // 10 the line gives 10 x 5 - 50 = 0.
    recipe.K = static_cast<float>(recipe.T2 * static_cast<double>(recipe.S) - fmax);
    return recipe;
}

std::vector<float> RecoveryProfile(const TFermentation& recipe) {
    // An empty profile is the answer to nodes out of range; a caller that wants the last value has
    // to check the nodes first, as the recipe import does.
    if (!NodesBounded(recipe)) return {};
    std::vector<float> profile(ProfileLength(recipe), 0.0f);
    const int64_t t1 = int64_t{recipe.T1} * kMinutesPerHour;
    const int64_t t2 = int64_t{recipe.T2} * kMinutesPerHour;
    const int64_t t3 = int64_t{recipe.T3} * kMinutesPerHour;
    const int64_t t4 = int64_t{recipe.T4} * kMinutesPerHour;
    for (size_t i = 0; i < profile.size(); ++i) {
        const auto b = static_cast<int64_t>(i);
        double value = 0;
        if (b < t1) {
            value = 0;
        } else if (b < t2) {
            // S is per hour and b counts minutes, hence the division: at hour 15 the example
            // recipe gives 900 x 5 / 60 - 50 = 25.
            value = static_cast<double>(b) * recipe.S / kMinutesPerHour - recipe.K;
        } else if (b >= t2 && b < t3) {
            value = recipe.Fmax;
        } else if (b >= t3 && b < t4) {
            // Hours since the fall began: at hour 45 with T3 = 40 this is 5, and 25 x -0.5 + 50 =
            // 37.5.
            const double hoursPastT3 = static_cast<double>(b) / kMinutesPerHour - recipe.T3;
            value = hoursPastT3 * hoursPastT3 * recipe.C + recipe.Fmax;
        }
        profile[i] = static_cast<float>(value);
    }
    return profile;
}

std::vector<float> RunningRecovery(const std::vector<float>& flow, TAmountStep step) {
    std::vector<float> amount(flow.size(), 0.0f);
    // For flows 0, 60, 120 the amounts are 0, 1, 3 with lag 0 and 0, 0, 1 with lag 1. The loop
    // starts at 1, so b - lag stays in range.
    const size_t lag = step == TAmountStep::FlowOfPreviousMinute ? 1 : 0;
    for (size_t b = 1; b < flow.size(); ++b)
        amount[b] = static_cast<float>(static_cast<double>(flow[b - lag]) / kMinutesPerHour + amount[b - 1]);
    return amount;
}

std::string FormatRecoveryLabel(std::string_view line) {
    if (Field(line, 2).empty()) return {};
    // The name repeats the fields as the row writes them, not the parsed numbers, so it shows
    // their original digits.
    return Gbk("回收流量_") + Field(line, 2) + "_" + Field(line, 3) + Gbk("(麦汁原浓=") + Field(line, 4) +
           Gbk("°P") + Gbk(" 时间节点=") + Field(line, 5) + " " + Field(line, 6) + " " + Field(line, 7) +
           " " + Field(line, 8) + Gbk(" 最大回收量=") + Field(line, 9) + "kg/Hr" + Gbk(" 下酒真浓=") +
           Field(line, 10) + Gbk("°P)");
}

TFermentationRead ReadMotherLiquorImport(const TImportSource& source, TWorkProgress* progress) {
    TFermentationRead result;
    TImportRead& read = result.Import;
    const std::string& file = source.Files.front();
    TImportReading reading(source.Files, kFermentationRules);
    TImportText input;
    if (reading.open(0, input, read.Error) != TImportTextStatus::Read) return result;
    const std::vector<std::string_view>& lines = input.Lines;
    // Tables shorter than the skipped lines count as no recipes instead of wrapping below zero;
    // five lines hold three recipes.
    const size_t recipes = lines.size() >= kRecipeFirstLine - 1 ? lines.size() - (kRecipeFirstLine - 1) : 0;
    if (recipes * 2 > static_cast<size_t>(kImportMaxChannels)) {
        read.Error =
            ImportFileError(file, ImportMessage(kImportTooManyRecipesKey, {std::to_string(recipes)}));
        return result;
    }
    const auto m = static_cast<int32_t>(recipes);
    // Channels 1 to m hold the flows and m + 1 to 2m the amounts, so recipe j owns channels j and
    // m + j.
    TImportConnection connection = NewImportConnectionWithSeries(
        kImportConnectionNumber, kFermentationPeriodMs, ImportFileTitle(file), 2 * m);
    // One entry more than there are recipes: entry 0 stays empty and recipe j sits at index j,
    // which the search in the tank import relies on.
    result.Recipes.assign(recipes + 1, TFermentation{});
    if (progress != nullptr) progress->setTotal(recipes);
    uint64_t samples = 0;
    for (int32_t j = 1; j <= m; ++j) {
        if (progress != nullptr && progress->cancelled()) {
            read.Cancelled = true;
            return result;
        }
        const size_t lineNumber = static_cast<size_t>(j) + kRecipeFirstLine - 1;
        const std::string_view line = lines[lineNumber - 1];
        const TFermentation recipe =
            ParseFermentationRow(line, &reading.tally(), input.lineNumber(lineNumber - 1));
        if (!NodesBounded(recipe)) {
            read.Error = ImportLineError(
                file, lineNumber, ImportMessage(kImportNodesKey, {std::to_string(kMaxFermentationHours)}));
            return result;
        }
        // Both curves of the recipe are counted before they are allocated, so the limit is met by
        // the running sum over all rows so far.
        samples += 2 * ProfileLength(recipe);
        if (samples > kImportMaxSamples) {
            read.Error = ImportLineError(file, lineNumber, ImportMessage(kImportRecipeMinutesKey));
            return result;
        }
        result.Recipes[static_cast<size_t>(j)] = recipe;
        TChannelRecord& flow = connection.Connection.Channels[static_cast<size_t>(j)];
        TChannelRecord& amount = connection.Connection.Channels[static_cast<size_t>(m + j)];
        flow.Name = CutToFieldWidth(FormatRecoveryLabel(line), kImportNameCapacity, "Name");
        flow.Unit = "Kg/Hr";
        amount.Unit = "Kg";
        std::vector<float>& flowValues = connection.Series[static_cast<size_t>(j) - 1].Values;
        std::vector<float>& amountValues = connection.Series[static_cast<size_t>(m + j) - 1].Values;
        flowValues = RecoveryProfile(recipe);
        amountValues = RunningRecovery(flowValues, TAmountStep::FlowOfSameMinute);
        // A recipe without a name gives no amount name, just as FormatRecoveryLabel returns an
        // empty flow name for it.
        if (!recipe.Name.empty()) {
            amount.Name = CutToFieldWidth(Gbk("回收量_") + recipe.Name + "_" + recipe.SecondName +
                                              RecoveryStatistics(recipe, amountValues.back()),
                                          kImportNameCapacity, "Name");
        }
        if (progress != nullptr) progress->advance();
    }
    read.Data.StartTime = source.Now;
    read.Data.TimeBaseMs = kFermentationPeriodMs;
    read.Data.FrameCount = source.FrameCounter;
    read.Data.Connections.push_back(std::move(connection));
    read.Settings.CsvTimeBase = kFermentationPeriodMs;
    read.Settings.ClearFileNameParts = true;
    read.Ok = true;
    read = reading.finish(std::move(read));
    return result;
}

TFermentationRead ReadMainTankImport(const TImportSource& source, const std::vector<TFermentation>& recipes,
                                     TWorkProgress* progress) {
    TFermentationRead result;
    TImportRead& read = result.Import;
    const std::string& file = source.Files.front();
    TImportReading reading(source.Files, kFermentationRules);
    TImportText input;
    if (reading.open(0, input, read.Error) != TImportTextStatus::Read) return result;
    const std::vector<std::string_view>& lines = input.Lines;
    TImportTally& tally = reading.tally();

    const size_t rows = lines.size() >= kTankFirstLine ? lines.size() - (kTankFirstLine - 1) : 0;
    result.Tanks.assign(rows + 1, TTank{});
    int32_t tmax = 0;
    double first = kNoFirstTime;
    double last = 0;
    for (size_t u = 1; u <= rows; ++u) {
        const size_t index = u + kTankFirstLine - 2;
        const std::string_view line = lines[index];
        TTank& tank = result.Tanks[u];
        tank.Start = tally.time(Field(line, 2), 0, input.lineNumber(index));
        tank.End = tally.time(Field(line, 3), 0, input.lineNumber(index));
        tank.TankNumber = tally.integer(Field(line, 4), 0, input.lineNumber(index));
        tank.FermentationName = Field(line, 5);
        tank.Volume = tally.integer(Field(line, 6), 0, input.lineNumber(index));
        // Read without the tally, so a text that is no number is not noted there.
        tank.Spare = SafeStrToInt(Field(line, 7));
        if (tank.TankNumber < 1 || tank.TankNumber > kMaxTankNumber) {
            WriteLogLine(true, kTankLogTag, static_cast<int32_t>(u),
                         "\"" + std::string(line) + "\", The tank number is wrong!");
            result.Messages.push_back(std::string(line) + "\r\r" + "The tank number is wrong!");
            tank.TankNumber = 0;  // takes no part in the series
        }
        tmax = std::max(tmax, tank.TankNumber);
        // Both times enter both limits, so a row whose end lies before its start still falls on
        // the grid. Rows with a rejected tank number count here too.
        first = std::min({first, tank.Start, tank.End});
        last = std::max({last, tank.Start, tank.End});
    }
    last += kTankExtraDays;
    const int32_t minutes = rows == 0 ? 0 : MinuteIndex(last - first);
    const int32_t channels = tmax + 1;
    // A table without a single tank (a file picked by mistake) fills nothing: no data file of zeros.
    if (minutes < 1 || tmax < 1) {
        read.Error = ImportFileError(file, ImportMessage(kImportNoFillsKey));
        return result;
    }
    // Multiplied in 64 bits, since the product can exceed 32. Tanks up to 30 over 30 days make 8 x
    // 31 x 43200 = 10713600 samples.
    if (static_cast<uint64_t>(kFermentationConnections) * static_cast<uint64_t>(channels) *
            static_cast<uint64_t>(minutes) >
        kImportMaxSamples) {
        read.Error = ImportFileError(
            file,
            ImportMessage(kImportFillMinutesKey, {std::to_string(minutes / 1440), std::to_string(tmax)}));
        return result;
    }

    TImportData& data = read.Data;
    // All series start as zeros of full length, which the later steps count on: they write by
    // index and leave gaps at 0. Connections 6 and 7 keep these zeros.
    for (int c = 0; c < kFermentationConnections; ++c) {
        const TTankConnectionText& texts = kTankConnections[c];
        const std::string note = Gbk(texts.Note);
        data.Connections.push_back(NewImportConnectionWithSeries((c + 1) * kImportConnectionNumber,
                                                                 kFermentationPeriodMs, note, channels));
        TImportConnection& connection = data.Connections.back();
        for (int32_t k = 1; k <= channels; ++k) {
            TChannelRecord& channel = connection.Connection.Channels[static_cast<size_t>(k)];
            channel.Name = k < channels ? note + "." + std::to_string(k) + Gbk("#罐") : Gbk(texts.Total);
            channel.Unit = texts.Unit;
            channel.Dec = 255;
            connection.Series[static_cast<size_t>(k) - 1].Values.assign(static_cast<size_t>(minutes), 0.0f);
        }
    }
    // One step per row in each of the two passes, and one for the amounts at the end.
    if (progress != nullptr) progress->setTotal(rows * 2 + 1);

    // The modelled flows of every fill, the later fill of a tank over the earlier one.
    for (size_t u = 1; u <= rows; ++u) {
        if (progress != nullptr && progress->cancelled()) {
            read.Cancelled = true;
            return result;
        }
        const TTank& tank = result.Tanks[u];
        if (tank.TankNumber < 1) continue;
        // Starts after the empty entry 0, which a fill without a recipe name would otherwise
        // match; the min keeps an empty table in range. Of several recipes with the same name the
        // first is taken.
        const auto recipe =
            std::find_if(recipes.begin() + std::min<size_t>(1, recipes.size()), recipes.end(),
                         [&](const TFermentation& r) { return r.Name == tank.FermentationName; });
        if (recipe == recipes.end()) {
            result.Messages.push_back(tank.FermentationName + " is not found!");
            continue;
        }
        const std::vector<float> profile = RecoveryProfile(*recipe);
        // Minutes from the earliest time to this fill: a start 0.25 days later gives 360, so with
        // T1 = 10 hours the rise begins at minute 960.
        const int32_t start = MinuteIndex(tank.Start - first);
        for (size_t b = 0; b < profile.size(); ++b) {
            const int64_t minute = int64_t{start} + static_cast<int64_t>(b);
            // Drops the part of the curve that lies off the grid.
            if (minute < 0 || minute >= minutes) continue;
            const auto value =
                static_cast<float>(static_cast<double>(profile[b]) * tank.Volume / kRecoveryVolumeDivisor);
            // The zeros of the curve are written as well, so a later row replaces an earlier one
            // over its whole length. A flow of 50 with volume 3657 becomes 200.
            TankSeries(data, 0, tank.TankNumber)[static_cast<size_t>(minute)] = value;
            TankSeries(data, 1, tank.TankNumber)[static_cast<size_t>(minute)] = value;
        }
        if (progress != nullptr) progress->advance();
    }
    SumIntoTotal(data, 0, channels);
    // What was actually recovered: nothing while the tank is still filled.
    for (size_t u = 1; u <= rows; ++u) {
        const TTank& tank = result.Tanks[u];
        if (tank.TankNumber < 1) continue;
        const int32_t from = std::max(MinuteIndex(tank.Start - first), 0);
        // The minute of the end itself keeps its flow. An end before the start clears nothing.
        const int32_t to = std::min(MinuteIndex(tank.End - first), minutes);
        std::vector<float>& actual = TankSeries(data, 1, tank.TankNumber);
        for (int32_t j = from; j < to; ++j) actual[static_cast<size_t>(j)] = 0.0f;
        if (progress != nullptr) progress->advance();
    }
    // Has to wait for the clearing above, or the total would still contain the flow of the filling
    // periods.
    SumIntoTotal(data, 1, channels);
    for (int c = 0; c < 2; ++c) {
        // Includes the total channel, whose amounts come from the summed flow. Each running amount
        // must be ready before its daily amounts are taken from it.
        for (int32_t k = 1; k <= channels; ++k) {
            TankSeries(data, c + 2, k) =
                RunningRecovery(TankSeries(data, c, k), TAmountStep::FlowOfPreviousMinute);
            DailyAmounts(TankSeries(data, c + 2, k), first, TankSeries(data, c + 4, k));
        }
    }
    if (progress != nullptr) progress->advance();

    data.StartTime = first;
    data.TimeBaseMs = kFermentationPeriodMs;
    // Every series here has this length; in the recipe import the lengths differ by recipe and the
    // count comes from the source.
    data.FrameCount = static_cast<uint32_t>(minutes);
    read.Settings.CsvTimeBase = kFermentationPeriodMs;
    read.Settings.ClearFileNameParts = true;
    read.Ok = true;
    read = reading.finish(std::move(read));
    return result;
}

}  // namespace qor
