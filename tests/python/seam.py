"""The recording seam of the device library, reached through ctypes.

The extension module loads libQXDll.so from the package folder; loading the
same file here gives the same library, so what the seam scripts is what the
binding sees.
"""
import ctypes
import os

import ZYRAApiPython


class QxOpOptions(ctypes.Structure):
    _fields_ = [("option0", ctypes.c_uint32), ("option1", ctypes.c_uint32),
                ("timeoutMs", ctypes.c_uint32)]


class QxApiVersion(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint16), ("minor", ctypes.c_uint16),
                ("revision", ctypes.c_uint16), ("fix", ctypes.c_uint16)]


class QxSeamCall(ctypes.Structure):
    _fields_ = [
        ("function", ctypes.c_char * 48),
        ("handle", ctypes.c_uint64),
        ("moduleId", ctypes.c_int32),
        ("commandId", ctypes.c_int32),
        ("inSize", ctypes.c_uint32),
        ("in2Size", ctypes.c_uint32),
        ("outSize", ctypes.c_uint32),
        ("out2Size", ctypes.c_uint32),
        ("flag", ctypes.c_uint32),
        ("hasOptions", ctypes.c_int32),
        ("options", QxOpOptions),
        ("hasVersion", ctypes.c_int32),
        ("version", QxApiVersion),
        ("args", ctypes.c_int64 * 6),
        ("text", ctypes.c_char * 256),
    ]


def library():
    path = os.path.join(os.path.dirname(ZYRAApiPython.__file__), "libQXDll.so")
    lib = ctypes.CDLL(path)
    lib.qxdll_seam_Enable.argtypes = [ctypes.c_int32]
    lib.qxdll_seam_PushResult.argtypes = [ctypes.c_char_p, ctypes.c_int32]
    lib.qxdll_seam_SetDefaultResult.argtypes = [ctypes.c_char_p, ctypes.c_int32]
    lib.qxdll_seam_SetValue.argtypes = [ctypes.c_char_p, ctypes.c_int64]
    lib.qxdll_seam_PushAnswer.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_int32,
                                          ctypes.c_char_p, ctypes.c_uint32]
    lib.qxdll_seam_SetStatusImage.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_char_p,
                                              ctypes.c_uint32]
    lib.qxdll_seam_SetRegion.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint32]
    lib.qxdll_seam_CallCount.restype = ctypes.c_int32
    lib.qxdll_seam_GetCall.argtypes = [ctypes.c_int32, ctypes.POINTER(QxSeamCall)]
    lib.qxdll_seam_GetCallData.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p,
                                           ctypes.c_uint32]
    return lib


class Seam:
    """Scripts answers and reads the log of the device library."""

    def __init__(self, lib):
        self.lib = lib

    def result(self, function, *results):
        for r in results:
            self.lib.qxdll_seam_PushResult(function.encode(), r)

    def default(self, function, result):
        self.lib.qxdll_seam_SetDefaultResult(function.encode(), result)

    def value(self, key, value):
        self.lib.qxdll_seam_SetValue(key.encode(), value)

    def answer(self, module, command, data, which=0):
        self.lib.qxdll_seam_PushAnswer(module, command, which, bytes(data), len(data))

    def engine_runs(self, device_id=3):
        self.default("qxdll_IsQxLibRunning", 1)
        self.default("qxdll_IsProcessRunning", 1)
        self.value("deviceId", device_id)

    def reset(self):
        self.lib.qxdll_seam_Reset()

    def status_image(self, module, index, data):
        """The image GetStatus points to for channels of (module, index)."""
        self.lib.qxdll_seam_SetStatusImage(module, index, bytes(data), len(data))

    def region(self, name, data):
        """A named shared-memory region that RtOpenSharedMemory maps."""
        self.lib.qxdll_seam_SetRegion(name.encode(), bytes(data), len(data))

    def calls(self, function=None):
        out = []
        for i in range(self.lib.qxdll_seam_CallCount()):
            call = QxSeamCall()
            self.lib.qxdll_seam_GetCall(i, ctypes.byref(call))
            call.index = i
            if function is None or call.function.decode() == function:
                out.append(call)
        return out

    def functions(self):
        return [c.function.decode() for c in self.calls()]

    def data(self, call, which=0):
        size = self.lib.qxdll_seam_GetCallData(call.index, which, None, 0)
        buf = ctypes.create_string_buffer(max(size, 1))
        self.lib.qxdll_seam_GetCallData(call.index, which, buf, size)
        return buf.raw[:size]


def u16(text):
    """A zero-terminated UTF-16 text for a char16_t* argument."""
    return ctypes.c_char_p(text.encode("utf-16-le") + b"\0\0")


def engine_is_running(lib):
    return bool(lib.qxdll_IsQxLibRunning(u16("ZYRAEngine")))
