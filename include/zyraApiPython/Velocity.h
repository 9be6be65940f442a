// Member object `velocity` of CoreMotion: velocity moves (endless, timed,
// switched from a position or torque phase), overrides, stops and the maximum
// motor speed. The list forms take a count and a Python list of that many
// records of the exact class.
#ifndef ZYRA_ADAPTER_VELOCITY_H
#define ZYRA_ADAPTER_VELOCITY_H

#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/TriggerRecords.h"
#include "zyraApiPython/VelocityRecords.h"

namespace zyraApiPython {

class Velocity {
public:
    Velocity(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/velocity.records.
    ZYRA_VELOCITY_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
