// Member object `torque` of CoreMotion: torque commands (at once, along a ramp
// time or rate, switched from a position or velocity phase) and the torque
// limits. The list forms take a count and a Python list of that many records
// of the exact class.
#ifndef ZYRA_ADAPTER_TORQUE_H
#define ZYRA_ADAPTER_TORQUE_H

#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/TorqueRecords.h"
#include "zyraApiPython/TriggerRecords.h"

namespace zyraApiPython {

class Torque {
public:
    Torque(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/torque.records.
    ZYRA_TORQUE_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
