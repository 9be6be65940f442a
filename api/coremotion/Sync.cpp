// Sync: master/slave and combined couplings (11, 12), phase and gear-ratio
// changes (13..15), jog and resolve (16..18) and the sync groups (19..25).
#include "zyraApi/Sync.h"

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "MemberCommands.h"

namespace zyraApi {

using namespace coremotion;

namespace {

using S = Sync;

// The kind is written into the position entry by PutPosEntry. SetAbsoluteSyncPhase sends 0 and
// AddRelativeSyncPhase sends 1.
constexpr uint32_t kAbsolutePhase = 0;  // position-entry kinds, as for moves
constexpr uint32_t kRelativePhase = 1;

// Layout of the sync group record: the master axis is at 0, the slave count at 2, and 16-bit slave
// slots start at 4. The scalar fields run from byte 258 to byte 304.
constexpr size_t kSyncGroupWireSize = 312;
constexpr size_t kSlaveAxesAt = 4;
// The gear-ratio request is a ratio double at 0, followed by a jog entry at 8. An optional master
// axis is appended at 168, giving 172 bytes.
constexpr size_t kGearRatioSize = 8 + kJogEntrySize;  // 168

// An axis of a group record: 16 bits, read back sign-extended, so both
// -32768..-1 and 0..65535 arrive as sent.
bool FitsGroupAxis(int32_t axis) { return axis >= -0x8000 && axis <= 0xFFFF; }

// Every value other than CatchUp, including Normal, is sent as 0.
uint32_t WireStartupType(S::SyncGroupStartupType::T type) {
    return type == S::SyncGroupStartupType::CatchUp ? 1 : 0;
}

// at is the byte where the group starts; SetSyncGroup passes 4 to leave room for the group id.
// Bytes between fields, such as 259 and 305 to 311, are not written here.
void PutSyncGroup(wire::Record& in, size_t at, const S::SyncGroup& g) {
    in.put<uint16_t>(at + 0, static_cast<uint16_t>(g.masterAxis));
    in.put<uint16_t>(at + 2, static_cast<uint16_t>(g.slaveAxisCount));
    for (size_t i = 0; i < S::kMaxSyncGroupSlaves; ++i)
        in.put<uint16_t>(at + kSlaveAxesAt + 2 * i, static_cast<uint16_t>(g.slaveAxis[i]));
    in.put<uint8_t>(at + 258, g.servoOnOffSynchronization ? 1 : 0);
    in.put<uint32_t>(at + 260, WireStartupType(g.startupType));
    in.put<uint32_t>(at + 264, g.gantryLoopCycleRatio);
    in.put<double>(at + 272, g.maxCatchUpDistance);
    in.put<double>(at + 280, g.catchUpVelocity);
    in.put<double>(at + 288, g.catchUpAcc);
    in.put<double>(at + 296, g.syncErrorTolerance);
    in.put<uint8_t>(at + 304, g.useMasterFeedback ? 1 : 0);
}

// This reads from offset 0 because the reply holds only the group record, with no id prefix. A
// startup value other than 1 decodes as Normal.
void GetSyncGroupFrom(const wire::Record& out, S::SyncGroup* g) {
    g->masterAxis = out.get<int16_t>(0);
    g->slaveAxisCount = out.get<int16_t>(2);
    for (size_t i = 0; i < S::kMaxSyncGroupSlaves; ++i)
        g->slaveAxis[i] = out.get<int16_t>(kSlaveAxesAt + 2 * i);
    g->servoOnOffSynchronization = out.get<uint8_t>(258) != 0;
    g->startupType = out.get<uint32_t>(260) == 1 ? S::SyncGroupStartupType::CatchUp
                                                  : S::SyncGroupStartupType::Normal;
    g->gantryLoopCycleRatio = out.get<uint32_t>(264);
    g->maxCatchUpDistance = out.get<double>(272);
    g->catchUpVelocity = out.get<double>(280);
    g->catchUpAcc = out.get<double>(288);
    g->syncErrorTolerance = out.get<double>(296);
    g->useMasterFeedback = out.get<uint8_t>(304) != 0;
}

// The values are packed as consecutive 4-byte integers. Example: {groupId, axis} gives an 8-byte
// record with groupId at 0 and axis at 4.
int32_t SendInt32s(CoreMotion* core, uint32_t command, std::initializer_list<int32_t> values) {
    if (int32_t result = Access::Check(core)) return result;
    wire::Record in(4 * values.size());
    size_t at = 0;
    for (int32_t v : values) {
        in.put<int32_t>(at, v);
        at += 4;
    }
    return Access::Send(core, command, &in);
}

// Check runs before the null test, so an invalid core is reported even when profile is null.
int32_t SendPhase(CoreMotion* core, uint32_t kind, int32_t axis, double phase,
                  const Profile* profile) {
    if (int32_t result = Access::Check(core)) return result;
    if (!profile) return ErrorCode::ArgumentIsNull;
    wire::Record in(kPosEntrySize);
    PutPosEntry(in, 0, kind, kNoTrigger, *profile, axis, phase);
    return Access::Send(core, kSetSyncPhase, &in);
}

// A null masterAxis selects the plain gear-ratio command and a 168-byte record. A non-null one
// appends the master axis at 168 and selects the with-master command.
int32_t SendGearRatio(CoreMotion* core, const int32_t* masterAxis, int32_t slaveAxis,
                      double gearRatio, const Profile* profile) {
    if (int32_t result = Access::Check(core)) return result;
    if (!profile) return ErrorCode::ArgumentIsNull;
    wire::Record in(kGearRatioSize + (masterAxis ? 4 : 0));
    in.put<double>(0, gearRatio);
    PutJogEntry(in, 8, 0, kNoTrigger, *profile, slaveAxis, 0);
    if (masterAxis) in.put<int32_t>(kGearRatioSize, *masterAxis);
    return Access::Send(core, masterAxis ? kSetSyncGearRatioWithMaster : kSetSyncGearRatio, &in);
}

}  // namespace

// This returns true only when Check reports 0.
bool Sync::IsDeviceValid() { return Access::Check(core_) == 0; }

// The record is 6 bytes: the master axis at 0, the slave axis at 2 and the feedback byte at 4. A
// null options pointer sends feedback 0.
int32_t Sync::SetSyncMasterSlave(int32_t masterAxis, int32_t slaveAxis, const SyncOptions* options) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!FitsWireAxis(masterAxis) || !FitsWireAxis(slaveAxis)) return ErrorCode::AxisOutOfRange;
    wire::Record in(6);
    in.put<uint16_t>(0, static_cast<uint16_t>(masterAxis));
    in.put<uint16_t>(2, static_cast<uint16_t>(slaveAxis));
    in.put<uint8_t>(4, options && options->useMasterFeedback ? 1 : 0);
    return Access::Send(core_, kSetSyncMasterSlave, &in);
}

