/*
 * Carries the settings in DovGroups over to the channels of the import's working configuration, in
 * four phases whose order matters. Groups without several passes write into their raw channels
 * first; groups of several passes then copy raw channels into pass channels, each with a logical
 * signal. The reference check follows because both phases write references. Last, the System.ini
 * signals are looked up, which stores the found connection and channel in those global tables. A
 * failed lookup is skipped or logged and the loops go on, so one bad variable does not stop the
 * import.
 */
#include "formula/dov/DovConfigCheck.h"

#include <algorithm>

#include "formula/dov/DovConfig.h"
#include "formula/dov/DovLogicals.h"
#include "model/SystemSettings.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr const char* kCheckTag = "SysUtil.DOVConfigCheck";
constexpr int kMaxCheckedPass = 7;
constexpr size_t kCheckFieldWidth = 45;
constexpr size_t kCheckIdWidth = 10;

// Gain decides first: offset 5 with gain 0 counts as no scaling, so the channel keeps its own,
// while offset 5 with gain 1 replaces both values.
bool ScalingGiven(const TQDRVar& var) {
    return !((var.Offset == 0 && var.Gain == 1) || var.Gain == 0);
}

void ApplyScaling(TChannelRecord& channel, const TQDRVar& var) {
    if (!ScalingGiven(var)) return;
    channel.Offset = var.Offset;
    channel.Gain = var.Gain;
}

// Fills the database fields that are still empty from the variable.
void FillVarTableFields(TChannelRecord& channel, const TQDRVar& var, bool withId) {
    // Pairs each channel field with its source and its greatest length. The fields are held as
    // pointers, so that the loop can recognise Id by its address.
    const struct {
        std::string* Field;
        const std::string* Source;
        size_t Width;
    } fields[] = {{&channel.TableName, &var.TableName, 128}, {&channel.TableNote, &var.TableNote, 120},
                  {&channel.CodeA, &var.CodeA, 15},          {&channel.NameA, &var.NameA, 50},
                  {&channel.CodeB, &var.CodeB, 15},          {&channel.NameB, &var.NameB, 50},
                  {&channel.CodeC, &var.CodeC, 15},          {&channel.NameC, &var.NameC, 80},
                  {&channel.Id, &var.Id, kCheckIdWidth}};
    for (const auto& f : fields) {
        if (!withId && f.Field == &channel.Id) continue;
        // A field that already has text is left alone, so with several sources the first one
        // called wins.
        if (f.Field->empty()) *f.Field = f.Source->substr(0, f.Width);
    }
}

// Overwrites the channel's references whether or not they were set; only the unit survives, when
// the variable names none. The judge, speed and target channels must have been looked up before
// the call, as they are copied from the group and the variable. The judge port is a parameter
// because pass channels are judged by a signal of connection -1 instead of the group's own port.
void SetReferences(TChannelRecord& channel, const TQDRGroup& group, const TQDRVar& var, int32_t judgePort) {
    channel.Group = group.Name;
    channel.GFlag = static_cast<uint16_t>(var.GFlag);
    channel.Area = static_cast<uint8_t>(group.Area);
    // Port -1 is stored as 4294967295; ReferenceInvalid casts it back before the lookup.
    channel.jPort = static_cast<uint32_t>(judgePort);
    channel.jCH = group.JudgeChannel;
    channel.jOp = group.JudgeOp;
    channel.jValue = group.JudgeValue;
    channel.vPort = static_cast<uint32_t>(group.SpeedPort);
    channel.vCH = group.SpeedChannel;
    channel.tPort = static_cast<uint32_t>(var.TargetPort);
    channel.tCH = var.TargetChannel;
    if (!var.Unit.empty()) channel.Unit = var.Unit;
}

