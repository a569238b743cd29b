// The search picker's walk, the picked list, the range pickers' scans and the UTC converter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/pickers/DatedFileScan.h"
#include "app/pickers/FileSearch.h"
#include "app/pickers/UtcConversion.h"
#include "main/TestSupport.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

std::vector<std::string> fileNames(const std::vector<TFoundFile>& rows) {
    std::vector<std::string> out;
    for (const TFoundFile& row : rows) out.push_back(row.Name);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FileSearch, KindsConditionsAndTheFoldersItPassesBy) {
    qortest::ScratchDir dir;
    for (const char* file : {"a/abc1.dat", "a/ABC2.LEN.DAT", "a/def3.dat", "a/note.txt", "07/abc4.dat",
                             "070/abc5.dat", "7/abc6.dat", "2x/abc7.dat", "3a/abc8.dat", "070/deep/xyz9.dat"})
        touch(dir.path() / file);
    const std::array<std::string, 6> none{};
    auto search = [&](const std::array<std::string, 6>& conditions, TDataFileKind kind) {
        return fileNames(SearchDataFiles(MakeFileSearchQuery(dir.path().string() + "/", conditions, kind)));
    };
    // "07" and "2x" are passed by (two characters beginning with 0, 1 or 2); "070", "7" and "3a" are not.
    EXPECT_EQ(search(none, TDataFileKind::All),
              (std::vector<std::string>{"ABC2.LEN.DAT", "abc1.dat", "abc5.dat", "abc6.dat", "abc8.dat",
                                        "def3.dat", "xyz9.dat"}));
    EXPECT_EQ(search(none, TDataFileKind::Length), (std::vector<std::string>{"ABC2.LEN.DAT"}));
    EXPECT_EQ(search(none, TDataFileKind::Time).size(), 6u);
    // Either group suffices; inside a group every condition must be met; conditions ignore case.
    EXPECT_EQ(search({" ABC ", "", "", "def", "", ""}, TDataFileKind::All),
              (std::vector<std::string>{"ABC2.LEN.DAT", "abc1.dat", "abc5.dat", "abc6.dat", "abc8.dat",
                                        "def3.dat"}));
    EXPECT_EQ(search({"abc", "1", "", "", "", ""}, TDataFileKind::All),
              (std::vector<std::string>{"abc1.dat"}));
    EXPECT_EQ(search({"", "", "", "", "xyz", ""}, TDataFileKind::All),
              (std::vector<std::string>{"xyz9.dat"}));
    // No search below a folder of one character or less; a missing folder yields nothing.
    EXPECT_TRUE(SearchDataFiles(MakeFileSearchQuery("/", none, TDataFileKind::All)).empty());
    EXPECT_TRUE(
        SearchDataFiles(MakeFileSearchQuery((dir.path() / "missing").string(), none, TDataFileKind::All))
            .empty());
}

TEST(FileSearch, StopsAtTheHitLimitAndWhenCancelled) {
    qortest::ScratchDir dir;
    for (int i = 0; i < 30; ++i)
        touch(dir.path() / ("sub" + std::to_string(i % 3)) / ("f" + std::to_string(i) + ".dat"));
    TFileSearchQuery query = MakeFileSearchQuery(dir.path().string(), {}, TDataFileKind::All);
    query.HitLimit = 12;
    EXPECT_EQ(SearchDataFiles(query).size(), 12u);
    TWorkProgress progress;
    progress.cancel();
    EXPECT_TRUE(SearchDataFiles(query, &progress).empty());
}

TEST(PickedList, HoldsAtMostAHundredLinesAndNoneTwice) {
    std::vector<std::string> lines{"a", "b"};
    std::vector<std::string> candidates{"b", "c"};
    for (int i = 0; i < 120; ++i) candidates.push_back("f" + std::to_string(i));
    AddToPickedList(lines, candidates);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b"), 1);
}

