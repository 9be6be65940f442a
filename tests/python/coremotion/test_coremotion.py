"""CoreMotion as Python sees it, through the recording seam: list forms,
profiles, trigger events, status, waits, names and constants."""
import struct
from types import SimpleNamespace

import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import _ZYRAApiPython as ext

DEVICE_ID = 5
IMAGE_SIZE = 58416
REGION_SIZE = 8 + 128 * 56
REGION = "ZYRA_CE_AcyclicStatus"


@pytest.fixture
def core(seam):
    seam.engine_runs(DEVICE_ID)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    cm = Z.CoreMotion(api)
    yield SimpleNamespace(api=api, cm=cm, motion=cm.motion, seam=seam)
    del cm


def sent(seam):
    """(command id, in bytes) of every command sent."""
    return [(c.commandId, seam.data(c)) for c in seam.calls("qxdll_SendCommand")]


def pos(axis, target, velocity=100.0):
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, target
    cmd.profile = Z.Profile.SetupTrapezoidal(velocity, 1000.0, 1000.0)
    return cmd


# ---- list forms ----------------------------------------------------------------------

class SubPos(Z.Motion_PosCommand):
    pass


@pytest.mark.parametrize("call, expected", [
    (lambda m: m.StartPos(0, []), 1555),
    (lambda m: m.StartPos(2, [pos(1, 1)]), 1555),
    (lambda m: m.StartPos(1, [pos(1, 1), pos(2, 2)]), 1555),
    (lambda m: m.StartPos(1, [Z.Motion_JogCommand()]), 1555),
    (lambda m: m.StartPos(1, [SubPos()]), 1555),
    (lambda m: m.StartPos(1, (pos(1, 1),)), 1555),
    (lambda m: m.StartPos(1, None), 1556),
    (lambda m: m.StartPos(0, None), 1556),
    (lambda m: m.StartPos(None), 1556),
    (lambda m: m.StartPos_Trigger(1, [pos(1, 1)]), 1555),
    (lambda m: m.StartPos_TriggerEvents(1, [pos(1, 1)], None), 1556),
    (lambda m: m.StartPos_TriggerEvents(pos(1, 1), None), 1556),
    (lambda m: m.StartJog_TimedJog(1, [Z.Motion_JogCommand()]), 1555),
    (lambda m: m.Stop_StopCommand(1, [Z.Motion_TimeCommand()]), 1555),
    (lambda m: m.ExecTimedStop_TimeCmd(0, []), 1555),
    (lambda m: m.OverrideVel(129, [pos(1, 1)] * 129), 1548),
    (lambda m: m.Wait_WaitCondition(None), 1556),
    (lambda m: m.Stop_AxisSel(None), 1556),
])
def test_refused_forms_send_nothing(core, call, expected):
    assert call(core.motion) == expected
    assert core.seam.calls("qxdll_SendCommand") == []


def test_list_form_sends_the_entries_in_order(core):
    cmds = [pos(10 + i, i * 1.5) for i in range(3)]
    assert core.motion.StartMov(3, cmds) == 0
    (command, data), = sent(core.seam)
    assert command == 99 and len(data) == 4 + 3 * 144
    assert struct.unpack_from("<I", data, 0) == (3,)
    for i in range(3):
        at = 4 + 144 * i
        kind, trigger_kind = struct.unpack_from("<II", data, at)
        assert (kind, trigger_kind) == (1, 0)
        assert struct.unpack_from("<i", data, at + 128) == (10 + i,)
        assert struct.unpack_from("<d", data, at + 136) == (i * 1.5,)


def test_start_pos_one_record(core):
    assert core.motion.StartPos(pos(6, 12.5, velocity=250.0)) == 0
    (command, data), = sent(core.seam)
    assert command == 99 and len(data) == 148
    assert struct.unpack_from("<i", data, 132) == (6,)
    assert struct.unpack_from("<d", data, 140) == (12.5,)
    assert struct.unpack_from("<d", data, 4 + 8 + 8) == (250.0,)


