#include "datasources/ViewRange.h"

#include "datasources/OnlineState.h"
#include "model/CurveModel.h"

namespace qor {

void SetViewRange(double begin, double end) {
    const TCurveDataLock lock = LockCurveData();
    ViewBeginTime = begin;
    ViewEndTime = end;
}

}  // namespace qor
