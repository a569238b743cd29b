#pragma once
// The logical (formula) signals as the data sources see them. The formula engine owns them: it loads them
// from Logicals.ini into LogicalSignals and keeps LogicalSignalCount; the lookups here only read their
// names. Declared at this level so that the channel lookups and the curve loader need nothing above it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// One logical signal as Logicals.ini keeps it (the formula engine reads and writes the file).
struct TLogical {
    std::string Name;
    std::string Expression;  // normalised: channel names replaced by numbers, no blanks, lower case
    std::string Note;
    std::string Unit;
    double TBase = 0;  // sample period of the computed signal, ms
    std::string Alarm;
    float Max = 0;  // display range and alarm limits
    float HH = 0;
    float HI = 0;
    float LO = 0;
    float LL = 0;
    float Min = 0;
    std::string Style;  // canonical data-type name, at most 7 characters
    bool IsBit = false;
    bool IsText = false;
    std::string Opr;
    std::string FFS;
    uint8_t Area = 0;
    int32_t jPort = 0;  // judge condition
    int16_t jCH = 0;
    uint8_t jOp = 0;
    float jValue = 0;
    int32_t vPort = 0;  // velocity channel
    int16_t vCH = 0;
    int32_t tPort = 0;  // target channel
    int16_t tCH = 0;
    int16_t Reverse = 0;
    uint8_t Syn = 0;
    float SHead = 0;  // head and tail lengths in s and m
    float STail = 0;
    float MHead = 0;
    float MTail = 0;
    int8_t Dec = 0;
    float Target = 0;
    std::string TargetExpr, HeadHiExpr, HeadLoExpr, HiExpr, LoExpr, TailHiExpr, TailLoExpr, HeaderExpr,
        TailExpr;
    int16_t DataFileNo = 0;  // row of the opened data file whose channels the expression names
    std::string Group;       // at most 16 characters
    uint16_t GFlag = 0;
    uint8_t Len = 0;
    float Offset = 0;  // not kept in Logicals.ini
    float Gain = 0;
    std::string TableName, TableNote, CodeA, NameA, CodeB, NameB, CodeC, NameC, Id;
};

extern std::vector<TLogical> LogicalSignals;  // 1-based, entry 0 unused
extern int32_t LogicalSignalCount;

// The form in which signal names are compared: A..Z lower-cased, trimmed (codes 32 and below), ":" turned
// into a blank, then six rounds of reducing two blanks to one.
std::string NormalizeSignalName(std::string_view text);

}  // namespace qor
