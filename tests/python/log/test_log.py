"""Log and the log input/output classes as Python sees them: the polymorphic
family through the binding (no directors), the data blocks, and the file log
of a two-axis move written by a real engine and read back with logs.read."""
import struct
import time

import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import _ZYRAApiPython as ext
from ZYRAApiPython import logs

from conftest import wait_until


# ---- the family through the binding ------------------------------------------------

def test_bases_cannot_be_created():
    for base in ("LogInput", "LogOutput"):
        assert not hasattr(ext, "new_" + base)
        with pytest.raises(AttributeError):
            getattr(Z, base)()
    for concrete in ("LogApiLogInput", "LogApiLogOutput", "CoreMotionLogInput",
                     "CoreMotionLogOutput"):
        assert hasattr(ext, "new_" + concrete)


def test_calls_on_the_base_reach_the_concrete_class():
    assert ext.LogInput_GetModuleId(Z.CoreMotionLogInput()) == 10
    assert ext.LogInput_GetModuleId(Z.LogApiLogInput()) == 11
    assert ext.LogOutput_GetModuleId(Z.CoreMotionLogOutput()) == 10


class Pretender(Z.CoreMotionLogInput):
    def GetModuleId(self):  # noqa: N802 (a native name)
        return 99


def test_a_python_subclass_does_not_replace_native_operations(seam):
    seam.engine_runs(4)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    log = Z.Log(api)
    p = Pretender()
    assert p.GetModuleId() == 99  # Python sees its own method
    assert log.SetCustomLog(0, p) == 0
    (call,) = seam.calls("qxdll_SendCommandDbl")
    channel, module, size, kind = struct.unpack("<4I", seam.data(call))
    assert (module, size, kind) == (10, 272, 0)  # the native object's own id
    del log


def test_log_module_blocks():
    rc, data = Z.LogApiLogInput(Z.LogInputType_Time).GetInputData(100)
    assert (rc, data) == (0, b"\x01\x00\x00\x00")
    assert Z.LogApiLogInput().GetInputData(3)[0] == Z.ErrorCode_ArgumentOutOfRange
    back = Z.LogApiLogInput()
    assert back.SetInputData(11, b"\x01\x00\x00\x00") == 0
    assert back.type == Z.LogInputType_Time
    assert back.SetInputData(10, b"\x00\x00\x00\x00") == Z.ErrorCode_ArgumentOutOfRange
    assert back.SetInputData(11, None) == Z.ErrorCode_ArgumentIsNull

    out = Z.LogApiLogOutput()
    assert out.count == 0 and out.GetCycleCounter(0) == 0
    region = bytes(8 * 1023) + struct.pack("<Q", 1234)
    counter = b"\x00\x00\x00\x00"
    cases = [((1023, 99), 0), ((1024, 0), Z.ErrorCode_ArgumentOutOfRange),
             ((0, 100), Z.ErrorCode_ArgumentOutOfRange)]
    for (sample, position), rc in cases:
        assert out.SetLogOutput(11, counter, region + bytes(8), 8, sample, position) == rc
    assert out.GetCycleCounter(99) == 1234
    assert out.GetCycleCounter(100) == 0
    assert out.SetCycleCounter(100, 5) == Z.ErrorCode_ArgumentOutOfRange
    assert out.SetCycleCounter(3, 5) == 0 and out.GetCycleCounter(3) == 5


def test_a_region_shorter_than_the_sample_is_refused_before_it_is_read():
    out = Z.LogApiLogOutput()
    counter = b"\x00\x00\x00\x00"
    assert out.SetLogOutput(11, counter, bytes(8 * 10), 8, 10, 0) == Z.ErrorCode_ArgumentOutOfRange
    assert out.SetLogOutput(11, counter, bytes(8 * 11), 8, 10, 0) == 0
    cm = Z.CoreMotionLogOutput()
    one_axis = struct.pack("<H", 1) + bytes(270)
    assert cm.SetLogOutput(10, one_axis, bytes(159), 160, 0, 0) == Z.ErrorCode_ArgumentOutOfRange


