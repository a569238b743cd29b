/*
 * Expands the groups of the shared DovGroups table into logical signals and channels, one per
 * pass, on the import's copies in TDovWork. The judge step appends or refreshes logicals, the
 * connection step copies the logicals into the channels of connection -1, and the pass step looks
 * names up in those channels and appends a channel and a logical together. The steps depend on
 * that order: a pass channel finds its judge's pass among the mirrored channels, and gets judge
 * channel 0 when the mirror does not hold it yet. Besides the copies, the groups themselves are
 * written to, namely their SpeedChannel and Pass.
 */
#include "formula/dov/DovLogicals.h"

#include <algorithm>

#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr const char* kLogicalsTag = "SysUtil";
// Groups above this are skipped by both steps that go through the groups; the judge step does so
// silently and the pass step logs it.
constexpr int kMaxDovPass = 7;
constexpr size_t kFieldWidth = 45;
constexpr size_t kExpressionWidth = 255;

// The database fields of a channel, each filled only when it is empty, cut to its width.
void FillTableFields(TChannelRecord& channel, const TLogical& logical) {
    // Each row pairs a channel text with the logical's text it is filled from and the width it is
    // cut to, so a further field needs just one more row.
    const struct {
        std::string* Field;
        const std::string* Source;
        size_t Width;
    } fields[] = {{&channel.TableName, &logical.TableName, 128},
                  {&channel.TableNote, &logical.TableNote, 120},
                  {&channel.CodeA, &logical.CodeA, 15},
                  {&channel.NameA, &logical.NameA, 50},
                  {&channel.CodeB, &logical.CodeB, 15},
                  {&channel.NameB, &logical.NameB, 50},
                  {&channel.CodeC, &logical.CodeC, 15},
                  {&channel.NameC, &logical.NameC, 80},
                  {&channel.Id, &logical.Id, 10}};
    // Since a text already there is kept, mirroring again into a channel in use refreshes its
    // signal fields but leaves its table texts as they were.
    for (const auto& f : fields)
        if (f.Field->empty()) *f.Field = DovCut(*f.Source, f.Width);
}

// Overwrites the signal fields of the channel whatever they held, with texts cut to the channel's
// widths. Fields that are not assigned here, such as Offset, Gain and ALM, keep the value the
// channel had, which is why BuildLogicalsConnection empties stale records first.
void MirrorLogical(TChannelRecord& channel, const TLogical& logical) {
    channel.Name = DovCut(logical.Name, kDovNameWidth);
    channel.Field = DovCut(logical.FFS, kFieldWidth);
    channel.Expressions = DovCut(logical.Expression, kExpressionWidth);
    channel.Unit = DovCut(logical.Unit, kDovUnitWidth);
    channel.Group = logical.Group;
    channel.AdrNote = DovCut(logical.Note, kDovNoteWidth);
    channel.Type = logical.Style;
    channel.IsBit = logical.IsBit ? 1 : 0;
    channel.IsString = logical.IsText ? 1 : 0;
    channel.Len = logical.Len;
    channel.Max = logical.Max;
    channel.Min = logical.Min;
    channel.HH = logical.HH;
    channel.HI = logical.HI;
    channel.LO = logical.LO;
    channel.LL = logical.LL;
    channel.Area = logical.Area;
    // Ports are unsigned in a channel, so port -1, the logical signals, is held as 4294967295 and
    // becomes -1 again when cast back to a signed 32-bit number.
    channel.jPort = static_cast<uint32_t>(logical.jPort);
    channel.jCH = logical.jCH;
    channel.jOp = logical.jOp;
    channel.jValue = logical.jValue;
    channel.vPort = static_cast<uint32_t>(logical.vPort);
    channel.vCH = logical.vCH;
    channel.tPort = static_cast<uint32_t>(logical.tPort);
    channel.tCH = logical.tCH;
    channel.Rev = static_cast<uint8_t>(logical.Reverse);
    channel.Syn = logical.Syn;
    channel.HeadS = logical.SHead;
    channel.TailS = logical.STail;
    channel.HeadM = logical.MHead;
    channel.TailM = logical.MTail;
    channel.Dec = static_cast<uint8_t>(logical.Dec);
    FillTableFields(channel, logical);
}

}  // namespace

// For number 2, channel 5 and pass 3 the text is "Hold([2:5],[-1:1],3)".
std::string DovPassExpression(int32_t number, int32_t channel, int k) {
    return "Hold([" + std::to_string(number) + ":" + std::to_string(channel) + "],[-1:1]," +
           std::to_string(k) + ")";
}

