// The Torque adapter: every forwarder is generated from records/torque.records.
#include "zyraApiPython/Torque.h"

namespace zyraApiPython {

Torque::Torque(CoreMotion* coreMotion) : owner_(coreMotion) {}

}  // namespace zyraApiPython
