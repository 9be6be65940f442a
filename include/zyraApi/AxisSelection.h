// The axis set of the selection forms of the motion commands.
#ifndef ZYRA_NATIVE_AXISSELECTION_H
#define ZYRA_NATIVE_AXISSELECTION_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"

namespace zyraApi {

struct AxisSelection {
    int32_t axisCount = 0;                    // entries of axis in use
    int32_t axis[constants::maxAxes] = {};    // axis numbers 0..127
};

}  // namespace zyraApi

#endif
