"""Homing, torque control and a triggered switch end to end, against an engine
started with a machine description written by the test: home and limit
switches, Z pulses and a load."""
import pytest

import ZYRAApiPython as Z
from conftest import wait_until

# Axis 0: home switch on at and above 12.5, a Z pulse at 1 + 4k, limit
# switches at -40 and 40. Axis 2: a load of inertia 2 [% / (u/s^2)]. Axis 1:
# nothing around it.
MACHINE = """
[[axis]]
index = 0
neg_limit = -40.0
pos_limit = 40.0
home_switch = 12.5
z_pulse_spacing = 4.0
z_pulse_offset = 1.0

[[axis]]
index = 2
inertia = 2.0
"""
AXES = (0, 1, 2)
CYCLE_S = 0.001


@pytest.fixture
def cm(namespace, monkeypatch, tmp_path, request):
    machine = tmp_path / "machine.toml"
    machine.write_text(MACHINE)
    monkeypatch.setenv("ZYRA_ENGINE_MACHINE", str(machine))
    core = Z.CoreMotion(request.getfixturevalue("device"))
    for axis in AXES:
        assert core.axisControl.SetServoOn(axis, 1) == 0
    assert wait_until(lambda: all(status(core, a).servoOn for a in AXES))
    yield core
    for axis in AXES:
        core.torque.StopTrq(axis)
        core.motion.Stop(axis)
    del core


def status(core, axis):
    s = Z.CoreMotionStatus()
    assert core.GetStatus(s) == 0
    return s.GetAxesStatus(axis)


def wait_idle(core, axis):
    assert core.motion.Wait_TimeMilli(axis, 10000) == 0


def move_to(core, axis, world):
    """To world position `world` (the status position plus the home offset)."""
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, world - status(core, axis).homeOffset
    cmd.profile = Z.Profile.SetupTrapezoidal(200.0, 2000.0, 2000.0)
    assert core.motion.StartPos(cmd) == 0
    wait_idle(core, axis)


# Type, direction (0 positive, 1 negative), world start, the home states of
# the searches in order, the reference the run ends on (before the shift).
HOME_TYPES = [
    (0, 0, 3.0, [], 3.0),                 # CurrentPos
    (1, 1, 0.0, [1], -3.0),               # ZPulse
    (2, 0, 0.0, [4], 12.5),               # HS
    (2, 0, 20.0, [14, 4], 12.5),          # HS, on the switch at the start
    (3, 0, 0.0, [4, 16, 22], 12.5),       # HSHS
    (4, 0, 0.0, [4, 6], 13.0),            # HSZPulse
    (5, 0, 0.0, [4, 2], 9.0),             # HSReverseZPulse
    (6, 1, 20.0, [8], 12.5),              # HSOff (on at the start: no on search)
    (7, 1, 20.0, [8, 10], 9.0),           # HSOffZPulse
    (8, 1, 20.0, [8, 2], 13.0),           # HSOffReverseZPulse
    (9, 0, 0.0, [12, 2], 37.0),           # LSReverseZPulse
    (14, 1, 0.0, [12], -40.0),            # LS
]


@pytest.mark.parametrize("home_type, direction, start, searches, reference", HOME_TYPES)
def test_each_home_type_ends_at_its_reference_plus_the_shift(cm, home_type, direction, start, searches,
                                                            reference):
    move_to(cm, 0, start)
    param = Z.Config_HomeParam()
    assert cm.config.GetHomeParam(0, param) == 0
    param.homeType, param.homeDirection = home_type, direction
    param.homeShiftDistance, param.homePosition = 0.5, 100.0
    param.pauseMode = True  # a pause at rest after every search shows its state
    assert cm.config.SetHomeParam(0, param, None) == 0
    assert cm.home.StartHome(0) == 0
    seen = [None]
    for _ in searches:
        # Paused at rest after a search, in the search's state + 1 (the status
        # shows the pause before this one until the engine's next cycle).
        # One status read for both: two reads may straddle the cycle after
        # Continue (the old pause, then the next search's running state).
        def paused():
            s = status(cm, 0)
            return s.homePaused and s.homeState - 1 != seen[-1]

        assert wait_until(paused, 10.0)
        seen.append(status(cm, 0).homeState - 1)
        assert not status(cm, 0).homeDone
        assert cm.home.Continue(0) == 0
    del seen[0]
    assert seen == searches
    wait_idle(cm, 0)
    done = status(cm, 0)
    assert (done.homeDone, done.homeState, done.homeError) == (True, 0, 0)
    assert done.posCmd == pytest.approx(100.0, abs=1e-9)
    assert done.posCmd + done.homeOffset == pytest.approx(reference + 0.5, abs=1e-9)


def test_torque_accelerates_the_load_as_torque_over_inertia(cm):
    assert cm.axisControl.SetAxisCommandMode(2, Z.AxisCommandMode_Torque) == 0
    cmd = Z.Torque_TrqCommand()
    cmd.axis, cmd.torque = 2, 10.0
    assert cm.torque.StartTrq(cmd) == 0
    assert wait_until(lambda: status(cm, 2).velocityCmd > 0.05)
    # Two samples some cycles apart: the velocity grew by 10 / 2 u/s^2 over
    # the cycles between them (counted by the engine's cycle counter).
    first = Z.CoreMotionStatus()
    assert cm.GetStatus(first) == 0
    wait_until(lambda: status(cm, 2).velocityCmd > first.GetAxesStatus(2).velocityCmd + 0.2)
    second = Z.CoreMotionStatus()
    assert cm.GetStatus(second) == 0
    cycles = second.GetCycleCounter(0) - first.GetCycleCounter(0)
    assert cycles > 0
    slope = (second.GetAxesStatus(2).velocityCmd - first.GetAxesStatus(2).velocityCmd) / (cycles * CYCLE_S)
    assert slope == pytest.approx(5.0, abs=1e-6)
    assert second.GetAxesStatus(2).opState == Z.OperationState_Trq
    assert second.GetAxesStatus(2).torqueCmd == 10.0


def test_position_to_velocity_on_a_remaining_distance_trigger(cm):
    move = Z.Motion_PosCommand()
    move.axis, move.target = 1, 1000.0
    move.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
    assert cm.motion.StartPos(move) == 0
    switch = Z.Velocity_TriggerVelCommand()
    switch.axis = 1
    switch.profile = Z.Profile.SetupTrapezoidal(200.0, 1000.0, 1000.0)
    switch.trigger.triggerAxis = 1
    switch.trigger.triggerType = Z.TriggerType_RemainingDistance
    switch.trigger.triggerValue = 500.0
    assert cm.velocity.StartPosToVel_TriggerVel(switch) == 0
    assert wait_until(lambda: status(cm, 1).waitingForTrigger)
    assert wait_until(lambda: status(cm, 1).opState == Z.OperationState_Velocity)
    switched = status(cm, 1)
    # It left the move with 500 u to go or less, at the move's speed, and
    # slows down to the velocity of its profile.
    assert switched.posCmd >= 500.0 and not switched.waitingForTrigger
    assert wait_until(lambda: status(cm, 1).velocityCmd == pytest.approx(200.0))
    assert status(cm, 1).opState == Z.OperationState_Velocity
    assert cm.velocity.Stop(1) == 0
    wait_idle(cm, 1)
