// Member object `home` of CoreMotion: homing sequences, direct setting of the
// command and feedback positions, and the data latched during homing.
#ifndef ZYRA_ADAPTER_HOME_H
#define ZYRA_ADAPTER_HOME_H

#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/HomeRecords.h"

namespace zyraApiPython {

class Home {
public:
    Home(CoreMotion* coreMotion);

    // The operations, from the methods table of adapter/coremotion/records/home.records.
    ZYRA_HOME_METHODS()

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif
