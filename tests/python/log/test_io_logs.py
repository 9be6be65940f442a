"""The I/O and user-memory log classes (modules 14 and 18) as Python sees
them: their blocks, element accessors and packing, and a file log of I/O
outputs and user memory written by a real engine while a program sets them."""
import struct

import numpy as np
import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import _ZYRAApiPython as ext
from ZYRAApiPython import logs

from conftest import wait_until

OUT_OF_RANGE = Z.ErrorCode_ArgumentOutOfRange
IS_NULL = Z.ErrorCode_ArgumentIsNull


def address(cls, byte, bit, size):
    a = cls()
    a.byte, a.bit, a.size = byte, bit, size
    return a


def test_module_ids_through_the_bases():
    assert ext.LogInput_GetModuleId(Z.IoLogInput()) == 14
    assert ext.LogInput_GetModuleId(Z.UserMemoryLogInput()) == 18
    assert ext.LogOutput_GetModuleId(Z.IoLogOutput()) == 14
    assert ext.LogOutput_GetModuleId(Z.UserMemoryLogOutput()) == 18


def test_empty_io_input_has_neither_part():
    rc, data = Z.IoLogInput().GetInputData(32768)
    assert rc == 0 and data == bytes(24564)
    assert Z.IoLogInput().GetInputData(24563) == (OUT_OF_RANGE, b"")


def test_io_input_block_and_back():
    inp = Z.IoLogInput()
    assert inp.SetOutputIOAddress(0, address(Z.IOAddress, 5, 2, 3)) == 0
    inp.outputSize = 1
    fmt = Z.IOLogFormat()
    fmt.byte, fmt.bit, fmt.ioFormatType = 40, 0, Z.FormatType_Float
    assert inp.SetInputIOLogFormat(0, fmt) == 0
    inp.inputIOFormatCount = 1
    rc, data = inp.GetInputData(24564)
    assert rc == 0 and len(data) == 24564
    expected = bytearray(24564)
    expected[16004:16008] = b"\x01\x00\x00\x00"
    expected[19080:19092] = bytes([5, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0])
    expected[22152:22156] = b"\x01\x00\x00\x00"
    expected[22160:22172] = bytes([40, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0])
    expected[24560:24562] = b"\x01\x01"
    assert data == bytes(expected)

    back = Z.IoLogInput()
    assert back.SetInputData(18, data) == OUT_OF_RANGE
    assert back.SetInputData(14, None) == IS_NULL
    assert back.SetInputData(14, data) == 0
    assert (back.inputSize, back.outputSize, back.inputIOFormatCount) == (0, 1, 1)
    got = back.GetOutputIOAddress(0)
    assert (got.byte, got.bit, got.size) == (5, 2, 3)
    assert back.GetInputIOLogFormat(0).ioFormatType == Z.FormatType_Float


@pytest.mark.parametrize("cls, setter, getter, last", [
    (Z.IoLogInput, "SetInputIOAddress", "GetInputIOAddress", 255),
    (Z.IoLogInput, "SetOutputIOAddress", "GetOutputIOAddress", 255),
    (Z.UserMemoryLogInput, "SetMAddress", "GetMAddress", 1499),
])
def test_address_accessors_are_bounded(cls, setter, getter, last):
    inp = cls()
    record = Z.IOAddress if cls is Z.IoLogInput else Z.MAddress
    assert getattr(inp, setter)(last, address(record, 1, 2, 3)) == 0
    assert getattr(inp, getter)(last).size == 3
    for i in (-1, last + 1):
        assert getattr(inp, setter)(i, address(record, 1, 2, 3)) == OUT_OF_RANGE
        assert getattr(inp, getter)(i).size == 0
    assert getattr(inp, setter)(0, None) == IS_NULL


def test_counts_beyond_the_lists_are_refused():
    cases = [("inputSize", 257, Z.ErrorCode_IOAddressOutOfRange),
             ("outputSize", 257, Z.ErrorCode_IOAddressOutOfRange),
             ("inputIOFormatCount", 101, OUT_OF_RANGE),
             ("outputIOFormatCount", 101, OUT_OF_RANGE)]
    for field, value, rc in cases:
        inp = Z.IoLogInput()
        setattr(inp, field, value)
        assert inp.GetInputData(24564) == (rc, b""), field
    for field, value in (("mAddressSize", 1501), ("mFormatCount", 101)):
        inp = Z.UserMemoryLogInput()
        setattr(inp, field, value)
        assert inp.GetInputData(26712) == (OUT_OF_RANGE, b""), field


