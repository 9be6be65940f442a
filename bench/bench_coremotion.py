"""Core-motion figures from Python, against the device library's recording seam
(no engine: what is measured is the client path itself).

  python bench/bench_coremotion.py [--calls N]

(a) CoreMotion.GetStatus of all 128 axes, decoded from a scripted status
    channel image (58 416 bytes) and acyclic region (7 176 bytes), next to a
    plain copy of the same two images measured in the same run.
    Targets: median <= 4 x the copy and < 30 us.
(b) motion.StartPos with 128 entries in the list form (Python list -> adapter
    records -> native records -> 18 436-byte command record -> device library).
    Target: median < 60 us.
"""
import argparse
import ctypes
import os
import statistics
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python"))

import ZYRAApiPython as Z  # noqa: E402
from seam import Seam, library  # noqa: E402

IMAGE_SIZE = 58416
REGION_SIZE = 8 + 128 * 56


def timed(call, calls, between=None, every=0):
    """Median and 99th percentile of `call` [us]; `between` runs outside the
    measured time every `every` calls."""
    clock = time.perf_counter_ns
    for _ in range(min(2000, calls)):  # warm up
        call()
    if between:
        between()
    samples = []
    for i in range(calls):
        if between and every and i % every == 0:
            between()
        t0 = clock()
        call()
        samples.append((clock() - t0) / 1000.0)
    samples.sort()
    return statistics.median(samples), samples[min(len(samples) - 1, int(len(samples) * 0.99))]


def images():
    image, region = bytearray(IMAGE_SIZE), bytearray(REGION_SIZE)
    struct.pack_into("<iiidd", image, 4, 2, 0, 1, 1.0, 0.0)
    for axis in range(128):
        block, acyclic = 48 + 456 * axis, 8 + 56 * axis
        struct.pack_into("<B", image, block, 1)
        for k in range(6):
            struct.pack_into("<d", image, block + 16 + 8 * k, axis + k * 0.5)
        struct.pack_into("<ii", region, acyclic, 1, 200)
        struct.pack_into("<B", region, acyclic + 11, 1)
    return bytes(image), bytes(region)


def bench_status(seam, calls):
    image, region = images()
    seam.engine_runs(3)
    seam.status_image(10, 0, image)
    seam.region("ZYRA_CE_AcyclicStatus", region)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    cm = Z.CoreMotion(api)
    status = Z.CoreMotionStatus()
    get = cm.GetStatus
    assert get(status) == 0 and status.GetAxesStatus(127).posCmd == 127.0

    src1 = ctypes.create_string_buffer(image, IMAGE_SIZE)
    src2 = ctypes.create_string_buffer(region, REGION_SIZE)
    dst1 = ctypes.create_string_buffer(IMAGE_SIZE)
    dst2 = ctypes.create_string_buffer(REGION_SIZE)
    memmove = ctypes.memmove

    def copy():
        memmove(dst1, src1, IMAGE_SIZE)
        memmove(dst2, src2, REGION_SIZE)

    # The seam logs two small calls per read (device check, status read); the
    # log is not reset here, since a reset would also forget the channel.
    copy_median, copy_p99 = timed(copy, calls)
    median, p99 = timed(lambda: get(status), calls)
    del cm
    api.CloseDevice()
    return median, p99, copy_median, copy_p99


def bench_start_pos(seam, calls):
    seam.engine_runs(3)
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    cm = Z.CoreMotion(api)
    commands = []
    for axis in range(128):
        cmd = Z.Motion_PosCommand()
        cmd.axis, cmd.target = axis, axis * 10.0
        cmd.profile = Z.Profile.SetupTrapezoidal(100.0, 1000.0, 1000.0)
        commands.append(cmd)
    start = cm.motion.StartPos
    assert start(128, commands) == 0
    call, = seam.calls("qxdll_SendCommand")
    assert call.inSize == 18436

    def reset():  # the seam keeps every record it was sent: drop them now and then
        seam.reset()
        seam.engine_runs(3)

    median, p99 = timed(lambda: start(128, commands), calls, reset, every=500)
    del cm
    return median, p99


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--calls", type=int, default=20000)
    args = ap.parse_args()
    lib = library()
    lib.qxdll_seam_Enable(1)
    try:
        seam = Seam(lib)
        median, p99, copy_median, copy_p99 = bench_status(seam, args.calls)
        seam.reset()
        print(f"CoreMotion.GetStatus, 128 axes: median {median:.2f} us, p99 {p99:.2f} us")
        print(f"plain copy of the two images (58 416 + 7 176 bytes, baseline): "
              f"median {copy_median:.2f} us, p99 {copy_p99:.2f} us")
        print(f"ratio GetStatus/copy: {median / copy_median:.2f} (target <= 4, and median < 30 us)")
        median, p99 = bench_start_pos(seam, args.calls)
        print(f"motion.StartPos, 128 entries (list form): median {median:.2f} us, p99 {p99:.2f} us "
              f"(target < 60 us)")
    finally:
        lib.qxdll_seam_Enable(0)


if __name__ == "__main__":
    main()
