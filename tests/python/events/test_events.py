"""The event input/output family through the binding: the abstract bases,
the member and argument classes of every module's classes, blocks against
golden bytes written from the documented offsets and back, the refused
buffers and blocks, and Python subclasses that do not replace the native
operations."""
import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import _ZYRAApiPython as ext

RANGE = Z.ErrorCode_ArgumentOutOfRange
NULL = Z.ErrorCode_ArgumentIsNull

INPUTS = ("EventApiEventInput", "CoreMotionEventInput", "IoEventInput", "UserMemoryEventInput")
OUTPUTS = ("EventApiEventOutput", "ApiBufferEventOutput", "CoreMotionEventOutput",
           "IoEventOutput", "UserMemoryEventOutput")


def hexbytes(text):
    return bytes.fromhex(text.replace(" ", ""))


# ---- the family ---------------------------------------------------------------------

def test_bases_cannot_be_created_and_calls_on_them_reach_the_concrete_class():
    for base in ("EventInput", "EventOutput"):
        assert not hasattr(ext, "new_" + base)
        with pytest.raises(AttributeError):
            getattr(Z, base)()
    ids = {"EventApiEventInput": 16, "CoreMotionEventInput": 10, "IoEventInput": 14,
           "UserMemoryEventInput": 18, "EventApiEventOutput": 16, "ApiBufferEventOutput": 12,
           "CoreMotionEventOutput": 10, "IoEventOutput": 14, "UserMemoryEventOutput": 18}
    for name, module in ids.items():
        obj = getattr(Z, name)()
        if name in INPUTS:
            assert isinstance(obj, Z.EventInput)
            assert ext.EventInput_GetInputModuleId(obj) == module, name
        else:
            assert isinstance(obj, Z.EventOutput)
            assert ext.EventOutput_GetOutputModuleId(obj) == module, name


MEMBERS = {
    "EventApiEventInput": ("inputFunction anotherEvent delayAnotherEvent orEvent andEvent xorEvent "
                           "deviceCloseEvent deviceTimeoutEvent"),
    "EventApiEventOutput": "outputFunction enableAnotherEvent",
    "ApiBufferEventOutput": "type startAPIBuffer haltAPIBuffer",
    "CoreMotionEventInput": ("inputFunction equalPos greaterPos lessPos equalVelocity greaterVelocity "
                             "lessVelocity equalTrq greaterTrq lessTrq opState axisCmdMode inPos posSET "
                             "delayedPosSET commandDistributedEnd remainingTime remainingDistance "
                             "completedTime completedDistance distanceToTarget greaterPositionError"),
    "CoreMotionEventOutput": ("type stopSingleAxis startSinglePos startSingleMov startMultiplePos "
                              "startMultipleMov linearIntplPos linearIntplMov execQuickStopSingleAxis "
                              "overrideVelSingleAxis execEStop triggerFlightRecorder resetFlightRecorder"),
    "IoEventInput": ("type ioBit notIOBit orIOBit andIOBit xorIOBit nandIOBit norIOBit xnorIOBit "
                     "delayIOBit equalIOBytes greaterIOBytes lessIOBytes"),
    "IoEventOutput": "type setIOOutBit",
    "UserMemoryEventInput": ("type mBit notMBit orMBit andMBit xorMBit nandMBit norMBit xnorMBit "
                             "delayMBit equalMBytes greaterMBytes lessMBytes"),
    "UserMemoryEventOutput": "type setMBit",
}


def test_members_are_argument_classes_named_after_their_type():
    # Member ioBit of IoEventInput is an IoEventInputFunctionArguments_IOBit,
    # for the type IoEventInputType_IOBit.
    for name, members in MEMBERS.items():
        obj = getattr(Z, name)()
        prefix = name + "FunctionArguments_"
        for member in members.split()[1:]:
            cls = type(getattr(obj, member)).__name__
            assert cls.startswith(prefix), (name, member)
            kind = cls[len(prefix):]
            assert kind.lower() == member.lower(), (name, member)
            assert hasattr(Z, f"{name}Type_{kind}"), (name, kind)