def test_core_motion_blocks():
    inp = Z.CoreMotionLogInput()
    inp.axisSelection.axisCount = 2
    inp.axisSelection.SetAxis(0, 3)
    inp.axisSelection.SetAxis(1, 70)
    inp.axisOptions.commandPos = 1
    inp.axisOptions.homeDone = 1
    rc, data = inp.GetInputData(400)
    assert rc == 0 and len(data) == 272
    assert data[:6] == bytes([2, 0, 3, 0, 70, 0])
    assert struct.unpack_from("<Q", data, 264)[0] == 0x400020
    assert inp.GetInputData(271)[0] == Z.ErrorCode_ArgumentOutOfRange

    out = Z.CoreMotionLogOutput()
    sample = bytearray(320)
    struct.pack_into("<d", sample, 8, 1.5)
    struct.pack_into("<I", sample, 156, 0x20)
    assert out.SetLogOutput(10, data, bytes(sample), 320, 0, 7) == 0
    a = out.GetAxisData(7, 0)
    assert (a.commandPos, a.homeDone, a.feedbackPos, a.servoOn) == (1.5, 1, 0.0, 0)
    assert out.SetLogOutput(10, data, bytes(sample), 160, 0, 7) == Z.ErrorCode_ArgumentOutOfRange
    assert out.GetAxisData(100, 0).commandPos == 0.0
    assert out.GetAxisData(7, 128).commandPos == 0.0
    assert out.SetAxisData(100, 0, a) == Z.ErrorCode_ArgumentOutOfRange
    assert out.SetAxisData(0, 0, a) == 0 and out.GetAxisData(0, 0).commandPos == 1.5


def test_log_outputs_list():
    outs = Z.LogOutputs(2)
    first = Z.CoreMotionLogOutput()
    assert outs.GetSize() == 2
    assert outs.SetOutput(0, first) == 0
    assert outs.SetOutput(2, first) == Z.ErrorCode_ArgumentOutOfRange
    assert outs.GetOutput(0).GetModuleId() == 10
    assert outs.GetOutput(1) is None


def test_channel_options_start_from_the_documented_defaults():
    # A fresh record set unchanged must be accepted: the engine refuses a
    # sampling time, period or precision of 0.
    o = Z.LogChannelOptions()
    assert (o.maxLogFileSize, o.maxLogFileCount, o.samplingTimeMilliseconds) == (0, 0, 1000)
    assert (o.samplingPeriodInCycles, o.precision, o.delimiter) == (1, 9, "")
    assert not any((o.isRotateFile, o.stopLoggingOnBufferOverflow, o.isDelimInLastCol,
                    o.triggerOnCondition, o.triggerOnEvent, o.triggerEventID))


def test_text():
    assert Z.Log.ErrorToString(69641).endswith("LogApi Error: Currently collecting log data.")
    record = [20, 0, 0, 3, 6, 0, 11, 0] + [0] * 24
    assert Z.Log.ApiLogToString(record, len(record)) == "StartLog"
    assert Z.Log.GetLibVersion() == (0, 3, 6, 0, 0)


# ---- a file log written by the engine ------------------------------------------------