@pytest.mark.parametrize("method, kind", [
    ("OverridePos", 0), ("OverrideMov", 1), ("OverrideVel", 2), ("OverrideAcc", 3),
    ("OverrideDec", 4), ("OverrideJerkAcc", 5), ("OverrideJerkDec", 6), ("OverrideProfile", 7),
])
def test_override_kinds(core, method, kind):
    assert getattr(core.motion, method)(pos(2, 0.0, velocity=77.0)) == 0
    (command, data), = sent(core.seam)
    assert command == 116
    assert struct.unpack_from("<I", data, 4) == (kind,)
    assert struct.unpack_from("<d", data, 4 + 16) == (77.0,)


def test_timed_stop_of_a_selection(core):
    axes = Z.AxisSelection()
    axes.axisCount = 2
    assert axes.SetAxis(0, 4) and axes.SetAxis(1, 9) and not axes.SetAxis(128, 1)
    assert core.motion.ExecTimedStop_AxisSel(axes, 50.0) == 0
    (command, data), = sent(core.seam)
    assert command == 111 and len(data) == 2056
    assert struct.unpack_from("<I", data, 0) == (2,)
    assert struct.unpack_from("<H", data, 8) + struct.unpack_from("<d", data, 16) == (4, 50.0)
    assert struct.unpack_from("<H", data, 24) + struct.unpack_from("<d", data, 32) == (9, 50.0)


# ---- profiles --------------------------------------------------------------------------

FIELDS = ["velocity", "acc", "dec", "jerkAcc", "jerkDec", "jerkAccRatio", "jerkDecRatio",
          "accTimeMilliseconds", "decTimeMilliseconds", "startingVelocity", "endVelocity",
          "secondVelocity", "movingAverageTimeMilliseconds"]
V, A, D = "velocity", "acc", "dec"
AT, DT = "accTimeMilliseconds", "decTimeMilliseconds"
JAR, JDR, JA, JD = "jerkAccRatio", "jerkDecRatio", "jerkAcc", "jerkDec"

SETUPS = [
    ("SetupTrapezoidal", 0, [V, A, D]),
    ("SetupSCurve", 1, [V, A, D]),
    ("SetupJerkRatio", 2, [V, A, D, JAR, JDR]),
    ("SetupParabolic", 3, [V, A, D]),
    ("SetupSin", 4, [V, A, D]),
    ("SetupAdvancedS", 5, [V, A, D, JAR, JDR]),
    ("SetupTrapezoidalMAT", 6, [V, A, D, "movingAverageTimeMilliseconds"]),
    ("SetupJerkLimited", 7, [V, A, D, JA, JD]),
    ("SetupJerkLimitedSCurve", 8, [V, A, D, JA, JD]),
    ("SetupJerkLimitedAdvancedS", 9, [V, A, D, JA, JD]),
    ("SetupTwoVelocityTrapezoidal", 10, [V, A, D, "secondVelocity"]),
    ("SetupTwoVelocitySCurve", 11, [V, A, D, "secondVelocity"]),
    ("SetupTwoVelocityJerkRatio", 12, [V, A, D, JAR, JDR, "secondVelocity"]),
    ("SetupTimeAccTrapezoidal", 13, [V, AT, DT]),
    ("SetupTimeAccSCurve", 14, [V, AT, DT]),
    ("SetupTimeAccJerkRatio", 15, [V, AT, DT, JAR, JDR]),
    ("SetupTimeAccParabolic", 16, [V, AT, DT]),
    ("SetupTimeAccSin", 17, [V, AT, DT]),
    ("SetupTimeAccAdvancedS", 18, [V, AT, DT, JAR, JDR]),
    ("SetupConstantDec", 19, ["startingVelocity", "endVelocity"]),
    ("SetupJerkRatioFixedVelocityT", 20, [V, A, D, JAR, JDR]),
    ("SetupJerkRatioFixedVelocityS", 21, [V, A, D, JAR, JDR]),
    ("SetupJerkLimitedFixedVelocityT", 22, [V, A, D, JA, JD]),
    ("SetupJerkLimitedFixedVelocityS", 23, [V, A, D, JA, JD]),
    ("SetupParabolicVelocity", 24, [JAR, JDR, AT, DT]),
]