# (argument class, its base, fields of its own beyond the base's)
ARGUMENTS = [
    ("EventApiEventInputFunctionArguments_XorEvent", "BaseEventApiEventInputFunctionArguments_Multi",
     "eventID invert invertResult"),
    ("CoreMotionEventInputFunctionArguments_EqualPos", "BaseCoreMotionEventInputFunctionArguments_Pos",
     "axis pos disablePositiveDirection disableNegativeDirection useFeedback invert enableTolerance "
     "tolerance"),
    ("CoreMotionEventInputFunctionArguments_LessVelocity",
     "BaseCoreMotionEventInputFunctionArguments_Velocity", "axis velocity useFeedback invert enableUnsigned"),
    ("CoreMotionEventInputFunctionArguments_EqualTrq", "BaseCoreMotionEventInputFunctionArguments_Trq",
     "axis trq invert enableTolerance tolerance enableUnsigned"),
    ("CoreMotionEventOutputFunctionArguments_StartSingleMov",
     "BaseCoreMotionEventOutputFunctionArguments_StartSingle",
     "axis target type velocity acc dec jerkAcc jerkDec jerkAccRatio jerkDecRatio accTime decTime "
     "startingVelocity endVelocity secondVelocity"),
    ("CoreMotionEventOutputFunctionArguments_StartMultiplePos",
     "BaseCoreMotionEventOutputFunctionArguments_StartMultiple", "axisCount axis target type velocity"),
    ("CoreMotionEventOutputFunctionArguments_LinearIntplMov",
     "BaseCoreMotionEventOutputFunctionArguments_LinearIntpl",
     "axisCount axis target maxVelocity maxAcc maxDec maxJerkAcc maxJerkDec type velocity"),
    ("IoEventInputFunctionArguments_NotIOBit", "BaseIoEventInputFunctionArguments_IOSingle",
     "byteAddress bitAddress invert ioSourceType"),
    ("IoEventInputFunctionArguments_DelayIOBit", "BaseIoEventInputFunctionArguments_IOSingle",
     "delayTime"),
    ("IoEventInputFunctionArguments_NandIOBit", "BaseIoEventInputFunctionArguments_IOMulti",
     "byteAddress bitAddress invert ioSourceType"),
    ("IoEventInputFunctionArguments_LessIOBytes", "BaseIoEventInputFunctionArguments_IOBytes",
     "byteAddress size value invert ioSourceType isSigned"),
    ("UserMemoryEventInputFunctionArguments_DelayMBit", "BaseUserMemoryEventInputFunctionArguments_MSingle",
     "byteAddress bitAddress invert delayTime"),
    ("UserMemoryEventInputFunctionArguments_XnorMBit", "BaseUserMemoryEventInputFunctionArguments_MMulti",
     "byteAddress bitAddress invert"),
    ("UserMemoryEventInputFunctionArguments_GreaterMBytes", "BaseUserMemoryEventInputFunctionArguments_MBytes",
     "byteAddress size value invert isSigned"),
    ("IoEventOutputFunctionArguments_SetIOOutBit", "object", "byteAddress bitAddress invert setOffState"),
    ("UserMemoryEventOutputFunctionArguments_SetMBit", "object", "byteAddress bitAddress invert setOffState"),
    ("ApiBufferEventOutputFunctionArguments_StartAPIBuffer", "object", "channel"),
    ("EventApiEventOutputFunctionArguments_EnableAnotherEvent", "object", "targetEventID invert setOffState"),
]


@pytest.mark.parametrize("name,base,fields", ARGUMENTS, ids=[a[0] for a in ARGUMENTS])
def test_argument_classes_are_built_on_their_shared_records(name, base, fields):
    cls = getattr(Z, name)
    if base != "object":
        assert issubclass(cls, getattr(Z, base))
    record = cls()
    for field in fields.split():
        assert hasattr(record, field), field


# ---- blocks: golden bytes and back ---------------------------------------------------------

def event_api_input(e):
    e.inputFunction = Z.EventApiEventInputType_DeviceTimeoutEvent
    e.deviceTimeoutEvent.deviceId = -2


def core_motion_input(e):
    e.inputFunction = Z.CoreMotionEventInputType_EqualVelocity
    v = e.equalVelocity
    v.axis, v.velocity, v.enableTolerance, v.tolerance, v.enableUnsigned = 2, 1.5, 1, 0.25, 1


def io_input(e):
    e.type = Z.IoEventInputType_GreaterIOBytes
    g = e.greaterIOBytes
    g.byteAddress, g.size, g.isSigned, g.value, g.invert = 100, 2, 1, 500, 0
    g.ioSourceType = Z.IOSourceType_Output


def user_memory_input(e):
    e.type = Z.UserMemoryEventInputType_XorMBit
    x = e.xorMBit
    assert x.SetByteAddress(0, 0x10) and x.SetByteAddress(1, 0x0200)
    assert x.SetBitAddress(1, 7) and x.SetInvert(0, 1)