def test_io_output_packs_selected_bits():
    # Input bits 3 and 5 of byte 0 and bit 0 of byte 2 into bits 0, 1, 2.
    stored = bytearray(24564)
    stored[0], stored[2] = 0x28, 0x01
    sample = bytearray(16000)
    sample[0], sample[2] = 0x08, 0x01
    out = Z.IoLogOutput()
    assert out.SetLogOutput(14, bytes(stored), bytes(16000) + bytes(sample), 16000, 1, 4) == 0
    assert (out.GetInput(4, 0), out.GetInput(4, 1), out.GetOutput(4, 0)) == (0x05, 0, 0)
    assert out.SetLogOutput(14, bytes(stored), bytes(sample), 16000, 1, 4) == OUT_OF_RANGE
    assert out.GetInput(100, 0) == 0 and out.SetInput(0, 128, 1) == OUT_OF_RANGE
    assert out.SetOutput(99, 127, 7) == 0 and out.GetOutput(99, 127) == 7


def test_user_memory_output_bounds():
    stored = bytearray(26712)
    stored[0:4] = struct.pack("<I", 1)
    stored[6004] = 0x81
    out = Z.UserMemoryLogOutput()
    assert out.SetLogOutput(18, bytes(stored), b"\x80" + bytes(2399), 2400, 0, 99) == 0
    assert out.GetData(99, 0) == 0x02
    stored[0:4] = struct.pack("<I", 1501)  # longer than the mask
    assert out.SetLogOutput(18, bytes(stored), bytes(2400), 2400, 0, 0) == OUT_OF_RANGE
    assert out.SetLogOutput(14, bytes(stored), bytes(2400), 2400, 0, 0) == OUT_OF_RANGE
    assert out.SetData(-1, 0, 1) == OUT_OF_RANGE and out.GetData(0, -1) == 0


def test_a_file_log_of_outputs_and_user_memory(device, tmp_path):
    io, um, log = Z.Io(device), Z.UserMemory(device), Z.Log(device)
    path = Z.LogFilePathA()
    path.dirPath, path.fileName = str(tmp_path), "io.csv"
    assert log.SetLogFilePath(2, path) == 0
    inp = Z.IoLogInput()
    assert inp.SetOutputIOAddress(0, address(Z.IOAddress, 0, 0, 4)) == 0
    inp.outputSize = 1
    fmt = Z.IOLogFormat()
    fmt.byte, fmt.ioFormatType = 2, Z.FormatType_Short
    assert inp.SetOutputIOLogFormat(0, fmt) == 0
    inp.outputIOFormatCount = 1
    assert log.SetCustomLog(2, inp) == 0
    mem = Z.UserMemoryLogInput()
    assert mem.SetMAddress(0, address(Z.MAddress, 10, 0, 8)) == 0
    mem.mAddressSize = 1
    mfmt = Z.MLogFormat()
    mfmt.byte, mfmt.mFormatType = 20, Z.FormatType_Int
    assert mem.SetMLogFormat(0, mfmt) == 0
    mem.mFormatCount = 1
    assert log.SetCustomLog(2, mem) == 0
    options = Z.LogChannelOptions()
    assert log.GetLogOption(2, options) == 0
    options.samplingTimeMilliseconds = 60000
    assert log.SetLogOption(2, options) == 0

    status = Z.DetailLogStatus()

    def collected():
        assert log.GetDetailLogStatus(2, status) == 0
        return status.buffer.samplesCollected

    # Every step stays until the channel took a sample of it (a loaded
    # machine may hold the engine's cycle back for a while).
    assert log.StartLog(2) == 0
    for k in range(1, 6):
        taken = collected()
        assert wait_until(lambda: collected() > taken)
        assert io.SetOutByte(0, k) == 0
        assert io.SetOutAnalogDataShort(2, -100 * k) == 0
        assert um.SetMByte(10, 3 * k) == 0
        assert um.SetMAnalogDataInt(20, 1000 * k) == 0
    taken = collected()
    assert wait_until(lambda: collected() > taken)
    assert log.StopLog(2) == 0

    columns = logs.read(tmp_path / "io.csv")
    names = ["Out0.%d" % b for b in range(4)] + ["Out2_Short"] + \
        ["M10.%d" % b for b in range(8)] + ["M20_Int"]
    assert list(columns) == ["Cycle", "Time[ms]"] + names
    assert (np.diff(columns["Cycle"]) == 1).all()
    # Each value as the program set it, step by step: the k of every row, per
    # value, never goes back, and reaches every step.
    outs = sum(columns["Out0.%d" % b].astype(int) << b for b in range(4))
    mbits = sum(columns["M10.%d" % b].astype(int) << b for b in range(8))
    for steps in (outs, -columns["Out2_Short"] // 100, mbits // 3, columns["M20_Int"] // 1000):
        steps = steps.astype(int)
        assert steps[0] == 0 and steps[-1] == 5
        assert (np.diff(steps) >= 0).all()
        assert set(steps) == set(range(6))
    assert ((mbits % 3) == 0).all() and ((columns["M20_Int"] % 1000) == 0).all()
