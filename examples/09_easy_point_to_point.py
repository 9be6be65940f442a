"""The point-to-point move of 02_point_to_point.py, with the Pythonic layer:
every failed call raises ZyraError with its text, and the wait can be ended
with Ctrl-C.

Run it with `.venv/bin/python examples/09_easy_point_to_point.py` once installed.
"""
import ZYRAApiPython as Z
from ZYRAApiPython import easy

with easy.Device(stop_engine=True) as device:
    cm = easy.checked(Z.CoreMotion(device.api))
    cm.axisControl.SetServoOn(0, 1)
    cm.motion.StartPos(easy.make(Z.Motion_PosCommand, axis=0, target=200.0,
                                 profile=Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)))
    easy.wait_all(cm.motion, [0], timeout=5.0)
    axis = easy.snapshot(cm).axes[0]
    print(f"axis 0: at {axis['actualPos']}, {easy.OperationState(axis['opState']).name}")
