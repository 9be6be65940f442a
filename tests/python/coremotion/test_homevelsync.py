"""Home, Velocity, Torque and Sync as Python sees them, through the recording
seam: the forms and their refusals, the flags that go out as 1, the records
read back, and the records with fields Python keeps wider than the wire."""
import struct
from types import SimpleNamespace

import pytest

import ZYRAApiPython as Z

DEVICE_ID = 5


@pytest.fixture
def core(seam):
    seam.engine_runs(DEVICE_ID)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    cm = Z.CoreMotion(api)
    yield SimpleNamespace(api=api, cm=cm, seam=seam)
    del cm


def sent(seam):
    """(command id, in bytes) of every command sent."""
    return [(c.commandId, seam.data(c)) for c in seam.calls("qxdll_SendCommand")]


def profile(velocity=100.0):
    return Z.Profile.SetupTrapezoidal(velocity, 1000.0, 1000.0)


def vel_cmd(axis, velocity=100.0):
    cmd = Z.Velocity_VelCommand()
    cmd.axis, cmd.profile = axis, profile(velocity)
    return cmd


def trq_cmd(axis, torque):
    cmd = Z.Torque_TrqCommand()
    cmd.axis, cmd.torque = axis, torque
    return cmd


# ---- refusals: nothing sent --------------------------------------------------------------

@pytest.mark.parametrize("call, expected", [
    (lambda c: c.velocity.StartVel(None), 1556),
    (lambda c: c.velocity.StartVel(0, []), 1555),
    (lambda c: c.velocity.StartVel(2, [vel_cmd(1)]), 1555),
    (lambda c: c.velocity.StartVel(1, [Z.Velocity_TimedVelCommand()]), 1555),
    (lambda c: c.velocity.StartVel(129, [vel_cmd(1)] * 129), 1548),
    (lambda c: c.velocity.StartPosToVel_TriggerEvents(vel_cmd(1), None), 1556),
    (lambda c: c.velocity.OverrideVel(None), 1556),
    (lambda c: c.velocity.Stop_AxisSel(None), 1556),
    (lambda c: c.velocity.ExecTimedStop_TimeCmd(1, [Z.Motion_TimeCommand()]), 1555),
    (lambda c: c.velocity.GetMaxMotorSpeed(1, None), 1556),
    (lambda c: c.torque.StartTrq(None), 1556),
    (lambda c: c.torque.StartRampTimeTrq(None, 20), 1556),
    (lambda c: c.torque.StartPosToRampTimeTrq(trq_cmd(1, 1.0), 20, None), 1556),
    (lambda c: c.torque.StartVelToRampRateTrq_TriggerEvents(trq_cmd(1, 1.0), 2.0, None), 1556),
    (lambda c: c.torque.StartPosToTrq(1, [trq_cmd(1, 1.0)]), 1555),
    (lambda c: c.home.StartHome_AxisSel(None), 1556),
    (lambda c: c.home.GetHomeData(None), 1556),
    (lambda c: c.sync.SetSyncMasterSlave(0, 1, None), 1556),
    (lambda c: c.sync.SetAbsoluteSyncPhase(1, 2.0, None), 1556),
    (lambda c: c.sync.SetSyncGearRatio(0, 1, 2.0, None), 1556),
    (lambda c: c.sync.SetSyncGroup(0, None), 1556),
    (lambda c: c.sync.GetSyncGroup(0, None), 1556),
    (lambda c: c.sync.GetSyncGroupStatus(0, None), 1556),
])
def test_refused_forms_send_nothing(core, call, expected):
    assert call(core.cm) == expected
    assert core.seam.calls("qxdll_SendCommand") == []


def test_a_null_record_comes_before_the_device_check():
    home = Z.Home(None)  # no CoreMotion behind it
    assert home.GetHomeData(None) == 1556
    assert home.GetHomeData(Z.Home_HomeData()) == 301
    assert Z.Sync(None).SetAbsoluteSyncPhase(1, 2.0, None) == 1556
    assert Z.Sync(None).ResolveSync(1) == 301


# ---- the forms reach their commands ---------------------------------------------------------

