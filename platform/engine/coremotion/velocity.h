/*
 * Velocity control of module 10 (commands 81, 84-88): an axis runs at the
 * velocity of its profile (endless, or for a run time), ramped by the
 * profile as a jog is, and shows the operation state Velocity (8, detail
 * 900). The command's speed is held to the axis's maximum motor speed
 * (AxisParam maxMotorSpeed, 87/88). Stops are the axis stops of 108/110/111.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_VELOCITY_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_VELOCITY_H

#include <cstdint>

#include "commands.h"

namespace zyra::engine::coremotion {

class State;

enum : int32_t { kOpVelocity = 8 };
enum : int32_t { kDetVelocity = 900 };

// Command ids of homing, velocity and torque control, and of synchronisation.
enum : uint32_t {
    kSetSyncMasterSlave = 11,
    kSetSyncCombine = 12,
    kSetSyncPhase = 13,
    kSetSyncGearRatio = 14,
    kSetSyncGearRatioMaster = 15,
    kSyncToJogProfile = 16,
    kSyncToJog = 17,
    kResolveSync = 18,
    kSetSyncGroup = 19,
    kGetSyncGroup = 20,
    kAddAxisToSyncGroup = 21,
    kRemoveAxisFromSyncGroup = 22,
    kEnableSyncGroup = 23,
    kGetSyncGroupStatus = 24,
    kClearSyncGroupError = 25,
    kStartVel = 81,
    kVelStop = 84,
    kVelQuickStop = 85,
    kVelTimedStop = 86,
    kSetMaxMotorSpeed = 87,
    kGetMaxMotorSpeed = 88,
};

namespace code {
constexpr int32_t kNotIdleOrVelocity = 65560;
constexpr int32_t kMaxMotorSpeedOutOfRange = 65647;
}  // namespace code

// The packed axis-value record (87): axis (i32) at 0, a double at 4.
constexpr uint32_t kAxisValueSize = 12, kAvrAxis = 0, kAvrValue = 4;

/* 81: the jog entries of a velocity start (kind 0 endless, 1 timed; no
 * trigger). Axes Idle or in Velocity, else 65560. */
int32_t startVelocity(State& state, const StartEntries& start);
/* The axis's maximum motor speed [u/s]; 0: none. */
double maxMotorSpeed(const State& state, uint32_t axis);
/* 87: finite and >= 0, else 65647. */
int32_t setMaxMotorSpeed(State& state, uint32_t axis, double speed);

}  // namespace zyra::engine::coremotion

#endif