// A new record comes back without a name, so the caller has to set it, or the next search for the
// same name would add another record. Because a known name gives its old record, a second import
// refreshes the logicals instead of doubling them. Adding may resize Logicals, so references into
// it taken before the call must not be used afterwards.
int32_t FindOrAddLogical(TDovWork& work, const std::string& name) {
    for (int32_t n = 1; n <= work.LogicalCount && static_cast<size_t>(n) < work.Logicals.size(); ++n)
        if (work.Logicals[static_cast<size_t>(n)].Name == name) return n;
    return AppendWorkLogical(work);
}

// More lenient than FindOrAddLogical: case and surrounding blanks do not count. An empty name
// matches the first logical whose own name is blank.
int32_t FindLogicalByName(const TDovWork& work, const std::string& name) {
    const std::string wanted = LowerAscii(TrimText(name));
    for (int32_t n = 1; n <= work.LogicalCount && static_cast<size_t>(n) < work.Logicals.size(); ++n)
        if (LowerAscii(TrimText(work.Logicals[static_cast<size_t>(n)].Name)) == wanted) return n;
    return 0;
}

// For each group of 2 to 7 passes, finds the judge channel and writes one logical per pass that
// carries the channel's texts, limits and scaling, with the Hold expression of that pass. A group
// whose judge connection, judge channel or speed channel is not found is logged and skipped, and
// the others go on.
void CreateDovJudgeLogicals(TDovWork& work) {
    for (int g = 0; g < DovGroupCount; ++g) {
        TQDRGroup& group = DovGroups[static_cast<size_t>(g)];
        // With a single pass nothing has to be told apart, so the judge signal itself serves and
        // no logical is made.
        if (group.Pass < 2 || group.Pass > kMaxDovPass) continue;
        const int16_t conn = FindWorkConnection(work, group.JudgePort);
        const int16_t judgeCh = FindWorkChannelByName(work, group.JudgePort, group.JudgeName);
        // Stored in the shared group before the checks below, so a group that is then skipped
        // still has its SpeedChannel renewed, to 0 when the speed signal is not found.
        group.SpeedChannel = FindWorkChannelByName(work, group.SpeedPort, group.SpeedName);
        const char* name = group.Name.c_str();
        // Tested before work.connection(conn) is used, as 0 means not found and slot 0 of the
        // 1-based list is no connection.
        if (conn == 0) {
            LogDov(work, kLogicalsTag, 1600,
                   DovFormat("\"%s\".judge.\"%d\" is not found!", name, group.JudgePort));
            continue;
        }
        // For JudgePort -1 the lookup gives the number of a logical, which need not have a channel
        // yet, so the number is held against the channel count before it is used as an index.
        if (judgeCh <= 0 || judgeCh > work.connection(conn).ChannelCount) {
            LogDov(work, kLogicalsTag, 1601,
                   DovFormat("\"%s\".judge.\"%d.%s\" is not found!", name, group.JudgePort,
                             group.JudgeName.c_str()));
            continue;
        }
        if (group.SpeedChannel <= 0) {
            LogDov(work, kLogicalsTag, 1603,
                   DovFormat("\"%s\".speed.\"%d.%s\" is not found!", name, group.SpeedPort,
                             group.SpeedName.c_str()));
            continue;
        }
        const TChannelRecord source = work.connection(conn).Channels[static_cast<size_t>(judgeCh)];
        for (int k = 1; k <= group.Pass; ++k) {
            // A judge named "J" in a group of 3 passes gives "J-1", "J-2" and "J-3", the form in
            // which CreateDovPassLogical later looks for the judge of pass k.
            const std::string logicalName = source.Name + "-" + std::to_string(k);
            const int32_t i = FindOrAddLogical(work, logicalName);
            // 0 means the list is full, so the remaining passes of the group are given up.
            if (i == 0) break;
            // Taken only after FindOrAddLogical, which may have moved the records by growing the
            // list.
            TLogical& logical = work.Logicals[static_cast<size_t>(i)];
            logical.Name = logicalName;
            logical.Expression = DovPassExpression(group.JudgePort, judgeCh, k);
            logical.Note = source.AdrNote;
            logical.Unit = source.Unit;
            logical.Style = source.Type;
            logical.IsBit = source.IsBit != 0;
            logical.IsText = source.IsString != 0;
            logical.Len = static_cast<uint8_t>(source.Len);
            // The group's name takes the place of the channel's own group text, which is kept only
            // when the group has no name.
            logical.Group = group.Name.empty() ? source.Group : group.Name;
            logical.TBase = work.Configuration.BasePeriodMs;
            logical.Alarm = std::to_string(source.ALM);
            logical.HH = source.HH;
            logical.HI = source.HI;
            logical.LO = source.LO;
            logical.LL = source.LL;
            logical.Opr = CompareOpToText(source.Opr);
            logical.FFS = source.Field;
            logical.Area = static_cast<uint8_t>(group.Area);
            // The record may be one from an earlier import, so the judge, speed and target
            // references and the strip ends are cleared explicitly instead of relying on a new
            // record's defaults.
            logical.jPort = logical.vPort = logical.tPort = 0;
            logical.jCH = logical.vCH = logical.tCH = 0;
            logical.jOp = 0;
            logical.jValue = 0;
            // Even passes are marked reversed: passes 1, 2, 3, 4 give 0, 1, 0, 1.
            // CreateDovPassLogical sets Rev of its channels by the same rule.
            logical.Reverse = k % 2 == 0 ? 1 : 0;
            logical.Syn = 0;
            logical.SHead = logical.STail = logical.MHead = logical.MTail = 0;
            logical.Dec = static_cast<int8_t>(source.Dec);
            logical.DataFileNo = 0;
            logical.Offset = source.Offset;
            logical.Gain = source.Gain;
            logical.TableName = source.TableName;
            logical.TableNote = source.TableNote;
            logical.CodeA = source.CodeA;
            logical.NameA = source.NameA;
            logical.CodeB = source.CodeB;
            logical.NameB = source.NameB;
            logical.CodeC = source.CodeC;
            logical.NameC = source.NameC;
            logical.Id = source.Id;
        }
    }
}

