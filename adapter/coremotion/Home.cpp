// The Home adapter. The forwarders are generated from records/home.records;
// GetHomeData, with its out record, is written here.
#include "zyraApiPython/Home.h"

#include <memory>

#include "zyraApi/CoreMotion.h"

namespace zyraApiPython {

Home::Home(CoreMotion* coreMotion) : owner_(coreMotion) {}

// data comes back zero when the read fails.
int Home::GetHomeData(Home_HomeData* data) {
    if (!data) return ErrorCode::ArgumentIsNull;
    *data = Home_HomeData();
    zyraApi::Home* native = owner_ && owner_->Native() ? owner_->Native()->home : nullptr;
    if (!native) return ErrorCode::DeviceIsNull;
    auto nativeData = std::make_unique<zyraApi::Home::HomeData>();
    int result = native->GetHomeData(nativeData.get());
    data->SetData(nativeData.get());
    return result;
}

}  // namespace zyraApiPython