@pytest.mark.parametrize("name, type_, fields", SETUPS)
def test_profile_setup_functions(name, type_, fields):
    setup = getattr(Z.Profile, name)
    assert hasattr(ext, "Profile_" + name)  # also a flat function
    optional = name != "SetupConstantDec"
    forms = [fields] + ([fields + ["startingVelocity"], fields + ["startingVelocity", "endVelocity"]]
                        if optional else [])
    for form in forms:
        values = [float(i + 1) for i in range(len(form))]
        profile = setup(*values)
        assert type(profile) is Z.Profile
        assert profile.type == type_
        expected = dict(zip(form, values))
        assert {f: getattr(profile, f) for f in FIELDS} == {f: expected.get(f, 0.0) for f in FIELDS}
    with pytest.raises(TypeError):
        setup(*([1.0] * (len(fields) - 1)))


def test_profile_types_and_values():
    assert [getattr(Z, f"ProfileType_{n}") for n in ("Trapezoidal", "ParabolicVelocity")] == [0, 24]
    assert Z.constants_maxProfileUnsignedInput == 274877906943


# ---- trigger events --------------------------------------------------------------------

INPUTS = ["ioBit", "notIOBit", "orIOBit", "andIOBit", "xorIOBit", "nandIOBit", "norIOBit",
          "xnorIOBit", "mBit", "notMBit", "orMBit", "andMBit", "xorMBit", "nandMBit", "norMBit",
          "xnorMBit", "reg", "notReg", "orReg", "andReg", "xorReg", "nandReg", "norReg",
          "xnorReg", "equalPos", "greaterPos", "lessPos", "equalVelocity", "greaterVelocity",
          "lessVelocity", "equalTrq", "greaterTrq", "lessTrq", "remainingTime",
          "remainingDistance", "sameTimeCompletion", "completedTime", "completedDistance",
          "staggeredTimeCompletion", "staggeredDistanceCompletion", "DistanceToTarget"]


def test_trigger_event_attribute_names():
    event = Z.TriggerEvent()
    names = {n for n in dir(event) if n.startswith(("input_", "output_"))}
    assert names == {"input_" + n for n in INPUTS} | {"output_triggerMotion", "output_setReg"}
    assert not hasattr(event, "input_axisIdle") and not hasattr(event, "input_greaterPositionError")
    for value, member in enumerate(INPUTS):
        enum_name = member[0].upper() + member[1:]
        enum_name = {"IoBit": "IOBit"}.get(enum_name, enum_name)
        assert getattr(Z, "TriggerEventInputFunction_" + enum_name) == value
        arguments = getattr(event, "input_" + member)
        assert type(arguments).__name__ == "TriggerEventInputFunctionArguments_" + enum_name
    assert type(event.output_setReg) is Z.TriggerEventOutputFunctionArguments_SetReg
    assert type(event.output_triggerMotion) is Z.TriggerEventOutputFunctionArguments_TriggerMotion
    # Bytes and bools are ints; CompletedTime keeps its invert as a double.
    assert type(event.input_ioBit.bitAddress) is int and type(event.input_ioBit.invert) is int
    assert type(event.input_completedTime.invert) is float
    two = Z.TriggerEventInputFunctionArguments_OrIOBit()
    assert two.SetByteAddress(1, 9) and two.GetByteAddress(1) == 9 and not two.SetInvert(2, 1)