TEST(DatedFileScan, LongTermLevelsAndTheirFolders) {
    EXPECT_EQ(LongTermLevelForDays(0), TLongTermLevel::None);
    EXPECT_EQ(LongTermLevelForDays(92), TLongTermLevel::Second);
    EXPECT_EQ(LongTermLevelForDays(93), TLongTermLevel::TenSeconds);
    EXPECT_EQ(LongTermLevelForDays(365), TLongTermLevel::TenSeconds);
    EXPECT_EQ(LongTermLevelForDays(366), TLongTermLevel::Minute);
    EXPECT_EQ(LongTermLevelForDays(1096), TLongTermLevel::None);

    const double start = EncodeDateTime(2023, 12, 15);
    const TDatedScan ninetyThree = LongTermScan("/lta", start, 93);
    EXPECT_EQ(ninetyThree.Folders, (std::vector<std::string>{"/lta/10s/2023", "/lta/10s/2024"}));
    EXPECT_EQ(ninetyThree.From, EncodeDateTime(2023, 12, 1));  // the first of the start month
    EXPECT_EQ(ninetyThree.To, start + 92);
    EXPECT_EQ(LongTermScan("/lta", start, 10).Folders, (std::vector<std::string>{"/lta/1s/2023"}));
    EXPECT_EQ(LongTermScan("/lta", start, 10).From, start);
    EXPECT_EQ(LongTermScan("/lta", start, 400).Folders, (std::vector<std::string>{"/lta/60s"}));
    EXPECT_TRUE(LongTermScan("/lta", start, 0).Folders.empty());
}

TEST(DatedFileScan, FilesByTheDateAndTimeInTheirNames) {
    qortest::ScratchDir dir;
    for (const char* file : {"1s/2024/20240301_a.dat", "1s/2024/20240303_b.DAT", "1s/2024/20240310_c.dat",
                             "1s/2024/sub/20240302_d.dat", "1s/2024/junk.dat", "1s/2024/20240302_e.txt"})
        touch(dir.path() / file);
    const TDatedScan scan = LongTermScan(dir.path().string(), EncodeDateTime(2024, 3, 1), 3);
    std::vector<std::string> found;
    for (const std::string& path : ScanDatedFiles(scan)) found.push_back(fs::path(path).filename().string());
    // The folder's own files first, then those of its sub-folders.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.back(), "20240302_d.dat");

    EXPECT_EQ(FileNameDateTime("20240301_1030.dat"), EncodeDateTime(2024, 3, 1, 10, 30));
    EXPECT_EQ(FileNameDateTime("2024030x_1030.dat"), 0);
    const double from = EncodeDateTime(2024, 3, 1, 23, 0);
    EXPECT_TRUE(TimeRangeAllowed(from, from + 360 / 1440.0));
    EXPECT_FALSE(TimeRangeAllowed(from, from + 361 / 1440.0));
    EXPECT_FALSE(TimeRangeAllowed(from, from - 1 / 1440.0));
    const TDatedScan day = TimeRangeScan("/data", from, from + 120 / 1440.0);
    EXPECT_EQ(day.Folders, (std::vector<std::string>{"/data/2024-03-01", "/data/2024-03-02"}));
    EXPECT_TRUE(TimeRangeScan("/data", from, from + 1).Folders.empty());
}

TEST(UtcConversion, BeijingTimeIsUtcPlusEightHoursOnEveryComputer) {
    EXPECT_EQ(UtcMsOfBeijingText("1970-01-01 08:00:00.000").Ms, 0);
    EXPECT_EQ(UtcMsOfBeijingText("1970-01-01 08:00:01.250").Ms, 1250);
    EXPECT_EQ(UtcMsOfBeijingText("2024-03-01 08:00:00.000").Ms, 1709251200000);
    EXPECT_EQ(BeijingTimeText(0), "1970-01-01 08:00:00.000");
    EXPECT_EQ(BeijingTimeText(1709251200123), "2024-03-01 08:00:00.123");
    EXPECT_EQ(BeijingTimeText(-8 * 3600 * 1000 - 1), "1969-12-31 23:59:59.999");
    EXPECT_EQ(BeijingTimeOfNanosecondsText(" 1709251200123000000 ").Text, "2024-03-01 08:00:00.123");
    EXPECT_EQ(NanosecondsTextOfMs(1250), "1250000000");
}

