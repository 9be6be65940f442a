"""The module itself: constants, helper classes and the binding's conventions."""
import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import _ZYRAApiPython as ext


def family(prefix):
    return {k: v for k, v in vars(ext).items() if k.startswith(prefix + "_") and type(v) is int}


@pytest.mark.parametrize("name, value", [
    ("constants_maxAxes", 128),
    ("constants_maxProfileUnsignedInput", 274877906943),
    ("constants_maxUserMemoryBytes", 2539520),
    ("constants_maxCCLinkTslt", 3),
    ("ErrorCode_PyNone", 0),
    ("ErrorCode_DeviceIsNull", 301),
    ("ErrorCode_ApiLogGetStatusError", 342),
    ("ErrorCode_UpdatesListTimeout", 1584),
    ("ErrorCode_UnknownError", 1586),
    ("DeviceType_DeviceTypeLowpriorityExitWOCnt", 3),
    ("EngineState_Unknown", 4),
    ("ModuleType_Unknown", 2),
    ("ModuleId_CoreMotion", 10),
    ("ModuleId_UserRtdll2", 34),
    ("ModuleId_ModuleSize", 64),
    ("FormatType_Double", 9),
    ("IOSourceType_Output", 1),
    ("SizeUnit_Megabyte", 2),
])
def test_constant_values(name, value):
    assert getattr(ext, name) == value
    assert getattr(Z, name) == value  # the package exports the flat names too


@pytest.mark.parametrize("prefix, count", [
    ("constants", 102), ("ErrorCode", 151), ("DeviceType", 4), ("EngineState", 5),
    ("ModuleType", 3), ("ModuleId", 25), ("FormatType", 10), ("IOSourceType", 2),
    ("SizeUnit", 3),
])
def test_constant_families(prefix, count):
    assert len(family(prefix)) == count


def test_no_constant_for_1585_and_none_is_pynone():
    assert 1585 not in family("ErrorCode").values()
    assert not hasattr(ext, "ErrorCode_None")
    assert Z.ErrorCode.PyNone == 0


def test_pointer_boxes_and_arrays():
    box = Z.intp()
    assert box.value() == 0
    box.assign(-5)
    assert box.value() == -5
    values = Z.doubleArray(3)
    assert [values[i] for i in range(3)] == [0.0, 0.0, 0.0]
    with pytest.raises(TypeError, match="argument 2 of type 'bool'"):
        Z.boolp().assign(1)
    Z.boolp().assign(True)
    with pytest.raises(OverflowError):
        Z.uintArray(2)[0] = -1
    with pytest.raises(OverflowError):
        Z.uintp().assign(-1)
    with pytest.raises(TypeError):
        Z.intp().assign(1.5)
    with pytest.raises(OverflowError):
        Z.intp().assign(2**31)


def test_unmatched_overload_raises_not_implemented_with_its_forms():
    api = Z.ZYRAApi()
    with pytest.raises(NotImplementedError) as info:
        ext.ZYRAApi_StopEngine(api, "x")
    assert str(info.value) == (
        "Wrong number or type of arguments for overloaded function 'ZYRAApi_StopEngine'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    zyraApiPython::ZYRAApi::StopEngine()\n"
        "    zyraApiPython::ZYRAApi::StopEngine(unsigned int)\n")
    with pytest.raises(NotImplementedError):
        api.StopEngine(-1)  # a negative unsigned matches no form


def test_conversion_errors_name_function_argument_and_type():
    api = Z.ZYRAApi()
    with pytest.raises(TypeError) as info:
        api.GetDeviceID(5)
    assert str(info.value) == "in method 'ZYRAApi_GetDeviceID', argument 2 of type 'int *'"
    with pytest.raises(TypeError):
        ext.ZYRAApi_GetDeviceID(api)  # wrong number of arguments


def test_none_as_object_raises_instead_of_crashing():
    with pytest.raises(ValueError, match="ZYRAApi_IsDeviceValid', argument 1"):
        ext.ZYRAApi_IsDeviceValid(None)
    with pytest.raises((ValueError, NotImplementedError)):
        ext.ZYRAApi_StopEngine(None)
    with pytest.raises(ValueError):
        ext.intp_value(None)


