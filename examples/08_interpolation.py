"""A circle and a helix on the simulated engine, drawn from the axes' positions.

Switches axes 0, 1 and 2 on, asks the engine how long a full circle of
radius 10 takes (SimulatePos on its length), moves axes 0 and 1 around it
(StartCircularIntplPos_CenterAndLength), then moves all three along a helix
of two turns that rises 20 (StartHelicalIntplPos). The positions are sampled
from the axis status while they move; the XY plot of both paths (and the
helix's height) is saved to the path given on the command line, or to
interpolation_xy.png in the system's temporary folder, when matplotlib is
installed.

Run it with `.venv/bin/python examples/08_interpolation.py [PNG]`.
"""
import math
import os
import sys
import tempfile
import time

import ZYRAApiPython as Z

AXES = (0, 1, 2)


def check(what, result):
    if result != 0:
        print(f"{what} failed: {Z.CoreMotion.ErrorToString(result)}")
        sys.exit(1)


def follow(cm, status, timeout=10.0):
    """The axes' positions, sampled until the path has ended."""
    samples = []
    t0 = time.monotonic()
    while True:
        check("GetStatus", cm.GetStatus(status))
        axes = [status.GetAxesStatus(a) for a in AXES]
        samples.append(tuple(s.posCmd for s in axes))
        if all(s.opState == Z.OperationState_Idle for s in axes) and len(samples) > 5:
            return samples
        if time.monotonic() - t0 > timeout:
            print(f"the path did not end in {timeout} s")
            sys.exit(1)
        time.sleep(0.001)


def main(png=os.path.join(tempfile.gettempdir(), "interpolation_xy.png")):
    api = Z.ZYRAApi()
    # An engine that runs already is used as it is; otherwise start ours.
    started_here = api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) != 0
    if started_here:
        check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    check("StartCommunication", api.StartCommunication(5000))
    cm = Z.CoreMotion(api)
    status = Z.CoreMotionStatus()
    for a in AXES:
        check("SetServoOn", cm.axisControl.SetServoOn(a, 1))
    for _ in range(100):  # the servos are on after a cycle or two
        check("GetStatus", cm.GetStatus(status))
        if all(status.GetAxesStatus(a).servoOn for a in AXES):
            break
        time.sleep(0.002)
    start = [status.GetAxesStatus(a).posCmd for a in AXES]
    profile = Z.Profile.SetupTrapezoidal(200.0, 2000.0, 2000.0)

    # How long a full circle of radius 10 takes: the profile on its length.
    sim = Z.Motion_SimulatePosCommand()
    sim.posCommand.axis, sim.posCommand.target = AXES[0], 2 * math.pi * 10.0
    sim.posCommand.profile = profile
    sim.setStartPos, sim.startPos = 1, 0.0
    peak, total, acc, cruise, dec = (Z.doublep() for _ in range(5))
    check("SimulatePos", cm.motion.SimulatePos(sim, peak, total, acc, cruise, dec))
    print(f"circle: {total.value():.0f} ms planned (peak velocity {peak.value():.0f})")

    # Axes 0 and 1 around a circle of radius 10 whose center is 10 to the right.
    circle = Z.Motion_CenterAndLengthCircularIntplCommand()
    circle.SetAxis(0, AXES[0])
    circle.SetAxis(1, AXES[1])
    circle.SetCenterPos(0, start[0] + 10.0)
    circle.SetCenterPos(1, start[1])
    circle.arcLengthDegree, circle.clockwise = 360.0, 0
    circle.profile = profile
    t0 = time.monotonic()
    check("StartCircularIntplPos_CenterAndLength", cm.motion.StartCircularIntplPos_CenterAndLength(circle))
    circle_xy = follow(cm, status)
    print(f"circle: ended after {(time.monotonic() - t0) * 1000:.0f} ms, back at "
          f"({circle_xy[-1][0]:.6f}, {circle_xy[-1][1]:.6f})")

    # All three along a helix: two turns around the same center, axis 2 rising by 20.
    helix = Z.Motion_HelicalIntplCommand()
    helix.SetAxis(0, AXES[0])
    helix.SetAxis(1, AXES[1])
    helix.zAxis = AXES[2]
    helix.SetCenterPos(0, start[0] + 10.0)
    helix.SetCenterPos(1, start[1])
    helix.zEndPos = start[2] + 20.0
    helix.arcLengthDegree, helix.clockwise = 720.0, 0
    helix.helicalProfileType = Z.Motion_HelicalIntplProfileType_Helical
    helix.profile = profile
    check("StartHelicalIntplPos", cm.motion.StartHelicalIntplPos(helix))
    helix_xyz = follow(cm, status)
    end = helix_xyz[-1]
    print(f"helix: ended at ({end[0]:.6f}, {end[1]:.6f}, {end[2]:.6f})")

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot")
    else:
        fig, (xy, z) = plt.subplots(1, 2, figsize=(10, 4.5))
        xy.plot([p[0] for p in circle_xy], [p[1] for p in circle_xy], label="circle (axes 0, 1)")
        xy.plot([p[0] for p in helix_xyz], [p[1] for p in helix_xyz], "--", label="helix (axes 0, 1)")
        xy.set_aspect("equal")
        xy.set_xlabel("axis 0")
        xy.set_ylabel("axis 1")
        xy.set_title("XY")
        xy.legend(loc="upper right")
        z.plot(range(len(helix_xyz)), [p[2] for p in helix_xyz], color="tab:green")
        z.set_xlabel("sample")
        z.set_ylabel("axis 2")
        z.set_title("helix: height")
        fig.tight_layout()
        fig.savefig(png, dpi=100)
        print(f"plot saved to {png}")

    for a in AXES:
        check("SetServoOn", cm.axisControl.SetServoOn(a, 0))
    del cm
    check("CloseDevice", api.CloseDevice())
    if started_here:
        check("StopEngine", api.StopEngine(5000))


if __name__ == "__main__":
    main(*sys.argv[1:])
