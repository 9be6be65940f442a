"""Process I/O on the simulated machine of examples/machine.toml.

Toggles output bit 0.0 and reads it back through the machine's wiring as
input bit 10.0, directly in the engine's shared I/O image (GetInBitEx, no
command); then moves axis 3 from 0 to 300 and watches the cam switch on
input bit 30.0, which is on while the axis is between 100 and 200.

The engine reads its machine description when it starts: this program sets
ZYRA_ENGINE_MACHINE for the engine it starts itself (an engine that runs
already keeps the machine it was started with).

Run it with `.venv/bin/python examples/05_io.py`.
"""
import os
import sys
import time
from pathlib import Path

import ZYRAApiPython as Z


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.Io.ErrorToString(result)}")
        sys.exit(1)


def input_bit(io, addr, bit):
    box = Z.intp()
    check("GetInBitEx", io.GetInBitEx(addr, bit, box))
    return box.value()


def wait_for(condition, what, timeout=2.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            print(f"{what}: not seen in {timeout} s (does the engine run with examples/machine.toml?)")
            sys.exit(1)
        time.sleep(0.001)


def main():
    os.environ.setdefault("ZYRA_ENGINE_MACHINE", str(Path(__file__).with_name("machine.toml")))
    api = Z.ZYRAApi()
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    io = Z.Io(api)

    # An output bit by command, its wired input read directly.
    for value in (1, 0):
        check("SetOutBit", io.SetOutBit(0, 0, value))
        wait_for(lambda: input_bit(io, 10, 0) == value, f"input 10.0 = {value}")
        print(f"output 0.0 set to {value}: input 10.0 reads {input_bit(io, 10, 0)}")

    # A cam switch: on while axis 3 is within [100, 200].
    cm = Z.CoreMotion(api)
    axis = 3
    check("SetServoOn", cm.axisControl.SetServoOn(axis, 1))
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, 300.0
    cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
    check("StartPos", cm.motion.StartPos(cmd))
    status = Z.CoreMotionStatus()

    def position():
        check("GetStatus", cm.GetStatus(status))
        return status.GetAxesStatus(axis).actualPos

    wait_for(lambda: input_bit(io, 30, 0) == 1, "cam switch on")
    print(f"cam switch 30.0 on at about {position():.1f}")
    wait_for(lambda: input_bit(io, 30, 0) == 0, "cam switch off")
    print(f"cam switch 30.0 off at about {position():.1f}")
    check("Wait", cm.motion.Wait_TimeMilli(axis, 5000))
    print(f"axis {axis} at {position():.1f}")

    check("SetServoOn", cm.axisControl.SetServoOn(axis, 0))
    del cm, io
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))


if __name__ == "__main__":
    main()
