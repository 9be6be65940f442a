"""Io as Python sees it: the adapter's conversions through the recording
seam, and end to end on an engine with a machine description: a bit written
by command reads back directly and through the wiring, a cam switch follows
an axis, and module 10 starts a move when an input bit is set."""
import ctypes
import struct

import pytest

import ZYRAApiPython as Z
from conftest import wait_until

MACHINE = """
[[wire]]
output = "0.0"
input = "10.0"

[[wire]]
output = 1
input = 20
bytes = 2

[[cam]]
input = "30.0"
axis = 3
from = 100.0
to = 200.0
"""


def region(seam, name):
    seam.lib.qxdll_seam_RegionAddress.restype = ctypes.c_void_p
    address = seam.lib.qxdll_seam_RegionAddress(name.encode())
    assert address
    return address


@pytest.fixture
def seam_io(seam):
    seam.engine_runs(4)
    seam.region("ZYRA_IO_Bitmask", bytes(8001))
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    io = Z.Io(api)
    yield io, seam
    del io


# ---- the adapter's conversions -----------------------------------------------------

def test_analog_getters_extend_by_their_sign(seam_io):
    io, seam = seam_io
    ctypes.memmove(region(seam, "ZYRAEngineIoShm") + 5, b"\xff\xff\xff\xff", 4)
    box, ubox = Z.intp(), Z.uintp()
    cases = [(io.GetInAnalogDataCharEx, box, -1), (io.GetInAnalogDataUCharEx, ubox, 255),
             (io.GetInAnalogDataShortEx, box, -1), (io.GetInAnalogDataUShortEx, ubox, 65535),
             (io.GetInAnalogDataIntEx, box, -1), (io.GetInAnalogDataUIntEx, ubox, 0xFFFFFFFF)]
    for method, out, expected in cases:
        assert method(5, out) == 0
        assert out.value() == expected, method.__name__
    seam.answer(14, 18, struct.pack("<IB", 5, 0xFF))
    assert io.GetInAnalogDataChar(5, box) == 0 and box.value() == -1
    seam.answer(14, 18, struct.pack("<IB", 5, 0xFF))
    assert io.GetInAnalogDataUChar(5, ubox) == 0 and ubox.value() == 255


def test_byte_arrays_are_int_arrays(seam_io):
    io, seam = seam_io
    data = Z.intArray(3)
    for i, v in enumerate([0x1FF, -1, 7]):
        data[i] = v
    assert io.SetOutBytes(10, 3, data) == 0
    assert seam.data(seam.calls("qxdll_SendCommand")[-1]) == bytes(
        [10, 0, 0, 0, 3, 0, 0xFF, 0xFF, 7])
    seam.answer(14, 7, bytes([10, 0, 0, 0, 3, 0, 0x80, 1, 2]))
    assert io.GetInBytes(10, 3, data) == 0
    assert [data[i] for i in range(3)] == [0x80, 1, 2]
    assert io.GetInBytes(0, 0, data) == 1555
    assert io.GetInBytes(0, 8001, data) == 1555
    assert io.GetInBytes(0, 1, None) == 1556


def test_bit_lists(seam_io):
    io, seam = seam_io
    assert io.SetOutBits([5, 3], [0, 7], [1, 256], 2) == 0
    assert seam.data(seam.calls("qxdll_SendCommand")[-1]) == bytes(
        [0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x01, 0x80, 0x00, 0x01])
    assert io.SetOutBits([5, 3], [0, 7], [1, 1], 0) == 1555
    assert io.SetOutBits([5], [0, 7], [1, 1], 2) == 1555
    assert io.SetOutBits([5, 3], [0, 7], ["x", 1], 2) == 1555
    assert io.SetOutBitsEx([5, 3], [0, 9], [1, 1], 2) == 1550


def test_texts_and_codes():
    assert Z.Io.ErrorToString(81920) == "[0x00014000] : IOApi Error: Shared memory is null."
    assert Z.Io.ErrorToString(81921) == "[0x00014001] : IOApi Error: IO count is out of range."
    assert Z.Io.ErrorToString(81922) == (
        "[0x00014002] : IOApi Error: Parameter settings are invalid.")
    assert Z.IOErrorCode_IOCountOutOfRange == 81921
    assert Z.Io.GetLibVersion() == (0, 3, 6, 0, 0)
    # An API-log request of SetOutBits: header (command 4, version 3.6.0,
    # module 14, request, result 0, payload 12), then the record.
    payload = [3, 0, 0, 0, 3, 0, 0x80, 0, 1, 0x80, 0, 1]
    record = [4, 0, 0, 3, 6, 0, 14, 0] + [0] * 4 + [12, 0, 0, 0] + [0] * 16 + payload
    assert Z.Io.ApiLogToString(record, len(record)) == (
        "SetOutBits: addr: 3, size: 3, set[0->2]: 0x80 0x00 0x01, data[0->2]: 0x80 0x00 0x01")
    record[6] = 18
    assert Z.Io.ApiLogToString(record, len(record)) == "ApiLogToString failed :[0000012e]"
    mem = [6, 0, 0, 3, 6, 0, 18, 1] + [0] * 4 + [13, 0, 0, 0] + [0] * 16 + [7] + [0] * 11 + [0x80]
    assert Z.UserMemory.ApiLogToString(mem, len(mem)) == "GetMByte: addr: 7, data: 0x80"