// Phase 1: groups of at most one pass put the DOV attributes into the raw channels themselves.
void CheckSinglePassGroup(TDovWork& work, TQDRGroup& group) {
    // Looked up once for the group and kept in it, since SetReferences copies both results into
    // each variable's channel.
    group.JudgeChannel = FindDovPassChannel(work, group.JudgePort, group.JudgeName, 0, 0);
    group.SpeedChannel = FindDovPassChannel(work, group.SpeedPort, group.SpeedName, 0, 0);
    for (int v = 0; v < group.VarCount; ++v) {
        TQDRVar& var = group.Vars[static_cast<size_t>(v)];
        const int16_t ci = FindWorkConnection(work, var.Port);
        // A variable whose connection is unknown is passed over without a log line here;
        // CheckMultiPassGroup logs that case as 1625.
        if (ci == 0) continue;
        const int16_t ch = FindWorkChannelByName(work, var.Port, var.Name);
        // Index 0 means not found, as slots count from 1. A slot beyond ChannelCount is treated
        // the same way.
        if (ch == 0 || ch > work.connection(ci).ChannelCount) {
            LogDov(work, kCheckTag, 1620,
                   DovFormat("\"%s\".raw.\"%d.%s\" is not found in .dat file!", group.Name.c_str(), var.Port,
                             var.Name.c_str()));
            continue;
        }
        var.TargetChannel = FindDovPassChannel(work, var.TargetPort, var.TargetName, 0, 0);
        TChannelRecord& channel = work.connection(ci).Channels[static_cast<size_t>(ch)];
        SetReferences(channel, group, var, group.JudgePort);
        channel.HH = channel.HI = channel.LO = channel.LL = 0;
        // Marks the channel as belonging to no pass; CheckMultiPassGroup writes the pass number 1
        // to 7 here instead.
        channel.I = 0;
        FillVarTableFields(channel, var, true);
        if (channel.AdrNote.empty())
            channel.AdrNote = var.Note;
        else if (!var.Note.empty())
            channel.AdrNote = AppendDovNote(channel.AdrNote, var.Note);
        ApplyScaling(channel, var);
    }
}

// Builds the channel of pass k from its raw channel. With k = 2, a raw name "Temp" and field "F1"
// become "Temp-2" and "F1_2". The scaling is copied from the raw channel, so the variable's
// scaling must have been applied there before.
void FillNewPassChannel(TChannelRecord& channel, const TChannelRecord& raw, const TQDRVar& var, int32_t rawCh,
                        int k) {
    channel.Name = (raw.Name + "-" + std::to_string(k)).substr(0, kDovNameWidth);
    channel.AdrNote = raw.AdrNote;
    channel.Unit = raw.Unit;
    channel.Offset = raw.Offset;
    channel.Gain = raw.Gain;
    channel.Field = (raw.Field + "_" + std::to_string(k)).substr(0, kCheckFieldWidth);
    channel.Expressions = DovPassExpression(var.Port, rawCh, k);
    // Set on even passes only: passes 1, 2, 3 give 0, 1, 0.
    channel.Rev = k % 2 == 0 ? 1 : 0;
    channel.Type = raw.Type;
    channel.IsBit = raw.IsBit;
    channel.IsString = raw.IsString;
    channel.HH = channel.HI = channel.LO = channel.LL = 0;
    // The raw channel's database fields go through a temporary variable, so that
    // FillVarTableFields applies the same widths to them. They are filled before those of the
    // variable, which therefore only close the gaps.
    TQDRVar fromRaw;
    fromRaw.TableName = raw.TableName;
    fromRaw.TableNote = raw.TableNote;
    fromRaw.CodeA = raw.CodeA;
    fromRaw.NameA = raw.NameA;
    fromRaw.CodeB = raw.CodeB;
    fromRaw.NameB = raw.NameB;
    fromRaw.CodeC = raw.CodeC;
    fromRaw.NameC = raw.NameC;
    FillVarTableFields(channel, fromRaw, false);
    FillVarTableFields(channel, var, false);
    // The Id gets the pass number so that the passes differ: raw Id "A1" gives "A12" for pass 2.
    // The variable's Id is used only when the raw channel has none, and the result is cut to 10
    // characters.
    if (channel.Id.empty() && !raw.Id.empty()) channel.Id = raw.Id + std::to_string(k);
    if (channel.Id.empty() && !var.Id.empty()) channel.Id = var.Id + std::to_string(k);
    channel.Id = channel.Id.substr(0, kCheckIdWidth);
}