def test_trigger_events_send_the_attribute_of_the_input_function(core):
    events = Z.TriggerEvents()
    events.numEvents = 2
    first = events.GetEvent(0)
    first.inputFunction = Z.TriggerEventInputFunction_OrIOBit
    first.input_ioBit.byteAddress = 999  # another member: not sent
    args = first.input_orIOBit
    args.SetByteAddress(0, 7), args.SetByteAddress(1, 8)
    args.SetBitAddress(0, 1), args.SetBitAddress(1, 2)
    args.SetIoSourceType(0, Z.IOSourceType_Output), args.SetIoSourceType(1, Z.IOSourceType_Input)
    args.SetInvert(1, 5)
    first.outputFunction = Z.TriggerEventOutputFunction_SetReg
    first.output_setReg.regNumber = 31
    assert events.SetEvent(0, first)
    second = Z.TriggerEvent()
    second.inputFunction = Z.TriggerEventInputFunction_AxisIdle
    second.input_remainingTime.axis = 4  # AxisIdle has no attribute: the union stays zero
    assert events.SetEvent(1, second)
    assert core.motion.StartPos_TriggerEvents(pos(1, 2.0), events) == 0
    (command, data), = sent(core.seam)
    assert command == 99 and len(data) == 148 + 712
    assert struct.unpack_from("<I", data, 8) == (2,)  # trigger kind: events
    block = data[148:]
    expected = bytearray(712)
    struct.pack_into("<I", expected, 0, 2)
    struct.pack_into("<IIBB", expected, 8, 2, 7, 1, 1)
    struct.pack_into("<IB", expected, 8 + 12, 8, 2)  # source 1 stays 0 (Input)
    struct.pack_into("<B", expected, 8 + 61, 1)
    struct.pack_into("<II", expected, 8 + 76, 1, 31)
    struct.pack_into("<I", expected, 96, 41)
    assert block == bytes(expected)


# ---- status -----------------------------------------------------------------------------

def block(axis):
    return 48 + 456 * axis


def acyclic(axis):
    return 8 + 56 * axis


def test_get_status(core):
    image, region = bytearray(IMAGE_SIZE), bytearray(REGION_SIZE)
    struct.pack_into("<i", image, 4, 4)                  # engine state 4: Idle
    struct.pack_into("<idd", image, 12, 1, 1.0, 0.0)
    struct.pack_into("<B3xi", region, 0, 1, 1)          # e-stop, Level1
    struct.pack_into("<BBB", image, block(3), 1, 0, 1)   # servoOn, ampAlarm
    struct.pack_into("<dd", image, block(3) + 16, 1.25, 2.5)
    struct.pack_into("<i", image, block(3) + 320, 30)    # home state 30: 0
    struct.pack_into("<ii", region, acyclic(3), 16, 250)  # opState 16, detail 250: 0
    struct.pack_into("<B", region, acyclic(3) + 13, 1)   # inPos
    struct.pack_into("<BB", image, block(4), 1, 1)       # offline
    struct.pack_into("<d", image, block(4) + 16, 9.0)
    struct.pack_into("<i", image, block(4) + 172, 2)     # feedback mode: Torque
    struct.pack_into("<i", region, acyclic(4) + 24, 1)   # command mode: Velocity
    struct.pack_into("<i", region, acyclic(4), 1)
    core.seam.status_image(10, 0, image)
    core.seam.region(REGION, region)
    status = Z.CoreMotionStatus()
    assert core.cm.GetStatus(status) == 0
    assert status.engineState == Z.EngineState_Idle
    assert status.numOfInterrupts == 1 and status.GetCycleTimeMilliseconds(0) == 1.0
    assert status.emergencyStop is True and status.emergencyStopLevel == Z.EStopLevel_Level1
    a3 = status.GetAxesStatus(3)
    assert (a3.servoOn, a3.ampAlarm, a3.posCmd, a3.actualPos, a3.inPos) == (True, True, 1.25, 2.5, True)
    assert (a3.homeState, a3.opState, a3.detailOpState) == (0, 0, 0)
    a4 = status.GetAxesStatus(4)
    assert a4.servoOffline is True and a4.posCmd == 0.0 and a4.opState == 0 and not a4.servoOn
    assert (a4.axisCommandMode, a4.axisCommandModeFeedback) == (Z.AxisCommandMode_Velocity,
                                                                 Z.AxisCommandMode_Torque)
    assert status.GetAxesStatus(128).posCmd == 0.0 and status.GetCycleCounter(2) == 0

    # A failed read leaves the record all zero.
    core.seam.result("qxdll_GetStatus", 283, 283)
    assert core.cm.GetStatus(status) == 283
    assert status.GetAxesStatus(3).posCmd == 0.0 and not status.emergencyStop
    assert core.cm.GetStatus(None) == 1556


