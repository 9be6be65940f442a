"""A Pythonic layer over the exact module.

The classes of ``ZYRAApiPython`` return integer result codes and fill records
and pointer boxes, as the engine's other client libraries do. This module sits
beside them and changes none of them:

- ``check(result)`` raises ``ZyraError`` (code, text, owning module) for a
  non-zero result; ``checked(obj)`` wraps any device or module object so that
  every operation raises instead of returning a code.
- ``Device``: a context manager that creates a device (starting the engine
  installed with the package when none runs), starts communication and closes
  the device on exit; it stops the engine only when asked to.
- ``wait_all(motion, axes, timeout)``: waits for axes in short slices, so
  Ctrl-C ends it at once, and raises ``ZyraTimeout`` when the time is up.
- ``snapshot(core_motion)``: the status of every axis as a numpy structured
  array (``snap.axes["actualPos"]``) plus the engine-level fields.
- ``make(RecordClass, **fields)``, ``fields(record)``, ``show(record)``:
  records built from keywords that refuse names they do not have (naming the
  closest field), and records as dictionaries and text.
- IntEnum mirrors of every enumeration (``OperationState.Idle``,
  ``Motion_WaitConditionType.AxisIdle``), built from the module's constants.

    import ZYRAApiPython as Z
    from ZYRAApiPython import easy

    with easy.Device() as dev:
        cm = easy.checked(Z.CoreMotion(dev.api))
        cm.axisControl.SetServoOn(0, 1)
        cm.motion.StartPos(easy.make(Z.Motion_PosCommand, axis=0, target=200.0,
                                     profile=Z.Profile.SetupTrapezoidal(1000.0, 1e4, 1e4)))
        easy.wait_all(cm.motion, [0], timeout=5.0)
        print(easy.snapshot(cm).axes["actualPos"][0])
"""
from __future__ import annotations

import difflib
import enum
import operator
import time
from dataclasses import dataclass
from typing import Any, Callable, Iterable, Sequence

import ZYRAApiPython as _package  # the flat constants (Family_Member)

from . import ZYRAApiPython as _proxy
from ._engine import engine_dir

__all__ = [
    "ZyraError", "ZyraTimeout", "error_text", "check", "checked", "Device", "wait_all",
    "Snapshot", "snapshot", "make", "fields", "show", "enums",
]

# Result-code blocks and the class whose ErrorToString knows them; every other
# code is a common one, known to ZYRAApi.
_BLOCKS = (
    (0x2000, "Ecat"), (0x5000, "CCLink"), (0x10000, "CoreMotion"), (0x11000, "Log"),
    (0x12000, "ApiBuffer"), (0x13000, "CyclicBuffer"), (0x14000, "Io"),
    (0x15000, "Compensation"), (0x16000, "EventControl"), (0x17000, "AdvancedMotion"),
    (0x18000, "UserMemory"),
)
_BLOCK_SIZE = 0x1000
_WAIT_TIMEOUT = 65616  # the core-motion code of a wait whose time ran out
_WAIT_SLICE_MS = 50


def _owner_of(code: int) -> str:
    for base, name in _BLOCKS:
        if base <= code < base + _BLOCK_SIZE and hasattr(_proxy, name):
            return name
    return "ZYRAApi"


def error_text(code: int) -> str:
    """The text of a result code, from the module that owns its block."""
    text: str = getattr(_proxy, _owner_of(code)).ErrorToString(code)
    return text


class ZyraError(Exception):
    """An operation answered a non-zero result code."""

    def __init__(self, code: int, operation: str | None = None):
        self.code = code
        self.module = _owner_of(code)
        self.text = error_text(code)
        self.operation = operation
        where = f"{operation}: " if operation else ""
        super().__init__(f"{where}{self.text} ({code})")


class ZyraTimeout(ZyraError, TimeoutError):
    """A wait whose time ran out."""


def check(result: Any, operation: str | None = None) -> Any:
    """Raises ZyraError for a non-zero result code; returns what the call gave.

    A tuple whose first item is the result code (the version functions) comes
    back without it: ``major, minor, revision, fix = check(api.GetLibVersion())``.
    """
    if isinstance(result, tuple) and result and type(result[0]) is int:
        check(result[0], operation)
        return result[1:]
    if type(result) is int and result != 0:
        raise (ZyraTimeout if result == _WAIT_TIMEOUT else ZyraError)(result, operation)
    return result


