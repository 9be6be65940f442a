// Home: homing sequences (73..75), direct position setting (76..79) and the
// latched home data (80).
#include "zyraApi/Home.h"

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "MemberCommands.h"

namespace zyraApi {

using namespace coremotion;

namespace {

// Each axis gets eleven doubles (88 bytes), and 128 axes give the 11264-byte reply.
constexpr size_t kAxisHomeDataSize = 11 * 8;
constexpr size_t kHomeDataSize = constants::maxAxes * kAxisHomeDataSize;  // 11264
static_assert(kHomeDataSize == 11264);

}  // namespace

// True only when Access::Check returns 0 for core_.
bool Home::IsDeviceValid() { return Access::Check(core_) == 0; }

// The single-axis forms refuse an axis outside 0..65535 with AxisOutOfRange before sending, and
// the selection forms go through CheckAxisList.
int32_t Home::StartHome(int32_t axis) { return SendOneAxisList(core_, kStartHome, axis); }
int32_t Home::StartHome(const AxisSelection* axes) {
    return SendSelectionList(core_, kStartHome, axes);
}
int32_t Home::Continue(int32_t axis) { return SendOneAxisList(core_, kHomeContinue, axis); }
int32_t Home::Continue(const AxisSelection* axes) {
    return SendSelectionList(core_, kHomeContinue, axes);
}
int32_t Home::Cancel(int32_t axis) { return SendOneAxisList(core_, kHomeCancel, axis); }
int32_t Home::Cancel(const AxisSelection* axes) {
    return SendSelectionList(core_, kHomeCancel, axes);
}

// These setters send a packed 12-byte record, with the axis at 0 and the double at 4, and do not
// check the axis range here.
int32_t Home::SetCommandPos(int32_t axis, double position) {
    return SendAxisValueRecord(core_, kSetCommandPos, axis, position);
}
int32_t Home::SetFeedbackPos(int32_t axis, double position) {
    return SendAxisValueRecord(core_, kSetFeedbackPos, axis, position);
}
int32_t Home::SetHomeDone(int32_t axis, uint32_t value) {
    // The engine keeps the byte as the flag: 256 must not clear it.
    return SendAxisByteRecord(core_, kSetHomeDone, axis, WireFlag(value));
}
int32_t Home::SetCommandPosToFeedbackPos(int32_t axis, double posChangePerCycle) {
    return SendAxisValueRecord(core_, kSetCommandPosToFeedbackPos, axis, posChangePerCycle);
}

// The device is checked before the null pointer, and data is written only after the send succeeds.
int32_t Home::GetHomeData(HomeData* data) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!data) return ErrorCode::ArgumentIsNull;
    wire::Record out(kHomeDataSize);
    // The command takes no input record, and its reply is the 11264-byte block.
    int32_t result = Access::Send(core_, kGetHomeData, nullptr, &out);
    if (result != 0) return result;
    // The record for axis i starts at 88 i, e.g. axis 2 at 176, with its second field at 184.
    for (size_t i = 0; i < constants::maxAxes; ++i) {
        const size_t at = kAxisHomeDataSize * i;
        AxisHomeData& d = data->axesHomeData[i];
        d.distHStoZPulse = out.get<double>(at + 0);
        d.distLStoZPulse = out.get<double>(at + 8);
        d.distMechanicalEndToZPulse = out.get<double>(at + 16);
        d.latchedZPulseEncoder = out.get<double>(at + 24);
        d.latchedLimitSwitchEncoder = out.get<double>(at + 32);
        d.latchedHomeSwitchEncoder = out.get<double>(at + 40);
        d.latchedFirstHomeSwitchEncoder = out.get<double>(at + 48);
        d.latchedTouchProbeEncoder = out.get<double>(at + 56);
        d.distZPulseToMasterZPulse = out.get<double>(at + 64);
        d.distLSToMasterLS = out.get<double>(at + 72);
        d.distHSToMasterHS = out.get<double>(at + 80);
    }
    return 0;
}

}  // namespace zyraApi