def test_get_status_without_region(core):
    status = Z.CoreMotionStatus()
    assert core.cm.GetStatus(status) == Z.CoreMotionErrorCode_AcyclicStatusError == 65547
    assert core.seam.calls("qxdll_GetStatus") == []


def test_quick_reads_and_command_mode(core):
    image = bytearray(IMAGE_SIZE)
    struct.pack_into("<dd", image, block(2) + 80, 3.5, 4.5)
    core.seam.status_image(10, 0, image)
    value = Z.doublep()
    assert core.cm.axisControl.GetVelFeedback(2, value) == 0 and value.value() == 4.5
    assert core.cm.axisControl.GetVelCommand(2, value) == 0 and value.value() == 3.5
    core.seam.answer(10, 10, struct.pack("<i", 2))
    mode = Z.intp()
    assert core.cm.axisControl.GetAxisCommandMode(1, mode) == 0
    assert mode.value() == Z.AxisCommandMode_Torque
    assert core.cm.axisControl.GetAxisCommandMode(1, None) == 1556


# Deliberate: any non-zero state is on; sending its low byte would switch 256 off.
def test_servo_on_any_non_zero_state_is_on(core):
    control = core.cm.axisControl
    axes = Z.AxisSelection()
    axes.axisCount = 1
    axes.SetAxis(0, 127)
    assert control.SetServoOn(0, 256) == 0
    assert control.SetServoOn_AxisSel(axes, 0) == 0
    (c1, d1), (c2, d2) = sent(core.seam)
    assert (c1, d1) == (6, b"\x01" + bytes(15) + b"\x01")
    assert (c2, d2) == (6, bytes(15) + b"\x80" + b"\x00")


# ---- waits, version, text -----------------------------------------------------------------

def test_wait_time_out_and_its_text(core):
    core.seam.result("qxdll_WaitForDeviceWaitEvent", 330)
    assert core.motion.Wait_TimeMilli(3, 0) == 65616 == Z.CoreMotionErrorCode_WaitTimeout
    (command, data), = sent(core.seam)
    assert command == 114 and len(data) == 262
    assert struct.unpack_from("<HH", data, 0) == (1, 3)
    assert struct.unpack_from("<i", data, 258) == (DEVICE_ID,)
    assert Z.CoreMotion.ErrorToString(65616) == (
        "[0x00010050] : CoreMotionApi Error: Wait operation timed out due to time out period "
        "elapsing.")
    axes = Z.AxisSelection()
    axes.axisCount = 2
    axes.SetAxis(0, 3), axes.SetAxis(1, 3)
    assert core.motion.Wait_AxisSel(axes) == 1549
    condition = Z.Motion_WaitCondition()
    condition.waitConditionType = Z.Motion_WaitConditionType_Event
    condition.eventID = 12
    core.seam.value("waitEventCode", 65557)
    assert core.motion.Wait_WaitCondition_TimeMilli(condition, 10) == 65557
    assert len(sent(core.seam)) == 2


def test_version_and_texts(core):
    core.seam.answer(10, 0, struct.pack("<4i", 3, 6, 2, 1))
    assert core.cm.GetVersion() == (0, 3, 6, 2, 1)
    assert Z.CoreMotion.GetLibVersion() == (0, 3, 6, 0, 0)
    assert Z.CoreMotion_ErrorToString(1547) == "[0x0000060b] : ZYRAApi Error: Axis is out of range."
    assert Z.CoreMotion.ErrorToString(65666) == "ErrorToString Failed :[00000629]"
    assert Z.CoreMotion.ErrorToString(0) == "[0x00000000] : No error."


def test_no_device_answers_301(seam):
    cm = Z.CoreMotion()  # no engine runs: no device
    assert not cm.IsDeviceValid() and not cm.motion.IsDeviceValid()
    assert cm.GetVersion() == (301, 0, 0, 0, 0)
    assert cm.motion.StartPos(pos(1, 1)) == 301
    assert cm.GetStatus(Z.CoreMotionStatus()) == 301


# ---- names, members, constants --------------------------------------------------------------

