import ctypes
import gc
import glob
import os
import signal
import subprocess
import time
import uuid

import pytest

import ZYRAApiPython as Z
from seam import Seam, engine_is_running, library

_LIB = library()

# Engines detach from whoever starts them. This process adopts them instead of
# the machine's first process (which may never collect them), and collects
# the ones that ended after each test.
_PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _collect_ended_children():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def wait_until(condition, timeout=5.0):
    """Polls until condition holds; the time-out only keeps a broken engine
    from hanging the test. True when it held."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.002)
    return True


@pytest.fixture
def seam():
    """The device library in recording mode: no engine, every call logged.
    Objects left over from earlier tests are collected first, so that their
    clean-up is not recorded as this test's calls."""
    gc.collect()
    _LIB.qxdll_seam_Enable(1)
    try:
        yield Seam(_LIB)
    finally:
        _LIB.qxdll_seam_Enable(0)


def engine_pids(namespace):
    """Processes of engines started in this namespace."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and args[0].endswith(b"ZYRAEngine") and namespace.encode() in args:
            pids.append(int(entry))
    return pids


def stop_engines(namespace, timeout=5.0):
    for pid in engine_pids(namespace):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + timeout
    while engine_pids(namespace) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in engine_pids(namespace):
        os.kill(pid, signal.SIGKILL)
    # An engine that was killed could not remove its shared memory.
    for leftover in glob.glob(f"/dev/shm/*@{namespace}*"):
        try:
            os.unlink(leftover)
        except FileNotFoundError:
            pass


@pytest.fixture
def namespace(monkeypatch, tmp_path_factory):
    """A namespace of its own, so that the test's engine sees no other; every
    engine started in it is stopped when the test ends. Engines started by the
    device library write their messages under a state folder of the test."""
    name = f"pytest-{os.getpid()}-{uuid.uuid4().hex[:8]}"
    monkeypatch.setenv("ZYRA_ENGINE_NAMESPACE", name)
    monkeypatch.setenv("XDG_STATE_HOME", str(tmp_path_factory.mktemp("state")))
    try:
        yield name
    finally:
        stop_engines(name)
        _collect_ended_children()


@pytest.fixture
def engine(namespace):
    """A running engine of this test's own, started by hand."""
    process = subprocess.Popen([Z.engine_path(), "--namespace", namespace],
                               stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not engine_is_running(_LIB):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            pytest.fail("the engine did not come up")
        time.sleep(0.02)
    try:
        yield process
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


@pytest.fixture
def device(engine):
    api = Z.ZYRAApi()
    assert api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) == 0
    yield api
    api.CloseDevice()
