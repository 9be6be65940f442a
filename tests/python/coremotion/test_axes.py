"""Simulated axes end to end: a motion program against a real engine."""
import pytest

import ZYRAApiPython as Z
from conftest import wait_until


@pytest.fixture
def cm(device):
    core = Z.CoreMotion(device)
    assert core.IsDeviceValid()
    yield core
    all_axes = Z.AxisSelection()
    all_axes.axisCount = 128
    for i in range(128):
        all_axes.SetAxis(i, i)
    core.ReleaseEStop()
    core.motion.Stop_AxisSel(all_axes)
    core.axisControl.SetServoOn_AxisSel(all_axes, 0)


def axis_status(cm, axis):
    status = Z.CoreMotionStatus()
    assert cm.GetStatus(status) == 0
    return status.GetAxesStatus(axis)


def pos_command(axis, target, velocity=1000.0, acc=10000.0, dec=10000.0):
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, target
    cmd.profile = Z.Profile.SetupTrapezoidal(velocity, acc, dec)
    return cmd


def engine_cycle(cm):
    """The engine's cycle counter, as its status publishes it."""
    status = Z.CoreMotionStatus()
    assert cm.GetStatus(status) == 0
    return status.GetCycleCounter(0)


def wait_cycles(cm, cycles):
    """Waits until the engine has run `cycles` more cycles."""
    start = engine_cycle(cm)
    assert wait_until(lambda: engine_cycle(cm) >= start + cycles)


def test_point_to_point_move(cm):
    assert cm.axisControl.SetServoOn(0, 1) == 0
    assert wait_until(lambda: axis_status(cm, 0).servoOn)
    status = Z.CoreMotionStatus()
    assert cm.GetStatus(status) == 0 and status.GetCycleTimeMilliseconds(0) == 1.0
    before = status.GetCycleCounter(0)
    assert cm.motion.StartPos(pos_command(0, 200.0)) == 0
    assert wait_until(lambda: axis_status(cm, 0).opState == Z.OperationState_Pos)
    # The wait's own time-out, not the test's clock, bounds how long it may take.
    assert cm.motion.Wait_TimeMilli(0, 2000) == 0
    s = axis_status(cm, 0)
    # The move (about 300 ms) took at least as many 1 ms cycles as its profile
    # lasts: it ran in engine time, and the wait did not end before it.
    assert engine_cycle(cm) - before >= round(s.profileTotalMilliseconds) > 250
    assert s.posCmd == 200.0 and s.actualPos == 200.0
    assert s.opState == Z.OperationState_Idle and s.motionComplete
    for value in (s.profileAccMilliseconds, s.profileCruiseMilliseconds,
                  s.profileDecMilliseconds):
        assert value == pytest.approx(100.0, abs=2.0)
    assert s.profileTargetPos == 200.0


def test_a_move_on_a_servo_off_axis_is_refused(cm):
    assert cm.axisControl.SetServoOn(1, 0) == 0
    assert cm.motion.StartPos(pos_command(1, 10.0)) == 65556
    assert "CoreMotionApi Error" in Z.CoreMotion.ErrorToString(65556)


def test_wait_with_no_time_left_during_a_move(cm):
    assert cm.axisControl.SetServoOn(2, 1) == 0
    assert wait_until(lambda: axis_status(cm, 2).servoOn)
    assert cm.motion.StartPos(pos_command(2, 100.0, velocity=200.0)) == 0
    assert cm.motion.Wait_TimeMilli(2, 0) == Z.CoreMotionErrorCode_WaitTimeout
    assert cm.motion.Wait_TimeMilli(2, 5000) == 0


def test_pause_and_resume_reach_the_original_target(cm):
    assert cm.axisControl.SetServoOn(3, 1) == 0
    assert wait_until(lambda: axis_status(cm, 3).servoOn)
    assert cm.motion.StartPos(pos_command(3, 300.0, velocity=500.0)) == 0
    # Paused once the axis cruises: the move is certainly under way.
    assert wait_until(lambda: axis_status(cm, 3).velocityCmd > 0.0)
    assert cm.motion.Pause(3) == 0
    # A pause decelerates to a stop and holds there.
    assert wait_until(lambda: axis_status(cm, 3).motionPaused
                      and axis_status(cm, 3).velocityCmd == 0.0)
    held = axis_status(cm, 3).posCmd
    wait_cycles(cm, 50)
    s = axis_status(cm, 3)
    assert s.posCmd == held and 0 < held < 300.0
    # It still has the rest of its move to go: the way, and the time the
    # resume takes from rest (d / v + v / a).
    assert s.profileRemainingDistance == pytest.approx(300.0 - held, abs=1e-9)
    assert s.profileRemainingMilliseconds == pytest.approx((300.0 - held) * 2 + 50.0, abs=1.0)
    assert cm.motion.Resume(3) == 0
    assert cm.motion.Wait_TimeMilli(3, 5000) == 0
    assert axis_status(cm, 3).posCmd == 300.0


