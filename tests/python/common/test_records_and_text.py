"""Engine records, result-code text and API-log text as Python sees them."""
import struct

import pytest

import ZYRAApiPython as Z


def test_record_array_accessors():
    devices = Z.DevicesInfo()
    assert devices.GetDevices(256).id == 0          # out of range: a zeroed record
    assert not devices.SetDevices(-1, Z.DeviceInfo())
    entry = Z.DeviceInfo()
    entry.id = 7
    assert devices.SetDevices(255, entry)
    assert devices.GetDevices(255).id == 7
    suspend = Z.ModuleSuspend()
    assert suspend.SetModule(63, 1) and not suspend.SetModule(64, 1)
    assert suspend.GetModule(63) == 1 and suspend.GetModule(64) == 0
    info = Z.EngineInfo()
    assert info.SetOptions(0, 5) and info.GetOptions(0) == 5


def test_fixed_string_fields():
    module = Z.ModuleInfo()
    module.fileName = "a" * 31
    assert module.fileName == "a" * 31
    with pytest.raises(TypeError) as info:
        module.fileName = "a" * 32
    assert str(info.value) == ("in method 'ModuleInfo_fileName_set', argument 2 of type "
                               "'char [zyraApiPython::constants::moduleFileNameLen]'")
    module.moduleName = "\u00e9" * 7  # 14 bytes and the zero fit in 16
    assert module.moduleName == "\u00e9" * 7


def test_array_and_record_fields():
    suspend = Z.ModuleSuspend()
    values = Z.intArray(64)
    values[3] = 9
    suspend.module = values.cast()
    assert Z.intArray.frompointer(suspend.module)[3] == 9
    with pytest.raises(ValueError, match="invalid null reference in variable 'module'"):
        suspend.module = None
    modules = Z.ModulesInfo()
    with pytest.raises(ValueError):
        modules.engine = None
    engine = Z.EngineInfo()
    engine.majorVersion = 3
    modules.engine = engine
    view = modules.engine  # points into the parent
    view.minorVersion = 6
    assert (modules.engine.majorVersion, modules.engine.minorVersion) == (3, 6)


@pytest.mark.parametrize("code, text", [
    (0, "[0x00000000] : No error."),
    (301, "[0x0000012d] : QX Error: Device is null (device must be created)."),
    (1280, "[0x00000500] : ZYRAApi Error: System Error."),
    (1585, "[0x00000631] : ZYRAApi Error: Channel count is out of range."),
    (2, "ErrorToString Failed :[00000629]"),
])
def test_error_to_string(code, text):
    assert Z.ZYRAApi.ErrorToString(code) == text
    assert Z.ZYRAApi_ErrorToString(code) == text


def log_record(command, response, result, payload=b"", module=0, version=(3, 6, 0)):
    header = struct.pack("<H", command) + bytes([0, *version, module, 1 if response else 0])
    header += struct.pack("<iI", result, len(payload)) + bytes(16)
    return list(header + payload)


@pytest.mark.parametrize("record, length, text", [
    (log_record(0, True, 0), 32, "StartCommunication: No error."),
    (log_record(11, False, 0, struct.pack("<i", 250)), 36, "SleepAtEngine: microsecond: 250"),
    (log_record(3, True, 0, struct.pack("<iI", 1, 0) + bytes(680)), 720,
     "GetEngineStatus: state: running, error: 0"),
    (log_record(0, True, 0), 33, "ApiLogToString failed :[00000613]"),     # list too short
    ([0] * 10, 10, "ApiLogToString failed :[00000613]"),                    # no header
    (log_record(0, True, 0, module=10), 32, "ApiLogToString failed :[0000012e]"),
    (log_record(0, True, 0, version=(3, 5, 0)), 32, "ApiLogToString failed :[00000136]"),
    (log_record(0, True, 0)[:-1] + [True], 32, "ApiLogToString failed :[00000613]"),  # a bool item
    ("not a list", 1, "ApiLogToString failed :[00000613]"),
    ([], 0, "ApiLogToString failed :[00000613]"),
])
def test_api_log_to_string(record, length, text):
    assert Z.ZYRAApi.ApiLogToString(record, length) == text


def test_api_log_items_keep_their_low_byte():
    record = log_record(0, True, 0)
    record[3] += 256  # 259: the low byte is 3
    assert Z.ZYRAApi.ApiLogToString(record, 32) == "StartCommunication: No error."
    record[4] = -1  # not an unsigned 32-bit value
    assert Z.ZYRAApi.ApiLogToString(record, 32) == "ApiLogToString failed :[00000613]"


