#pragma once
// Derived series of an area: smoothing (PT1), derivation (DT1), smoothing and derivation (PDT1),
// acceleration, the integral of the first curve and the energy chart. Each routine writes, per curve
// buffer, the series the time drawings show in place of the samples while the area is in that mode
// (DerivedCurveValues). All arithmetic of the series is in single precision.
//
// The area's three mode parameters carry the time constant T1 (ms; also the integral factor K), the
// derivative action time TD (ms) and the proportional gain KP.

namespace qor {

// The filter, acceleration and integral series are sized to hold at least OnlineTimeSpan (the statistics
// settings' online window, datasources/OnlineState.h), so that online refreshes do not reallocate.

void ComputeFilterCurves(int area);  // PT1, DT1 or PDT1 of every curve; nothing unless one flag is set
void ComputeAcceleration(int area);  // difference quotient per ms of every number curve
void ComputeIntegral(int area);      // running integral of the first curve, the others copied
void ComputeEnergyChart(int area);   // cycle energy of every curve against the first
// The four above, then the area transforms: what a load, a zoom and the online refresh recompute.
void ComputeDerivedSeriesAndTransforms(int area);

}  // namespace qor