def test_forms_send_their_commands(core):
    cm = core.cm
    trigger = Z.Trigger()
    trigger.triggerAxis, trigger.triggerValue = 3, 9.0
    trig_vel = Z.Velocity_TriggerVelCommand()
    trig_vel.axis, trig_vel.profile, trig_vel.trigger = 4, profile(), trigger
    events = Z.TriggerEvents()
    calls = [
        (lambda: cm.home.StartHome(1), 73), (lambda: cm.home.Continue(1), 74),
        (lambda: cm.home.Cancel(1), 75), (lambda: cm.home.SetCommandPos(1, 2.0), 76),
        (lambda: cm.home.SetFeedbackPos(1, 2.0), 77), (lambda: cm.home.SetHomeDone(1, 1), 78),
        (lambda: cm.home.SetCommandPosToFeedbackPos(5), 79),
        (lambda: cm.velocity.StartVel_MaxTrq(vel_cmd(1), 50.0), 81),
        (lambda: cm.velocity.StartPosToVel_TriggerVel(1, [trig_vel]), 82),
        (lambda: cm.velocity.StartTrqToVel_TriggerEvents(vel_cmd(1), events), 83),
        (lambda: cm.velocity.Stop(1), 84), (lambda: cm.velocity.ExecQuickStop(1), 85),
        (lambda: cm.velocity.ExecTimedStop_TimeMilli(1, 20.0), 86),
        (lambda: cm.velocity.SetMaxMotorSpeed(1, 3000.0), 87),
        (lambda: cm.torque.SetMaxTrqLimit(1, 80.0), 89),
        (lambda: cm.torque.SetPositiveTrqLimit(1, 80.0), 91),
        (lambda: cm.torque.SetNegativeTrqLimit(1, 80.0), 93),
        (lambda: cm.torque.StartTrq_MaxMotorSpeed(trq_cmd(1, 5.0), 300.0), 95),
        (lambda: cm.torque.StopTrq(1), 96),
        (lambda: cm.torque.StartPosToRampRateTrq(trq_cmd(1, 5.0), 3.5, trigger), 97),
        (lambda: cm.torque.StartVelToTrq_TriggerEvents(1, [trq_cmd(1, 5.0)], events), 98),
        (lambda: cm.velocity.OverrideVel(vel_cmd(1)), 116),
        (lambda: cm.sync.SetSyncCombine(0, 1, 2), 12), (lambda: cm.sync.SyncToJog(2), 17),
        (lambda: cm.sync.SyncToJog(2, profile()), 16), (lambda: cm.sync.ResolveSync(2), 18),
        (lambda: cm.sync.RemoveAxisFromSyncGroup(0, 2), 22),
        (lambda: cm.sync.ClearSyncGroupError(0), 25),
    ]
    for call, _ in calls:
        assert call() == 0
    assert [c for c, _ in sent(core.seam)] == [c for _, c in calls]


def test_ramp_forms_of_one_name_pick_the_maximum_motor_speed(core):
    torque = core.cm.torque
    assert torque.StartRampTimeTrq(trq_cmd(6, -12.5), 20) == 0
    assert torque.StartRampTimeTrq(trq_cmd(6, -12.5), 20, 300.0) == 0
    (c1, d1), (c2, d2) = sent(core.seam)
    assert c1 == c2 == 95 and len(d1) == len(d2) == 4 + 56
    assert struct.unpack_from("<IIi", d1, 4) == (1, 0, 6)
    assert struct.unpack_from("<I", d1, 4 + 40) == (20,)
    assert struct.unpack_from("<Id", d1, 4 + 24) == (0, 0.0)
    assert struct.unpack_from("<I4xd", d2, 4 + 24) == (1, 300.0)


def test_override_vel_sends_all_128_slots(core):
    assert core.cm.velocity.OverrideVel(1, [vel_cmd(3, 250.0)]) == 0
    (command, data), = sent(core.seam)
    assert command == 116 and len(data) == 18436
    assert struct.unpack_from("<II", data, 0) == (1, 2)
    assert struct.unpack_from("<d", data, 4 + 16) == (250.0,)
    assert data[4 + 144:] == bytes(18436 - 148)


def test_getters_fill_the_box(core):
    core.seam.answer(10, 88, struct.pack("<d", 1500.0))
    core.seam.answer(10, 92, struct.pack("<d", 75.0))
    value = Z.doublep()
    assert core.cm.velocity.GetMaxMotorSpeed(3, value) == 0 and value.value() == 1500.0
    assert core.cm.torque.GetPositiveTrqLimit(3, value) == 0 and value.value() == 75.0
    assert [d for _, d in sent(core.seam)] == [struct.pack("<i", 3)] * 2


def test_get_home_data_fills_every_axis(core):
    answer = b"".join(struct.pack("<11d", *(a * 100.0 + k for k in range(11))) for a in range(128))
    core.seam.answer(10, 80, answer)
    data = Z.Home_HomeData()
    assert core.cm.home.GetHomeData(data) == 0
    last = data.GetAxesHomeData(127)
    assert last.distHStoZPulse == 12700.0 and last.distHSToMasterHS == 12710.0
    assert data.GetAxesHomeData(1).latchedHomeSwitchEncoder == 105.0
    core.seam.result("qxdll_SendCommand", 65576)
    assert core.cm.home.GetHomeData(data) == 65576
    assert data.GetAxesHomeData(127).distHStoZPulse == 0.0  # zeroed before the call


