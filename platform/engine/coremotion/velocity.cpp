// Velocity control of module 10 (see velocity.h).
#include "velocity.h"

#include <cmath>

#include "le.h"
#include "params.h"
#include "result_codes.h"
#include "state.h"

namespace zyra::engine::coremotion {

double maxMotorSpeed(const State& state, uint32_t axis) {
    return le::getF64(state.params.axis.data() + prm::axp::maxMotorSpeed + 8 * size_t{axis});
}

int32_t setMaxMotorSpeed(State& state, uint32_t axis, double speed) {
    if (axis >= kAxes) return code::kAxisArgument;
    if (!std::isfinite(speed) || speed < 0) return code::kMaxMotorSpeedOutOfRange;
    le::putF64(state.params.axis.data() + prm::axp::maxMotorSpeed + 8 * size_t{axis}, speed);
    return rc::kOk;
}

int32_t startVelocity(State& state, const StartEntries& start) {
    if (start.triggerKind != 0) return code::kTriggerType;
    // The jog's checks and plans do the work (State::startJog): an axis in
    // Velocity passes them as a jog would, and every axis shows Velocity
    // once all entries passed.
    StartEntries held = start;
    for (Entry& e : held.entries) {
        if (e.axis >= kAxes) return code::kAxisArgument;
        const Axis& a = state.axes[e.axis];
        const bool idle = a.op == kOpIdle && !a.active;
        const bool velocity = a.op == kOpVelocity && a.kind == Kind::Jog && !a.stopping;
        if (!idle && !velocity && !a.drive->offline) return code::kNotIdleOrVelocity;
        const double limit = maxMotorSpeed(state, e.axis);
        if (limit > 0 && std::fabs(e.profile.velocity) > limit) {
            e.profile.velocity = std::copysign(limit, e.profile.velocity);
        }
    }
    for (const Entry& e : held.entries) {
        Axis& a = state.axes[e.axis];
        if (a.op == kOpVelocity) a.op = kOpJog;
    }
    const int32_t r = state.startJog(kStartJog, held);
    for (const Entry& e : held.entries) {
        Axis& a = state.axes[e.axis];
        if (a.op == kOpJog) {
            a.op = kOpVelocity;
            a.detail = kDetVelocity;
        }
    }
    return r;
}

}  // namespace zyra::engine::coremotion
