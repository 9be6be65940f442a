"""UserMemory as Python sees it: the adapter's limits and conversions, and end
to end on an engine: what a command writes a direct read sees, and the other
way round."""
import pytest

import ZYRAApiPython as Z


def test_the_adapter_limits_transfers_also_for_the_direct_forms():
    um = Z.UserMemory(None)
    data = Z.intArray(4)
    for method in (um.GetMBytes, um.GetMBytesEx, um.SetMBytes, um.SetMBytesEx):
        assert method(0, 253953, data) == 1555, method.__name__
        assert method(0, 0, data) == 1555, method.__name__
    assert um.SetMBits([1], [0], [1], 0) == 1555
    assert um.GetMBytes(0, 4, data) == 301
    assert Z.UserMemory.ErrorToString(98308) == (
        "[0x00018004] : UserMemoryApi Error: Shared memory is null.")
    assert Z.UserMemory.ErrorToString(98307) == (
        "[0x00018003] : UserMemoryApi Error: Exceeded maximum range that can be read or "
        "written by one function call.")


@pytest.fixture
def um(device):
    m = Z.UserMemory(device)
    yield m
    del m


def test_commands_and_direct_forms_share_the_memory(um):
    assert um.GetVersion() == (0, 3, 6, 0, 0)
    data = Z.intArray(2)
    data[0], data[1] = 0xAB, 0xCD
    assert um.SetMBytes(2539518, 2, data) == 0
    out = Z.intArray(2)
    assert um.GetMBytesEx(2539518, 2, out) == 0
    assert [out[0], out[1]] == [0xAB, 0xCD]
    assert um.SetMAnalogDataIntEx(1000, -7) == 0
    box = Z.intp()
    assert um.GetMAnalogDataInt(1000, box) == 0 and box.value() == -7
    assert um.SetMBitEx(5, 6, 1) == 0
    assert um.GetMBit(5, 6, box) == 0 and box.value() == 1
    assert um.SetMBits([5, 7], [6, 0], [0, 1], 2) == 0
    assert um.GetMByteEx(5, box) == 0 and box.value() == 0
    assert um.GetMByteEx(7, box) == 0 and box.value() == 1
    # The engine refuses single values outside the memory itself.
    assert um.SetMBit(2539520, 0, 1) == 1573
    assert um.GetMAnalogDataIntEx(2539517, box) == 1573