# Interpolated motion, simulations and point tables.
MOTION_INTPL_NAMES = (
    [f"Start{kind}IntplPos{form}" for kind in ("Linear", "Helical") for form in ("", "_Trigger", "_TriggerEvents")]
    + [f"Start{kind}IntplMov{form}" for kind in ("Linear", "Helical") for form in ("", "_Trigger", "_TriggerEvents")]
    + [f"StartCircularIntpl{k}_{shape}{form}" for k in ("Pos", "Mov")
       for shape in ("CenterAndLength", "CenterAndEnd", "ThroughAndEnd", "LengthAndEnd", "RadiusAndEnd",
                     "ThroughAndEnd3D")
       for form in ("", "_Trigger", "_TriggerEvents")]
    + ["SimulatePos", "SimulatePosAtTime", "SimulateTimeAtPos", "SimulateLinearIntplPos",
       "SimulatePosAtTime_LinearIntpl", "SimulateTimeAtDist_LinearIntpl",
       "CreatePVTBuffer", "FreePVTBuffer", "GetPVTBufferPoints", "GetPVTBytesPerPoint",
       "StartPVT", "StartPT", "StartVT", "StartAT", "StartPVT_Intpl"])

NAMES = {
    "CoreMotion": ["GetLibVersion", "IsDeviceValid", "GetVersion", "GetStatus", "ErrorToString",
                   "ApiLogToString",
                   "ClearVibrationStatus", "ClearVibrationStatus_AxisSel", "ExecEStop",
                   "ReleaseEStop", "TriggerFlightRecorder", "ResetFlightRecorder"],
    "AxisControl": ["IsDeviceValid", "SetServoOn", "SetServoOn_AxisSel", "ClearAmpAlarm",
                    "ClearAmpAlarm_AxisSel", "ClearAxisAlarm", "ClearAxisAlarm_AxisSel",
                    "SetAxisCommandMode", "SetAxisCommandMode_AxisSel", "GetAxisCommandMode",
                    "GetPosCommand", "GetPosFeedback", "GetVelCommand", "GetVelFeedback"],
    "Motion": ["IsDeviceValid", "StartPos", "StartMov", "StartPos_Trigger", "StartMov_Trigger",
               "StartPos_TriggerEvents", "StartMov_TriggerEvents", "StartVelToPos",
               "StartVelToMov", "StartVelToPos_TriggerEvents", "StartVelToMov_TriggerEvents",
               "StartTrqToPos", "StartTrqToMov", "StartTrqToPos_TriggerEvents",
               "StartTrqToMov_TriggerEvents", "StartJog", "StartJog_TimedJog",
               "StartPosToJog_Trigger", "StartPosToJog_TriggerEvents", "StartPosToJog_PosToJog",
               "StartMovToJog", "Stop", "Stop_AxisSel", "Stop_Dec", "Stop_StopCommand",
               "ExecQuickStop", "ExecQuickStop_AxisSel", "ExecTimedStop_TimeMilli",
               "ExecTimedStop_AxisSel", "ExecTimedStop_TimeCmd", "Pause", "Pause_AxisSel",
               "Resume", "Resume_AxisSel", "Wait", "Wait_AxisSel", "Wait_TimeMilli",
               "Wait_AxisSel_TimeMilli", "Wait_WaitCondition", "Wait_WaitCondition_TimeMilli",
               "OverridePos", "OverrideMov", "OverrideVel", "OverrideAcc", "OverrideDec",
               "OverrideJerkAcc", "OverrideJerkDec", "OverrideProfile", "StopJogAtPos",
               "SuperimposeMov", "StopSuperimpose", "StopSuperimpose_AxisSel"] + MOTION_INTPL_NAMES,
    "Home": ["IsDeviceValid", "StartHome", "StartHome_AxisSel", "Continue", "Continue_AxisSel",
             "Cancel", "Cancel_AxisSel", "SetCommandPos", "SetFeedbackPos", "SetHomeDone",
             "SetCommandPosToFeedbackPos", "GetHomeData"],
    "Velocity": ["IsDeviceValid", "StartVel", "StartVel_MaxTrq", "StartVel_TimedVel",
                 "StartPosToVel_TriggerVel", "StartPosToVel_TriggerEvents",
                 "StartTrqToVel_TriggerVel", "StartTrqToVel_TriggerEvents", "OverrideVel", "Stop",
                 "Stop_AxisSel", "ExecQuickStop", "ExecQuickStop_AxisSel",
                 "ExecTimedStop_TimeMilli", "ExecTimedStop_AxisSel", "ExecTimedStop_TimeCmd",
                 "SetMaxMotorSpeed", "GetMaxMotorSpeed"],
    "Torque": ["IsDeviceValid", "StartTrq", "StartTrq_MaxMotorSpeed", "StartRampTimeTrq",
               "StartRampRateTrq", "StopTrq", "StopTrq_AxisSel"]
    + [f"Start{f}To{r}Trq{e}" for f in ("Pos", "Vel") for r in ("", "RampTime", "RampRate")
       for e in ("", "_TriggerEvents")]
    + [f"{op}{s}TrqLimit" for op in ("Set", "Get") for s in ("Max", "Positive", "Negative")],
    "Sync": ["IsDeviceValid", "SetSyncMasterSlave", "SetSyncCombine", "SetAbsoluteSyncPhase",
             "AddRelativeSyncPhase", "SetSyncGearRatio", "SyncToJog", "ResolveSync",
             "SetSyncGroup", "GetSyncGroup", "AddAxisToSyncGroup", "RemoveAxisFromSyncGroup",
             "EnableSyncGroup", "GetSyncGroupStatus", "ClearSyncGroupError"],
    "Config": ["IsDeviceValid"]
    + [f"{op}{g}Param" for op in ("Set", "Get")
       for g in ("Feedback", "Home", "Limit", "Motion", "Alarm", "Sync")]
    + ["SetParam", "SetParam_Axis", "GetParam", "GetParam_Axis", "SetAxisParam",
       "SetAxisParam_Axis", "GetAxisParam", "GetAxisParam_Axis", "GetDefaultParam",
       "GetDefaultAxisParam", "SetFlightRecorderParam", "GetFlightRecorderParam",
       "SetFlightRecorderPath", "SetEmergencyStopParam", "GetEmergencyStopParam"]
    + [f"{op}{v}" for op in ("Set", "Get")
       for v in ("GearRatio", "SingleTurn", "MovingAverageProfileTime", "AxisUnit",
                 "VelocityFeedforwardGain", "AxisPolarity", "AbsoluteEncoderMode",
                 "AbsoluteEncoderHomeOffset")]
    + [f"{op}_{form}" for op in ("Export", "Import")
       for form in ("AxisPrm", "AxisPrm_Axis", "SysPrm", "SysPrm_Axis", "SysPrm_AxisPrm",
                    "SysPrm_AxisPrm_Axis")]
    + ["GetAndExportAll", "ImportAndSetAll"],
}


