#include "datasources/CurveRoom.h"

#include <algorithm>
#include <string>

#include "model/CurveModel.h"
#include "model/SystemInformationKey.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kNotAddedKey = 891;         // Label 891 "%1 of the signals were not added."

// The batch that counts refusals on this thread now (the innermost one).
thread_local TCurveAddBatch* currentBatch = nullptr;

void showLimitMessage(TOwnerWindow owner, const std::string& text) {
    ShowMessageBox(owner, MessageBoxText(LangSection::Message, kSystemInformationKey), text,
                   TMessageIcon::Information);
}

}  // namespace

int CurveRoomOfArea(int area) {
    if (!IsValidArea(area)) return 0;
    const int freeSlots = kSlotsPerArea - std::clamp(AreaCurveCounts[area], 0, kSlotsPerArea);
    // Buffer indexes are handed out past the last one in use (CurveValues' length).
    const int used = static_cast<int>(std::max<size_t>(CurveValues.size(), 1)) - 1;
    const int freeBuffers = std::max(kMaxCurveBufferIndex - used, 0);
    return std::min(freeSlots, freeBuffers);
}

std::string CurveRefusalMessage(int refused) {
    std::string count = MessageBoxText(LangSection::Label, kNotAddedKey);
    if (count.empty()) count = "%1 of the signals were not added.";
    const size_t at = count.find("%1");
    if (at != std::string::npos) count.replace(at, 2, std::to_string(refused));
    return CurveLimitMessage(CurrentLang) + "\r\r" + count;
}

void RefuseCurves(TOwnerWindow owner, int count) {
    if (count <= 0) return;
    if (currentBatch != nullptr) {
        currentBatch->refused_ += count;
        return;
    }
    showLimitMessage(owner, CurveLimitMessage(CurrentLang));
}

TCurveAddBatch::TCurveAddBatch(TOwnerWindow owner) : owner_(owner), outer_(currentBatch) {
    currentBatch = this;
}

TCurveAddBatch::~TCurveAddBatch() {
    Finish();
}

void TCurveAddBatch::Finish() {
    if (finished_) return;
    finished_ = true;
    if (currentBatch == this) currentBatch = outer_;
    if (refused_ == 0) return;
    // A batch within another one (a command that another command runs) leaves the telling to the outer one.
    if (outer_ != nullptr) {
        outer_->refused_ += refused_;
        return;
    }
    showLimitMessage(owner_, CurveRefusalMessage(refused_));
}

}  // namespace qor