// Phase 2: groups of 2 to 7 passes get pass channels of their raw variables in the pseudo-connection.
void CheckMultiPassGroup(TDovWork& work, TQDRGroup& group) {
    // The speed signal is the same for all passes and is looked up once; the judge signal is
    // looked up for each pass below.
    group.SpeedChannel = FindDovPassChannel(work, group.SpeedPort, group.SpeedName, 0, 0);
    for (int v = 0; v < group.VarCount; ++v) {
        TQDRVar& var = group.Vars[static_cast<size_t>(v)];
        // Port -1 names a logical signal, which has no raw channel to make passes from.
        if (var.Port == -1) continue;
        const int16_t ci = FindWorkConnection(work, var.Port);
        if (ci == 0) {
            LogDov(work, kCheckTag, 1625,
                   DovFormat("\"%s\".raw.\"%d\" is not found in .dat file!", group.Name.c_str(), var.Port));
            continue;
        }
        const int16_t rawCh = FindWorkChannelByName(work, var.Port, var.Name);
        if (rawCh == 0 || rawCh > work.connection(ci).ChannelCount) {
            LogDov(work, kCheckTag, 1626,
                   DovFormat("\"%s\".raw.\"%d.%s\" is not found in .dat file!", group.Name.c_str(), var.Port,
                             var.Name.c_str()));
            continue;
        }
        // Has to come before the pass loop: FillNewPassChannel copies offset and gain from this
        // raw channel.
        ApplyScaling(work.connection(ci).Channels[static_cast<size_t>(rawCh)], var);
        var.TargetChannel = FindDovPassChannel(work, var.TargetPort, var.TargetName, 0, 0);
        for (int k = 1; k <= group.Pass; ++k) {
            // This may add the connection, so the code below reaches channels by index each time
            // and holds no reference across the call.
            const int16_t lc = FindOrAddConnectionByNumber(work, -1);
            if (lc == 0) continue;
            // A pass channel that already exists is reused: it keeps its name, expression and
            // database fields, and only the pass number, references, unit and note are touched
            // below.
            int16_t pch = FindDovPassChannel(work, -1, var.Name, k, group.Pass);
            // The group's judge channel changes with each pass and is read by SetReferences
            // further down. With Pass 3 it is looked up for passes 1, 2 and 3 and ends holding the
            // result for pass 3.
            group.JudgeChannel = FindDovPassChannel(work, -1, group.JudgeName, k, group.Pass);
            if (pch == 0) {
                // The channel and its logical signal are added together, so that both stay numbered alike.
                if (work.LogicalCount >= kMaxDovChannels) continue;
                pch = AppendWorkChannel(work, lc);
                if (pch == 0) continue;
                const TChannelRecord raw = work.connection(ci).Channels[static_cast<size_t>(rawCh)];
                TChannelRecord& made = work.connection(lc).Channels[static_cast<size_t>(pch)];
                FillNewPassChannel(made, raw, var, rawCh, k);
                // The logical signal takes its name, expression and type from the finished
                // channel, so FillNewPassChannel must have run.
                const int32_t n = AppendWorkLogical(work);
                TLogical& logical = work.Logicals[static_cast<size_t>(n)];
                logical.Name = made.Name;
                logical.Expression = made.Expressions;
                logical.Syn = made.Syn;
                logical.Style = made.Type;
                logical.IsBit = made.IsBit != 0;
                logical.IsText = made.IsString != 0;
                logical.TBase = work.Configuration.BasePeriodMs;
            }
            TChannelRecord& channel = work.connection(lc).Channels[static_cast<size_t>(pch)];
            channel.I = static_cast<uint8_t>(k);
            // Passing -1 matches the judge lookup above, which searched connection -1; the group's
            // own JudgePort would not fit that channel number.
            SetReferences(channel, group, var, -1);
            if (!var.Note.empty()) channel.AdrNote = AppendDovNote(channel.AdrNote, var.Note);
        }
    }
}

// Clears a reference whose connection or channel does not exist; true when it was cleared.
bool ReferenceInvalid(const TDovWork& work, uint32_t port, int16_t channel) {
    // Only tests; CheckReferences does the clearing. Comparing as unsigned also catches negative
    // channels: -1 becomes 65535 and lies beyond any count up to 65534.
    const int16_t ci = FindWorkConnection(work, static_cast<int32_t>(port));
    return ci == 0 ||
           static_cast<uint16_t>(channel) >
               static_cast<uint16_t>(work.Configuration.Connections[static_cast<size_t>(ci)].ChannelCount);
}

