// Synchronisation of slave axes to master axes: master/slave and combined
// couplings, phase and gear-ratio changes along a profile, dissolving a
// coupling, and the engine's sync groups. Member object `sync` of CoreMotion.
//
// The engine does all following; these operations send one command each.
// Axis and group numbers are the engine's to judge, except that an axis of a
// 16-bit wire field must fit it (0..65535; the group's axes -32768..65535,
// read back sign-extended), or it would arrive as another axis.
#ifndef ZYRA_NATIVE_SYNC_H
#define ZYRA_NATIVE_SYNC_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotionEnums.h"
#include "zyraApi/Profile.h"

namespace zyraApi {

class CoreMotion;

class Sync {
public:
    using SyncGroupStartupType = Sync_SyncGroupStartupType;
    static constexpr int kMaxSyncGroupSlaves = 127;

    struct SyncOptions {
        bool useMasterFeedback = false;  // follow the master's feedback, not its command
    };
    struct SyncCombineOptions {
        bool useMaster1Feedback = false;
        bool useMaster2Feedback = false;
    };
    struct SyncGroup {
        int32_t masterAxis = 0;
        int32_t slaveAxisCount = 0;
        int32_t slaveAxis[kMaxSyncGroupSlaves] = {};
        bool servoOnOffSynchronization = false;
        SyncGroupStartupType::T startupType = SyncGroupStartupType::Normal;
        uint32_t gantryLoopCycleRatio = 0;
        double maxCatchUpDistance = 0;
        double catchUpVelocity = 0;
        double catchUpAcc = 0;
        double syncErrorTolerance = 0;
        bool useMasterFeedback = false;
    };
    struct SyncGroupStatus {
        uint8_t enabled = 0;
        uint8_t homeDone = 0;
        uint8_t catchUpError = 0;
        uint8_t syncError = 0;
        uint8_t axisError = 0;
        uint8_t interruptError = 0;
    };

    explicit Sync(CoreMotion* core) : core_(core) {}
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    bool IsDeviceValid();

    // options may be null: every flag 0.
    int32_t SetSyncMasterSlave(int32_t masterAxis, int32_t slaveAxis,
                               const SyncOptions* options = nullptr);
    int32_t SetSyncCombine(int32_t masterAxis1, int32_t masterAxis2, int32_t slaveAxis,
                           const SyncCombineOptions* options = nullptr);
    // The phase of the slave against its master becomes phase (absolute), or
    // grows by phase (relative), along the profile.
    int32_t SetAbsoluteSyncPhase(int32_t axis, double phase, const Profile* profile);
    int32_t AddRelativeSyncPhase(int32_t axis, double phase, const Profile* profile);
    int32_t SetSyncGearRatio(int32_t slaveAxis, double gearRatio, const Profile* profile);
    int32_t SetSyncGearRatio(int32_t masterAxis, int32_t slaveAxis, double gearRatio,
                             const Profile* profile);
    int32_t SyncToJog(int32_t axis);
    int32_t SyncToJog(int32_t axis, const Profile* profile);
    int32_t ResolveSync(int32_t axis);

    int32_t SetSyncGroup(int32_t groupId, const SyncGroup* group);
    // On failure group is left as it was.
    int32_t GetSyncGroup(int32_t groupId, SyncGroup* group);
    // masterFlag: non-zero joins the axis as the group's master, 0 as a slave.
    int32_t AddAxisToSyncGroup(int32_t groupId, int32_t axis, uint32_t masterFlag);
    int32_t RemoveAxisFromSyncGroup(int32_t groupId, int32_t axis);
    // enable: 0 disables the group, any other value enables it.
    int32_t EnableSyncGroup(int32_t groupId, uint32_t enable);
    // On failure status is left as it was.
    int32_t GetSyncGroupStatus(int32_t groupId, SyncGroupStatus* status);
    int32_t ClearSyncGroupError(int32_t groupId);

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif
