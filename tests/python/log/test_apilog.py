"""The API log from Python: the control calls through the recording seam, the
reader on files written here byte by byte from the record layout, and a
scripted program on a real engine whose log reads back as the calls it made."""
import gc
import os
import struct
import time

import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import apilog


def header(command, module, kind, result, payload_length, device=0, log_id=0, ticks=0):
    """32 header bytes at their offsets: u16 command, u8 device, u8 3, 6, 0
    (version), u8 module, u8 kind, i32 result, u32 payload length, u16 log id,
    6 bytes zero, u64 time."""
    return (struct.pack("<HBBBBBB", command, device, 3, 6, 0, module, kind)
            + struct.pack("<iIH", result, payload_length, log_id) + bytes(6)
            + struct.pack("<Q", ticks))


def write(tmp_path, *parts):
    path = tmp_path / "api.bin"
    path.write_bytes(b"".join(parts))
    return str(path)


def open_fds():
    return len(os.listdir("/proc/self/fd"))


@pytest.fixture
def log(seam):
    seam.engine_runs(4)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    yield Z.Log(api)


@pytest.fixture
def utc(monkeypatch):
    monkeypatch.setenv("TZ", "UTC")
    time.tzset()
    yield
    monkeypatch.undo()
    time.tzset()


# ---- control -------------------------------------------------------------------------

def options_with(size_per_file=0, resp=(), excluded_modules=(), excluded_devices=()):
    options = Z.ApiLogOptions()
    options.sizePerFile = size_per_file
    for m in resp:
        assert options.SetModuleResp(m, 1)
    for m in excluded_modules:
        assert options.SetModuleExcluded(m, 1)
    for d in excluded_devices:
        assert options.SetDeviceExcluded(d, 1)
    return options


def golden_options(size_per_file=0, resp=(), excluded_modules=(), excluded_devices=()):
    record = bytearray(388)
    record[0:4] = size_per_file.to_bytes(4, "little")
    for d in excluded_devices:
        record[4 + d] = 1
    for m in excluded_modules:
        record[260 + m] = 1
    for m in resp:
        record[324 + m] = 1
    return bytes(record)


@pytest.mark.parametrize("args, result, sent, ring", [
    (("a.bin",), 0, golden_options(), 16777216),
    (("a.bin", options_with(7, resp=(10, 63))), 0, golden_options(7, resp=(10, 63)), 16777216),
    (("a.bin", options_with(excluded_modules=(11,), excluded_devices=(255,)), 4096), 0,
     golden_options(excluded_modules=(11,), excluded_devices=(255,)), 4096),
    (("a.bin", None), Z.ErrorCode_ArgumentIsNull, None, None),
    (("a.bin", None, 4096), Z.ErrorCode_ArgumentIsNull, None, None),
    (("a.bin", Z.ApiLogOptions(), 0), Z.ErrorCode_ArgumentOutOfRange, None, None),
    ((None,), Z.ErrorCode_ArgumentIsNull, None, None),
])
def test_set_api_log_forms(log, seam, args, result, sent, ring):
    seam.reset()
    assert log.SetApiLog(*args) == result
    calls = seam.calls("qxdll_SetApiLog")
    if sent is None:
        assert calls == []
        return
    (call,) = calls
    assert seam.data(call) == sent
    assert call.args[0] == ring
    assert call.text.decode() == "a.bin"


def test_status_states_and_library_codes(log, seam):
    for raw, state in ((0, Z.ApiLogState_Stopped), (2, Z.ApiLogState_Running),
                       (3, Z.ApiLogState_Error), (7, Z.ApiLogState_Unknown)):
        seam.lib.qxdll_seam_SetRecord(b"qxdll_GetApiLogStatus",
                                      struct.pack("<4I", raw, 5, 6, 337), 16)
        status = Z.ApiLogStatus()
        assert log.GetApiLogStatus(status) == 0
        assert (status.state, status.queueSize, status.dataSize, status.errorCode) == \
            (state, 5, 6, 337)
    assert log.GetApiLogStatus(None) == Z.ErrorCode_ArgumentIsNull
    seam.result("qxdll_StartApiLog", Z.ErrorCode_ApiLogIsNotSet)
    seam.result("qxdll_StopApiLog", Z.ErrorCode_ApiLogIsNotRunning)
    assert log.StartApiLog() == Z.ErrorCode_ApiLogIsNotSet
    assert log.StopApiLog() == Z.ErrorCode_ApiLogIsNotRunning


# ---- reader --------------------------------------------------------------------------

def test_open_refuses_none_and_missing_files(tmp_path):
    assert Z.Log.OpenApiLogFile(None) == (Z.ErrorCode_ArgumentIsNull, None)
    assert Z.Log.OpenApiLogFile(str(tmp_path / "none.bin")) == \
        (Z.ErrorCode_ApiLogOpenFileFailed, None)
    assert Z.Log.CloseApiLogFile(None) == Z.ErrorCode_ArgumentIsNull
    assert Z.Log.GetApiLogData(None, [0] * 64, 64) == Z.ErrorCode_ArgumentIsNull


def test_the_file_object_alone_owns_its_descriptor(tmp_path):
    path = write(tmp_path, header(1, 11, 0, 0, 0))
    before = open_fds()
    rc, f = Z.Log.OpenApiLogFile(path)
    assert rc == 0 and f.mode == "rb" and not f.closed
    assert open_fds() == before + 1           # one descriptor, the object's
    fd = f.fileno()
    assert Z.Log.CloseApiLogFile(f) == 0
    assert f.closed and open_fds() == before
    # The number is free again; whatever takes it is not closed behind its back.
    other = os.open(path, os.O_RDONLY)
    os.dup2(other, fd)
    try:
        assert Z.Log.CloseApiLogFile(f) == 0  # closing again does nothing
        del f
        gc.collect()
        os.fstat(fd)
    finally:
        os.close(other)
        os.close(fd)
    # Dropped without CloseApiLogFile: the object closes it, once.
    rc, f = Z.Log.OpenApiLogFile(path)
    del f
    assert open_fds() == before


def test_golden_file_reads_back_as_text(tmp_path):
    path = write(
        tmp_path,
        header(0, 0, 1, 0, 0, device=4),                     # StartCommunication reply
        header(20, 11, 0, 0, 4, device=4), bytes(4),         # StartLog request, channel 0
        header(21, 11, 1, 69642, 0, device=4),               # StopLog reply, an error
        header(28, 11, 0, 0, 0))
    assert [(i.moduleId, i.mode, i.type, text) for i, text in apilog.read(path)] == [
        (0, 0, Z.ApiLogType_Response, "StartCommunication: No error."),
        (11, 20, Z.ApiLogType_Command, "StartLog"),
        (11, 21, Z.ApiLogType_Response,
         "StopLog: LogApi Error: Currently not collecting log data."),
        (11, 28, Z.ApiLogType_Command, "Log unknown API(28)"),
    ]


def test_a_record_larger_than_the_buffer_is_read_again(tmp_path):
    payload = bytes(range(1, 13))
    path = write(tmp_path, header(0x163, 10, 0, 0, 12, device=3, log_id=0x0102,
                                  ticks=0x0123456789ABCDEF), payload)
    rc, f = Z.Log.OpenApiLogFile(path)
    small, large = [0] * 40, [0] * 64
    info = Z.ApiLogInfo()
    assert Z.Log.GetApiLogData(f, small, 40, info) == Z.ErrorCode_BufferTooSmall
    assert small == [0] * 40 and f.tell() == 0
    assert Z.Log.GetApiLogData(f, large, 64, info) == 0
    assert large[:44] == list(header(0x163, 10, 0, 0, 12, device=3, log_id=0x0102,
                                     ticks=0x0123456789ABCDEF) + payload)
    assert large[44:] == [0] * 20
    assert (info.majorVer, info.minorVer, info.revision, info.devId, info.moduleId, info.mode,
            info.type, info.dataLen, info.logId, info.timestamp) == \
        (3, 6, 0, 3, 10, 0x163, Z.ApiLogType_Command, 12, 0x0102, 0x0123456789ABCDEF)
    assert Z.Log.GetApiLogData(f, large, 64, info) == Z.LogErrorCode_NoMoreLogData
    assert Z.Log.CloseApiLogFile(f) == 0
    # The file's own reads and the reader's share one position.
    rc, f = Z.Log.OpenApiLogFile(path)
    f.seek(32 + 12)
    assert Z.Log.GetApiLogData(f, large, 64) == Z.LogErrorCode_NoMoreLogData
    Z.Log.CloseApiLogFile(f)


@pytest.mark.parametrize("what, content, length, result", [
    ("ends inside a header", header(1, 11, 0, 0, 0)[:20], 64, Z.ErrorCode_ApiLogReadFileFailed),
    ("ends inside the payload", header(1, 11, 0, 0, 12) + bytes(5), 64,
     Z.ErrorCode_ApiLogReadFileFailed),
    ("ends between records", b"", 64, Z.LogErrorCode_NoMoreLogData),
    ("payload length that wraps in 32 bits", header(1, 11, 0, 0, 0xFFFFFFF0), 64,
     Z.ErrorCode_BufferTooSmall),
    ("buffer below a header", header(1, 11, 0, 0, 0), 31, Z.ErrorCode_BufferTooSmall),
])
def test_cut_files_and_small_buffers(tmp_path, what, content, length, result):
    rc, f = Z.Log.OpenApiLogFile(write(tmp_path, content))
    buffer = [0] * length
    assert Z.Log.GetApiLogData(f, buffer, length) == result, what
    assert buffer == [0] * length
    Z.Log.CloseApiLogFile(f)


@pytest.mark.parametrize("buffer, length", [([0] * 64, 0), ([0] * 63, 64), ((0,) * 64, 64)])
def test_buffer_must_be_a_list_of_length_items(tmp_path, buffer, length):
    rc, f = Z.Log.OpenApiLogFile(write(tmp_path, header(1, 11, 0, 0, 0)))
    assert Z.Log.GetApiLogData(f, buffer, length) == Z.ErrorCode_ArgumentOutOfRange
    Z.Log.CloseApiLogFile(f)
    assert Z.Log.GetApiLogData(f, [0] * 64, 64) == Z.ErrorCode_ArgumentOutOfRange  # closed


def test_reading_a_cut_file_raises_with_its_code(tmp_path):
    path = write(tmp_path, header(20, 11, 0, 0, 0), header(1, 11, 0, 0, 9000) + bytes(10))
    records = apilog.read(path)
    assert next(records)[1] == "StartLog"
    with pytest.raises(apilog.ApiLogError) as raised:
        next(records)
    assert raised.value.code == Z.ErrorCode_ApiLogReadFileFailed


def test_timestamps(utc):
    y2k = (946684800 + 11644473600) * 10**7  # 2000-01-01 00:00:00 UTC in 100 ns ticks
    assert Z.Log.TimestampToString(y2k + 1234 * 10**4) == "2000-01-01 00:00:01.234"
    assert Z.Log.TimestampToString(0) == "1601-01-01 00:00:00.000"


# ---- end to end ----------------------------------------------------------------------

def test_a_scripted_program_reads_back_as_its_calls(device, tmp_path):
    api = device
    cm, io, log = Z.CoreMotion(api), Z.Io(api), Z.Log(api)
    path = str(tmp_path / "api.bin")
    # Responses of modules 10 and 14 too; nothing of module 11 (its own calls).
    options = options_with(resp=(10, 14), excluded_modules=(11,))
    assert log.SetApiLog(path, options) == 0
    assert log.StartApiLog() == 0
    assert cm.axisControl.SetServoOn(0, 1) == 0
    assert io.SetOutByte(3, 0x5A) == 0
    assert io.SetOutBit(3, 7, 1) == 0
    assert cm.axisControl.SetServoOn(0, 0) == 0
    assert log.StopApiLog() == 0
    status = Z.ApiLogStatus()
    assert log.GetApiLogStatus(status) == 0
    assert (status.state, status.queueSize, status.errorCode) == (Z.ApiLogState_Stopped, 0, 0)

    read = list(apilog.read(path))
    request, response = Z.ApiLogType_Command, Z.ApiLogType_Response
    assert [(i.moduleId, i.mode, i.type, text) for i, text in read] == [
        (10, 6, request, "SetServoOn: Servo ON: axes: 0"),
        (10, 6, response, "SetServoOn: No error."),
        (14, 2, request, "SetOutByte: addr: 3, data: 0x5a"),
        (14, 2, response, "SetOutByte: No error."),
        (14, 1, request, "SetOutBit: addr: 3, bit: 7, data: 0x01"),
        (14, 1, response, "SetOutBit: No error."),
        (10, 6, request, "SetServoOn: Servo OFF: axes: 0"),
        (10, 6, response, "SetServoOn: No error."),
    ]
    device_id = Z.intp()
    assert api.GetDeviceID(device_id) == 0
    assert {i.devId for i, _ in read} == {device_id.value()}
    # A request and its response share a log id; the times never go back.
    assert all(read[k][0].logId == read[k + 1][0].logId for k in range(0, 8, 2))
    times = [i.timestamp for i, _ in read]
    assert times == sorted(times)