def test_device_name_and_out_boxes(seam):
    api = Z.ZYRAApi()
    error = Z.intp()
    assert api.GetDeviceName(None) == ""
    assert seam.calls() == []  # nothing called without a place for the result
    assert api.GetDeviceName(error) == "" and error.value() == 301
    seam.engine_runs()
    assert api.CreateDevice("") == 0
    name = "cell-\u00e9".encode("utf-16-le") + b"\0\0"
    seam.lib.qxdll_seam_SetRecord(b"qxdll_GetDeviceName", name, len(name))
    assert api.GetDeviceName(error) == "cell-\u00e9" and error.value() == 0
    with pytest.raises(TypeError, match="argument 2 of type 'bool'"):
        api.AutoQuitWithoutActiveDev(1)
    assert api.AutoQuitWithoutActiveDev(True) == 0
    assert api.SetInterruptId(2) == 1558
    watchdog, count = Z.uintp(), Z.uintp()
    seam.value("watchdog", 250)
    seam.value("watchdogCount", 2)
    assert api.GetWatchdog(watchdog, count) == 0
    assert (watchdog.value(), count.value()) == (250, 2)
    assert api.SetWatchdog(100) == 0 and api.SetWatchdog(4, 100) == 0
    by_id, = seam.calls("qxdll_SetDeviceWatchdogById")
    assert list(by_id.args[:2]) == [4, 100]


def test_qxdll_version_and_lib_version(seam):
    seam.value("libMajor", 2)
    seam.value("libMinor", 7)
    assert Z.ZYRAApi.GetQXDllVersion() == (0, 2, 7)
    seam.result("qxdll_GetLibVersion", 1281)
    assert Z.ZYRAApi.GetQXDllVersion()[0] == 1280


def test_every_common_code_has_its_text():
    codes = {v for k, v in vars(Z._ZYRAApiPython).items()
             if k.startswith("ErrorCode_") and type(v) is int} | {1585}
    assert len(codes) == 152
    for code in codes:
        prefix = "" if code == 0 else "QX Error: " if code <= 342 else "ZYRAApi Error: "
        text = Z.ZYRAApi.ErrorToString(code)
        head = f"[0x{code:08x}] : {prefix}"
        assert text.startswith(head) and len(text) > len(head) + 3, text
        assert "Error string not defined" not in text


def _dirty_engine_status(status):
    status.state, status.error, status.numOfInterrupts = Z.EngineState_Shutdown, 9, 1
    return lambda: (status.state, status.error, status.numOfInterrupts) == (0, 0, 0)


def _dirty_modules_info(info):
    info.numOfModule = 5
    info.engine.majorVersion = 3
    return lambda: (info.numOfModule, info.engine.majorVersion) == (0, 0)


def _dirty_module_info(info):
    info.id, info.moduleName = 10, "CoreMotion"
    return lambda: (info.id, info.moduleName) == (0, "")


def _dirty_module_suspend(suspend):
    suspend.SetModule(10, 1)
    return lambda: suspend.GetModule(10) == 0


def _dirty_devices(devices):
    devices.count = 3
    return lambda: devices.count == 0


def _dirty_statistics(stats):
    stats.apiSuccessCount = 12
    return lambda: stats.apiSuccessCount == 0


def _dirty_axis_status(status):
    status.engineState = Z.EngineState_Communicating
    return lambda: status.engineState == 0


@pytest.mark.parametrize("record, dirty, call", [
    (Z.EngineStatus, _dirty_engine_status, lambda api, r: api.GetEngineStatus(r)),
    (Z.ModulesInfo, _dirty_modules_info, lambda api, r: api.GetModulesInfo(r)),
    (Z.ModuleInfo, _dirty_module_info, lambda api, r: api.GetModuleInfo(10, r)),
    (Z.ModuleSuspend, _dirty_module_suspend, lambda api, r: api.GetModuleSuspend(r)),
    (Z.DevicesInfo, _dirty_devices, lambda api, r: api.GetAllDevices(r)),
    (Z.DeviceStatistics, _dirty_statistics, lambda api, r: api.GetStatistic(r)),
    (Z.CoreMotionStatus, _dirty_axis_status, lambda api, r: Z.CoreMotion(api).GetStatus(r)),
])
def test_failed_call_leaves_native_defaults_in_out_record(record, dirty, call):
    out = record()
    is_default = dirty(out)
    assert not is_default()
    assert call(Z.ZYRAApi(), out) == Z.ErrorCode_DeviceIsNull
    assert is_default()