# ---- end to end ----------------------------------------------------------------------

@pytest.fixture
def wired(namespace, monkeypatch, tmp_path, request):
    machine = tmp_path / "machine.toml"
    machine.write_text(MACHINE)
    monkeypatch.setenv("ZYRA_ENGINE_MACHINE", str(machine))
    device = request.getfixturevalue("device")
    io = Z.Io(device)
    yield io, device
    del io


def bit(read, addr, b):
    box = Z.intp()
    assert read(addr, b, box) == 0
    return box.value()


def test_command_and_direct_forms_share_the_image(wired):
    io, _ = wired
    assert io.GetVersion() == (0, 3, 6, 0, 0)
    assert io.SetOutByte(100, 0x5A) == 0
    box = Z.intp()
    assert io.GetOutByteEx(100, box) == 0 and box.value() == 0x5A
    assert io.SetOutAnalogDataIntEx(200, -123456) == 0
    assert io.GetOutAnalogDataInt(200, box) == 0 and box.value() == -123456
    assert io.GetInBytes(7999, 2, Z.intArray(2)) == 1550
    assert io.GetInBytesEx(-1, 1, Z.intArray(1)) == 1550


def test_an_output_bit_comes_back_through_the_wiring(wired):
    io, _ = wired
    assert io.SetOutBit(0, 0, 1) == 0
    assert bit(io.GetOutBitEx, 0, 0) == 1
    assert wait_until(lambda: bit(io.GetInBitEx, 10, 0) == 1)
    assert bit(io.GetInBit, 10, 0) == 1
    assert io.SetOutBitEx(0, 0, 0) == 0
    assert wait_until(lambda: bit(io.GetInBit, 10, 0) == 0)
    assert io.SetOutAnalogDataUShort(1, 0xBEEF) == 0
    ubox = Z.uintp()
    assert wait_until(lambda: io.GetInAnalogDataUShortEx(20, ubox) == 0 and ubox.value() == 0xBEEF)


def test_a_cam_switch_follows_its_axis(wired):
    io, device = wired
    cm = Z.CoreMotion(device)
    try:
        assert cm.axisControl.SetServoOn(3, 1) == 0
        assert bit(io.GetInBitEx, 30, 0) == 0
        cmd = Z.Motion_PosCommand()
        cmd.axis, cmd.target = 3, 150.0
        cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
        assert cm.motion.StartPos(cmd) == 0
        assert cm.motion.Wait_TimeMilli(3, 5000) == 0
        assert wait_until(lambda: bit(io.GetInBitEx, 30, 0) == 1)
        cmd.target = 250.0
        assert cm.motion.StartPos(cmd) == 0
        assert cm.motion.Wait_TimeMilli(3, 5000) == 0
        assert wait_until(lambda: bit(io.GetInBitEx, 30, 0) == 0)
    finally:
        cm.axisControl.SetServoOn(3, 0)


def test_a_move_waits_for_a_wired_input_bit(wired):
    """Module 10 starts a move when input 10.0 comes on; the test turns it on
    through its output 0.0 and the machine's wiring."""
    io, device = wired
    cm = Z.CoreMotion(device)
    try:
        assert cm.axisControl.SetServoOn(2, 1) == 0
        events = Z.TriggerEvents()
        events.numEvents = 1
        event = events.GetEvent(0)
        event.inputFunction = Z.TriggerEventInputFunction_IOBit
        event.input_ioBit.byteAddress, event.input_ioBit.bitAddress = 10, 0
        event.input_ioBit.ioSourceType = Z.IOSourceType_Input
        assert events.SetEvent(0, event)
        cmd = Z.Motion_PosCommand()
        cmd.axis, cmd.target = 2, 50.0
        cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
        assert cm.motion.StartPos_TriggerEvents(cmd, events) == 0
        status = Z.CoreMotionStatus()

        def state():
            assert cm.GetStatus(status) == 0
            return status.GetAxesStatus(2)

        # It waits: its trigger state holds over many cycles.
        assert cm.GetStatus(status) == 0
        start = status.GetCycleCounter(0)
        assert wait_until(lambda: cm.GetStatus(status) == 0
                          and status.GetCycleCounter(0) > start + 20)
        assert state().posCmd == 0.0
        assert io.SetOutBit(0, 0, 1) == 0
        assert cm.motion.Wait_TimeMilli(2, 5000) == 0
        assert state().posCmd == 50.0
    finally:
        cm.axisControl.SetServoOn(2, 0)
        io.SetOutBit(0, 0, 0)


def test_the_engine_lists_both_modules(device):
    one = Z.ModuleInfo()
    for module, name in ((14, "IO"), (18, "UserMemory")):
        assert device.GetModuleInfo(module, one) == 0
        assert (one.id, one.type, one.moduleName) == (module, Z.ModuleType_Platform, name)