// Phase 3: the judge, velocity and target references of every channel.
void CheckReferences(TDovWork& work) {
    bool anyArea = false;
    TConfiguration& configuration = work.Configuration;
    // Connections and channels count from 1. Both the stored count and the vector's size limit the
    // loops, so a count larger than the table does not read past its end.
    for (int32_t ci = 1;
         ci <= configuration.ConnectionCount && static_cast<size_t>(ci) < configuration.Connections.size();
         ++ci) {
        TConnection& connection = work.connection(ci);
        for (int32_t n = 1;
             n <= connection.ChannelCount && static_cast<size_t>(n) < connection.Channels.size(); ++n) {
            TChannelRecord& ch = connection.Channels[static_cast<size_t>(n)];
            // One channel with an area above 0 anywhere in the configuration is enough to keep the
            // message at the end from being logged.
            if (static_cast<int8_t>(ch.Area) > 0) anyArea = true;
            // Builds the text shared by the three messages. It is called before the reference is
            // cleared, so the log shows the port and channel that failed.
            const auto head = [&](const char* what, uint32_t port, int16_t channel) {
                return DovFormat("Port=%d Tag=%d CH=%d %sPort=%d or %sCH=%d is not existing!",
                                 connection.Number, ci, n, what, static_cast<int32_t>(port), what, channel);
            };
            // Channel 0 means that no judge is set, which is not an error and is not logged.
            if (ch.jCH != 0 && ReferenceInvalid(work, ch.jPort, ch.jCH)) {
                LogDov(work, kCheckTag, 1622, head("judge", ch.jPort, ch.jCH));
                ch.jPort = 0;
                ch.jCH = 0;
            }
            if (ch.vCH != 0 && ReferenceInvalid(work, ch.vPort, ch.vCH)) {
                LogDov(work, kCheckTag, 1623, head("velocity", ch.vPort, ch.vCH));
                ch.vPort = 0;
                ch.vCH = 0;
            }
            if (ch.tCH != 0 && ReferenceInvalid(work, ch.tPort, ch.tCH)) {
                LogDov(work, kCheckTag, 1624,
                       head("target", ch.tPort, ch.tCH) +
                           DovFormat(" \"%s\" \"%s\"", ch.Name.c_str(), ch.AdrNote.c_str()));
                ch.tPort = 0;
                ch.tCH = 0;
            }
            // Without a judge channel the speed and target references are dropped too, with no
            // further log line. This also follows from the clearing above: a channel with a bad
            // judge and a good speed signal logs 1622 and ends with all three references at 0.
            if (ch.jCH == 0) {
                ch.jPort = ch.vPort = ch.tPort = 0;
                ch.vCH = ch.tCH = 0;
            }
        }
    }
    if (!anyArea) LogDov(work, kCheckTag, 1625, "The production completion signal is not existing!");
}

// Resolves a System.ini DOV signal against the import's configuration; true when it is valid.
bool ResolveSignal(const TDovWork& work, TQDR_Var& signal) {
    // Both results are stored in the signal even when it proves invalid, so Channel can be above 0
    // while ConnectionIndex is 0.
    signal.ConnectionIndex = FindWorkConnection(work, signal.ConnectionNumber);
    signal.Channel = FindWorkChannelByName(work, signal.ConnectionNumber, signal.Name);
    return signal.ConnectionIndex != 0 && signal.Channel > 0 &&
           signal.Channel <=
               work.Configuration.Connections[static_cast<size_t>(signal.ConnectionIndex)].ChannelCount;
}

