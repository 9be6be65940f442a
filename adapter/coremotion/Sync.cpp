// The Sync adapter. The forwarders are generated from records/sync.records;
// the two reads with out records are written here.
#include "zyraApiPython/Sync.h"

#include "zyraApi/CoreMotion.h"

namespace zyraApiPython {

namespace {

zyraApi::Sync* NativeSyncOf(CoreMotion* owner) {
    return owner && owner->Native() ? owner->Native()->sync : nullptr;
}

}  // namespace

Sync::Sync(CoreMotion* coreMotion) : owner_(coreMotion) {}

// The record comes back zero when the read fails.
int Sync::GetSyncGroup(int groupId, Sync_SyncGroup* group) {
    if (!group) return ErrorCode::ArgumentIsNull;
    *group = Sync_SyncGroup();
    zyraApi::Sync* native = NativeSyncOf(owner_);
    if (!native) return ErrorCode::DeviceIsNull;
    zyraApi::Sync::SyncGroup nativeGroup;
    int result = native->GetSyncGroup(groupId, &nativeGroup);
    group->SetData(&nativeGroup);
    return result;
}

int Sync::GetSyncGroupStatus(int groupId, Sync_SyncGroupStatus* status) {
    if (!status) return ErrorCode::ArgumentIsNull;
    *status = Sync_SyncGroupStatus();
    zyraApi::Sync* native = NativeSyncOf(owner_);
    if (!native) return ErrorCode::DeviceIsNull;
    zyraApi::Sync::SyncGroupStatus nativeStatus;
    int result = native->GetSyncGroupStatus(groupId, &nativeStatus);
    status->SetData(&nativeStatus);
    return result;
}

}  // namespace zyraApiPython