// Finds or creates connection -1 and makes its channels 1..count follow logicals 1..count. It can
// be run again after logicals were added: the connection is reused and its signal fields are
// rewritten. Without logicals nothing is touched, not even a connection left from before.
void BuildLogicalsConnection(TDovWork& work) {
    if (work.LogicalCount <= 0) return;
    TConfiguration& configuration = work.Configuration;
    int16_t ci = FindWorkConnection(work, -1);
    if (ci == 0) {
        // Connection indexes are passed around as int16_t, so the count must not grow past what
        // that type holds.
        if (configuration.ConnectionCount >= INT16_MAX) return;
        ci = static_cast<int16_t>(++configuration.ConnectionCount);
        // Slot 0 is unused, so index ci needs a list of at least ci + 1 elements.
        if (configuration.Connections.size() <= static_cast<size_t>(ci))
            configuration.Connections.resize(static_cast<size_t>(ci) + 1);
        // The slot may be a spare one within the list, so it is emptied before use.
        configuration.Connections[static_cast<size_t>(ci)] = TConnection{};
    }
    TConnection& connection = work.connection(ci);
    // The limit of 30000 also keeps the count within int16_t for the cast to ChannelCount below.
    const int32_t count = std::min(work.LogicalCount, kMaxDovChannels);
    connection.Number = -1;
    connection.Kind = kLogicalsConnectionKind;
    connection.PeriodMs = configuration.BasePeriodMs;
    // Channels beyond the old count may hold records of an earlier use: they start empty.
    const size_t oldSize = connection.Channels.size();
    // The old count is read before it is replaced, since it separates the channels in use from the
    // leftover ones; a negative count is taken as 0.
    const auto oldCount = static_cast<size_t>(std::max<int16_t>(connection.ChannelCount, 0));
    if (connection.Channels.size() <= static_cast<size_t>(count))
        connection.Channels.resize(static_cast<size_t>(count) + 1);
    // With 3 channels in use, 10 elements and 5 logicals, elements 4 to 9 are emptied, while 1 to
    // 3 keep their table texts for MirrorLogical. Elements added by the resize are new already, so
    // the loop ends at the old size.
    for (size_t n = oldCount + 1; n < std::min(oldSize, connection.Channels.size()); ++n)
        connection.Channels[n] = TChannelRecord{};
    connection.ChannelCount = static_cast<int16_t>(count);
    for (int32_t n = 1; n <= count && static_cast<size_t>(n) < work.Logicals.size(); ++n)
        MirrorLogical(connection.Channels[static_cast<size_t>(n)], work.Logicals[static_cast<size_t>(n)]);
}

// Goes through the variables of each group and has CreateDovPassLogical find or make the channel
// of every pass. The channel numbers are not kept here, as the call is made for the records it
// adds.
void CreateDovPassLogicals(TDovWork& work) {
    for (int g = 0; g < DovGroupCount; ++g) {
        TQDRGroup& group = DovGroups[static_cast<size_t>(g)];
        // Written back to the shared group, so later users of the group also see at least one
        // pass.
        if (group.Pass <= 0) group.Pass = 1;
        if (group.Pass > kMaxDovPass) {
            LogDov(work, kLogicalsTag, 1605,
                   DovFormat("The \"%s\" pass=%d is too large!", group.Name.c_str(), group.Pass));
            continue;
        }
        for (int v = 0; v < group.VarCount; ++v) {
            const TQDRVar& var = group.Vars[static_cast<size_t>(v)];
            // For port -1 this creates the pseudo-connection when it is missing; a variable on
            // another port without a connection is skipped without a log line.
            if (FindOrAddConnectionByNumber(work, var.Port) == 0) continue;
            for (int k = 1; k <= group.Pass; ++k) CreateDovPassLogical(work, group, var, k, group.Pass);
        }
    }
}