// The record is 8 bytes: three 16-bit axes, then one feedback byte for each master. A null options
// pointer sends 0 for both.
int32_t Sync::SetSyncCombine(int32_t masterAxis1, int32_t masterAxis2, int32_t slaveAxis,
                             const SyncCombineOptions* options) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!FitsWireAxis(masterAxis1) || !FitsWireAxis(masterAxis2) || !FitsWireAxis(slaveAxis))
        return ErrorCode::AxisOutOfRange;
    wire::Record in(8);
    in.put<uint16_t>(0, static_cast<uint16_t>(masterAxis1));
    in.put<uint16_t>(2, static_cast<uint16_t>(masterAxis2));
    in.put<uint16_t>(4, static_cast<uint16_t>(slaveAxis));
    in.put<uint8_t>(6, options && options->useMaster1Feedback ? 1 : 0);
    in.put<uint8_t>(7, options && options->useMaster2Feedback ? 1 : 0);
    return Access::Send(core_, kSetSyncCombine, &in);
}

int32_t Sync::SetAbsoluteSyncPhase(int32_t axis, double phase, const Profile* profile) {
    return SendPhase(core_, kAbsolutePhase, axis, phase, profile);
}
int32_t Sync::AddRelativeSyncPhase(int32_t axis, double phase, const Profile* profile) {
    // The relative kind: the engine adds phase to the current phase.
    return SendPhase(core_, kRelativePhase, axis, phase, profile);
}

int32_t Sync::SetSyncGearRatio(int32_t slaveAxis, double gearRatio, const Profile* profile) {
    return SendGearRatio(core_, nullptr, slaveAxis, gearRatio, profile);
}
// The address of the by-value parameter stays valid for the whole synchronous SendGearRatio call.
int32_t Sync::SetSyncGearRatio(int32_t masterAxis, int32_t slaveAxis, double gearRatio,
                               const Profile* profile) {
    return SendGearRatio(core_, &masterAxis, slaveAxis, gearRatio, profile);
}

