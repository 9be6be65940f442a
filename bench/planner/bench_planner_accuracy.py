#!/usr/bin/env python3
"""Accuracy of the jerk-limited profile against the time-optimal duration.

Plans random moves with the planner (through libzyra_planner_c.so) and
computes the time-optimal duration of the same move under the same limits
with the `ruckig` package (a bench-only dependency:
`.venv/bin/pip install ruckig==0.19.4`). Prints, per table, the largest and
mean relative deviation of the planned duration from the optimum.

Tables (all seeded):
  rest      rest-to-rest moves, random limits and distances
  boundary  moves with start and/or end velocities (acceleration 0 at both ends)
  moving    re-plans from a moving state (velocity and acceleration within
            the limits) to a target ahead

Types: 32 is JerkLimited without whole-cycle rounding (the exact profile);
7 is JerkLimited with its total time rounded up to whole 1 ms cycles (the
move stretched to fit, at most one cycle longer).

Moves the planner refuses (start/end velocities that do not fit the
distance) are counted; each must be one whose time-optimal profile runs
backwards or past the target, which a planned move never does. Where the
reference returns a longer duration than the planner ("ref slow"), the
planned move is checked against every limit instead and left out of the
deviation figures.

Exit status 1 when a figure is out of bounds: type 32 deviates by more than
1e-6 on any table; type 7 by more than 1 % on moves of
100 ms or more, or by more than one cycle on any move; or a refusal is not
justified. Run:  .venv/bin/python bench/planner/bench_planner_accuracy.py
"""
import argparse
import ctypes
import math
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def build_library():
    """Builds bench/planner on its own into build/planner-bench; returns the library path."""
    out = os.path.join(ROOT, "build", "planner-bench")
    cmake = shutil.which("cmake") or os.path.join(os.path.dirname(sys.executable), "cmake")
    subprocess.run([cmake, "-S", HERE, "-B", out, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([cmake, "--build", out, "--target", "zyra_planner_c", "-j", "2"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(out, "libzyra_planner_c.so")


class Planner:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        self.fn = lib.zyra_planner_plan
        self.fn.restype = ctypes.c_int32
        dp = ctypes.POINTER(ctypes.c_double)
        self.fn.argtypes = [ctypes.c_int32, dp, ctypes.c_double, dp, ctypes.c_double, dp]

    def plan(self, type_, v, acc, dec, jerk, start, target, vs=0.0, ve=0.0, cycle=0.001):
        fields = (ctypes.c_double * 13)(v, acc, dec, jerk, jerk, 0, 0, 0, 0, vs, ve, 0, 0)
        st = (ctypes.c_double * 3)(*start)
        out = (ctypes.c_double * 9)()
        rc = self.fn(type_, fields, cycle, st, target, out)
        return rc, list(out)


def optimum(v, acc, dec, jerk, start, target, ve):
    """Time-optimal duration and the trajectory, with the planner's limits.
    acc limits speeding up and dec slowing down; for a move towards negative
    positions that makes acc the bound of negative accelerations."""
    from ruckig import InputParameter, Result, Ruckig, RuckigError, Trajectory
    d = 1.0 if target >= start[0] else -1.0
    inp = InputParameter(1)
    inp.current_position = [start[0]]
    inp.current_velocity = [start[1]]
    inp.current_acceleration = [start[2]]
    inp.target_position = [target]
    inp.target_velocity = [d * ve]
    inp.target_acceleration = [0.0]
    inp.max_velocity = [v]
    inp.max_acceleration = [acc if d > 0 else dec]
    inp.min_acceleration = [-(dec if d > 0 else acc)]
    inp.max_jerk = [jerk]
    traj = Trajectory(1)
    try:
        res = Ruckig(1).calculate(inp, traj)
    except RuckigError:  # the reference's own numerical failures: not counted
        return None, None
    if res not in (Result.Working, Result.Finished):
        return None, None
    return traj.duration, traj


def runs_backwards_or_past(traj, start, target, n=2000):
    """True when the trajectory's velocity turns against the move or it passes the target."""
    d = 1.0 if target >= start else -1.0
    scale = max(1.0, abs(target - start))
    for i in range(n + 1):
        p, v, _ = traj.at_time(traj.duration * i / n)
        if d * v[0] < -1e-9 * scale or d * (p[0] - target) > 1e-9 * scale:
            return True
    return False


def random_limits(rng):
    v = 10 ** rng.uniform(0, 3)                # 1 .. 1000 u/s
    acc = v * 10 ** rng.uniform(0, 1.5)       # 0 -> v in 30 ms .. 1 s
    dec = acc * 10 ** rng.uniform(-0.5, 0.5)
    jerk = max(acc, dec) * 10 ** rng.uniform(0.5, 2)
    return v, acc, dec, jerk


def table(name, rng, planner, cases, types, make, cycle=0.001, long_move=0.1):
    """Compares the planned durations of `types` with the optimum; returns per type
    (compared, max |dev|, max dev of moves >= long_move s, max excess in cycles, unjustified refusals)."""
    print(f"\n== {name}: {cases} random moves")
    print(f"{'type':>5} {'compared':>9} {'refused':>8} {'no ref':>7} {'ref slow':>8} {'max dev':>10} "
          f"{'mean dev':>10} {'>1e-6':>6} {'max dev >=%gs' % long_move:>13} {'max excess':>11}")
    summary = {}
    seed = rng.random()
    for t in types:
        r2 = random.Random(seed)  # the same moves for every type
        worst = worst_long = total = excess = 0.0
        n = refused = unjustified = noref = slow = refslow = 0
        for _ in range(cases):
            v, acc, dec, jerk, start, target, vs, ve = make(r2)
            topt, traj = optimum(v, acc, dec, jerk, start, target, ve)
            if topt is None:
                noref += 1
                continue
            rc, out = planner.plan(t, v, acc, dec, jerk, start, target, vs, ve, cycle)
            if rc != 0:
                refused += 1
                if not runs_backwards_or_past(traj, start[0], target):
                    unjustified += 1
                continue
            if runs_backwards_or_past(traj, start[0], target):
                continue  # the optimum turns round; a planned move never does: not comparable
            dev = (out[0] - topt) / topt
            if dev < -1e-6:
                # Faster than the reference: fine only within every limit (the
                # reference then returned a slower profile than the optimum).
                vmax, amax, jmax = out[5], out[6], out[8]
                if vmax > v * (1 + 1e-9) or amax > max(acc, dec) * (1 + 1e-9) or jmax > jerk * (1 + 1e-9):
                    unjustified += 1
                    print(f"  faster than the optimum and beyond a limit: {v, acc, dec, jerk, start, target, vs, ve}")
                else:
                    refslow += 1
                continue
            n += 1
            total += abs(dev)
            slow += dev > 1e-6
            worst = max(worst, abs(dev))
            if topt >= long_move:
                worst_long = max(worst_long, abs(dev))
            excess = max(excess, (out[0] - topt) / cycle)
        mean = total / n if n else 0.0
        print(f"{t:>5} {n:>9} {refused:>8} {noref:>7} {refslow:>8} {worst:>10.2e} {mean:>10.2e} {slow:>6} "
              f"{worst_long:>13.2e} {excess:>8.3f} cy")
        summary[t] = (n, worst, worst_long, excess, unjustified)
    return summary


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cases", type=int, default=3000, help="moves per table and type (default 3000)")
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--lib", help="path of libzyra_planner_c.so (default: build it into build/planner-bench)")
    args = ap.parse_args()
    try:
        import ruckig  # noqa: F401
    except ImportError:
        print("ruckig is not installed: .venv/bin/pip install ruckig==0.19.4", file=sys.stderr)
        return 2
    planner = Planner(args.lib or build_library())
    rng = random.Random(args.seed)

    def rest(r):
        v, acc, dec, jerk = random_limits(r)
        dist = v * 10 ** r.uniform(-1.5, 1)       # short (no cruise) to long moves
        start = r.uniform(-100, 100)
        return v, acc, dec, jerk, (start, 0.0, 0.0), start + r.choice((-1, 1)) * dist, 0.0, 0.0

    def boundary(r):
        v, acc, dec, jerk = random_limits(r)
        dist = v * 10 ** r.uniform(-1.5, 1)
        vs = v * r.random() if r.random() < 0.7 else 0.0
        ve = v * r.random() if r.random() < 0.7 else 0.0
        start = r.uniform(-100, 100)
        d = r.choice((-1, 1))
        return v, acc, dec, jerk, (start, d * vs, 0.0), start + d * dist, vs, ve

    def moving(r):
        # a state from which the velocity limit can still be kept (releasing
        # the acceleration at full jerk does not pass it)
        v, acc, dec, jerk = random_limits(r)
        dist = v * 10 ** r.uniform(-1, 1)
        v0 = v * r.random()
        a0 = r.uniform(-dec, min(acc, math.sqrt(2 * jerk * (v - v0))))
        start = r.uniform(-100, 100)
        return v, acc, dec, jerk, (start, v0, a0), start + dist, 0.0, 0.0

    failed = False
    for name, make in (("rest", rest), ("boundary", boundary)):
        s = table(name, rng, planner, args.cases, (32, 7), make)
        failed |= s[32][1] > 1e-6                     # the exact profile is the optimum
        failed |= s[7][2] > 0.01 or s[7][3] > 1 + 1e-6  # whole cycles: the total only
        failed |= any(x[4] for x in s.values())
        print(f"unjustified (refused though the optimum neither runs backwards nor passes the target, "
              f"or faster than it beyond a limit): {sum(x[4] for x in s.values())}")
    s = table("moving", rng, planner, args.cases, (32,), moving)
    failed |= s[32][1] > 1e-6 or s[32][4] > 0
    print("\nresult:", "out of bounds" if failed else "within bounds")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
