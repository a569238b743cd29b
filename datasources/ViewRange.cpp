/*
 * Both ends are set or copied under one hold of the lock; the returned window is a copy that later
 * moves don't change.
 */
#include "datasources/ViewRange.h"

#include "datasources/OnlineState.h"
#include "model/CurveModel.h"

namespace qor {

void SetViewRange(double begin, double end) {
    const TCurveDataLock lock = LockCurveData();
    ViewBeginTime = begin;
    ViewEndTime = end;
}

TViewWindow ViewRangeNow() {
    const TCurveDataLock lock = LockCurveData();
    return {ViewBeginTime, ViewEndTime};
}

}  // namespace qor
