"""End to end against a real simulated engine process."""
import os
import signal
import struct
import subprocess
import sys
import textwrap
import time

import ZYRAApiPython as Z
from conftest import engine_pids


def test_create_device_starts_the_engine_and_waits(namespace):
    api = Z.ZYRAApi()
    try:
        assert api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000) == 0
        assert api.IsDeviceValid()
        box = Z.intp()
        assert api.GetDeviceID(box) == 0
        assert 0 <= box.value() <= 255
        status = Z.EngineStatus()
        assert api.GetEngineStatus(status) == 0
        assert status.state == Z.EngineState_Running
        # A second program finds the engine already running.
        other = Z.ZYRAApi()
        assert other.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000) == 0
        other_id = Z.intp()
        assert other.GetDeviceID(other_id) == 0 and other_id.value() != box.value()
        assert other.CloseDevice() == 0
        assert api.CloseDevice() == 0
        assert not api.IsDeviceValid()
    finally:
        assert api.StopEngine(5000) == 0
    assert engine_pids(namespace) == []


def test_communication_states_and_engine_status(device):
    status = Z.EngineStatus()
    assert device.GetEngineStatus(status) == 0
    assert status.state == Z.EngineState_Running
    assert status.numOfInterrupts >= 1
    first = status.GetInterrupts(0)
    assert first.cycleTimeMicroseconds == 1000
    assert device.StartCommunication(5000) == 0
    assert device.GetEngineStatus(status) == 0
    assert status.state == Z.EngineState_Communicating
    assert status.GetInterrupts(0).cycleCounter > first.cycleCounter
    assert device.StopCommunication(5000) == 0
    assert device.GetEngineStatus(status) == 0
    assert status.state == Z.EngineState_Running


def pending_command(channel):
    """(module id, command id) of the request a device channel holds unanswered,
    or None. From the channel header: request and answer sequence words at 64
    and 128, the request's module and command ids at 192 and 196."""
    with open(channel, "rb") as f:
        header = f.read(200)
    assert struct.unpack_from("<II", header, 0) == (0x4E48435A, 5)  # "ZCHN", layout 5
    (requested,) = struct.unpack_from("<I", header, 64)
    (answered,) = struct.unpack_from("<I", header, 128)
    return struct.unpack_from("<II", header, 192) if requested != answered else None


def test_engine_survives_a_killed_client_and_frees_its_device(engine, namespace):
    # The client is killed while the engine executes its command: a minute's
    # sleep at the engine, which only the client's death can end early.
    program = textwrap.dedent("""
        import ZYRAApiPython as Z, sys
        api = Z.ZYRAApi()
        assert api.CreateDevice("") == 0
        box = Z.intp()
        api.GetDeviceID(box)
        print(box.value(), flush=True)
        api.SleepAtEngine(60000000)
    """)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    client = subprocess.Popen([sys.executable, "-c", program], stdout=subprocess.PIPE, env=env)
    device_id = int(client.stdout.readline())
    channel = f"/dev/shm/ZYRAEngine@{namespace}:dev{device_id}"
    assert os.path.exists(channel)
    deadline = time.monotonic() + 5
    while pending_command(channel) is None and time.monotonic() < deadline:
        time.sleep(0.002)
    assert pending_command(channel) == (0, 11)  # in the middle of SleepAtEngine
    client.send_signal(signal.SIGKILL)
    client.wait()
    # The engine notices the dead client and frees its device.
    deadline = time.monotonic() + 5
    while os.path.exists(channel) and time.monotonic() < deadline:
        time.sleep(0.02)
    assert not os.path.exists(channel)
    # The engine still serves, and hands out devices again.
    api = Z.ZYRAApi()
    assert api.CreateDevice("") == 0
    status = Z.EngineStatus()
    assert api.GetEngineStatus(status) == 0
    assert status.state == Z.EngineState_Running
    assert engine.poll() is None
    api.CloseDevice()


def test_a_dead_engine_gives_an_error_not_a_hang(engine, device):
    engine.kill()
    engine.wait()
    status = Z.EngineStatus()
    assert device.GetEngineStatus(status) != 0
    assert not device.IsDeviceValid() or device.GetEngineStatus(status) != 0


def test_a_program_with_captured_output_ends_although_its_engine_runs_on(namespace, tmp_path):
    # The engine the program starts must hold none of its pipes, or run() waits
    # for the engine instead of the program.
    program = ("import ZYRAApiPython as Z\n"
               "api = Z.ZYRAApi()\n"
               "print(api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))\n")
    env = dict(os.environ, XDG_STATE_HOME=str(tmp_path))
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                          env=env, timeout=60)
    assert (done.returncode, done.stdout) == (0, "0\n"), done.stderr
    assert len(engine_pids(namespace)) == 1  # still running, stopped by the fixture
    log = tmp_path / "zyra" / f"ZYRAEngine-{namespace}.log"
    assert log.is_file() and (log.stat().st_mode & 0o777) == 0o600


def test_engine_help_prints_its_usage():
    done = subprocess.run([Z.engine_path(), "--help"], capture_output=True, text=True, timeout=10)
    assert done.returncode == 0
    assert done.stdout.startswith("usage: ZYRAEngine")


def test_an_invalid_namespace_is_reported_once_with_the_rule(tmp_path):
    program = ("import ZYRAApiPython as Z\n"
               "api = Z.ZYRAApi()\n"
               "print(api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 0),\n"
               "      api.CreateDevice('', Z.DeviceType_DeviceTypeNormal, 0))\n")
    env = dict(os.environ, ZYRA_ENGINE_NAMESPACE="no spaces/allowed", XDG_STATE_HOME=str(tmp_path))
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                          env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    first, second = map(int, done.stdout.split())
    assert first != 0 and second != 0
    lines = [l for l in done.stderr.splitlines() if "ZYRA_ENGINE_NAMESPACE" in l]
    assert len(lines) == 1 and "letters, digits" in lines[0]


def test_the_engine_removes_the_named_objects_clients_made_when_it_stops(device, namespace):
    import ctypes
    import glob
    from seam import library
    lib = library()
    lib.qxdll_RtCreateSharedMemory.restype = ctypes.c_uint64
    lib.qxdll_RtCreateSharedMemory.argtypes = [ctypes.c_uint32, ctypes.c_uint32,
                                               ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
    lib.qxdll_RtOpenMutex.restype = ctypes.c_uint64
    lib.qxdll_RtOpenMutex.argtypes = [ctypes.c_char_p]
    lib.qxdll_RtCloseHandle.argtypes = [ctypes.c_uint64]

    def utf16(text):
        return (text + "\0").encode("utf-16-le")

    address = ctypes.c_void_p()
    region = lib.qxdll_RtCreateSharedMemory(2, 4096, utf16("ZYRA_T_ClientRegion"),
                                            ctypes.byref(address))
    mutex = lib.qxdll_RtOpenMutex(utf16("ZYRA_T_ClientMutex"))
    assert region and mutex
    made = {os.path.basename(p) for p in glob.glob(f"/dev/shm/*@{namespace}")}
    assert {f"ZYRA_T_ClientRegion@{namespace}", f"ZYRA_T_ClientMutex@{namespace}"} <= made
    assert lib.qxdll_RtCloseHandle(region) == 0 and lib.qxdll_RtCloseHandle(mutex) == 0
    assert device.StopEngine(5000) == 0
    assert glob.glob(f"/dev/shm/*@{namespace}*") == []