// This overload sends only the 4-byte axis. The overload with a profile sends a jog entry under a
// separate command.
int32_t Sync::SyncToJog(int32_t axis) { return SendInt32s(core_, kSyncToJog, {axis}); }
int32_t Sync::SyncToJog(int32_t axis, const Profile* profile) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!profile) return ErrorCode::ArgumentIsNull;
    wire::Record in(kJogEntrySize);
    PutJogEntry(in, 0, 0, kNoTrigger, *profile, axis, 0);
    return Access::Send(core_, kSyncToJogWithProfile, &in);
}
int32_t Sync::ResolveSync(int32_t axis) { return SendInt32s(core_, kResolveSync, {axis}); }

// Every slave slot is range-checked, not just the first slaveAxisCount slots. A failure returns
// ArgumentOutOfRange, not AxisOutOfRange, and nothing is sent.
int32_t Sync::SetSyncGroup(int32_t groupId, const SyncGroup* group) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!group) return ErrorCode::ArgumentIsNull;
    // Every 16-bit field must arrive as set (all 127 slots travel).
    bool fits = FitsGroupAxis(group->masterAxis) && FitsGroupAxis(group->slaveAxisCount);
    for (int32_t axis : group->slaveAxis) fits = fits && FitsGroupAxis(axis);
    if (!fits) return ErrorCode::ArgumentOutOfRange;
    // The record is 4 + 312 = 316 bytes: the group id, then the group record at offset 4.
    wire::Record in(4 + kSyncGroupWireSize);
    in.put<int32_t>(0, groupId);
    PutSyncGroup(in, 4, *group);
    return Access::Send(core_, kSetSyncGroup, &in);
}

// The reply buffer is sized to one group record, and group is written only when Send returns 0.
int32_t Sync::GetSyncGroup(int32_t groupId, SyncGroup* group) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!group) return ErrorCode::ArgumentIsNull;
    wire::Record in(4);
    in.put<int32_t>(0, groupId);
    wire::Record out(kSyncGroupWireSize);
    int32_t result = Access::Send(core_, kGetSyncGroup, &in, &out);
    if (result == 0) GetSyncGroupFrom(out, group);
    return result;
}

// The record is 9 bytes: the group id at 0, the axis at 4 and the byte WireFlag gives for
// masterFlag at 8. The axis is not range-checked here.
int32_t Sync::AddAxisToSyncGroup(int32_t groupId, int32_t axis, uint32_t masterFlag) {
    if (int32_t result = Access::Check(core_)) return result;
    wire::Record in(9);
    in.put<int32_t>(0, groupId);
    in.put<int32_t>(4, axis);
    in.put<uint8_t>(8, WireFlag(masterFlag));
    return Access::Send(core_, kAddAxisToSyncGroup, &in);
}

int32_t Sync::RemoveAxisFromSyncGroup(int32_t groupId, int32_t axis) {
    return SendInt32s(core_, kRemoveAxisFromSyncGroup, {groupId, axis});
}

int32_t Sync::EnableSyncGroup(int32_t groupId, uint32_t enable) {
    if (int32_t result = Access::Check(core_)) return result;
    wire::Record in(5);
    in.put<int32_t>(0, groupId);
    in.put<uint8_t>(4, WireFlag(enable));
    return Access::Send(core_, kEnableSyncGroup, &in);
}

// The reply holds 6 bytes, one for each status flag. status is left untouched when Send fails.
int32_t Sync::GetSyncGroupStatus(int32_t groupId, SyncGroupStatus* status) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!status) return ErrorCode::ArgumentIsNull;
    wire::Record in(4);
    in.put<int32_t>(0, groupId);
    wire::Record out(6);
    int32_t result = Access::Send(core_, kGetSyncGroupStatus, &in, &out);
    if (result != 0) return result;
    status->enabled = out.get<uint8_t>(0);
    status->homeDone = out.get<uint8_t>(1);
    status->catchUpError = out.get<uint8_t>(2);
    status->syncError = out.get<uint8_t>(3);
    status->axisError = out.get<uint8_t>(4);
    status->interruptError = out.get<uint8_t>(5);
    return 0;
}

// The request is just the 4-byte group id.
int32_t Sync::ClearSyncGroupError(int32_t groupId) {
    return SendInt32s(core_, kClearSyncGroupError, {groupId});
}

}  // namespace zyraApi
