"""A two-axis move recorded by the engine into a file log, read back and plotted.

Sets log channel 0 up to record the command position and velocity of axes 0
and 1 every cycle into file_log.csv (with two header lines), moves both axes,
stops the log, reads the file back with ZYRAApiPython.logs.read and saves
positions and velocities over time to file_log.png (when matplotlib is
installed).

Run it with `.venv/bin/python examples/06_file_log.py`.
"""
import os
import sys
import time

import ZYRAApiPython as Z
from ZYRAApiPython import logs


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.Log.ErrorToString(result)}")
        sys.exit(1)


def main(csv="file_log.csv", png="file_log.png"):
    api = Z.ZYRAApi()
    # An engine that runs already is used as it is; otherwise start ours.
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    cm = Z.CoreMotion(api)
    log = Z.Log(api)
    channel = 0

    # Where the engine writes, what goes on top, what it records.
    path = Z.LogFilePathA()
    path.dirPath, path.fileName = os.path.dirname(os.path.abspath(csv)), os.path.basename(csv)
    check("SetLogFilePath", log.SetLogFilePath(channel, path))
    check("SetLogHeader", log.SetLogHeader(channel, ["example 06", "axes 0 and 1"], 2))
    axes_in_log = Z.CoreMotionLogInput()
    axes_in_log.axisSelection.axisCount = 2
    axes_in_log.axisSelection.SetAxis(0, 0)
    axes_in_log.axisSelection.SetAxis(1, 1)
    axes_in_log.axisOptions.commandPos = 1
    axes_in_log.axisOptions.commandVelocity = 1
    check("SetCustomLog", log.SetCustomLog(channel, axes_in_log))
    options = Z.LogChannelOptions()
    check("GetLogOption", log.GetLogOption(channel, options))  # the channel's defaults
    options.samplingTimeMilliseconds = 10000  # at most 10 s
    options.precision = 6
    check("SetLogOption", log.SetLogOption(channel, options))

    axes = Z.AxisSelection()
    axes.axisCount = 2
    axes.SetAxis(0, 0)
    axes.SetAxis(1, 1)
    check("SetServoOn", cm.axisControl.SetServoOn_AxisSel(axes, 1))
    time.sleep(0.01)
    check("StartLog", log.StartLog(channel))
    cmds = []
    for axis, target in ((0, 100.0), (1, -50.0)):
        cmd = Z.Motion_PosCommand()
        cmd.axis, cmd.target = axis, target
        cmd.profile = Z.Profile.SetupTrapezoidal(500.0, 5000.0, 5000.0)
        cmds.append(cmd)
    check("StartPos", cm.motion.StartPos(2, cmds))
    check("Wait", cm.motion.Wait_AxisSel_TimeMilli(axes, 5000))
    time.sleep(0.02)
    check("StopLog", log.StopLog(channel))

    status = Z.DetailLogStatus()
    check("GetDetailLogStatus", log.GetDetailLogStatus(channel, status))
    columns = logs.read(csv)
    print(f"{csv}: {status.samplesWritten} rows, columns {', '.join(columns)}")
    print(f"axis 0 ends at {columns['Axis0_commandPos'][-1]}, "
          f"axis 1 at {columns['Axis1_commandPos'][-1]}")
    try:
        print(f"plot saved to {logs.plot(csv, png)}")
    except ImportError:
        print("matplotlib is not installed: no plot")

    check("SetServoOn", cm.axisControl.SetServoOn_AxisSel(axes, 0))
    del log, cm
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))


if __name__ == "__main__":
    main(*sys.argv[1:])
