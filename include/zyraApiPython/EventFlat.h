// Adapter-side only (not read by SWIG): the multi-axis start of a module-10
// event action with its per-axis profiles as arrays of fields, the shape
// Python sees (BaseCoreMotionEventOutputFunctionArguments_StartMultiple).
// The native record holds one profile record per axis; Events.cpp converts.
#ifndef ZYRA_ADAPTER_EVENTFLAT_H
#define ZYRA_ADAPTER_EVENTFLAT_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"

namespace zyraApiPython {

struct StartMultipleFlat {
    static constexpr int kAxes = 8;  // constants::maxEventInterpolationAxes
    uint32_t axisCount;
    uint32_t axis[kAxes];
    double target[kAxes];
    zyraApi::ProfileType::T type[kAxes];
    double velocity[kAxes], acc[kAxes], dec[kAxes], jerkAcc[kAxes], jerkDec[kAxes],
        jerkAccRatio[kAxes], jerkDecRatio[kAxes], accTime[kAxes], decTime[kAxes],
        startingVelocity[kAxes], endVelocity[kAxes], secondVelocity[kAxes];
};

}  // namespace zyraApiPython

#endif