class checked:  # noqa: N801  (reads as a function at the call site)
    """Wraps a device or module object: every operation that answers a
    non-zero result code raises ZyraError; member objects (``motion``,
    ``axisControl``, ...) come back wrapped too. Functions that answer other
    values (``IsDeviceValid``, ``ErrorToString``) return them unchanged.
    ``checked(obj).raw`` is the object itself."""

    __slots__ = ("raw",)
    raw: Any

    def __init__(self, obj: Any):
        object.__setattr__(self, "raw", obj)

    def __getattr__(self, name: str) -> Any:
        value = getattr(self.raw, name)
        if callable(value):
            def call(*args: Any, _f: Callable[..., Any] = value) -> Any:
                result = _f(*args)
                return check(result, name) if type(result) is int else result
            call.__name__ = name
            call.__doc__ = value.__doc__
            return call
        if hasattr(value, "this") and not isinstance(value, (int, float, str)):
            return checked(value)
        return value

    def __setattr__(self, name: str, value: Any) -> None:
        setattr(self.raw, name, value.raw if isinstance(value, checked) else value)

    def __dir__(self) -> list[str]:
        return dir(self.raw)

    def __repr__(self) -> str:
        return f"checked({self.raw!r})"


class Device:
    """A device on the engine for the time of a ``with`` block.

    On entry: creates the device, starting the engine in ``engine_folder``
    (default: the one installed with this package) when none runs, and starts
    communication unless ``communicate`` is false. On exit: stops
    communication if it started it, stops the engine if ``stop_engine`` is
    true, and closes the device. ``wait_ms`` bounds each of the waits [ms].
    """

    def __init__(self, engine_folder: str | None = None, *, communicate: bool = True,
                 stop_engine: bool = False, wait_ms: int = 10000,
                 device_type: int = _proxy.DeviceType.DeviceTypeNormal):
        self.api = _proxy.ZYRAApi()
        self._folder = engine_dir() if engine_folder is None else engine_folder
        self._communicate = communicate
        self._stop_engine = stop_engine
        self._wait_ms = wait_ms
        self._device_type = device_type

    def __enter__(self) -> "Device":
        check(self.api.CreateDevice(self._folder, self._device_type, self._wait_ms),
              "CreateDevice")
        if self._communicate:
            try:
                check(self.api.StartCommunication(self._wait_ms), "StartCommunication")
            except BaseException:
                self.api.CloseDevice()
                raise
        return self

    def __exit__(self, *exc: object) -> None:
        if self._communicate:
            self.api.StopCommunication(self._wait_ms)
        if self._stop_engine:
            self.api.StopEngine(self._wait_ms)
        self.api.CloseDevice()


def _axis_selection(axes: Iterable[int]) -> Any:
    selection = _proxy.AxisSelection()
    listed = list(axes)
    selection.axisCount = len(listed)
    for i, axis in enumerate(listed):
        if not selection.SetAxis(i, int(axis)):
            raise ValueError(f"at most {_proxy.constants.maxAxes} axes can be waited for")
    return selection


def wait_all(motion: Any, axes: Sequence[int] | int, timeout: float | None = None) -> None:
    """Waits until every axis of ``axes`` ends its motion.

    Waits in slices of 50 ms, so Ctrl-C (KeyboardInterrupt) and other Python
    threads get their turn between them. Raises ZyraTimeout when ``timeout``
    [s] passes first (None: no limit), ZyraError for any other result.
    """
    raw = motion.raw if isinstance(motion, checked) else motion
    selection = _axis_selection([axes] if isinstance(axes, int) else axes)
    deadline = None if timeout is None else time.monotonic() + timeout
    while True:
        slice_ms = _WAIT_SLICE_MS
        if deadline is not None:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ZyraTimeout(_WAIT_TIMEOUT, "wait_all")
            slice_ms = max(1, min(slice_ms, int(left * 1000)))
        result = raw.Wait_AxisSel_TimeMilli(selection, slice_ms)
        if result == 0:
            return
        if result != _WAIT_TIMEOUT:
            raise ZyraError(result, "wait_all")


# ---- records ------------------------------------------------------------------

def _field_names(cls: type) -> list[str]:
    return [name for name, value in vars(cls).items()
            if isinstance(value, property) and name != "thisown"]


