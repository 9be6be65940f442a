// Member object `axisControl` of CoreMotion: servo on/off, alarms, command
// modes and quick reads of command and feedback values.
#ifndef ZYRA_ADAPTER_AXISCONTROL_H
#define ZYRA_ADAPTER_AXISCONTROL_H

#include "zyraApiPython/AxisControlMethods.h"
#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/CoreMotion.h"

namespace zyraApiPython {

class AxisControl {
public:
    AxisControl(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/axiscontrol.records.
    // state: 0 switches off, any other value on; GetAxisCommandMode puts the
    // mode into an intp box.
    ZYRA_AXISCONTROL_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