def test_a_velocity_override_changes_the_velocity_mid_move(cm):
    assert cm.axisControl.SetServoOn(4, 1) == 0
    assert wait_until(lambda: axis_status(cm, 4).servoOn)
    assert cm.motion.StartPos(pos_command(4, 1000.0, velocity=500.0)) == 0
    assert wait_until(lambda: axis_status(cm, 4).velocityCmd == pytest.approx(500.0))
    faster = pos_command(4, 1000.0, velocity=1000.0)
    assert cm.motion.OverrideVel(faster) == 0
    # Phases are whole cycles, so the new cruise velocity may sit a hair below.
    assert wait_until(lambda: axis_status(cm, 4).velocityCmd > 990.0)
    assert axis_status(cm, 4).velocityCmd <= 1000.0
    assert cm.motion.Wait_TimeMilli(4, 5000) == 0
    assert axis_status(cm, 4).posCmd == 1000.0


def test_emergency_stop_stops_every_axis_until_released(cm):
    axes = Z.AxisSelection()
    axes.axisCount = 2
    axes.SetAxis(0, 5)
    axes.SetAxis(1, 6)
    assert cm.axisControl.SetServoOn_AxisSel(axes, 1) == 0
    assert wait_until(lambda: axis_status(cm, 6).servoOn)
    assert cm.motion.StartPos(2, [pos_command(5, 500.0, 100.0), pos_command(6, -500.0, 100.0)]) == 0
    # Stopped while both axes move.
    assert wait_until(lambda: axis_status(cm, 5).velocityCmd > 0.0
                      and axis_status(cm, 6).velocityCmd < 0.0)
    assert cm.ExecEStop(Z.EStopLevel_Final) == 0
    assert wait_until(lambda: axis_status(cm, 5).opState == Z.OperationState_Idle
                      and axis_status(cm, 6).opState == Z.OperationState_Idle)
    status = Z.CoreMotionStatus()
    assert cm.GetStatus(status) == 0 and status.emergencyStop
    assert cm.motion.StartPos(pos_command(5, 0.0)) != 0
    assert cm.ReleaseEStop() == 0
    # The region shows it from the next cycle on.
    assert wait_until(lambda: cm.GetStatus(status) == 0 and not status.emergencyStop)
    assert cm.motion.StartPos(pos_command(5, 0.0)) == 0
    assert cm.motion.Wait_TimeMilli(5, 10000) == 0


def test_128_axes_start_in_the_same_cycle(cm):
    axes = Z.AxisSelection()
    axes.axisCount = 128
    for i in range(128):
        axes.SetAxis(i, i)
    assert cm.axisControl.SetServoOn_AxisSel(axes, 1) == 0
    assert wait_until(lambda: axis_status(cm, 127).servoOn)
    commands = [pos_command(i, 50.0 + i, velocity=200.0) for i in range(128)]
    assert cm.motion.StartPos(128, commands) == 0
    status = Z.CoreMotionStatus()
    same = False
    for _ in range(50):
        assert cm.GetStatus(status) == 0
        done = {status.GetAxesStatus(i).profileCompletedMilliseconds for i in range(128)}
        if len(done) == 1 and done != {0.0}:
            same = True
            break
    assert same
    assert cm.motion.Wait_AxisSel_TimeMilli(axes, 10000) == 0
    assert cm.GetStatus(status) == 0
    assert [status.GetAxesStatus(i).posCmd for i in range(128)] == [50.0 + i for i in range(128)]


def test_a_wait_that_returned_means_the_status_shows_the_end(cm):
    # The engine publishes a cycle's status before it ends the waits that
    # cycle satisfies: right after Wait returns, the status is final.
    assert cm.axisControl.SetServoOn(5, 1) == 0
    assert wait_until(lambda: axis_status(cm, 5).servoOn)
    status = Z.CoreMotionStatus()
    for i in range(200):
        target = float((i % 7) + 1) * (1 if i % 2 else -1)
        assert cm.motion.StartPos(pos_command(5, target, 5000.0, 1e6, 1e6)) == 0
        assert cm.motion.Wait_TimeMilli(5, 5000) == 0
        assert cm.GetStatus(status) == 0
        axis = status.GetAxesStatus(5)
        assert (axis.actualPos, axis.opState) == (target, Z.OperationState_Idle), i