def test_proxies_keep_their_object_in_this_and_own_it():
    api = Z.ZYRAApi()
    assert type(api.this).__name__ == "SwigPyObject"
    assert api.thisown
    hand = api.GetZYRAApiHand()
    assert repr(hand).startswith("<Swig Object of type 'zyraApi::ZYRAApi *' at ")
    assert not any(name.endswith("_swiginit") for name in vars(ext))


def test_lib_version_tuple():
    assert Z.ZYRAApi.GetLibVersion() == (0, 3, 6, 0, 0)
    assert Z.ZYRAApi_GetLibVersion() == (0, 3, 6, 0, 0)


def test_engine_records():
    status = Z.EngineStatus()
    assert (status.state, status.error, status.numOfInterrupts) == (0, 0, 0)
    entry = Z.InterruptData()
    entry.numOfAxes = 16
    assert status.SetInterrupts(1, entry)
    assert status.GetInterrupts(1).numOfAxes == 16
    assert not status.SetInterrupts(2, entry)
    assert not status.SetInterrupts(-1, entry)
    assert status.GetInterrupts(2).numOfAxes == 0


def test_engine_helper_points_at_the_installed_engine():
    import os
    assert os.access(Z.engine_path(), os.X_OK)
    assert os.path.dirname(Z.engine_path()) == Z.engine_dir()


def test_format_type_array():
    values = Z.FormatTypeArray(3)
    assert [values[i] for i in range(3)] == [0, 0, 0]
    values[1] = Z.FormatType_Double
    assert values[1] == 9
    assert Z.FormatTypeArray.frompointer(values.cast())[1] == 9


@pytest.mark.parametrize("first, second", [("_ZYRAApiPython", "ZYRAApiPython"),
                                           ("ZYRAApiPython", "_ZYRAApiPython")])
def test_extension_is_the_top_level_module_in_either_import_order(first, second):
    import subprocess
    import sys
    program = (f"import {first}, {second}\n"
               "import _ZYRAApiPython, ZYRAApiPython\n"
               "assert ZYRAApiPython._ZYRAApiPython is _ZYRAApiPython\n"
               "assert ZYRAApiPython.ZYRAApiPython._ZYRAApiPython is _ZYRAApiPython\n"
               "assert _ZYRAApiPython.__name__ == '_ZYRAApiPython'\n")
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr


def test_method_table_starts_with_the_instance_method_factory():
    functions = [name for name, value in vars(ext).items()
                 if callable(value) and not name.startswith("__")]
    assert functions[0] == "SWIG_PyInstanceMethod_New"
    method = ext.SWIG_PyInstanceMethod_New(len)
    assert type(method).__name__ == "instancemethod"
    with pytest.raises(TypeError):
        ext.SWIG_PyInstanceMethod_New()


@pytest.mark.parametrize("record, field, message", [
    (Z.ModuleSuspend, "module",
     "invalid null reference in variable 'module' of type 'int [zyraApi::constants::moduleLen]'"),
    (Z.AxisSelection, "axis",
     "invalid null reference in variable 'axis' of type 'int [zyraApi::constants::maxAxes]'"),
    (Z.EngineStatus, "interrupts",
     "invalid null reference in variable 'interrupts' of type "
     "'zyraApiPython::InterruptData [zyraApi::constants::maxInterrupts]'"),
])
def test_null_array_field_names_the_native_bound(record, field, message):
    with pytest.raises(ValueError) as info:
        setattr(record(), field, None)
    assert str(info.value) == message


@pytest.mark.parametrize("cls", [Z.intArray, Z.uintArray, Z.doubleArray, Z.FormatTypeArray])
@pytest.mark.parametrize("count", [2**40, 2**62])
def test_an_array_too_large_for_memory_raises_memory_error(cls, count):
    with pytest.raises(MemoryError):
        cls(count)


@pytest.mark.parametrize("member", ["AxisControl", "Motion", "Home", "Velocity", "Torque",
                                    "Sync", "Config"])
def test_member_built_from_python_keeps_its_module_alive(member):
    import gc
    import weakref
    module = Z.CoreMotion(Z.ZYRAApi())
    alive = weakref.ref(module)
    built = getattr(Z, member)(module)
    del module
    gc.collect()
    assert alive() is not None
    assert built.IsDeviceValid() is False
    if member in ("AxisControl", "Motion"):
        assert getattr(built, "SetServoOn" if member == "AxisControl" else "Stop")(
            *((0, 1) if member == "AxisControl" else (0,))) == Z.ErrorCode_DeviceIsNull
