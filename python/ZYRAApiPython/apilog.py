"""API-log files read back as text.

The device library records every command of the process into the API log
(``Log.SetApiLog``, ``Log.StartApiLog``). ``read(path)`` gives the records of
such a file one by one as ``(info, text)``: ``info`` is the record's
``ApiLogInfo`` (module, command id, request or response, device, time) and
``text`` what the ``ApiLogToString`` of the record's module makes of it.
``Log.TimestampToString(info.timestamp)`` gives the record's local time.

Files of a log that went on in further files (``log_1.bin``, ...) are read one
by one. A record cut short raises ``ApiLogError`` with the code (340).
"""
from __future__ import annotations

import os
import struct
from typing import Any, Callable, Dict, Iterator, List, Tuple, Union

from . import ZYRAApiPython as _proxy

__all__ = ["ApiLogError", "read"]

PathLike = Union[str, "os.PathLike[str]"]

_HEADER = 32
_NO_MORE_DATA = 69656     # LogErrorCode_NoMoreLogData
_BUFFER_TOO_SMALL = 1578  # ErrorCode_BufferTooSmall
_READ_FAILED = 340        # ErrorCode_ApiLogReadFileFailed

# The class whose ApiLogToString reads the records of each module id.
_DECODERS: Dict[int, str] = {
    0: "ZYRAApi", 10: "CoreMotion", 11: "Log", 12: "ApiBuffer", 13: "CyclicBuffer", 14: "Io",
    15: "Compensation", 16: "EventControl", 17: "AdvancedMotion", 18: "UserMemory",
}


class ApiLogError(Exception):
    """An API-log file that cannot be read: ``code`` is the result code."""

    def __init__(self, path: str, code: int) -> None:
        super().__init__(f"{path}: {_proxy.Log.ErrorToString(code)}")
        self.path = path
        self.code = code


def _decoder(module: int) -> Callable[[List[int], int], str]:
    cls = getattr(_proxy, _DECODERS.get(module, ""), None)
    if cls is None:
        return lambda record, length: f"module {module}: no text for its records"
    decode: Callable[[List[int], int], str] = cls.ApiLogToString
    return decode


def _records(path: str) -> Iterator[Tuple[Any, str]]:
    result, file = _proxy.Log.OpenApiLogFile(path)
    if result != 0:
        raise ApiLogError(path, result)
    try:
        buffer = [0] * 4096
        while True:
            info = _proxy.ApiLogInfo()
            result = _proxy.Log.GetApiLogData(file, buffer, len(buffer), info)
            if result == _BUFFER_TOO_SMALL:
                # The file stands at the record: its header says how large it is.
                at = file.tell()
                header = file.read(_HEADER)
                file.seek(at)
                (payload,) = struct.unpack_from("<I", header, 12)
                if _HEADER + payload > os.fstat(file.fileno()).st_size - at:
                    raise ApiLogError(path, _READ_FAILED)
                buffer = [0] * (_HEADER + payload)
                continue
            if result == _NO_MORE_DATA:
                return
            if result != 0:
                raise ApiLogError(path, result)
            length = _HEADER + info.dataLen
            yield info, _decoder(info.moduleId)(buffer[:length], length)
    finally:
        _proxy.Log.CloseApiLogFile(file)


def _files(path: str) -> List[str]:
    """The file, then path_1, path_2, ... while they exist."""
    stem, extension = os.path.splitext(path)
    files = [path]
    while os.path.exists(f"{stem}_{len(files)}{extension}"):
        files.append(f"{stem}_{len(files)}{extension}")
    return files


def read(path: PathLike) -> Iterator[Tuple[Any, str]]:
    """Yields ``(info, text)`` for every record of the API log at path (and of
    the files it went on in), in the order they were recorded."""
    for name in _files(os.fspath(path)):
        yield from _records(name)
