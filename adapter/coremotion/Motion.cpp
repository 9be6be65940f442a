// The Motion adapter. Every operation converts its records (one, or a Python
// list) and calls the native form of the same shape; those forwarders are
// generated from the methods table of records/motion.records.
#include "zyraApiPython/Motion.h"

namespace zyraApiPython {

Motion::Motion(CoreMotion* coreMotion) : owner_(coreMotion) {}

}  // namespace zyraApiPython
