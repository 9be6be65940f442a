// The Velocity adapter: every forwarder is generated from records/velocity.records.
#include "zyraApiPython/Velocity.h"

namespace zyraApiPython {

Velocity::Velocity(CoreMotion* coreMotion) : owner_(coreMotion) {}

}  // namespace zyraApiPython
