"""Process I/O figures, each against a baseline measured in the same run.

  python bench/bench_io.py [--repeat N]

- GetInBytesEx of 8000 bytes (direct read of the engine's image into an
  intArray) and GetInBytes of 8000 bytes (the same by command: binding,
  adapter, native, device library, engine and back), each against a plain
  copy of 8000 bytes in Python (bytearray slice assignment).
- SetOutBitEx (a masked direct write of one bit) against a plain call from
  Python into the extension: reading an intp box (intp.value()), the
  cheapest call through the same binding.

Each figure is the median over N batches of the time per call; the ratio is
what the benchmark reports (absolute times vary with the machine and its
load, the ratio much less).
"""
import argparse
import os
import statistics
import sys
import time
import uuid


def per_call(fn, calls, repeat):
    """Median time per call [us] over `repeat` batches of `calls` calls."""
    for _ in range(calls // 10 + 1):  # warm up
        fn()
    clock = time.perf_counter_ns
    samples = []
    for _ in range(repeat):
        t0 = clock()
        for _ in range(calls):
            fn()
        samples.append((clock() - t0) / 1000.0 / calls)
    return statistics.median(samples)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--repeat", type=int, default=31)
    args = ap.parse_args()
    os.environ["ZYRA_ENGINE_NAMESPACE"] = f"bench-io-{uuid.uuid4().hex[:8]}"
    import ZYRAApiPython as Z

    api = Z.ZYRAApi()
    result = api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000)
    if result != 0:
        sys.exit(f"CreateDevice failed: {result}")
    io = Z.Io(api)
    try:
        data = Z.intArray(8000)
        assert io.GetInBytesEx(0, 8000, data) == 0 and io.GetInBytes(0, 8000, data) == 0
        src, dst = bytearray(8000), bytearray(8000)

        def copy():
            dst[:] = src

        copy_us = per_call(copy, 2000, args.repeat)
        ex_us = per_call(lambda: io.GetInBytesEx(0, 8000, data), 200, args.repeat)
        cmd_us = per_call(lambda: io.GetInBytes(0, 8000, data), 200, args.repeat)
        box = Z.intp()
        box.assign(1)
        plain_us = per_call(box.value, 20000, args.repeat)
        bit_us = per_call(lambda: io.SetOutBitEx(100, 3, 1), 20000, args.repeat)

        print(f"plain copy of 8000 bytes (baseline)   {copy_us:9.3f} us")
        print(f"GetInBytesEx, 8000 bytes               {ex_us:9.3f} us   {ex_us / copy_us:7.1f} x copy")
        print(f"GetInBytes (command), 8000 bytes       {cmd_us:9.3f} us   {cmd_us / copy_us:7.1f} x copy")
        print(f"plain call into the extension (baseline) {plain_us:7.3f} us")
        print(f"SetOutBitEx                            {bit_us:9.3f} us   {bit_us / plain_us:7.1f} x plain call")
    finally:
        del io
        api.CloseDevice()
        api.StopEngine(5000)


if __name__ == "__main__":
    main()
