"""ZYRAApi through the recording seam: what the binding sends, byte by byte."""
import struct

import pytest

import ZYRAApiPython as Z


def test_no_device_answers_301_first(seam):
    api = Z.ZYRAApi()
    assert not api.IsDeviceValid()
    assert api.GetDeviceID(None) == 301
    assert api.GetDeviceID(Z.intp()) == 301
    assert api.CloseDevice() == 301
    assert api.StartCommunication() == 301
    assert seam.calls("qxdll_SendCommand") == []


def test_create_device_without_engine_answers_1281_at_once(seam):
    assert Z.ZYRAApi().CreateDevice("", Z.DeviceType_DeviceTypeNormal, 10000) == 1281
    assert seam.functions() == ["qxdll_IsQxLibRunning"]


def test_create_device_wait_below_100ms_gives_1282_after_one_status_read(seam):
    seam.engine_runs()
    seam.answer(0, 3, struct.pack("<i", 1) + bytes(684))  # Running
    assert Z.ZYRAApi().CreateDevice("", Z.DeviceType_DeviceTypeNormal, 99) == 1282
    sends = seam.calls("qxdll_SendCommand")
    assert [(c.moduleId, c.commandId, c.inSize, c.outSize) for c in sends] == [(0, 3, 0, 688)]


def test_create_device_with_engine_already_running(seam):
    seam.engine_runs(device_id=9)
    seam.result("qxdll_StartProcess", 258)
    api = Z.ZYRAApi()
    assert api.CreateDevice("/opt/zyra", Z.DeviceType_DeviceTypeExitWOCnt, 0, 1) == 0
    start, = seam.calls("qxdll_StartProcess")
    assert start.text == b"/opt/zyra/ZYRAEngine"
    assert start.args[0] == 2  # core 1
    create, = seam.calls("qxdll_CreateDevice")
    assert create.args[0] == 2
    box = Z.intp()
    assert api.GetDeviceID(box) == 0 and box.value() == 9


@pytest.mark.parametrize("library, expected", [
    (1536, 0), (1281, 1280), (1287, 1586), (1585, 1585), (1282, 1281), (300, 300), (-5, 1586),
])
def test_library_results_are_mapped(seam, library, expected):
    seam.engine_runs()
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    seam.result("qxdll_GetDeviceId", 0, library)  # the device check, then the call
    assert api.GetDeviceID(Z.intp()) == expected


def test_device_check_never_passes_on_a_failure(seam):
    seam.engine_runs()
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    seam.value("deviceId", 256)
    assert not api.IsDeviceValid()
    assert api.GetDeviceID(Z.intp()) == 301
    seam.value("deviceId", 0)
    seam.result("qxdll_GetDeviceId", 1536)
    assert api.GetDeviceID(Z.intp()) == 301


def test_engine_status_through_the_adapter(seam):
    seam.engine_runs()
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    answer = bytearray(688)
    struct.pack_into("<iI", answer, 0, 2, 0)
    struct.pack_into("<i", answer, 648, 1)
    struct.pack_into("<iiq", answer, 656, 128, 1000, 5000)
    seam.answer(0, 3, answer)
    status = Z.EngineStatus()
    assert api.GetEngineStatus(status) == 0
    assert status.state == Z.EngineState_Communicating
    assert status.numOfInterrupts == 1
    assert status.GetInterrupts(0).cycleTimeMicroseconds == 1000
    assert status.GetInterrupts(0).cycleCounter == 5000
    assert api.GetEngineStatus(None) == 1556


def test_destroying_the_device_object_closes_the_device(seam):
    seam.engine_runs()
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    del api
    assert len(seam.calls("qxdll_CloseDevice")) == 1
