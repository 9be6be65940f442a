"""Config as Python sees it: the parameter records through the recording seam
(golden bytes from the documented offsets, None error records, the adapter's
conversions), the parameter file from Python, and parameters end to end
against a real engine."""
import struct
from types import SimpleNamespace

import pytest

import ZYRAApiPython as Z
from conftest import wait_until

DEVICE_ID = 5


@pytest.fixture
def core(seam):
    seam.engine_runs(DEVICE_ID)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    cm = Z.CoreMotion(api)
    yield SimpleNamespace(api=api, cm=cm, config=cm.config, seam=seam)
    del cm


def last_sent(seam):
    call = seam.calls("qxdll_SendCommand")[-1]
    return call, seam.data(call)


def test_set_feedback_param_sends_the_axis_then_the_record(core):
    p = Z.Config_FeedbackParam()
    p.inPosWidth, p.inPosWidth5 = 0.5, 5.0
    p.velocityMonitorSource = Z.Config_VelocityMonitorSource_CalculateFromPositionFeedback
    p.posSetWidth, p.delayedPosSetMilliseconds = 6.0, 8.0
    assert core.config.SetFeedbackParam(5, p, None) == 0
    call, data = last_sent(core.seam)
    golden = struct.pack("<i5di4x3d", 5, 0.5, 0, 0, 0, 5.0, 1, 6.0, 0, 8.0)
    assert (call.commandId, call.outSize, len(data)) == (44, 72, 76)
    assert data == golden


def test_enumeration_tables_and_python_names():
    assert Z.Config_LimitSwitchType_PyNone == 0
    assert Z.Config_SyncCompensationMode_PyNone == 0
    assert Z.Config_LimitSwitchType_SeparatePositiveLSNegativeLS == 6
    assert Z.Config_HomeType_MechanicalEndDetectionReverseZPulse == 20
    assert Z.Config_EStopLevel1Type_DecServoOff == 1


def test_error_record_comes_back_with_flags_normalised(core):
    answer = bytearray(200)
    struct.pack_into("<i", answer, 0, 77)    # homeType: not a member
    struct.pack_into("<d", answer, 56, 1.0)  # homingReverseDistance marked
    answer[104] = 9                          # roundPosCmdAfterHoming
    core.seam.answer(10, 45, answer)
    core.seam.result("qxdll_SendCommand", 65536)
    error = Z.Config_HomeParam()
    error.homePosition = 3.0
    assert core.config.SetHomeParam(1, Z.Config_HomeParam(), error) == 65536
    assert error.homeType == Z.Config_HomeType_CurrentPos
    assert error.homingReverseDistance == 1.0
    assert error.roundPosCmdAfterHoming is True
    assert error.homePosition == 0.0
    # A null record: 1556, the error record zeroed, nothing sent.
    error.homePosition = 3.0
    before = len(core.seam.calls("qxdll_SendCommand"))
    assert core.config.SetHomeParam(1, None, error) == 1556
    assert error.homePosition == 0.0
    assert len(core.seam.calls("qxdll_SendCommand")) == before


def test_axis_param_read_and_written_back_sends_no_encoder_range(core):
    image = bytearray(11776)
    for i in range(128):
        image[10624 + i] = 1                               # encoderRangeMode
        struct.pack_into("<i", image, 10752 + 4 * i, -5)   # encoderRangeLow
        struct.pack_into("<i", image, 11264 + 4 * i, 5)    # encoderRangeHigh
        struct.pack_into("<d", image, 512 + 8 * i, 2.0)    # gearRatioNumerator
    image[8320 + 3] = 0xFF                                 # axisPolarity of axis 3
    core.seam.answer(10, 69, image)
    ap = Z.Config_AxisParam()
    assert core.config.GetAxisParam(ap) == 0
    assert ap.GetGearRatioNumerator(127) == 2.0
    assert ap.GetAxisPolarity(3) == -1
    assert not hasattr(ap, "encoderRangeLow")
    assert core.config.SetAxisParam(ap, None) == 0
    call, data = last_sent(core.seam)
    assert call.commandId == 62 and len(data) == 11776
    assert data[10624:] == bytes(11776 - 10624)
    assert data[8320 + 3] == 0xFF


@pytest.mark.parametrize("call", [
    lambda c: c.SetAxisParam_Axis(128, Z.Config_AxisParam(), None),
    lambda c: c.GetParam_Axis(128, Z.Config_SystemParam()),
])
def test_one_axis_forms_refuse_axis_128(core, call):
    assert call(core.config) == 1558


def test_nulls_are_refused(core, tmp_path):
    path = str(tmp_path / "p.xml")
    c = core.config
    assert c.GetParam_Axis(3, None) == 1556
    assert c.Export_SysPrm(path, None) == 1556
    assert c.Import_AxisPrm(path, None) == 1556
    assert c.Import_SysPrm_Axis(path, Z.Config_SystemParam(), 2, None) == 1556


def test_system_param_slots_and_indexed_accessors():
    sys = Z.Config_SystemParam()
    f = Z.Config_FeedbackParam()
    f.inPosWidth = 0.25
    assert sys.SetFeedbackParam(7, f)
    assert sys.GetFeedbackParam(7).inPosWidth == 0.25
    assert not sys.SetFeedbackParam(128, f)
    es = Z.Config_EmergencyStopParam()
    assert es.SetEStopDec(5, 123.0) and es.GetEStopDec(5) == 123.0
    fr = Z.Config_FlightRecorderParam()
    assert fr.SetCollectAxisFlightRecorderData(2, True) and fr.GetCollectAxisFlightRecorderData(2)


# ---- the parameter file ------------------------------------------------------------

