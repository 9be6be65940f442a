"""Engine control and information against a real simulated engine."""
import time

import ZYRAApiPython as Z
from conftest import engine_pids, wait_until


def test_modules_and_suspension(device):
    info = Z.ModulesInfo()
    assert device.GetModulesInfo(info) == 0
    assert (info.engine.majorVersion, info.engine.minorVersion) == (3, 6)
    assert info.numOfModule >= 1
    engine = info.GetModules(0)
    assert (engine.id, engine.type) == (0, Z.ModuleType_Platform)
    assert engine.moduleName == "ZYRAEngine"
    assert (engine.majorVersion, engine.minorVersion, engine.revisionVersion) == (3, 6, 0)
    one = Z.ModuleInfo()
    assert device.GetModuleInfo(0, one) == 0 and one.moduleName == "ZYRAEngine"
    assert device.GetModuleInfo(33, one) == Z.ErrorCode_ModuleIsNotLoaded
    assert device.GetModuleInfo(64, one) == Z.ErrorCode_ModuleIDOutOfRange

    flags = Z.ModuleSuspend()
    flags.SetModule(10, 1)
    flags.SetModule(63, 256 + 1)  # the low byte travels
    assert device.SetModuleSuspend(flags) == 0
    read = Z.ModuleSuspend()
    assert device.GetModuleSuspend(read) == 0
    assert [read.GetModule(i) for i in (0, 10, 63)] == [0, 1, 1]
    assert device.AbortModuleSuspend() == 0
    assert device.GetModuleSuspend(read) == 0 and read.GetModule(10) == 0


def test_device_names_list_and_settings(device):
    other = Z.ZYRAApi()
    assert other.CreateDevice("", Z.DeviceType_DeviceTypeLowPriority) == 0
    try:
        assert device.SetDeviceName("cell \u00e9") == 0
        error = Z.intp()
        assert device.GetDeviceName(error) == "cell \u00e9" and error.value() == 0
        assert device.SetWatchdog(60000) == 0
        devices = Z.DevicesInfo()
        assert device.GetAllDevices(devices) == 0
        assert devices.count == 2
        listed = {devices.GetDevices(i).name: devices.GetDevices(i) for i in range(2)}
        assert listed["cell \u00e9"].watchdog == 60000
        assert listed[""].type == Z.DeviceType_DeviceTypeLowPriority

        interrupt = Z.uintp()
        assert device.SetInterruptId(1) == 0
        assert device.GetInterruptId(interrupt) == 0 and interrupt.value() == 1
        watchdog, count = Z.uintp(), Z.uintp()
        assert device.GetWatchdog(watchdog, count) == 0
        assert (watchdog.value(), count.value()) == (60000, 0)
        assert device.ResetWatchdogTimer() == 0
        assert device.SetWatchdog(0) == 0
    finally:
        other.CloseDevice()


def test_statistics_count_commands(device):
    assert device.SetStatistic(True) == 0
    status = Z.EngineStatus()
    for _ in range(5):
        assert device.GetEngineStatus(status) == 0
    assert device.GetModuleInfo(33, Z.ModuleInfo()) != 0  # handled: the module is not listed
    stats = Z.DeviceStatistics()
    assert device.GetStatistic(stats) == 0
    assert stats.apiSuccessCount >= 6
    assert stats.maxApiTime >= stats.minApiTime
    assert stats.sumApiTime >= stats.maxApiTime


def test_wait_event_and_sleep(device):
    code = Z.intp()
    assert device.ResetDeviceWaitEvent() == 0
    assert device.WaitForDeviceWaitEvent(0, code) == Z.ErrorCode_WaitForDeviceEventTimeOut
    assert device.SetDeviceWaitEvent(-7) == 0
    assert device.WaitForDeviceWaitEvent(1000, code) == 0 and code.value() == -7
    assert device.ResetDeviceWaitEvent() == 0
    assert device.WaitForDeviceWaitEvent(20, code) == Z.ErrorCode_WaitForDeviceEventTimeOut
    t0 = time.monotonic()
    assert device.SleepAtEngine(20000) == 0
    assert time.monotonic() - t0 >= 0.02


def test_console_output_is_captured(device):
    Z.ZYRAApi.ClearStdOut()
    assert device.PrintToServerConsole("axis 3 homed: 100%") == 0
    assert wait_until(lambda: Z.ZYRAApi.GetStdOutDataSize() > 0)
    assert "axis 3 homed: 100%" in Z.ZYRAApi.GetStdOutStr()
    assert device.PrintToServerConsole("x" * 1024) == Z.ErrorCode_BufferTooSmall


def test_lib_versions():
    result, major, minor = Z.ZYRAApi.GetQXDllVersion()
    assert result == 0 and (major, minor) != (0, 0)


def test_auto_quit_ends_the_engine_with_its_last_device(engine, namespace):
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    assert api.AutoQuitWithoutActiveDev(True) == 0
    assert api.CloseDevice() == 0
    assert wait_until(lambda: engine.poll() is not None)


def test_exit_without_count_device_ends_the_engine(engine, namespace):
    api = Z.ZYRAApi()
    assert api.CreateDevice("", Z.DeviceType_DeviceTypeExitWOCnt) == 0
    assert api.CloseDevice() == 0
    assert wait_until(lambda: engine.poll() is not None)
    assert engine_pids(namespace) == []
