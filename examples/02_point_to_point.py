"""A point-to-point move on the simulated engine, recorded and plotted.

Switches axis 0 on, moves it to 200 with a trapezoidal profile (velocity
1000, acceleration and deceleration 10000: 100 ms each phase), samples the
axis status while it moves, and saves position and velocity over time to
point_to_point.png (when matplotlib is installed).

Run it with `bash scripts/demo.sh`, or `.venv/bin/python examples/02_point_to_point.py`.
"""
import sys
import time

import ZYRAApiPython as Z


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.CoreMotion.ErrorToString(result)}")
        sys.exit(1)


def main(png="point_to_point.png"):
    api = Z.ZYRAApi()
    # An engine that runs already is used as it is; otherwise start ours.
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    cm = Z.CoreMotion(api)
    axis = 0
    check("SetServoOn", cm.axisControl.SetServoOn(axis, 1))

    status = Z.CoreMotionStatus()
    for _ in range(100):  # the servo is on after a cycle or two
        check("GetStatus", cm.GetStatus(status))
        if status.GetAxesStatus(axis).servoOn:
            break
        time.sleep(0.002)

    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, 200.0
    cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
    check("StartPos", cm.motion.StartPos(cmd))

    samples = []  # (time [s], position, velocity)
    t0 = time.monotonic()
    while True:
        check("GetStatus", cm.GetStatus(status))
        s = status.GetAxesStatus(axis)
        samples.append((time.monotonic() - t0, s.posCmd, s.velocityCmd))
        if s.opState == Z.OperationState_Idle and s.motionComplete and len(samples) > 10:
            break
        if time.monotonic() - t0 > 5:
            print("the move did not end in 5 s")
            sys.exit(1)
        time.sleep(0.001)
    check("Wait", cm.motion.Wait_TimeMilli(axis, 5000))

    s = status.GetAxesStatus(axis)
    print(f"axis {axis}: at {s.posCmd} after {samples[-1][0] * 1000:.0f} ms "
          f"(acceleration {s.profileAccMilliseconds:.0f} ms, cruise "
          f"{s.profileCruiseMilliseconds:.0f} ms, deceleration {s.profileDecMilliseconds:.0f} ms), "
          f"peak velocity {max(v for _, _, v in samples):.0f}")

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot")
    else:
        t = [x[0] * 1000 for x in samples]
        fig, (top, bottom) = plt.subplots(2, 1, sharex=True, figsize=(7, 5))
        top.plot(t, [x[1] for x in samples])
        top.set_ylabel("position")
        bottom.plot(t, [x[2] for x in samples], color="tab:orange")
        bottom.set_ylabel("velocity")
        bottom.set_xlabel("time [ms]")
        top.set_title(f"axis {axis}: StartPos to 200, trapezoidal profile")
        fig.tight_layout()
        fig.savefig(png, dpi=100)
        print(f"plot saved to {png}")

    check("SetServoOn", cm.axisControl.SetServoOn(axis, 0))
    del cm
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))


if __name__ == "__main__":
    main(*sys.argv[1:])