def test_export_and_import_from_python(core, tmp_path):
    path = str(tmp_path / "axis.xml")
    ap = Z.Config_AxisParam()
    ap.SetAxisPolarity(4, -1)
    ap.SetSingleTurnEncoderCount(4, 4294967295)
    ap.SetGearRatioNumerator(4, -12.5)
    assert core.config.Export_AxisPrm_Axis(path, ap, 4) == 0
    text = open(path, "rb").read()
    assert text.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\r\n<Parameters ver="1.00">\r\n')
    assert b"\t\t\t<AxisPolarity>-1</AxisPolarity>\r\n" in text
    assert b"<AxisGearRatioNumerator>-12.500000</AxisGearRatioNumerator>" in text
    assert b"<SingleTurnEncoderCount>-1</SingleTurnEncoderCount>" in text
    assert text.endswith(b"\r\n</Parameters>")

    back = Z.Config_AxisParam()
    back.SetAxisUnit(9, 3.0)  # not in the file: comes back zero
    sel = Z.AxisSelection()
    sel.axisCount = 1
    sel.SetAxis(0, 6)
    assert core.config.Import_AxisPrm_Axis(path, back, 4, sel) == 0
    assert back.GetAxisPolarity(4) == -1 and back.GetAxisPolarity(6) == -1
    assert back.GetSingleTurnEncoderCount(6) == 4294967295
    assert back.GetAxisUnit(9) == 0.0


def test_a_failed_import_leaves_the_records_unchanged(core, tmp_path):
    path = tmp_path / "old.xml"
    path.write_bytes(b'<Parameters ver="1.0"><AxisParameters Axis="0"/></Parameters>')
    sys, ap = Z.Config_SystemParam(), Z.Config_AxisParam()
    f = Z.Config_FeedbackParam()
    f.inPosWidth = 4.0
    sys.SetFeedbackParam(0, f)
    ap.SetAxisUnit(0, 2.0)
    assert core.config.Import_SysPrm_AxisPrm(str(path), sys, ap) == 1539
    assert sys.GetFeedbackParam(0).inPosWidth == 4.0 and ap.GetAxisUnit(0) == 2.0
    too_long = str(tmp_path / ("x" * 300))
    assert core.config.Import_AxisPrm(too_long, ap) == 1578
    assert core.config.Export_AxisPrm(too_long, ap) == 1578
    assert ap.GetAxisUnit(0) == 2.0


def test_import_and_set_all_refuses_an_unclosed_root(core, tmp_path):
    path = tmp_path / "cut.xml"
    path.write_bytes(b'<Parameters ver="1.00"><AxisParameters Axis="1"><SyncParam><SyncGain>3')
    core.seam.answer(10, 65, bytes(94904))
    err_sys, err_ax = Z.Config_SystemParam(), Z.Config_AxisParam()
    assert core.config.ImportAndSetAll(str(path), err_sys, err_ax) == 1562
    assert [c.commandId for c in core.seam.calls("qxdll_SendCommand")] == [65]


# ---- end to end ---------------------------------------------------------------------

@pytest.fixture
def live(device):
    cm = Z.CoreMotion(device)
    assert cm.IsDeviceValid()
    yield cm
    cm.motion.Stop(3)
    cm.axisControl.SetServoOn(3, 0)


def axis_status(cm, axis):
    status = Z.CoreMotionStatus()
    assert cm.GetStatus(status) == 0
    return status.GetAxesStatus(axis)


def test_a_soft_limit_set_through_config_stops_a_move_at_the_limit(live):
    limit = Z.Config_LimitParam()
    assert live.config.GetLimitParam(3, limit) == 0
    limit.softLimitType = Z.Config_LimitSwitchType_Dec
    limit.softLimitPositivePos, limit.softLimitNegativePos = 20.0, -20.0
    error = Z.Config_LimitParam()
    assert live.config.SetLimitParam(3, limit, error) == 0
    assert live.axisControl.SetServoOn(3, 1) == 0
    assert wait_until(lambda: axis_status(live, 3).servoOn)
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = 3, 100.0
    cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
    assert live.motion.StartPos(cmd) == 0
    assert live.motion.Wait_TimeMilli(3, 2000) == 0
    s = axis_status(live, 3)
    assert s.posCmd == 20.0 and s.actualPos == 20.0
    assert s.opState == Z.OperationState_Idle
    assert s.positiveSoftLimit and not s.negativeSoftLimit and s.servoOn

    # A refused value: 65536 and the field marked.
    limit.lsDec = -1.0
    assert live.config.SetLimitParam(3, limit, error) == 65536
    assert error.lsDec == 1.0 and error.softLimitPositivePos == 0.0


def test_exported_parameters_come_back_through_import_and_set_all(live, tmp_path):
    first, second = str(tmp_path / "first.xml"), str(tmp_path / "second.xml")
    alarm = Z.Config_AlarmParam()
    assert live.config.GetAlarmParam(8, alarm) == 0
    alarm.followingErrorMoving = 0.5
    assert live.config.SetAlarmParam(8, alarm, None) == 0
    assert live.config.GetAndExportAll(first) == 0
    alarm.followingErrorMoving = 9.0
    assert live.config.SetAlarmParam(8, alarm, None) == 0
    assert live.config.SetAxisUnit(8, 0.25) == 0
    assert live.config.ImportAndSetAll(first, None, None) == 0
    assert live.config.GetAndExportAll(second) == 0
    assert open(first, "rb").read() == open(second, "rb").read()
    back = Z.Config_AlarmParam()
    assert live.config.GetAlarmParam(8, back) == 0 and back.followingErrorMoving == 0.5
