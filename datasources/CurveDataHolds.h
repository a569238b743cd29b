#pragma once
// An optional trace of how long each phase of the online work holds the curve data lock (OnlineState.h):
// with QOR_CURVE_DATA_TRACE set in the environment, every phase marked by a TCurveDataHold counts its holds,
// their sum and the longest, and CurveDataHoldReport() lists them. Without it a mark costs one load of a
// flag. Phases may nest (the ring copy holds the lock around the read cycle): each counts its own scope.
#include <string>

namespace qor {

class TCurveDataHold {
public:
    // `phase` names the work; a string literal (kept by address).
    explicit TCurveDataHold(const char* phase);
    ~TCurveDataHold();
    TCurveDataHold(const TCurveDataHold&) = delete;
    TCurveDataHold& operator=(const TCurveDataHold&) = delete;

private:
    const char* phase_;
    long long startNs_ = 0;
    long long startCpuNs_ = 0;
};

bool CurveDataHoldsTraced();
// One line per phase: holds, their mean and longest wall-clock time, the longest of the holding thread's own
// CPU time (a hold far longer than its CPU time waited for a core), and how many held 50 ms or more.
std::string CurveDataHoldReport();

}  // namespace qor