def fields(record: Any) -> dict[str, Any]:
    """The record's fields by name (nested records as dictionaries; array
    fields are left out: read them with the record's Get... accessors)."""
    out: dict[str, Any] = {}
    for name in _field_names(type(record)):
        value = getattr(record, name)
        if isinstance(value, (bool, int, float, str)):
            out[name] = value
        elif hasattr(value, "this") and type(value).__module__ == _proxy.__name__:
            out[name] = fields(value)
    return out


def show(record: Any) -> str:
    """The record as text: its class and its fields."""
    inner = ", ".join(f"{k}={v!r}" for k, v in fields(record).items())
    return f"{type(record).__name__}({inner})"


def make(cls: type, **values: Any) -> Any:
    """A new record of class ``cls`` with the given fields set. A name the
    record does not have raises AttributeError naming the closest field."""
    names = _field_names(cls)
    record = cls()
    for name, value in values.items():
        if name not in names:
            close = difflib.get_close_matches(name, names, n=1)
            hint = f"; did you mean '{close[0]}'?" if close else ""
            raise AttributeError(f"{cls.__name__} has no field '{name}'{hint}")
        setattr(record, name, value)
    return record


# ---- status snapshots ---------------------------------------------------------

@dataclass(frozen=True)
class Snapshot:
    """The status of the engine and its axes at one moment."""
    engine_state: int
    emergency_stop: bool
    emergency_stop_level: int
    cycle_counter: int
    axes: Any  # numpy structured array, one row per axis, one column per field


_AXIS_FIELDS: list[tuple[str, str]] | None = None


def _axis_dtype(sample: Any) -> list[tuple[str, str]]:
    global _AXIS_FIELDS
    if _AXIS_FIELDS is None:
        columns = []
        for name in _field_names(type(sample)):
            value = getattr(sample, name)
            if isinstance(value, bool):
                columns.append((name, "?"))
            elif isinstance(value, int):
                columns.append((name, "i8"))
            elif isinstance(value, float):
                columns.append((name, "f8"))
        _AXIS_FIELDS = columns
    return _AXIS_FIELDS


def snapshot(core_motion: Any, status: Any = None) -> Snapshot:
    """Reads the status once (``CoreMotion.GetStatus``) and returns it as a
    Snapshot whose ``axes`` is a numpy structured array of the 128 axes."""
    import numpy as np

    raw = core_motion.raw if isinstance(core_motion, checked) else core_motion
    status = _proxy.CoreMotionStatus() if status is None else status
    check(raw.GetStatus(status), "GetStatus")
    count = _proxy.constants.maxAxes
    dtype = _axis_dtype(status.GetAxesStatus(0))
    row = operator.attrgetter(*(name for name, _ in dtype))
    get = status.GetAxesStatus
    rows = [row(get(axis)) for axis in range(count)]
    return Snapshot(
        engine_state=status.engineState,
        emergency_stop=bool(status.emergencyStop),
        emergency_stop_level=status.emergencyStopLevel,
        cycle_counter=status.GetCycleCounter(0),
        axes=np.array(rows, dtype=dtype),
    )


# ---- enumerations ---------------------------------------------------------------

def _build_enums() -> dict[str, type[enum.IntEnum]]:
    """One IntEnum per enumeration of the module, from its flat constants.

    A holder class (``OperationState``) gives an enumeration of its own name;
    an enumeration nested in a class with operations (``Motion``) is named
    after both (``Motion_WaitConditionType``)."""
    constants = [(k, v) for k, v in vars(_package).items() if type(v) is int and "_" in k]
    groups: dict[str, dict[str, int]] = {}
    for name, value in constants:
        owner, member = name.split("_", 1)
        if owner == "constants":
            continue
        cls = getattr(_proxy, owner, None)
        operations = cls is not None and any(
            callable(v) and not k.startswith("_") for k, v in vars(cls).items())
        if operations and "_" in member:
            nested, member = member.split("_", 1)
            owner = f"{owner}_{nested}"
        groups.setdefault(owner, {})[member] = value
    return {owner: enum.IntEnum(owner, members, module=__name__)  # type: ignore[misc]
            for owner, members in groups.items()}


enums = _build_enums()
globals().update(enums)
__all__ += sorted(enums)