// Every real date converts to its stamp, the last day of each month and 29 February of a leap year
// included; a day the month does not have is refused, naming the month and its days, and gives no stamp.
TEST(UtcConversion, ADayTheMonthDoesNotHaveIsRefused) {
    InitLanguageTexts();
    CurrentLang = 0;
    const std::pair<const char*, int64_t> real[] = {
        {"2024-02-29 00:00:00.000", 1709136000000},  {"2000-02-29 12:00:00.000", 951796800000},
        {"2026-02-28 23:59:59.999", 1772294399999},  {"2026-03-01", 1772294400000},
        {"2026-04-30", 1777478400000},               {"2026-12-31", 1798646400000},
        {"0001-01-31", -62133033600000},             {"1677-09-21 08:12:43.146", -9223372036854},
        {"2262-04-12 07:47:16.854", 9223372036854},
    };
    for (const auto& [typed, ms] : real) {
        const TUtcConverted converted = UtcMsOfBeijingText(typed);
        EXPECT_EQ(converted.Refusal, "") << typed;
        EXPECT_EQ(converted.Ms, ms) << typed;
    }
    const std::pair<const char*, const char*> refused[] = {
        {"2026-02-30", "Beijing time dd: \"30\" is not accepted: 2026-02 has 28 days."},
        {"2026-02-29 08:00", "Beijing time dd: \"29\" is not accepted: 2026-02 has 28 days."},
        {"1900-02-29", "Beijing time dd: \"29\" is not accepted: 1900-02 has 28 days."},
        {"2024-02-30", "Beijing time dd: \"30\" is not accepted: 2024-02 has 29 days."},
        {"2026-04-31", "Beijing time dd: \"31\" is not accepted: 2026-04 has 30 days."},
        {"2026-06-31 12:00:00.000", "Beijing time dd: \"31\" is not accepted: 2026-06 has 30 days."},
    };
    for (const auto& [typed, refusal] : refused) EXPECT_EQ(UtcMsOfBeijingText(typed).Refusal, refusal) << typed;
    // In the shown language's words.
    CurrentLang = 2;
    EXPECT_NE(UtcMsOfBeijingText("2026-02-30", "T").Refusal.find("28"), std::string::npos);
    EXPECT_EQ(UtcMsOfBeijingText("2026-02-30", "T").Refusal.find("has"), std::string::npos);
    CurrentLang = 0;
}

