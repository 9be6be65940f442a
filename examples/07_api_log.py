"""A short motion program recorded into the API log, then printed as text.

The device library records every command this program sends (and, for the
modules asked for, the engine's answer) into api_log.bin. The program turns
axis 0 on, moves it, sets an output byte, turns the axis off, stops the log
and prints each record: its local time, request (>) or response (<), and the
text that the ApiLogToString of the record's module makes of it.

Run it with `.venv/bin/python examples/07_api_log.py`.
"""
import os
import sys

import ZYRAApiPython as Z
from ZYRAApiPython import apilog


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.Log.ErrorToString(result)}")
        sys.exit(1)


def main(path="api_log.bin"):
    api = Z.ZYRAApi()
    # An engine that runs already is used as it is; otherwise start ours.
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    cm, io, log = Z.CoreMotion(api), Z.Io(api), Z.Log(api)

    # Requests of every module; the answers of core motion (10) and I/O (14) too.
    options = Z.ApiLogOptions()
    options.SetModuleResp(10, 1)
    options.SetModuleResp(14, 1)
    check("SetApiLog", log.SetApiLog(os.path.abspath(path), options))
    check("StartApiLog", log.StartApiLog())

    check("SetServoOn", cm.axisControl.SetServoOn(0, 1))
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = 0, 50.0
    cmd.profile = Z.Profile.SetupTrapezoidal(500.0, 5000.0, 5000.0)
    check("StartPos", cm.motion.StartPos(cmd))
    check("Wait", cm.motion.Wait_TimeMilli(0, 5000))
    check("SetOutByte", io.SetOutByte(0, 0x81))
    check("SetServoOn", cm.axisControl.SetServoOn(0, 0))

    check("StopApiLog", log.StopApiLog())  # returns once every record is written
    status = Z.ApiLogStatus()
    check("GetApiLogStatus", log.GetApiLogStatus(status))
    print(f"{path}: {status.dataSize} bytes")
    for info, text in apilog.read(path):
        arrow = ">" if info.type == Z.ApiLogType_Command else "<"
        print(f"{Z.Log.TimestampToString(info.timestamp)} {arrow} {text}")

    del log, io, cm
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))


if __name__ == "__main__":
    main(*sys.argv[1:])
