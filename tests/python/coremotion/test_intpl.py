"""Interpolated motion, simulations and point tables from Python, against a real engine."""
import pytest

import ZYRAApiPython as Z
from conftest import wait_until


@pytest.fixture
def cm(device):
    core = Z.CoreMotion(device)
    assert core.IsDeviceValid()
    for axis in range(4):
        assert core.axisControl.SetServoOn(axis, 1) == 0
    yield core
    for axis in range(4):
        core.axisControl.SetServoOn(axis, 0)


def status_of(cm, axis):
    status = Z.CoreMotionStatus()
    assert cm.GetStatus(status) == 0
    return status.GetAxesStatus(axis)


def axes(*numbers):
    sel = Z.AxisSelection()
    sel.axisCount = len(numbers)
    for i, a in enumerate(numbers):
        sel.SetAxis(i, a)
    return sel


def line(targets, velocity=200.0):
    cmd = Z.Motion_LinearIntplCommand()
    cmd.axisCount = len(targets)
    for i, target in enumerate(targets):
        cmd.SetAxis(i, i)
        cmd.SetTarget(i, target)
    cmd.profile = Z.Profile.SetupTrapezoidal(velocity, 4000.0, 4000.0)
    return cmd


def test_line_simulated_then_moved(cm):
    assert wait_until(lambda: status_of(cm, 1).servoOn)
    sim = Z.Motion_SimulateLinearIntplCommand()
    sim.linearIntplCommand = line([3.0, 4.0])
    sim.SetSetStartPos(0, 1)
    sim.SetSetStartPos(1, 1)
    outs = [Z.doublep() for _ in range(5)]
    assert cm.motion.SimulateLinearIntplPos(sim, *outs) == 0
    total_ms = outs[1].value()
    assert total_ms > 0
    positions, moved, left, length = Z.doubleArray(128), Z.doublep(), Z.doublep(), Z.doublep()
    assert cm.motion.SimulatePosAtTime_LinearIntpl(sim, total_ms / 2, positions, moved, left, length) == 0
    assert length.value() == pytest.approx(5.0)
    assert positions[0] * 4.0 == pytest.approx(positions[1] * 3.0)   # on the line
    assert moved.value() + left.value() == pytest.approx(5.0)
    move_time, remaining, total = Z.doublep(), Z.doublep(), Z.doublep()
    assert cm.motion.SimulateTimeAtDist_LinearIntpl(sim, 5.0, move_time, remaining, total) == 0
    assert move_time.value() == pytest.approx(total_ms) and remaining.value() == pytest.approx(0.0)
    # A null out is refused before anything is sent.
    assert cm.motion.SimulateLinearIntplPos(sim, None, *outs[1:]) == 1556

    assert cm.motion.StartLinearIntplPos(line([3.0, 4.0])) == 0
    assert cm.motion.Wait_TimeMilli(0, 3000) == 0
    assert (status_of(cm, 0).posCmd, status_of(cm, 1).posCmd) == pytest.approx((3.0, 4.0), abs=1e-9)


def test_helix_ends_where_its_turns_end(cm):
    assert wait_until(lambda: status_of(cm, 2).servoOn)
    h = Z.Motion_HelicalIntplCommand()
    h.SetAxis(0, 0)
    h.SetAxis(1, 1)
    h.zAxis = 2
    h.SetCenterPos(0, 5.0)
    h.SetCenterPos(1, 0.0)
    h.zEndPos, h.arcLengthDegree, h.clockwise = 4.0, 450.0, 0
    h.helicalProfileType = Z.Motion_HelicalIntplProfileType_Circular
    h.profile = Z.Profile.SetupTrapezoidal(100.0, 2000.0, 2000.0)
    assert cm.motion.StartHelicalIntplMov(h) == 0
    assert cm.motion.Wait_AxisSel_TimeMilli(axes(0, 1, 2), 3000) == 0
    x, y, z = (status_of(cm, a).posCmd for a in range(3))
    assert (x, y, z) == pytest.approx((5.0, -5.0, 4.0), abs=1e-9)
    bad = Z.Motion_ThroughAndEndCircularIntplCommand()
    bad.SetAxis(0, 0)
    bad.SetAxis(1, 1)
    bad.SetThroughPos(0, 6.0)
    bad.SetThroughPos(1, -5.0)
    bad.SetEndPos(0, 7.0)
    bad.SetEndPos(1, -5.0)          # collinear with the start
    bad.profile = h.profile
    assert cm.motion.StartCircularIntplPos_ThroughAndEnd(bad) == Z.CoreMotionErrorCode_CircularInterpolationPathGenerationError


def test_pvt_tables_single_and_multi_axis(cm):
    assert wait_until(lambda: status_of(cm, 3).servoOn)
    cmd = Z.Motion_PVTCommand()
    cmd.axis, cmd.pointCount = 3, 2
    for i, (pos, vel, ms) in enumerate([(1.0, 10.0, 100.0), (2.0, 0.0, 250.0)]):
        point = Z.Motion_PVTPoint()
        point.pos, point.velocity, point.timeMilliseconds = pos, vel, ms
        cmd.SetPoints(i, point)
    more = Z.Motion_PVTAdditionalCommand()
    more.pointCount = 1
    last = Z.Motion_PVTPoint()
    last.pos, last.velocity, last.timeMilliseconds = -1.0, 0.0, 400.0
    more.SetPoints(0, last)
    # The list form: a count and exactly that many records.
    assert cm.motion.StartPVT(cmd, 2, [more]) == 1555
    assert cm.motion.StartPVT(cmd, 0, []) == 1555
    assert cm.motion.StartPVT(cmd, 1, None) == 1556
    assert cm.motion.StartPVT(cmd, 1, [more]) == 0
    assert cm.motion.Wait_TimeMilli(3, 3000) == 0
    assert status_of(cm, 3).posCmd == pytest.approx(-1.0, abs=1e-9)
    points = Z.uintp()
    assert cm.motion.GetPVTBufferPoints(3, points) == 0 and points.value() == 4096

    multi = Z.Motion_PVTIntplCommand()
    multi.axisCount = 2
    multi.SetAxis(0, 0)
    multi.SetAxis(1, 1)
    for slot, target in enumerate([2.0, -3.0]):
        multi.SetPointCount(slot, 2)
        for k, ms in enumerate([50.0, 100.0]):
            p = Z.Motion_PVTPoint()
            p.pos, p.velocity, p.timeMilliseconds = target * (k + 1) / 2, 0.0, ms
            assert multi.SetPoints(slot, k, p)
    assert not multi.SetPoints(8, 0, p)           # no ninth axis slot
    assert multi.GetPoints(1, 1).pos == -3.0
    assert cm.motion.StartPVT_Intpl(multi) == 0
    assert cm.motion.Wait_AxisSel_TimeMilli(axes(0, 1), 3000) == 0
    assert (status_of(cm, 0).posCmd, status_of(cm, 1).posCmd) == pytest.approx((2.0, -3.0), abs=1e-9)
    multi.axisCount = 9
    assert cm.motion.StartPVT_Intpl(multi) == 1548
    add = Z.Motion_PVTIntplAdditionalCommand()
    add.axisCount = 2  # the caller's own: not sent
    assert cm.motion.StartPVT_Intpl(multi, 1, [add]) == 1548
