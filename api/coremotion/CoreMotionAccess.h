// How the member objects of CoreMotion (and its own operations) reach the
// engine: the device check, one command of module 10, the status channel image.
#ifndef ZYRA_API_COREMOTION_COREMOTIONACCESS_H
#define ZYRA_API_COREMOTION_COREMOTIONACCESS_H

#include <cstdint>

#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "Wire.h"
#include "qxdll.h"
#include "zyraApi/CoreMotion.h"

namespace zyraApi::coremotion {

class Access {
public:
    // 0, or 301 when there is no CoreMotion or no live device.
    static int32_t Check(const CoreMotion* core) {
        return core ? core->CheckDevice() : ErrorCode::DeviceIsNull;
    }
    // One command of module 10; the result through the module's map. A null
    // or empty record is sent as none.
    static int32_t Send(CoreMotion* core, uint32_t command, const wire::Record* in,
                        wire::Record* out = nullptr);
    // The status channel image (with the one retry of a channel that is gone).
    static int32_t ReadChannel(CoreMotion* core, const uint8_t** image);
    // The device id as the library reports it (-1 when it does not say).
    static int32_t DeviceId(CoreMotion* core);
    static ZYRAApi* Device(CoreMotion* core) { return core->device_; }

    // An axis-list command (258 bytes) with the given axes.
    static int32_t SendAxisList(CoreMotion* core, uint32_t command, const int32_t* axes,
                                int32_t count);
};

// The checks of a selection sent as an axis list (the axes themselves are the
// engine's to judge): null 1556; a count outside 1..128 (with allowEmpty: a
// count above 128 taken as unsigned) 1548; an axis that does not fit the
// 16-bit wire field 1555.
inline int32_t CheckAxisList(const AxisSelection* axes, bool allowEmpty = false) {
    if (!axes) return ErrorCode::ArgumentIsNull;
    if (allowEmpty ? static_cast<uint32_t>(axes->axisCount) > constants::maxAxes
                   : axes->axisCount < 1 || axes->axisCount > constants::maxAxes)
        return ErrorCode::AxisCountOutOfRange;
    for (int32_t i = 0; i < axes->axisCount; ++i)
        if (!FitsWireAxis(axes->axis[i])) return ErrorCode::ArgumentOutOfRange;
    return 0;
}

}  // namespace zyraApi::coremotion

#endif
