#pragma once
// The curve panel's side of the data layer's panel hooks (datasources/PanelHooks.h): what loading, the
// online cycle and the command endpoints ask of the panel, forwarded to the panel window. Operations that
// belong to parts built later (the analysis templates) keep the do-nothing behaviour of the base class until
// those parts replace this object.
#include <atomic>
#include <memory>

#include "curves/PanelWindow.h"
#include "datasources/PanelHooks.h"

namespace qor {

class TPanelDataHooks : public CurvePanelHooks {
public:
    explicit TPanelDataHooks(TPanelWindow& panel) : panel_(panel) {}

    void allRefresh() override;
    void cursorStatistics() override;
    void fillStatGrid() override;
    void drawAreaCaption(int area) override;
    void composeView(bool toNavigator) override;
    void clearDragTip() override;
    void showTimeBase() override;
    void setWaitCursor(bool waiting) override;
    void selectArea(int area) override;
    void computeAreaTransforms(int area) override;
    void startOnline() override;
    // Slides and draws the live view on the calling thread, then hands the statistics, captions and the
    // composition to the panel's thread (one pending hand-over at a time).
    void refreshOnline() override;

private:
    // Runs the call at once on the panel's thread, or queues it there from another thread.
    template <typename F>
    void onPanelThread(F call);

    TPanelWindow& panel_;
    int waitCursors_ = 0;  // hourglasses set and not yet taken back
    // An online refresh's hand-over to the panel's thread is queued and not yet run. Kept with these hooks:
    // a hand-over still queued when its panel is destroyed is dropped unrun, and must not keep the next
    // panel from ever drawing live data. Shared with the queued call, which may outlive these hooks (the
    // panel frees its drawing and makes new hooks while it lives).
    std::shared_ptr<std::atomic<bool>> onlineFinishPending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace qor