# (class, fill, the block, what the loaded object must read)
INPUT_BLOCKS = [
    ("EventApiEventInput", event_api_input, "07000000 FEFFFFFF 00000000 00000000",
     lambda e: (e.inputFunction, e.deviceTimeoutEvent.deviceId) == (7, -2)),
    ("CoreMotionEventInput", core_motion_input,
     "03000000 00000000 02000000 00000000 000000000000F83F 00 00 01 00 00000000"
     " 000000000000D03F 01000000 00000000",
     lambda e: (e.inputFunction, e.equalVelocity.axis, e.equalVelocity.tolerance,
                e.equalVelocity.enableUnsigned, e.equalVelocity.enableTolerance) == (3, 2, 0.25, 1, 1)),
    ("IoEventInput", io_input, "0A000000 64000000 02010000 F4010000 00000000 01000000",
     lambda e: (e.type, e.greaterIOBytes.byteAddress, e.greaterIOBytes.isSigned, e.greaterIOBytes.value,
                e.greaterIOBytes.ioSourceType) == (10, 100, 1, 500, Z.IOSourceType_Output)),
    ("UserMemoryEventInput", user_memory_input, "04000000 10000000 00020000 00070100 00000000",
     lambda e: (e.type, e.xorMBit.GetByteAddress(1), e.xorMBit.GetBitAddress(1),
                e.xorMBit.GetInvert(0)) == (4, 0x200, 7, 1)),
]


@pytest.mark.parametrize("name,fill,block,loaded", INPUT_BLOCKS, ids=[c[0] for c in INPUT_BLOCKS])
def test_input_blocks_and_back(name, fill, block, loaded):
    e = getattr(Z, name)()
    fill(e)
    golden = hexbytes(block)
    assert e.GetInputData(100) == (0, golden, 255)
    assert e.GetInputData(len(golden) - 1) == (RANGE, b"", 0)
    back = getattr(Z, name)()
    assert back.SetInputData(63, golden) == 0  # the module id is not examined
    assert loaded(back)
    assert back.GetInputData(len(golden)) == (0, golden, 255)


def event_api_output(o):
    o.outputFunction = Z.EventApiEventOutputType_EnableAnotherEvent
    o.enableAnotherEvent.targetEventID, o.enableAnotherEvent.invert = 0x1FF, 1
    o.enableAnotherEvent.setOffState = 1


def api_buffer_output(o):
    o.type = Z.ApiBufferEventOutputType_HaltAPIBuffer
    o.haltAPIBuffer.channel = 3


def io_output(o):
    o.setIOOutBit.byteAddress, o.setIOOutBit.bitAddress, o.setIOOutBit.setOffState = 7999, 7, 1


def user_memory_output(o):
    o.setMBit.byteAddress, o.setMBit.invert = 0x012345, 1


OUTPUT_BLOCKS = [
    ("EventApiEventOutput", event_api_output, "01000000 FF010000 01010000",
     lambda o: (o.outputFunction, o.enableAnotherEvent.targetEventID, o.enableAnotherEvent.setOffState)
     == (1, 0x1FF, 1)),
    ("ApiBufferEventOutput", api_buffer_output, "01000000 03000000",
     lambda o: (o.type, o.haltAPIBuffer.channel) == (1, 3)),
    ("IoEventOutput", io_output, "00000000 3F1F0000 07000100",
     lambda o: (o.setIOOutBit.byteAddress, o.setIOOutBit.bitAddress, o.setIOOutBit.setOffState)
     == (7999, 7, 1)),
    ("UserMemoryEventOutput", user_memory_output, "00000000 45230100 00010000",
     lambda o: (o.setMBit.byteAddress, o.setMBit.invert) == (0x012345, 1)),
]


@pytest.mark.parametrize("name,fill,block,loaded", OUTPUT_BLOCKS, ids=[c[0] for c in OUTPUT_BLOCKS])
def test_output_blocks_and_back(name, fill, block, loaded):
    o = getattr(Z, name)()
    fill(o)
    golden = hexbytes(block)
    assert o.GetOutputData(64) == (0, golden)
    assert o.GetOutputData(len(golden) - 1) == (RANGE, b"")
    back = getattr(Z, name)()
    assert back.SetOutputData(0, bytearray(golden)) == 0
    assert loaded(back)
    assert back.GetOutputData(len(golden)) == (0, golden)


