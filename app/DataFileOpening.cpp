#include "app/DataFileOpening.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/drawing/AreaPictureCache.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "datasources/LoadProgress.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "datasources/SignalGroupHooks.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"

namespace qor {

std::string CaptionDate;
std::string AnalysisCaptionPrefix;

namespace {

TDataFileOpener& opener() {
    static TDataFileOpener current;
    return current;
}

bool OpenWithDataLayer(TOwnerWindow owner, const std::string& fileList, bool compare) {
    if (opener()) return opener()(owner, fileList, compare);
    return OpenDataFiles(owner, fileList, compare);
}

std::string Digits(int value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// Every shown slot takes the sample period of its connection in the new table; a slot whose connection
// the new files do not hold keeps the period it had (a period of 0 could not be drawn).
void RefreshSlotPeriods() {
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area) {
        for (int n = 1; n <= CountedSlots(area); ++n) {
            TCurveSlot& slot = CurveSlots[area][n];
            TConnection* connection = nullptr;
            if (GetConnectionByNumber(slot.FileRow, slot.ConnectionNumber, &connection) > 0 &&
                connection != nullptr)
                slot.SamplePeriodMs = connection->PeriodMs;
        }
    }
}

// Restores the default cursor however the road ends.
class TWaitCursor {
public:
    TWaitCursor() { CurvePanelHooksInUse().setWaitCursor(true); }
    ~TWaitCursor() { CurvePanelHooksInUse().setWaitCursor(false); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

std::string JoinFileList(const std::vector<std::string>& chosenFiles,
                         const std::vector<std::string>& listLines) {
    std::string list;
    for (const auto* names : {&chosenFiles, &listLines}) {
        for (const std::string& name : *names) list += name + ",";
    }
    if (!list.empty()) list.pop_back();
    return list;
}

std::string FormatCaptionDate(double startTime) {
    const TDateTimeParts t = DecodeDateTime(startTime);
    return "[" + Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2) + "]";
}

std::string MainWindowCaption() {
    return AnalysisCaptionPrefix + LangText(LangSection::SoftName) + CaptionDate;
}

void SetDataFileOpener(TDataFileOpener newOpener) {
    opener() = std::move(newOpener);
}

bool OpenDataFileList(TOwnerWindow owner, const std::string& fileList, int16_t mode) {
    if (fileList.empty()) return false;
    SetPlayTimerEnabled(false);  // playback stops before the view changes under it
    const TWaitCursor waitCursor;
    if (!OpenWithDataLayer(owner, fileList, mode == kOpenModeSideBySide)) return false;

    UseRealtimeClock = false;
    RealtimeDataMode = false;
    if (OpenedDataFileCount > 0 && !OpenedDataFiles.empty())
        CaptionDate = FormatCaptionDate(OpenedDataFiles[0].StartTime);
    RefreshSlotPeriods();
    RefreshSignalTrees();
    CurveLoadBusy = true;
    MonitoringOn = false;
    ViewPaused = true;
    CurvePanelHooksInUse().showTimeBase();
    ResetViewAfterOpen(owner);
    CurvePanelHooksInUse().clearDragTip();
    return true;
}

void ResetViewAfterOpen(TOwnerWindow owner) {
    ViewResetBusy = true;
    {
        const TWaitCursor waitCursor;
        // The samples are most of the work; the progress stands at the loaded share while the rest runs.
        constexpr double kLoadShare = 0.9;
        const TLoadStretch reset;
        DataBeginTime = EncodeDateTime(2099, 1, 1, 1, 1, 1, 1);
        DataEndTime = EncodeDateTime(1900, 1, 1, 1, 1, 1, 1);
        {
            const TLoadStretch loading(0, kLoadShare);
            LoadAllCurveData(owner);
        }
        for (int area = 1; area <= kAreaCount; ++area) CurvePanelHooksInUse().computeAreaTransforms(area);
        for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area) AreaCacheInvalid[area] = 1;
        CurvePanelHooksInUse().allRefresh();
    }
    ViewResetBusy = false;
    CurveLoadBusy = false;
}

bool ShowCurveClean() {
    constexpr auto kStep = std::chrono::milliseconds(10);
    constexpr int kMaxSteps = 100;
    for (int step = 0; CurveDrawBusy && step < kMaxSteps; ++step) std::this_thread::sleep_for(kStep);
    if (CurveDrawBusy) return false;

    // The read cycle and the live drawing may run on their threads meanwhile: the arrays go with the lock held.
    const TCurveDataLock lock = LockCurveData();
    ReleaseCurveSampleArrays();
    for (int area = 1; area <= kAreaCount; ++area) {
        // A freed slot keeps nothing of its curve (a later curve there must not inherit its offset).
        for (int n = 1; n <= kSlotsPerArea; ++n) CurveSlots[area][n] = TCurveSlot{};
        ResetAreaSettings(area);
        AreaCurveCounts[area] = 0;
        ResetAreaCache(area);
    }
    AreaCount = 0;
    ColumnCount = 1;
    CurvePanelHooksInUse().allRefresh();
    LogicalVarSources.clear();
    return true;
}

}  // namespace qor