// Each key typed into the Beijing time gives an exact conversion or a refusal naming the part: years
// before 1678 and after 2261, whose nanoseconds pass 64 bits, included.
TEST(UtcConversion, EveryTypedDateIsConvertedExactlyOrRefused) {
    InitLanguageTexts();
    CurrentLang = 0;
    // Each key of a date typed gives a conversion or a refusal that names the part (a month "0" on the way
    // to "03"), never another value; the whole text is converted.
    const std::string typed = "2024-03-01 08:00:01.250";
    for (size_t n = 1; n <= typed.size(); ++n) {
        const TUtcConverted converted = UtcMsOfBeijingText(typed.substr(0, n));
        EXPECT_TRUE(converted.Refusal.empty() || converted.Refusal.rfind("Beijing time ", 0) == 0)
            << typed.substr(0, n) << ": " << converted.Refusal;
    }
    EXPECT_EQ(UtcMsOfBeijingText(typed).Ms, 1709251201250);
    const TUtcConverted year2 = UtcMsOfBeijingText("2");
    ASSERT_TRUE(year2.Refusal.empty());
    EXPECT_EQ(BeijingTimeText(year2.Ms), "0002-01-01 00:00:00.000");
    EXPECT_EQ(NanosecondsTextOfMs(year2.Ms), std::to_string(year2.Ms) + "000000");
    EXPECT_EQ(BeijingTimeText(UtcMsOfBeijingText("9999-12-31 23:59:59.999").Ms), "9999-12-31 23:59:59.999");
    for (const char* refused : {"0", "10000-01-01", "2024-13-01", "2024-01-01 24:00", "2024-01-01 08:xx:00.000",
                                "abc", "", "99999999999", "2024-01-01 08:00:00.1000"}) {
        const TUtcConverted converted = UtcMsOfBeijingText(refused);
        EXPECT_NE(converted.Refusal.find("Beijing time "), std::string::npos) << refused;
        EXPECT_NE(converted.Refusal.find("is not accepted"), std::string::npos) << refused;
    }
    EXPECT_EQ(UtcMsOfBeijingText("2024-13-01").Refusal,
              "Beijing time mm: \"13\" is not accepted. Enter a whole number from 1 to 12.");
    // A nanosecond stamp beyond 64 bits, or none, is named instead of shown as another time.
    for (const char* refused : {"nonsense", "9223372036854775808", "1e30", ""})
        EXPECT_NE(BeijingTimeOfNanosecondsText(refused).Refusal.find("UTC time stamp (ns): "),
                  std::string::npos)
            << refused;
    EXPECT_EQ(BeijingTimeOfNanosecondsText("-9223372036854775808").Refusal, "");
    // A time typed that no nanosecond stamp holds shows none (its own field would refuse it) and says why.
    std::string refusal;
    EXPECT_EQ(NanosecondsInRange(UtcMsOfBeijingText("2024-03-01 08:00:01.250").Ms, "ns", refusal),
              "1709251201250000000");
    EXPECT_EQ(refusal, "");
    for (const char* beyond : {"9999-12-31", "1000-01-01", "2262-04-13"}) {
        EXPECT_EQ(NanosecondsInRange(UtcMsOfBeijingText(beyond).Ms, "ns", refusal), "") << beyond;
        EXPECT_NE(refusal.find("ns"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("1677-09-21"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("2262-04-12"), std::string::npos) << refusal;
    }
}

// The nanosecond field's refusal names the range the field takes as numbers one can type there; a range
// in six-digit exponent form ("-9.22337e+18 to 9.22337e+18") is neither exact nor accepted by the field.
TEST(UtcConversion, TheStampRefusalNamesItsRangeAsWholeNumbers) {
    InitLanguageTexts();
    CurrentLang = 0;
    for (const char* refused : {"1e18", "1.0", "9223372036854775808"}) {
        const std::string refusal = BeijingTimeOfNanosecondsText(refused, "ns").Refusal;
        EXPECT_NE(refusal.find("-9223372036854775808"), std::string::npos) << refused << ": " << refusal;
        EXPECT_NE(refusal.find("9223372036854775807"), std::string::npos) << refused << ": " << refusal;
        EXPECT_EQ(refusal.find("e+18"), std::string::npos) << refused << ": " << refusal;
    }
}

// A part typed beyond the seven of "yyyy-mm-dd hh:mm:ss.zzz" (a second blank, a fourth date part, a word
// after the time) or an empty part between two separators is refused naming the text, never passed over:
// "2026-01-01  08:00" (two blanks) is not midnight.
TEST(UtcConversion, APartTypedBeyondTheSevenIsRefusedNotDropped) {
    InitLanguageTexts();
    CurrentLang = 0;
    const std::pair<const char*, const char*> refused[] = {
        {"2026-01-01  08:00", "Beijing time hh: \" 08\" is not accepted"},
        {"2026-01-01 08:00:00.000 junk", "Beijing time zzz: \"000 junk\" is not accepted"},
        {"2026-01-01-05 08:00", "Beijing time dd: \"01-05\" is not accepted"},
        {"2026-01-01 08:00:00.000.7", "Beijing time zzz: \"000.7\" is not accepted"},
        {"2026--01", "Beijing time mm: \"\" is not accepted"},
        {"2026-01-01 08::00", "Beijing time mm: \"\" is not accepted"},
        {"2026-01-01 08:00.5", "Beijing time mm: \"00.5\" is not accepted"},
    };
    for (const auto& [typed, refusal] : refused) {
        const TUtcConverted converted = UtcMsOfBeijingText(typed);
        EXPECT_EQ(converted.Refusal.rfind(refusal, 0), 0u)
            << typed << ": " << converted.Refusal << " (" << BeijingTimeText(converted.Ms) << ")";
        // The window quotes the refused part from where it stands in the text.
        const std::string quoted = std::string(typed).substr(converted.RefusedAt, converted.RefusedLength);
        EXPECT_NE(converted.Refusal.find('"' + quoted + '"'), std::string::npos) << typed;
    }
    // A part still being typed (nothing after its separator yet) is the first of its range.
    for (const char* typing : {"2026-", "2026-01-01 ", "2026-01-01 08:", "2026-01-01 08:00:00."})
        EXPECT_EQ(UtcMsOfBeijingText(typing).Refusal, "") << typing;
}

// "ss.zzz" read as a decimal second: ".5" is half a second, as ".500" is; a fraction is not a count of ms.
// A fraction finer than a millisecond, or one with a sign, is refused rather than rounded.
TEST(UtcConversion, AFractionOfASecondIsReadAsTheDecimalItIs) {
    InitLanguageTexts();
    CurrentLang = 0;
    const int64_t second = UtcMsOfBeijingText("2026-01-01 08:00:00").Ms;
    for (const auto& [typed, ms] : {std::pair<const char*, int64_t>{"2026-01-01 08:00:00.5", 500},
                                    {"2026-01-01 08:00:00.25", 250},
                                    {"2026-01-01 08:00:00.05", 50},
                                    {"2026-01-01 08:00:00.500", 500},
                                    {"2026-01-01 08:00:00.007", 7}}) {
        const TUtcConverted converted = UtcMsOfBeijingText(typed);
        EXPECT_EQ(converted.Refusal, "") << typed;
        EXPECT_EQ(converted.Ms - second, ms) << typed;
    }
    for (const char* refused :
         {"2026-01-01 08:00:00.0005", "2026-01-01 08:00:00.+5", "2026-01-01 08:00:00.5x"})
        EXPECT_NE(UtcMsOfBeijingText(refused).Refusal.find("Beijing time zzz: "), std::string::npos)
            << refused;
}

}  // namespace
}  // namespace qor