def test_core_motion_multi_axis_output():
    o = Z.CoreMotionEventOutput()
    o.type = Z.CoreMotionEventOutputType_StartMultiplePos
    m = o.startMultiplePos
    m.axisCount = 2
    assert m.SetAxis(0, 1) and m.SetAxis(1, 4) and m.SetVelocity(1, 100.0)
    assert not m.SetAxis(8, 9) and m.GetTarget(8) == 0 and m.GetAxis(-1) == 0
    rc, block = o.GetOutputData(912)
    assert rc == 0
    expected = bytearray(912)
    expected[0:4] = hexbytes("03000000")
    expected[8:20] = hexbytes("02000000 01000000 04000000")
    expected[152:160] = hexbytes("0000000000005940")  # 100.0, the second axis's velocity
    assert block == bytes(expected)
    back = Z.CoreMotionEventOutput()
    assert back.SetOutputData(10, block) == 0
    assert (back.type, back.startMultiplePos.GetAxis(1), back.startMultiplePos.GetVelocity(1)) == (3, 4, 100.0)


# ---- refused buffers and blocks ------------------------------------------------------------

def test_buffer_sizes_and_unknown_types():
    e = Z.EventApiEventInput()
    e.inputFunction = Z.EventApiEventInputType_AnotherEvent
    assert e.GetInputData(15) == (RANGE, b"", 0)
    assert e.GetInputData(-1) == (RANGE, b"", 0)
    rc, block, state = e.GetInputData(100)
    assert (rc, len(block), state) == (0, 16, 255)
    assert e.GetInputData(1 << 30)[0] == 0
    e.inputFunction = 9
    assert e.GetInputData(100) == (RANGE, b"", 0)
    o = Z.CoreMotionEventOutput()
    o.type = 12
    assert o.GetOutputData(912) == (RANGE, b"")


def test_refused_blocks_change_nothing():
    out = Z.EventApiEventOutput()
    assert out.SetOutputData(16, hexbytes("01000000 05000000")) == RANGE
    assert out.SetOutputData(16, None) == NULL
    assert out.SetOutputData(16, [1, 0, 0, 0]) == RANGE
    assert out.SetOutputData(16, b"") == RANGE
    assert out.outputFunction == Z.EventApiEventOutputType_PyNone
    um = Z.UserMemoryEventInput()
    equal_m_bytes = hexbytes("09000000 04000000 02000000 34120000 00000000")
    assert um.SetInputData(18, equal_m_bytes) == RANGE
    assert um.type == Z.UserMemoryEventInputType_MBit
    io = Z.IoEventInput()
    assert io.SetInputData(14, hexbytes("0C000000" + "00" * 20)) == RANGE
    assert io.type == Z.IoEventInputType_IOBit


def test_io_source_types_other_than_output_travel_as_input():
    e = Z.IoEventInput()
    e.ioBit.ioSourceType = 7
    rc, block, _ = e.GetInputData(24)
    assert (rc, block[12:16]) == (0, b"\x00\x00\x00\x00")
    e.ioBit.ioSourceType = Z.IOSourceType_Output
    assert e.GetInputData(24)[1][12:16] == b"\x01\x00\x00\x00"
    back = Z.IoEventInput()
    back.ioBit.ioSourceType = Z.IOSourceType_Output
    assert back.SetInputData(14, hexbytes("00000000 00000000 0000 0000 09000000" + "00" * 8)) == 0
    assert back.ioBit.ioSourceType == Z.IOSourceType_Input


# ---- Python subclasses ------------------------------------------------------------------

class PretendInput(Z.IoEventInput):
    def GetInputModuleId(self):  # noqa: N802 (a native name)
        return 99

    def GetInputData(self, buffSize):  # noqa: N802,N803
        return (0, b"pretend", 0)


class PretendOutput(Z.ApiBufferEventOutput):
    def GetOutputData(self, buffSize):  # noqa: N802,N803
        return (0, b"pretend")


def test_a_python_subclass_does_not_replace_native_operations():
    p = PretendInput()
    p.type = Z.IoEventInputType_NotIOBit
    p.notIOBit.byteAddress = 3
    assert p.GetInputData(24) == (0, b"pretend", 0)  # Python sees its own method
    # What the event module calls: the native operation of the concrete class.
    assert ext.EventInput_GetInputModuleId(p) == 14
    assert ext.EventInput_GetInputData(p, 24) == (0, hexbytes("01000000 03000000" + "00" * 16), 255)
    assert Z.EventInput.GetInputData(p, 24)[1][:8] == hexbytes("01000000 03000000")
    q = PretendOutput()
    q.startAPIBuffer.channel = 2
    assert ext.EventOutput_GetOutputData(q, 8) == (0, hexbytes("00000000 02000000"))
