// The short command records that Home, Velocity, Torque and Sync share: the
// axis list, the packed axis-value and axis-byte records, a bare axis, and the
// getters of one double.
#ifndef ZYRA_API_COREMOTION_MEMBERCOMMANDS_H
#define ZYRA_API_COREMOTION_MEMBERCOMMANDS_H

#include <cstdint>

#include "CoreMotionAccess.h"

namespace zyraApi::coremotion {

constexpr size_t kAxisValueSize = 12;  // axis (i32) at 0, double at 4, packed
constexpr size_t kAxisByteSize = 5;    // axis (i32) at 0, one byte at 4
constexpr size_t kAxisSize = 4;        // axis (i32)

// An axis-list command with one axis (1547 when it does not fit the list's
// 16-bit field) or a selection (the checks of CheckAxisList).
inline int32_t SendOneAxisList(CoreMotion* core, uint32_t command, int32_t axis) {
    if (int32_t result = Access::Check(core)) return result;
    if (!FitsWireAxis(axis)) return ErrorCode::AxisOutOfRange;
    return Access::SendAxisList(core, command, &axis, 1);
}
inline int32_t SendSelectionList(CoreMotion* core, uint32_t command, const AxisSelection* axes) {
    if (int32_t result = Access::Check(core)) return result;
    if (int32_t result = CheckAxisList(axes)) return result;
    return Access::SendAxisList(core, command, axes->axis, axes->axisCount);
}

inline int32_t SendAxisValueRecord(CoreMotion* core, uint32_t command, int32_t axis, double value) {
    if (int32_t result = Access::Check(core)) return result;
    wire::Record in(kAxisValueSize);
    in.put<int32_t>(0, axis);
    in.put<double>(4, value);
    return Access::Send(core, command, &in);
}

inline int32_t SendAxisByteRecord(CoreMotion* core, uint32_t command, int32_t axis, uint8_t value) {
    if (int32_t result = Access::Check(core)) return result;
    wire::Record in(kAxisByteSize);
    in.put<int32_t>(0, axis);
    in.put<uint8_t>(4, value);
    return Access::Send(core, command, &in);
}

// A getter of one double for an axis: null 1556; value set only on success.
inline int32_t GetAxisDouble(CoreMotion* core, uint32_t command, int32_t axis, double* value) {
    if (int32_t result = Access::Check(core)) return result;
    if (!value) return ErrorCode::ArgumentIsNull;
    wire::Record in(kAxisSize);
    in.put<int32_t>(0, axis);
    wire::Record out(8);
    int32_t result = Access::Send(core, command, &in, &out);
    if (result == 0) *value = out.get<double>(0);
    return result;
}

// Flags that the engine reads as non-zero = on go out as exactly 0 or 1.
inline uint8_t WireFlag(uint32_t value) { return value != 0 ? 1 : 0; }

}  // namespace zyraApi::coremotion

#endif
