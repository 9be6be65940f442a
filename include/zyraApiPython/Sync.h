// Member object `sync` of CoreMotion: couplings of slave axes to masters, phase
// and gear-ratio changes along a profile, and the engine's sync groups. A
// flag (enable, master flag, the group flags) goes out as 1 when it is not 0.
#ifndef ZYRA_ADAPTER_SYNC_H
#define ZYRA_ADAPTER_SYNC_H

#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/ProfileRecord.h"
#include "zyraApiPython/SyncRecords.h"

namespace zyraApiPython {

class Sync {
public:
    Sync(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/sync.records.
    ZYRA_SYNC_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
