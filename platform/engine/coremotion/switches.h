/*
 * Control switches of module 10 (82 StartPosToVel, 83 StartTrqToVel, 97 the
 * StartPosToTrq family, 98 the StartVelToTrq family, 103 StartVelToPos/Mov,
 * 104 StartTrqToPos/Mov): an axis goes on in its
 * operation (a position move, torque or velocity control, or at rest) and
 * waits for the entry's trigger or the command's trigger events, checked
 * every cycle with the start triggers (triggers.h). When it fires, the axis
 * takes over the new control from the state it is in:
 *
 *   velocity: ramped by the entry's profile from the current velocity to the
 *     profile's, as StartVel (the speed held to the maximum motor speed);
 *     the command mode becomes position (0), the one velocity control runs
 *     in here;
 *   torque: the load model of torque.h from the current velocity, the torque
 *     at once or ramped by the entry's kind; the command mode becomes
 *     torque (2);
 *   position: a move by the entry's profile from the current position and
 *     velocity to the entry's target (a relative target counts from where
 *     the axis is when the trigger fires); the command mode becomes
 *     position (0).
 *
 * Until then the axis shows its operation with waitingForTrigger set. A
 * stop, a new start, losing the servo or the emergency stop drop the switch.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_SWITCHES_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_SWITCHES_H

#include <cstdint>

#include "commands.h"
#include "torque.h"

namespace zyra::engine::coremotion {

class State;
struct Axis;

enum : uint32_t { kStartPosToVel = 82, kStartTrqToVel = 83 };

/* 82/83: jog entries of kind 0 (else 1555) with a trigger (kind 1 or 2, else
 * 65593). Per axis: 65621 offline, 65556 servo off, 65632 emergency stop,
 * the command mode of the operation left (65571 position, 65573 torque),
 * Idle or that operation (65557 Pos, 65566 Trq), the trigger, the profile. */
int32_t armVelocitySwitch(State& state, uint32_t commandId, const StartEntries& start);
/* 97/98: as 82/83 for the operation left (position: 65571, 65557; velocity:
 * 65571, 65560), then the torque entry's values (Torque::checkValues). */
int32_t armTorqueSwitch(State& state, uint32_t commandId, const TorqueEntries& start);
/* 103/104: position entries (kind 0 absolute, 1 relative) with a trigger or
 * events. Per axis as 82/83 for the operation left (velocity: 65571, 65560;
 * torque: 65573, 65566), then the profile. */
int32_t armPositionSwitch(State& state, uint32_t commandId, const StartEntries& start);
/* Whether axis a's switch still holds (nothing replaced its motion). */
bool switchArmed(const Axis& a);
/* The trigger of axis i's switch fired: the new control takes the axis. */
void fireSwitch(State& state, uint32_t i);

}  // namespace zyra::engine::coremotion

#endif
