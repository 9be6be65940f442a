"""Python-side figures: command round trip and import time.

  python bench/bench_python.py [--baseline PATH_TO_bench_roundtrip] [--calls N]

Round trip: ZYRAApi.GetEngineStatus (Python -> binding -> adapter -> native ->
device library -> engine -> back) against a spawned engine of its own, next to
the raw two-process shared-memory request/reply with the same record sizes
that bench_roundtrip measures in the same run. Import: `import ZYRAApiPython`
in a fresh interpreter (bytecode compiled), less an empty interpreter start.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time
import uuid


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))]


def raw_baseline(path):
    """Median of the raw shared-memory round trip [us], from bench_roundtrip --raw-only."""
    out = subprocess.run([path, "--raw-only"], capture_output=True, text=True, check=True).stdout
    m = re.search(r"raw.*?median\s*[=:]?\s*([0-9.]+)", out)
    if not m:
        sys.exit(f"cannot read the baseline from:\n{out}")
    return float(m.group(1))


def round_trip(calls):
    os.environ["ZYRA_ENGINE_NAMESPACE"] = f"bench-{uuid.uuid4().hex[:8]}"
    import ZYRAApiPython as Z

    api = Z.ZYRAApi()
    result = api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000)
    if result != 0:
        sys.exit(f"CreateDevice failed: {result}")
    try:
        status = Z.EngineStatus()
        get = api.GetEngineStatus
        for _ in range(2000):  # warm up
            get(status)
        # Batches of 50 calls, so that reading the clock does not weigh on
        # a call of about a microsecond; the figure is the time per call.
        batch = 50
        times = []
        clock = time.perf_counter_ns
        for _ in range(calls // batch):
            t0 = clock()
            for _ in range(batch):
                get(status)
            times.append((clock() - t0) / 1000.0 / batch)
        return statistics.median(times), percentile(times, 0.99)
    finally:
        api.CloseDevice()
        api.StopEngine(5000)


def text_calls(calls=20000):
    """ErrorToString and ApiLogToString of a typical record, per call [us]."""
    import ZYRAApiPython as Z

    # A GetEngineStatus response: 32-byte header (command 3, version 3.6.0,
    # module 0, response, result 0, payload 688), then the status answer.
    record = [3, 0, 0, 3, 6, 0, 0, 1] + [0] * 4 + [688 & 0xFF, 688 >> 8, 0, 0] + [0] * 16
    record += [1, 0, 0, 0] + [0] * 684
    figures = {}
    for name, call in (("ErrorToString(301)", lambda: Z.ZYRAApi.ErrorToString(301)),
                       ("ApiLogToString(status answer)",
                        lambda: Z.ZYRAApi.ApiLogToString(record, len(record)))):
        samples = []
        for _ in range(20):
            t0 = time.perf_counter()
            for _ in range(calls // 20):
                call()
            samples.append((time.perf_counter() - t0) * 1e6 / (calls // 20))
        figures[name] = (statistics.median(samples), call())
    return figures


def import_time(runs=15):
    def run(code):
        samples = []
        for _ in range(runs):
            t0 = time.perf_counter()
            subprocess.run([sys.executable, "-c", code], check=True)
            samples.append((time.perf_counter() - t0) * 1000.0)
        return statistics.median(samples)

    subprocess.run([sys.executable, "-c", "import ZYRAApiPython"], check=True)  # bytecode
    empty = run("pass")
    full = run("import ZYRAApiPython")
    return full - empty, full, empty


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--baseline", help="path of bench_roundtrip (raw shared-memory baseline)")
    ap.add_argument("--calls", type=int, default=20000)
    args = ap.parse_args()

    median, p99 = round_trip(args.calls)
    print(f"python GetEngineStatus round trip: median {median:.2f} us, "
          f"p99 of 50-call batches {p99:.2f} us")
    if args.baseline:
        raw = raw_baseline(args.baseline)
        print(f"raw shared-memory round trip (baseline): median {raw:.2f} us")
        print(f"ratio python/raw: {median / raw:.2f} (target <= 3, and median < 10 us)")
    for name, (per_call, text) in text_calls().items():
        print(f"{name}: {per_call:.2f} us per call (target < 5 us) -> {text!r}")
    added, full, empty = import_time()
    print(f"import ZYRAApiPython: {added:.1f} ms over an empty interpreter "
          f"({full:.1f} ms against {empty:.1f} ms; target < 150 ms)")


if __name__ == "__main__":
    main()
