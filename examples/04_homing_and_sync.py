"""Two axes homed against their home switches, then geared together.

Homes axis 0 on its home switch and the next Z pulse, and axis 1 on its home
switch (both end at position 0 once homed), couples axis 1 to axis 0 as a
sync slave with gear ratio 0.5, moves the master to 200, samples both
positions while it moves and saves them over time to homing_and_sync.png
(when matplotlib is installed). The slave ends at 100.

The engine reads its machine description (where the switches and the Z
pulses are) when it starts: this program sets ZYRA_ENGINE_MACHINE to
examples/machine_homing.toml for the engine it starts itself (an engine that
runs already keeps the machine it was started with).

Run it with `.venv/bin/python examples/04_homing_and_sync.py`.
"""
import os
import sys
import time
from pathlib import Path

import ZYRAApiPython as Z

MASTER, SLAVE = 0, 1


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.CoreMotion.ErrorToString(result)}")
        sys.exit(1)


def axis_status(cm, axis):
    status = Z.CoreMotionStatus()
    check("GetStatus", cm.GetStatus(status))
    return status.GetAxesStatus(axis)


def wait_for(condition, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            print(f"{what}: not seen in {timeout} s (does the engine run with examples/machine_homing.toml?)")
            sys.exit(1)
        time.sleep(0.002)


def home(cm, axis, home_type):
    # The homing parameters: start from the axis's own and change what matters.
    param = Z.Config_HomeParam()
    check("GetHomeParam", cm.config.GetHomeParam(axis, param))
    param.homeType = home_type
    param.homeDirection = Z.Config_HomeDirection_Positive
    param.homingVelocityFast, param.homingVelocityFastAcc, param.homingVelocityFastDec = 100.0, 1000.0, 1000.0
    param.homingVelocitySlow, param.homingVelocitySlowAcc, param.homingVelocitySlowDec = 10.0, 1000.0, 1000.0
    param.homeShiftDistance = 0.0  # the axis ends on its reference ...
    param.homePosition = 0.0       # ... which becomes position 0
    check("SetHomeParam", cm.config.SetHomeParam(axis, param, None))
    check("StartHome", cm.home.StartHome(axis))


def main(png="homing_and_sync.png"):
    os.environ.setdefault("ZYRA_ENGINE_MACHINE", str(Path(__file__).with_name("machine_homing.toml")))
    api = Z.ZYRAApi()
    # An engine that runs already is used as it is; otherwise start ours.
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    cm = Z.CoreMotion(api)
    for axis in (MASTER, SLAVE):
        check("SetServoOn", cm.axisControl.SetServoOn(axis, 1))
    wait_for(lambda: axis_status(cm, MASTER).servoOn and axis_status(cm, SLAVE).servoOn, "servo on")

    # Both axes home at once: axis 0 on the home switch and the next Z pulse,
    # axis 1 on the home switch alone.
    home(cm, MASTER, Z.Config_HomeType_HSZPulse)
    home(cm, SLAVE, Z.Config_HomeType_HS)
    wait_for(lambda: axis_status(cm, MASTER).homeDone and axis_status(cm, SLAVE).homeDone, "both homed")
    check("Wait", cm.motion.Wait_TimeMilli(MASTER, 5000))
    check("Wait", cm.motion.Wait_TimeMilli(SLAVE, 5000))
    for axis in (MASTER, SLAVE):
        s = axis_status(cm, axis)
        print(f"axis {axis} homed: position {s.posCmd}, home offset {s.homeOffset}")

    # Axis 1 follows axis 0; the gear ratio goes from 1 to 0.5 along a profile
    # whose units are those of the ratio (per second).
    check("SetSyncMasterSlave", cm.sync.SetSyncMasterSlave(MASTER, SLAVE))
    check("SetSyncGearRatio", cm.sync.SetSyncGearRatio(SLAVE, 0.5, Z.Profile.SetupTrapezoidal(10.0, 100.0, 100.0)))
    wait_for(lambda: axis_status(cm, SLAVE).syncGearRatio == 0.5, "gear ratio 0.5")

    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = MASTER, 200.0
    cmd.profile = Z.Profile.SetupTrapezoidal(500.0, 2000.0, 2000.0)
    check("StartPos", cm.motion.StartPos(cmd))
    samples = []  # (time [s], master position, slave position)
    status = Z.CoreMotionStatus()
    t0 = time.monotonic()
    while True:
        check("GetStatus", cm.GetStatus(status))
        m, s = status.GetAxesStatus(MASTER), status.GetAxesStatus(SLAVE)
        samples.append((time.monotonic() - t0, m.posCmd, s.posCmd))
        if m.opState == Z.OperationState_Idle and len(samples) > 10:
            break
        if time.monotonic() - t0 > 5:
            print("the move did not end in 5 s")
            sys.exit(1)
        time.sleep(0.001)
    check("Wait", cm.motion.Wait_TimeMilli(MASTER, 5000))
    print(f"master at {axis_status(cm, MASTER).posCmd}, slave at {axis_status(cm, SLAVE).posCmd} "
          f"({len(samples)} samples)")

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot")
    else:
        t = [x[0] * 1000 for x in samples]
        fig, ax = plt.subplots(figsize=(7, 4))
        ax.plot(t, [x[1] for x in samples], label=f"axis {MASTER} (master)")
        ax.plot(t, [x[2] for x in samples], label=f"axis {SLAVE} (slave, gear ratio 0.5)")
        ax.set_xlabel("time [ms]")
        ax.set_ylabel("position")
        ax.legend()
        fig.tight_layout()
        fig.savefig(png, dpi=100)
        print(f"plot saved to {png}")

    check("ResolveSync", cm.sync.ResolveSync(SLAVE))
    for axis in (MASTER, SLAVE):
        check("SetServoOn", cm.axisControl.SetServoOn(axis, 0))
    del cm
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))


if __name__ == "__main__":
    main(*sys.argv[1:])
