"""Axis parameters and the parameter file on the simulated engine.

Saves every parameter of the engine to parameters.xml, then changes one: a
positive software limit of 50 on axis 0 (softLimitType Dec). A move to 200
now stops at 50, with the axis Idle there and its positiveSoftLimit flag on.
Loading parameters.xml back with ImportAndSetAll removes the limit again,
and the same move reaches 200.

Run it with `.venv/bin/python examples/03_parameters.py`.
"""
import sys
import time

import ZYRAApiPython as Z


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.CoreMotion.ErrorToString(result)}")
        sys.exit(1)


def axis_status(cm, axis):
    status = Z.CoreMotionStatus()
    check("GetStatus", cm.GetStatus(status))
    return status.GetAxesStatus(axis)


def move(cm, axis, target):
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, target
    cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
    check("StartPos", cm.motion.StartPos(cmd))
    check("Wait", cm.motion.Wait_TimeMilli(axis, 5000))
    s = axis_status(cm, axis)
    print(f"  move to {target}: axis {axis} rests at {s.posCmd} "
          f"(Idle: {s.opState == Z.OperationState_Idle}, "
          f"positiveSoftLimit: {s.positiveSoftLimit})")
    return s


def main(path="parameters.xml"):
    api = Z.ZYRAApi()
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    cm = Z.CoreMotion(api)
    axis = 0

    # Everything the engine holds, into the parameter file.
    check("GetAndExportAll", cm.config.GetAndExportAll(path))
    print(f"parameters saved to {path}")

    # One change: a software limit at 50 in the positive direction.
    limit = Z.Config_LimitParam()
    check("GetLimitParam", cm.config.GetLimitParam(axis, limit))
    limit.softLimitType = Z.Config_LimitSwitchType_Dec
    limit.softLimitPositivePos, limit.softLimitNegativePos = 50.0, -1000.0
    error = Z.Config_LimitParam()
    check("SetLimitParam", cm.config.SetLimitParam(axis, limit, error))
    print("soft limit set to 50")

    check("SetServoOn", cm.axisControl.SetServoOn(axis, 1))
    for _ in range(100):  # the servo is on after a cycle or two
        if axis_status(cm, axis).servoOn:
            break
        time.sleep(0.002)
    limited = move(cm, axis, 200.0)
    check("move back", 0 if move(cm, axis, 0.0).posCmd == 0.0 else 1)

    # The saved file brings the old parameters back: no limit any more.
    sys_error, axis_error = Z.Config_SystemParam(), Z.Config_AxisParam()
    check("ImportAndSetAll", cm.config.ImportAndSetAll(path, sys_error, axis_error))
    print(f"parameters loaded from {path}")
    free = move(cm, axis, 200.0)

    check("SetServoOn", cm.axisControl.SetServoOn(axis, 0))
    del cm
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))
    if limited.posCmd != 50.0 or not limited.positiveSoftLimit or free.posCmd != 200.0:
        print("the soft limit did not act as expected")
        sys.exit(1)


if __name__ == "__main__":
    main(*sys.argv[1:])