# ---- flags: any non-zero value goes out as 1 ------------------------------------------------

def test_flags_send_one_for_any_non_zero_value(core):
    cm = core.cm
    assert cm.home.SetHomeDone(2, 257) == 0
    assert cm.home.SetHomeDone(2, 256) == 0
    assert cm.home.SetHomeDone(2, 0) == 0
    assert cm.sync.EnableSyncGroup(7, 512) == 0
    assert cm.sync.AddAxisToSyncGroup(1, 4, 256) == 0
    assert [d for _, d in sent(core.seam)] == [
        b"\x02\x00\x00\x00\x01", b"\x02\x00\x00\x00\x01", b"\x02\x00\x00\x00\x00",
        b"\x07\x00\x00\x00\x01", b"\x01\x00\x00\x00\x04\x00\x00\x00\x01"]


def test_relative_phase_sends_the_relative_kind(core):
    assert core.cm.sync.SetAbsoluteSyncPhase(3, 10.0, profile()) == 0
    assert core.cm.sync.AddRelativeSyncPhase(3, 10.0, profile()) == 0
    (c1, absolute), (c2, relative) = sent(core.seam)
    assert c1 == c2 == 13 and len(absolute) == len(relative) == 144
    assert struct.unpack_from("<II", absolute, 0) == (0, 0)
    assert struct.unpack_from("<II", relative, 0) == (1, 0)
    assert absolute[4:] == relative[4:]
    assert struct.unpack_from("<i4xd", relative, 128) == (3, 10.0)


# ---- sync records ----------------------------------------------------------------------------

def test_master_slave_with_options(core):
    options = Z.Sync_SyncOptions()
    options.useMasterFeedback = 1
    assert core.cm.sync.SetSyncMasterSlave(0, 1) == 0
    assert core.cm.sync.SetSyncMasterSlave(0, 1, options) == 0
    assert [d for _, d in sent(core.seam)] == [bytes([0, 0, 1, 0, 0, 0]), bytes([0, 0, 1, 0, 1, 0])]


def test_sync_group_goes_out_with_its_flags_as_one(core):
    group = Z.Sync_SyncGroup()
    group.masterAxis, group.slaveAxisCount = 0, 2
    assert group.SetSlaveAxis(0, 1) and group.SetSlaveAxis(126, 9)
    assert not group.SetSlaveAxis(127, 4) and group.GetSlaveAxis(127) == 0
    group.servoOnOffSynchronization = 256
    group.useMasterFeedback = 0xFFFFFFFF
    group.startupType = 5
    group.gantryLoopCycleRatio = 0xFFFFFFFF
    assert core.cm.sync.SetSyncGroup(3, group) == 0
    (command, data), = sent(core.seam)
    assert command == 19 and len(data) == 316
    assert struct.unpack_from("<iHHH", data, 0) == (3, 0, 2, 1)
    assert struct.unpack_from("<H", data, 4 + 4 + 2 * 126) == (9,)
    assert data[4 + 258] == 1 and data[4 + 304] == 1
    assert struct.unpack_from("<II", data, 4 + 260) == (0, 0xFFFFFFFF)


def test_get_sync_group_and_status(core):
    answer = bytearray(312)
    struct.pack_into("<HH", answer, 0, 0xFFFF, 1)
    struct.pack_into("<H", answer, 4, 0x8001)
    answer[258] = 1
    struct.pack_into("<II", answer, 260, 1, 7)
    struct.pack_into("<d", answer, 296, 0.25)
    core.seam.answer(10, 20, bytes(answer))
    core.seam.answer(10, 24, bytes([1, 1, 0, 2, 0, 255]))
    group, status = Z.Sync_SyncGroup(), Z.Sync_SyncGroupStatus()
    assert core.cm.sync.GetSyncGroup(3, group) == 0
    assert (group.masterAxis, group.slaveAxisCount, group.GetSlaveAxis(0)) == (-1, 1, -32767)
    assert group.servoOnOffSynchronization == 1 and group.useMasterFeedback == 0
    assert group.startupType == Z.Sync_SyncGroupStartupType_CatchUp
    assert group.gantryLoopCycleRatio == 7 and group.syncErrorTolerance == 0.25
    assert core.cm.sync.GetSyncGroupStatus(3, status) == 0
    assert (status.enabled, status.homeDone, status.catchUpError, status.syncError,
            status.axisError, status.interruptError) == (1, 1, 0, 2, 0, 255)
    # A refused read gives the records back zero.
    core.seam.result("qxdll_SendCommand", 65543, 65543)
    assert core.cm.sync.GetSyncGroup(64, group) == 65543
    assert core.cm.sync.GetSyncGroupStatus(64, status) == 65543
    assert group.masterAxis == 0 and group.startupType == 0 and status.interruptError == 0
