// Member object `motion` of CoreMotion: moves, jogs, overrides, superimposed
// moves, stopping, pausing, resuming and waiting.
//
// The list forms take a count and a Python list of that many records of the
// exact class (Motion_PosCommand, ...): 1556 for None, 1555 for a count of 0,
// a list of another length, or an item of another class; nothing is sent then.
// Python names that differ from the operation (StartPos_Trigger, Stop_AxisSel,
// ...) are methods of their own; forms of one name are overloads. Wait blocks
// until the engine reports the axes (the condition) done, or the time-out [ms]
// passes: 65616.
#ifndef ZYRA_ADAPTER_MOTION_H
#define ZYRA_ADAPTER_MOTION_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/IntplRecords.h"
#include "zyraApiPython/MotionRecords.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/TriggerRecords.h"

namespace zyraApiPython {

class Motion {
public:
    Motion(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/motion.records.
    ZYRA_MOTION_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
