/*
 * Module 10's start triggers: what an axis waiting for its trigger (99,
 * 103-107) or its trigger events (the axis-based inputs 24-42) waits for,
 * and the check run every cycle, in the motion phase right after the axes
 * stepped (the triggers race against the motion they read).
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_TRIGGERS_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_TRIGGERS_H

#include <cstdint>
#include <vector>

#include "commands.h"
#include "state.h"

namespace zyra::engine::coremotion {

/* The trigger fields of an entry: 65594 axis, 65593 type (0..7), 65595 value
 * (finite; >= 0 except for same-time completion). */
int32_t checkTrigger(const Entry& e);

/* The axis waits for the trigger of its entry (kind 1) or for the command's
 * trigger events (kind 2). */
void armTrigger(Axis& a, uint32_t kind, const Entry& e, const std::vector<EventSpec>& events);

/* Starts every waiting axis whose trigger holds now. */
void evaluateTriggers(State& state);

/* The time [ms] into a move planned from rest at which `left` of its
 * distance is still to go: its whole duration for 0, 0 when left is the
 * whole distance or more. */
double msAtDistanceLeft(const motion::Plan& p, double left);

}  // namespace zyra::engine::coremotion

#endif
