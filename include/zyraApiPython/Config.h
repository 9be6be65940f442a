// Member object `config` of CoreMotion: axis and system parameters and the
// XML parameter file.
#ifndef ZYRA_ADAPTER_CONFIG_H
#define ZYRA_ADAPTER_CONFIG_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/ConfigRecords.h"
#include "zyraApiPython/CoreMotion.h"

namespace zyraApiPython {

class Config {
public:
    Config(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/config.records.
    ZYRA_CONFIG_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
