"""Velocity control and synchronisation end to end: the client's Velocity and
Sync against a running engine."""
import pytest

import ZYRAApiPython as Z
from conftest import wait_until


@pytest.fixture
def cm(device):
    core = Z.CoreMotion(device)
    sel = Z.AxisSelection()
    sel.axisCount = 2
    sel.SetAxis(0, 0)
    sel.SetAxis(1, 1)
    assert core.axisControl.SetServoOn_AxisSel(sel, 1) == 0
    assert wait_until(lambda: all(status(core, a).servoOn for a in (0, 1)))
    yield core
    core.sync.ResolveSync(1)
    core.motion.Stop_AxisSel(sel)
    core.axisControl.SetServoOn_AxisSel(sel, 0)


def status(core, axis):
    s = Z.CoreMotionStatus()
    assert core.GetStatus(s) == 0
    return s.GetAxesStatus(axis)


def test_a_velocity_move_reaches_its_speed_and_stops(cm):
    cmd = Z.Velocity_VelCommand()
    cmd.axis = 0
    cmd.profile = Z.Profile.SetupTrapezoidal(50.0, 1000.0, 1000.0)
    assert cm.velocity.StartVel(cmd) == 0
    assert wait_until(lambda: status(cm, 0).velocityCmd == pytest.approx(50.0))
    assert cm.velocity.Stop(0) == 0
    assert cm.motion.Wait_TimeMilli(0, 5000) == 0
    assert status(cm, 0).velocityCmd == 0


def test_a_slave_follows_its_master_with_gear_and_phase(cm):
    assert cm.sync.SetSyncMasterSlave(0, 1) == 0
    assert cm.sync.SetSyncGearRatio(1, 2.0, Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)) == 0
    assert wait_until(lambda: status(cm, 1).syncGearRatio == 2.0)
    phase = Z.Profile.SetupTrapezoidal(100.0, 1000.0, 1000.0)
    for shift in (3.0, 4.0):  # one after the other: a shift waits for the last
        assert cm.sync.AddRelativeSyncPhase(1, shift, phase) == 0
        assert wait_until(lambda: status(cm, 1).syncPhaseOffset == pytest.approx(3.0 if shift == 3.0 else 7.0))
    move = Z.Motion_PosCommand()
    move.axis, move.target = 0, 10.0
    move.profile = Z.Profile.SetupTrapezoidal(100.0, 1000.0, 1000.0)
    assert cm.motion.StartPos(move) == 0
    assert cm.motion.Wait_TimeMilli(0, 5000) == 0
    # The relative shifts add up: 2 x 10 + 3 + 4 once both have run.
    assert wait_until(lambda: status(cm, 1).posCmd == pytest.approx(27.0))