@pytest.mark.parametrize("cls, methods", NAMES.items())
def test_python_names(cls, methods):
    public = {n for n in vars(getattr(Z, cls)) if not n.startswith("_") and n[0].isupper()}
    assert public == set(methods)
    for m in methods:
        assert hasattr(ext, f"{cls}_{m}")


def test_overloads_that_match_no_form_raise(core):
    with pytest.raises(NotImplementedError, match="Motion_StartPos"):
        core.motion.StartPos("x")
    with pytest.raises(TypeError, match="argument 2 of type 'int'"):
        core.motion.Stop("x")


def test_members_are_borrowed_and_taken_over_when_set(core):
    cm = core.cm
    for name in ("axisControl", "motion", "home", "velocity", "torque", "sync", "config"):
        member = getattr(cm, name)
        assert not member.thisown and member.IsDeviceValid()
    home = Z.Home(cm)
    assert home.thisown
    cm.home = home  # the CoreMotion deletes it later
    assert not home.thisown and cm.home.IsDeviceValid()


FAMILIES = [("ModuleId", 25), ("OperationState", 16), ("DetailOperationState", 34),
            ("AxisCommandMode", 3), ("ProfileType", 25), ("EStopLevel", 2), ("FormatType", 10),
            ("IOSourceType", 2), ("SizeUnit", 3), ("CoreMotionErrorCode", 130), ("HomeState", 30),
            ("HomeError", 5), ("AxisSyncMode", 4), ("TriggerType", 8),
            ("TriggerEventInputFunction", 43), ("TriggerEventOutputFunction", 2),
            ("Motion_WaitConditionType", 4), ("Sync_SyncGroupStartupType", 2)]