// A signal looked up only when its name names a channel: logged when it is then not valid.
void CheckNamedSignal(const TDovWork& work, TQDR_Var& signal, int32_t code, const std::string& text) {
    signal.Channel = FindWorkChannelByName(work, signal.ConnectionNumber, signal.Name);
    // A name that matches no channel ends the check silently and leaves ConnectionIndex as it was.
    if (signal.Channel <= 0) return;
    signal.ConnectionIndex = FindWorkConnection(work, signal.ConnectionNumber);
    const bool valid =
        signal.ConnectionIndex != 0 &&
        signal.Channel <=
            work.Configuration.Connections[static_cast<size_t>(signal.ConnectionIndex)].ChannelCount;
    if (!valid)
        LogDov(work, kCheckTag, code,
               text + DovFormat(" Port=%d, CH=%d.", signal.ConnectionNumber, signal.Channel));
}

// An entry needs a valid judge and at least one coil signal whose name was found. All coils and
// the judge are looked up even after the outcome is clear, because ResolveSignal also stores their
// indexes.
bool EntryUsable(const TDovWork& work, TQDR_JudgeCoilId& entry) {
    bool anyCoil = false;
    for (TQDR_Var& coil : entry.CoilIds) {
        ResolveSignal(work, coil);
        anyCoil = anyCoil || coil.Channel > 0;
    }
    const bool judge = ResolveSignal(work, entry.Judge);
    return anyCoil && judge;
}

// Phase 4: the DOV signals of System.ini.
void CheckSystemSignals(const TDovWork& work, const std::string& fileName) {
    const auto allUnusable = [&](std::array<TQDR_JudgeCoilId, 4>& entries) {
        bool unusable = true;
        // EntryUsable stands left of the && on purpose: the other way round, the first usable
        // entry would leave the signals of later entries unresolved.
        for (TQDR_JudgeCoilId& entry : entries) unusable = !EntryUsable(work, entry) && unusable;
        return unusable;
    };
    // Logged only when all four entries fail; a single usable one is enough.
    if (allUnusable(DOV_Begin)) LogDov(work, kCheckTag, 1627, "DOV_Begin is wrong! " + ShownFileName(fileName));
    if (allUnusable(DOV_End)) LogDov(work, kCheckTag, 1628, "DOV_End is wrong! " + ShownFileName(fileName));
    for (int n = 0; n < 3; ++n)
        CheckNamedSignal(work, DOVFilename.ProductIdParts[static_cast<size_t>(n)], 1629,
                         DovFormat("DOV_Filename.CoilId[%d] is wrong!", n));
    for (int n = 0; n < 4; ++n)
        CheckNamedSignal(work, DOVFilename.SpecParts[static_cast<size_t>(n)], 1630,
                         DovFormat("DOV_Filename.Spec[%d] is wrong!", n));
    CheckNamedSignal(work, DOV_Reverse.Judge, 1631, "DOV_Reverse.Judge is wrong!");
    for (int n = 0; n < 3; ++n)
        CheckNamedSignal(work, DOV_Reverse.CoilIds[static_cast<size_t>(n)], 1632,
                         DovFormat("DOV_Reverse.CoilId[%d] is wrong!", n));
    // Covers the 32 area numbers 0 to 31 that a group may name, with three signals each.
    for (int n = 0; n < 32; ++n)
        for (int m = 0; m < 3; ++m)
            CheckNamedSignal(work, DOV_Area[static_cast<size_t>(n)].ProductIdParts[static_cast<size_t>(m)],
                             1633, DovFormat("DOV_Area[%d].CoilId[%d] is wrong!", n, m));
}

}  // namespace

void DOVConfigCheck(TDovWork& work, const std::string& fileName) {
    // This loop finishes for all groups before the next starts, so pass channels copy raw channels
    // that already carry the notes, scaling and database fields written here.
    for (int g = 0; g < DovGroupCount; ++g)
        if (DovGroups[static_cast<size_t>(g)].Pass <= 1)
            CheckSinglePassGroup(work, DovGroups[static_cast<size_t>(g)]);
    for (int g = 0; g < DovGroupCount; ++g) {
        TQDRGroup& group = DovGroups[static_cast<size_t>(g)];
        // A pass count above 7, refused but kept by the reader, fits neither loop: a group with
        // Pass 9 gets no attributes at all.
        if (group.Pass >= 2 && group.Pass <= kMaxCheckedPass) CheckMultiPassGroup(work, group);
    }
    CheckReferences(work);
    CheckSystemSignals(work, fileName);
}

}  // namespace qor
