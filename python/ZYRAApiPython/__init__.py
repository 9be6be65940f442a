"""Python client of the ZYRA motion-control engine.

Everything of the extension module is here: the classes and the integer
constants under their flat names (``ErrorCode_DeviceIsNull``,
``DeviceType_DeviceTypeNormal``; also as ``ErrorCode.DeviceIsNull``).

- ``ZYRAApi``: the device; creates it, starts the engine and communication,
  reads the engine's state; ``ZYRAApi.ErrorToString(code)`` says what a
  result code means.
- ``CoreMotion``: the core-motion module on a device, with its member objects
  ``axisControl`` (``AxisControl``), ``motion`` (``Motion``), ``home``,
  ``velocity``, ``torque``, ``sync`` and ``config``.
- Records (``Profile``, ``Motion_PosCommand``, ``CoreMotionStatus``, ...):
  what operations take and fill.
- Pointer boxes (``intp``, ``uintp``, ``doublep``, ...) and arrays
  (``intArray``, ``doubleArray``, ...): out-values and array fields.
- ``ZYRAApiPython.easy``: a Pythonic layer (exceptions, a device context
  manager, status snapshots, IntEnums).

Every method's docstring lists its forms, its arguments with their units and
its result codes; the package ships type stubs (``py.typed``).

``engine_dir()`` and ``engine_path()`` say where the simulated engine that
came with this package is installed, so a program can start it with
``ZYRAApi().CreateDevice(engine_dir(), DeviceType_DeviceTypeNormal, 10000)``.
"""
import sys as _sys

import _ZYRAApiPython  # the extension module, installed at the top level
from .ZYRAApiPython import *  # noqa: F401,F403  (the generated proxy classes)
from ._engine import engine_dir, engine_path  # noqa: F401
from ._modules import MEMBER_OBJECTS as _MEMBER_OBJECTS  # generated from the module manifests


def _export_constants():
    # The flat constant names of the extension module (Family_Member).
    names = globals()
    for name, value in vars(_ZYRAApiPython).items():
        if type(value) is int and not name.startswith("_"):
            names.setdefault(name, value)


_export_constants()
del _export_constants

# What `from ZYRAApiPython import *` brings and help() shows: every public name
# (the classes, the functions and the flat constants). With a list, help()
# shows the classes too, not only the constants.
__all__ = sorted(name for name in globals() if not name.startswith("_"))

# One module object whichever name reaches it.
_sys.modules.setdefault(__name__ + "._ZYRAApiPython", _ZYRAApiPython)
del _sys


def _keep_member_owners(cls, names):
    """A member object read from a module object keeps that module alive, and
    a member set on a module object is kept by it: a member handed from one
    module to another never outlives the module whose object it is."""
    for name in names:
        raw = getattr(cls, name)

        def get(self, raw=raw):
            member = raw.fget(self)
            if member is not None:
                member._owner = self
            return member

        def put(self, value, raw=raw, name=name):
            raw.fset(self, value)
            self.__dict__.setdefault("_members", {})[name] = value

        setattr(cls, name, property(get, put, doc=raw.__doc__))


for _module, _members in _MEMBER_OBJECTS.items():
    _keep_member_owners(globals()[_module], _members)
del _keep_member_owners, _module, _members, _MEMBER_OBJECTS
