"""Python client of the ZYRA motion-control engine.

Everything of the extension module is here: the classes (``ZYRAApi``, the
pointer boxes and arrays, the records) and the integer constants under their
flat names (``ErrorCode_DeviceIsNull``, ``DeviceType_DeviceTypeNormal``).

``engine_dir()`` and ``engine_path()`` say where the simulated engine that
came with this package is installed, so a program can start it with
``ZYRAApi().CreateDevice(engine_dir(), DeviceType_DeviceTypeNormal, 10000)``.
"""
from . import _ZYRAApiPython
from .ZYRAApiPython import *  # noqa: F401,F403  (the generated proxy classes)
from ._engine import engine_dir, engine_path  # noqa: F401


def _export_constants():
    # The flat constant names of the extension module (Family_Member).
    names = globals()
    for name, value in vars(_ZYRAApiPython).items():
        if type(value) is int and not name.startswith("_"):
            names.setdefault(name, value)


_export_constants()
del _export_constants