def test_constant_families_in_registration_order():
    names = [k for k, v in vars(ext).items() if type(v) is int and not k.startswith("_")]

    def members(family):
        # Family_Member, where the member has no further "_Xxx" holder in front.
        return [i for i, n in enumerate(names) if n.startswith(family + "_")
                and not any(n.startswith(f + "_") for f, _ in FAMILIES
                            if f != family and f.startswith(family + "_"))]

    spans = []
    for family, count in FAMILIES:
        found = members(family)
        assert len(found) == count, family
        assert found == list(range(found[0], found[0] + count)), family  # together
        spans.append(found[0])
    assert spans == sorted(spans)


@pytest.mark.parametrize("name, value", [
    ("OperationState_DancerControl", 15), ("DetailOperationState_Intpl_Linear", 801),
    ("DetailOperationState_DancerControl", 1700), ("AxisCommandMode_Torque", 2),
    ("EStopLevel_Level1", 1), ("CoreMotionErrorCode_ParameterSettingsInvalid", 65536),
    ("CoreMotionErrorCode_AxisCommandModeOutOfRange", 65659),
    ("CoreMotionErrorCode_PointTimeNotIncreasing", 65665), ("HomeState_Cancel", 29),
    ("HomeError_ZPulseDistanceCheckError", 4), ("AxisSyncMode_SymmetricVelocityOffset", 3),
    ("TriggerType_DistanceToTarget", 7), ("TriggerEventInputFunction_GreaterPositionError", 42),
    ("TriggerEventOutputFunction_SetReg", 1), ("Motion_WaitConditionType_MotionStartedOverrideReady", 2),
])
def test_constant_values(name, value):
    assert getattr(ext, name) == value and getattr(Z, name) == value


def test_module_keeps_its_device_alive(seam):
    import gc
    seam.engine_runs()
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    motion = Z.CoreMotion(api)
    del api
    gc.collect()
    assert motion.IsDeviceValid()
    assert seam.calls("qxdll_CloseDevice") == []


def test_member_objects_moved_between_modules_are_freed_once(seam):
    import gc
    seam.engine_runs()
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    first, second = Z.CoreMotion(api), Z.CoreMotion(api)
    second.motion = first.motion        # another module's member
    second.home = Z.Home(second)        # a new object, taken over
    replaced = first.axisControl
    first.axisControl = Z.AxisControl(first)
    del first
    gc.collect()
    # The moved member keeps its module alive; the replaced one stays usable.
    assert second.motion.IsDeviceValid()
    assert replaced.IsDeviceValid()
    del second, replaced
    gc.collect()


def test_a_128_entry_start_reads_back_as_text():
    # StartPos (99) of 128 axes: 4 + 128 * 144 bytes; axis at 128 and target
    # at 136 of each entry. Its text is far longer than 1023 characters.
    payload = struct.pack("<I", 128) + b"".join(
        bytes(128) + struct.pack("<I4xd", axis, 10.0 * axis) for axis in range(128))
    header = struct.pack("<H", 99) + bytes([0, 3, 6, 0, 10, 0])
    header += struct.pack("<iI", 0, len(payload)) + bytes(16)
    record = list(header + payload)
    text = Z.CoreMotion.ApiLogToString(record, len(record))
    assert text.startswith("StartPos[0]: axis: 0, target: 0.000000, profile: Trapezoidal")
    assert text.endswith("StartPos[127]: axis: 127, target: 1270.000000, profile: Trapezoidal, "
                         "vel: 0.000000, acc: 0.000000, dec: 0.000000")
    assert len(text) > 1023
