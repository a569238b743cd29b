/*
 * Turns a request on a signal-tree node into a logical signal and a curve. The node is checked and
 * resolved to a connection and channel, and the requested kind becomes an expression, a base name
 * and a style. That expression is then looked up in the shared LogicalSignals list; a miss leads
 * to a unique name, a record copied from the channel, a section in Logicals.ini and finally a list
 * entry. The list must be loaded before the lookup, and the file is written before the list
 * changes, so a failed write leaves the list and its count as they were.
 */
#include "formula/TreeNodeLogicals.h"

#include <algorithm>

#include "datasources/ChannelLookups.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OpenedDataFiles.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "platform/CharBoundary.h"

namespace qor {

namespace {

constexpr int kMaxBit = 31;
constexpr int kBitState = 4;
constexpr int kTextState = 9;

// StyleWritten goes into the ini section and StyleKept into the record in memory. StyleKept has to
// be upper case, because FindExisting compares it with an upper-cased style.
struct TKindForm {
    std::string Expression;
    std::string Name;
    std::string StyleWritten;
    std::string StyleKept;
    uint8_t Len = 0;
};

// For connection 3, channel 7, bit 5 and the name M, a bit gives the expression "Bit([3:7],5)" and
// the name "M.Bit5".
TKindForm FormOf(TNodeLogicalKind kind, int32_t connection, int32_t channel, int bit,
                 const std::string& name) {
    const std::string ref = "[" + std::to_string(connection) + ":" + std::to_string(channel) + "]";
    switch (kind) {
        case TNodeLogicalKind::Bit:
            return {"Bit(" + ref + "," + std::to_string(bit) + ")", name + ".Bit" + std::to_string(bit),
                    "Bit", "BIT", 1};
        case TNodeLogicalKind::Negated:
            return {"-" + ref, "-" + name, "REAL", "REAL", 4};
        default:
            return {"integral(" + ref + ")", "integral_" + name, "REAL", "REAL", 4};
    }
}

// Ignores ASCII case and starts at 1, as signal numbers do; 0 means no signal.
bool NameTaken(const std::string& name) {
    const std::string wanted = UpperAscii(name);
    for (size_t c = 1; c < LogicalSignals.size(); ++c)
        if (UpperAscii(LogicalSignals[c].Name) == wanted) return true;
    return false;
}

// A name no other logical signal has, so that the new section never overwrites another signal's keys
// (the same channel of a second data file would otherwise share its name with the first one's).
std::string UniqueName(std::string name, int16_t dataFileNo) {
    // The first data file, row 0, gets no suffix. In row 1 the name M becomes "M(2)", and if that
    // is taken, "M(2)_2", then "M(2)_3".
    if (dataFileNo > 0) name += "(" + std::to_string(dataFileNo + 1) + ")";
    if (!NameTaken(name)) return name;
    for (int k = 2;; ++k) {
        const std::string candidate = name + "_" + std::to_string(k);
        if (!NameTaken(candidate)) return candidate;
    }
}

// Spaces and case in a stored expression don't matter, so "bit([3:7], 5)" matches "Bit([3:7],5)".
// The name is not compared, so a renamed signal is still found.
int32_t FindExisting(const TKindForm& form, int16_t dataFileNo) {
    const std::string wanted = UpperAscii(form.Expression);
    for (size_t c = 1; c < LogicalSignals.size(); ++c) {
        const TLogical& logical = LogicalSignals[c];
        std::string expression;
        for (const char ch : logical.Expression)
            if (ch != ' ') expression += ch;
        if (UpperAscii(expression) == wanted && UpperAscii(logical.Style) == form.StyleKept &&
            logical.DataFileNo == dataFileNo)
            return static_cast<int32_t>(c);
    }
    return 0;
}

TLogical RecordOf(const TKindForm& form, const std::string& name, const TChannelRecord& ch, double periodMs,
                  int16_t dataFileNo) {
    TLogical l;
    l.Name = name;
    l.Expression = form.Expression;
    l.Note = ch.AdrNote;
    l.Unit = ch.Unit;
    l.Style = form.StyleKept;
    l.IsBit = form.StyleKept == "BIT";
    l.Len = form.Len;
    l.Group = CutAtCharBoundary(ch.Group, 16);
    l.GFlag = ch.GFlag;
    l.TBase = periodMs;
    l.Alarm = std::to_string(ch.ALM);
    l.Max = ch.Max;
    l.Min = ch.Min;
    l.HH = ch.HH;
    l.HI = ch.HI;
    l.LO = ch.LO;
    l.LL = ch.LL;
    l.Opr = std::to_string(ch.Opr);
    l.FFS = ch.Field;
    l.Area = ch.Area;
    l.jPort = static_cast<int32_t>(ch.jPort);
    l.jCH = ch.jCH;
    l.jOp = ch.jOp;
    l.jValue = ch.jValue;
    l.vPort = static_cast<int32_t>(ch.vPort);
    l.vCH = ch.vCH;
    l.tPort = static_cast<int32_t>(ch.tPort);
    l.tCH = ch.tCH;
    l.Reverse = ch.Rev;
    l.Syn = ch.Syn;
    l.SHead = ch.HeadS;
    l.STail = ch.TailS;
    l.MHead = ch.HeadM;
    l.MTail = ch.TailM;
    l.Dec = static_cast<int8_t>(ch.Dec);
    l.DataFileNo = dataFileNo;
    return l;
}

}  // namespace

int32_t CreateNodeLogical(TOwnerWindow owner, TNodeLogicalKind kind, const TTreeNodeInfo& node, int bit,
                          int32_t area) {
    if (node.Level != 2 && node.Level != 4 && node.Level != 5) return 0;
    if (node.StateIndex == kBitState || node.StateIndex == kTextState) return 0;
    // Only the bit kind uses this number; the other kinds ignore it.
    if (kind == TNodeLogicalKind::Bit && (bit < 0 || bit > kMaxBit)) return 0;
    const int16_t dataFileNo = node.RootImageIndex;
    const int32_t connectionNumber = node.FromGroup
                                         ? node.GroupSourceConnection
                                         : SafeStrToInt(GetDelimitedField(node.ParentText, 1, ":"));
    const int32_t channelNumber =
        node.FromGroup ? node.GroupSourceChannel : SafeStrToInt(GetDelimitedField(node.Text, 1, ":"));
    TConnection* connection = nullptr;
    const int16_t connectionIndex = GetConnectionByNumber(dataFileNo, connectionNumber, &connection);
    TChannelRecord* channel = nullptr;
    if (connectionIndex < 1 || connection == nullptr ||
        !GetChannelRecord(dataFileNo, connectionIndex, channelNumber, &channel))
        return 0;

    // Must come before the search: with an empty list an existing signal would be missed and
    // written a second time.
    if (LogicalSignals.empty()) LoadLogicalsIni();
    const TKindForm form = FormOf(kind, connectionNumber, channelNumber, bit, channel->Name);
    int32_t c = FindExisting(form, dataFileNo);
    if (c > 0) {
        // A reused signal gets the connection's current period in memory only; its other fields
        // and its ini section stay untouched.
        LogicalSignals[static_cast<size_t>(c)].TBase = connection->PeriodMs;
    } else {
        const std::string name = UniqueName(form.Name, dataFileNo);
        TLogical logical = RecordOf(form, name, *channel, connection->PeriodMs, dataFileNo);
        TLogicalIniValues values = LogicalToIniValues(logical);
        values[3] = form.StyleWritten;              // "Style"
        values[20] = std::to_string(channel->jOp);  // "jOp" as its code
        // A logical that Logicals.ini does not keep gets no curve: the writer has said why.
        if (WriteLogicalToIni(owner, 0, name, values) == 0) return 0;
        // Right after the counted signals, where the new section stands in the file: a curve slot that
        // keeps this number names the same signal after Logicals.ini is loaded again.
        c = std::max(LogicalSignalCount, 0) + 1;
        // The list may already reach past the counted signals; it is only grown, and an entry at
        // this number is replaced.
        if (LogicalSignals.size() <= static_cast<size_t>(c))
            LogicalSignals.resize(static_cast<size_t>(c) + 1);
        LogicalSignals[static_cast<size_t>(c)] = std::move(logical);
        LogicalSignalCount = c;
    }
    // The expression is read from the list because a new record has been moved there, and a reused
    // signal keeps its own spelling.
    ApplyLogicalToCurve(owner, area, c, LogicalSignals[static_cast<size_t>(c)].Expression, dataFileNo);
    return c;
}

}  // namespace qor