def test_a_logged_move_reads_back_as_the_status_of_its_cycles(device, tmp_path):
    api = device
    log = Z.Log(api)
    cm = Z.CoreMotion(api)
    path = Z.LogFilePathA()
    path.dirPath, path.fileName = str(tmp_path), "move.csv"
    assert log.SetLogFilePath(0, path) == 0
    assert log.SetLogHeader(0, ["two axes", "positions"], 2) == 0
    inp = Z.CoreMotionLogInput()
    inp.axisSelection.axisCount = 2
    inp.axisSelection.SetAxis(1, 1)
    inp.axisOptions.commandPos = 1
    inp.axisOptions.commandVelocity = 1
    assert log.SetCustomLog(0, inp) == 0
    options = Z.LogChannelOptions()
    assert log.GetLogOption(0, options) == 0
    assert (options.samplingPeriodInCycles, options.precision) == (1, 9)
    options.samplingTimeMilliseconds = 60000
    options.delimiter = "\t"
    assert log.SetLogOption(0, options) == 0

    axes = Z.AxisSelection()
    axes.axisCount = 2
    axes.SetAxis(1, 1)
    assert cm.axisControl.SetServoOn_AxisSel(axes, 1) == 0
    assert log.StartLog(0) == 0
    cmds = []
    for a in (0, 1):
        cmd = Z.Motion_PosCommand()
        cmd.axis, cmd.target = a, 5.0 * (a + 1)
        cmd.profile = Z.Profile.SetupTrapezoidal(100.0, 1000.0, 1000.0)
        cmds.append(cmd)
    assert cm.motion.StartPos(2, cmds) == 0
    # A status read counts when the next read shows the same cycle and
    # positions (the engine may be publishing while the image is read).
    status, seen = Z.CoreMotionStatus(), {}

    def read():
        assert cm.GetStatus(status) == 0
        return (status.GetCycleCounter(0), status.GetAxesStatus(0).posCmd,
                status.GetAxesStatus(1).posCmd)

    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        first, second = read(), read()
        if first == second:
            seen[first[0]] = first[1:]
        if status.GetAxesStatus(1).opState == Z.OperationState_Idle and len(seen) > 20:
            break
        time.sleep(0.001)
    assert wait_until(lambda: cm.motion.Wait_TimeMilli(1, 100) == 0)
    time.sleep(0.01)
    assert log.StopLog(0) == 0
    detail = Z.DetailLogStatus()
    assert log.GetDetailLogStatus(0, detail) == 0
    assert detail.state == Z.DetailLogState_Stop
    summary = Z.LogStatus()
    assert log.GetLogStatus(0, summary) == 0
    assert summary.logState == Z.LogState_Idle

    columns = logs.read(tmp_path / "move.csv")
    assert columns.header == ["two axes", "positions"]
    assert columns.delimiter == "\t"
    assert list(columns) == ["Cycle", "Time[ms]", "Axis0_commandPos", "Axis0_commandVelocity",
                             "Axis1_commandPos", "Axis1_commandVelocity"]
    cycles = columns["Cycle"]
    assert len(cycles) == detail.samplesWritten == detail.buffer.samplesCollected
    assert (cycles[1:] - cycles[:-1] == 1).all()
    row_of = {int(c): i for i, c in enumerate(cycles)}
    matched = [c for c in seen if c in row_of]
    assert len(matched) > 10
    # A client's read may still meet the engine halfway through publishing
    # when the engine is preempted there (the in-process test reads the image
    # under the engine's lock and allows none): a few such reads are let go.
    differ = [c for c in matched
              if abs(columns["Axis0_commandPos"][row_of[c]] - seen[c][0]) > 1e-9
              or abs(columns["Axis1_commandPos"][row_of[c]] - seen[c][1]) > 1e-9]
    assert len(differ) <= len(matched) // 20, differ
    assert columns["Axis1_commandPos"][-1] == pytest.approx(10.0, abs=1e-9)
    assert columns["Axis1_commandVelocity"].max() == pytest.approx(100.0, abs=1e-6)

    try:
        import matplotlib  # noqa: F401
    except ImportError:
        with pytest.raises(ImportError, match="matplotlib"):
            logs.plot(tmp_path / "move.csv", tmp_path / "move.png")
    else:
        assert logs.plot(tmp_path / "move.csv", tmp_path / "move.png")
        assert (tmp_path / "move.png").stat().st_size > 0
    del cm, log


def test_a_path_that_cannot_be_written(device, tmp_path):
    log = Z.Log(device)
    (tmp_path / "file").write_text("x")
    path = Z.LogFilePathA()
    path.dirPath, path.fileName = str(tmp_path / "file"), "log.csv"
    assert log.SetLogFilePath(5, path) == 0
    assert log.SetCustomLog(5, Z.LogApiLogInput()) == 0
    assert log.StartLog(5) == Z.LogErrorCode_InvalidFilePath
    status = Z.LogStatus()
    assert log.GetLogStatus(5, status) == 0
    assert status.logState == Z.LogState_Idle
    del log


def test_read_refuses_a_file_without_a_title(tmp_path):
    (tmp_path / "x.csv").write_text("just\ntext\n")
    with pytest.raises(ValueError, match="title"):
        logs.read(tmp_path / "x.csv")
    (tmp_path / "y.csv").write_text("h\nCycle;Time[ms];A\n1;0.000;2.5\n2;1.000\n")
    with pytest.raises(ValueError, match="2 cells"):
        logs.read(tmp_path / "y.csv")