// First looks for an existing channel, then, for port -1 only, derives a channel and a logical
// from the logical the variable names. A channel that already exists is returned as it is, without
// renewing its fields. With one pass and a mirrored logical that search normally succeeds, so new
// records arise mainly for groups of several passes.
int16_t CreateDovPassLogical(TDovWork& work, const TQDRGroup& group, const TQDRVar& var, int k,
                             int passCount) {
    const int16_t ci = FindOrAddConnectionByNumber(work, var.Port);
    if (ci == 0) return 0;
    const std::string wanted = BuildDovPassName(var.Name, k, passCount);
    {
        const TConnection& connection = work.connection(ci);
        for (int32_t ch = 1;
             ch <= connection.ChannelCount && static_cast<size_t>(ch) < connection.Channels.size(); ++ch)
            if (NormalizeSignalName(connection.Channels[static_cast<size_t>(ch)].Name) == wanted)
                return static_cast<int16_t>(ch);
    }
    // Channels of a real connection are acquired data and cannot be made up here, so for those a
    // missing name simply gives 0.
    if (var.Port != -1) return 0;
    const int32_t l = FindLogicalByName(work, var.Name);
    if (l == 0) {
        LogDov(work, kLogicalsTag, 1610, "\"" + var.Name + "\" is not found in Logicals.ini!");
        return 0;
    }
    // Both lists grow by one together, so that channel n keeps mirroring logical n.
    if (work.LogicalCount >= kMaxDovChannels || work.connection(ci).ChannelCount >= kMaxDovChannels) return 0;
    const TLogical source = work.Logicals[static_cast<size_t>(l)];
    const int16_t r = AppendWorkChannel(work, ci);
    // Stays valid to the end, because the append further down grows the logicals and not the
    // channels.
    TChannelRecord& channel = work.connection(ci).Channels[static_cast<size_t>(r)];
    channel.Name = DovCut(passCount > 1 ? source.Name + "-" + std::to_string(k) : source.Name, kDovNameWidth);
    channel.AdrNote = !var.Note.empty() ? var.Note : source.Note;
    channel.Unit = !var.Unit.empty() ? var.Unit : source.Unit;
    channel.Group = !group.Name.empty() ? group.Name : source.Group;
    // The pass number is added here even with a single pass, unlike in the name: FFS "F" becomes
    // "F_1".
    channel.Field = source.FFS + "_" + std::to_string(k);
    channel.Expressions = source.Expression;
    channel.Rev = k % 2 == 0 ? 1 : 0;
    channel.Syn = source.Syn;
    // The judge is always looked for among the logical signals, whatever port the group's judge
    // channel has, because its per-pass signals exist only there.
    channel.jPort = static_cast<uint32_t>(-1);
    // For pass 2 of 3 this finds the channel of the judge's name with "-2" at its end, as
    // CreateDovJudgeLogicals named it; 0 when there is none.
    channel.jCH = FindDovPassChannel(work, -1, group.JudgeName, k, passCount);
    channel.jOp = group.JudgeOp;
    channel.jValue = group.JudgeValue;
    channel.vPort = static_cast<uint32_t>(group.SpeedPort);
    // The zeros for pass and pass count ask for the plain name: speed and target are shared by the
    // passes and carry no suffix.
    channel.vCH = FindDovPassChannel(work, group.SpeedPort, group.SpeedName, 0, 0);
    channel.tPort = static_cast<uint32_t>(var.TargetPort);
    channel.tCH = FindDovPassChannel(work, var.TargetPort, var.TargetName, 0, 0);
    channel.Area = static_cast<uint8_t>(group.Area);
    channel.Type = source.Style;
    channel.IsBit = source.IsBit ? 1 : 0;
    channel.IsString = source.IsText ? 1 : 0;
    channel.Offset = 0;
    channel.Gain = 1;

    // n equals r only when both lists had the same length before, which BuildLogicalsConnection
    // brings about. The new logical takes its main fields from the channel, so the two agree even
    // where the name was cut.
    const int32_t n = AppendWorkLogical(work);
    TLogical& logical = work.Logicals[static_cast<size_t>(n)];
    logical.Name = channel.Name;
    logical.Expression = channel.Expressions;
    logical.Syn = channel.Syn;
    logical.Style = channel.Type;
    logical.IsBit = channel.IsBit != 0;
    logical.IsText = channel.IsString != 0;
    logical.TBase = work.Configuration.BasePeriodMs;
    return r;
}

}  // namespace qor
