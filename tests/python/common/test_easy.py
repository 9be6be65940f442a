"""The Pythonic layer: exceptions with the owning module's text, keyword
records, snapshots, waits that can be interrupted, enumerations."""
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import ZYRAApiPython as Z
from ZYRAApiPython import easy


@pytest.mark.parametrize("code, module, cls", [
    (301, "ZYRAApi", easy.ZyraError),
    (1548, "ZYRAApi", easy.ZyraError),
    (65616, "CoreMotion", easy.ZyraTimeout),   # the core-motion block
    (65578, "CoreMotion", easy.ZyraError),
])
def test_check_raises_with_the_text_of_the_owning_module(code, module, cls):
    with pytest.raises(cls) as info:
        easy.check(code, "Op")
    error = info.value
    assert (error.code, error.module, error.operation) == (code, module, "Op")
    assert error.text == getattr(Z, module).ErrorToString(code)
    assert str(error) == f"Op: {error.text} ({code})"
    assert easy.check(0) == 0
    assert easy.check((0, 3, 6, 0, 0)) == (3, 6, 0, 0)
    with pytest.raises(easy.ZyraError):
        easy.check((code, 0))


def test_checked_objects_raise_and_wrap_their_members():
    cm = easy.checked(Z.CoreMotion(Z.ZYRAApi()))
    assert cm.IsDeviceValid() is False          # non-code results pass through
    with pytest.raises(easy.ZyraError) as info:
        cm.motion.Stop(0)
    assert info.value.code == 301 and info.value.operation == "Stop"
    assert isinstance(cm.raw, Z.CoreMotion)


def test_make_refuses_misspelt_fields_and_show_prints_them():
    with pytest.raises(AttributeError, match="did you mean 'runTimeMilliseconds'"):
        easy.make(Z.Motion_TimedJogCommand, timeMilliseconds=500)
    cmd = easy.make(Z.Motion_PosCommand, axis=3, target=1.5)
    assert (cmd.axis, cmd.target) == (3, 1.5)
    assert easy.show(cmd).startswith("Motion_PosCommand(axis=3, target=1.5, profile={'type': 0")


def test_enumerations_mirror_the_constants():
    assert easy.OperationState.Idle == Z.OperationState_Idle
    assert easy.ErrorCode.PyNone == 0 and easy.ErrorCode.DeviceIsNull == 301
    assert easy.Motion_WaitConditionType.AxisIdle == Z.Motion_WaitConditionType_AxisIdle
    assert easy.DetailOperationState.Pos_OverrideSetup == Z.DetailOperationState_Pos_OverrideSetup
    assert "constants" not in easy.enums


def test_device_moves_an_axis_and_snapshots_it(namespace):
    with easy.Device(stop_engine=True) as device:
        cm = easy.checked(Z.CoreMotion(device.api))
        cm.axisControl.SetServoOn(2, 1)
        cm.motion.StartPos(easy.make(Z.Motion_PosCommand, axis=2, target=50.0,
                                     profile=Z.Profile.SetupTrapezoidal(1000.0, 1e4, 1e4)))
        easy.wait_all(cm.motion, [2], timeout=5.0)
        snap = easy.snapshot(cm)
        assert snap.engine_state == Z.EngineState_Communicating
        assert len(snap.axes) == 128
        assert snap.axes["actualPos"][2] == 50.0 and snap.axes["actualPos"][1] == 0.0
        assert snap.axes["servoOn"][2] and not snap.axes["servoOn"][1]
        assert snap.axes["opState"][2] == easy.OperationState.Idle
    assert not device.api.IsDeviceValid()


def test_wait_all_times_out_and_lets_other_threads_run(namespace):
    with easy.Device(stop_engine=True) as device:
        cm = easy.checked(Z.CoreMotion(device.api))
        cm.axisControl.SetServoOn(0, 1)
        jog = easy.make(Z.Motion_JogCommand, axis=0,
                        profile=Z.Profile.SetupTrapezoidal(10.0, 100.0, 100.0))
        cm.motion.StartJog(jog)                  # never ends by itself
        ticks = []
        stop = threading.Event()
        ticker = threading.Thread(target=lambda: [ticks.append(1) or time.sleep(0.02)
                                                  for _ in iter(stop.is_set, True)])
        ticker.start()
        try:
            with pytest.raises(easy.ZyraTimeout):
                easy.wait_all(cm.motion, [0], timeout=0.5)
        finally:
            stop.set()
            ticker.join()
        assert len(ticks) >= 5
        cm.motion.Stop(0)


def test_ctrl_c_ends_a_long_wait_at_once(namespace):
    program = (
        "import signal\n"
        "signal.signal(signal.SIGINT, signal.default_int_handler)  # may come in ignored\n"
        "import ZYRAApiPython as Z\n"
        "from ZYRAApiPython import easy\n"
        "with easy.Device() as d:\n"
        "    cm = easy.checked(Z.CoreMotion(d.api))\n"
        "    cm.axisControl.SetServoOn(0, 1)\n"
        "    cm.motion.StartJog(easy.make(Z.Motion_JogCommand, axis=0,\n"
        "        profile=Z.Profile.SetupTrapezoidal(10.0, 100.0, 100.0)))\n"
        "    print('waiting', flush=True)\n"
        "    try:\n"
        "        easy.wait_all(cm.motion, [0], timeout=20.0)\n"
        "    except KeyboardInterrupt:\n"
        "        print('interrupted', flush=True)\n")
    child = subprocess.Popen([sys.executable, "-c", program], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "waiting\n"
        time.sleep(0.2)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        assert child.stdout.readline() == "interrupted\n"
        assert time.monotonic() - sent < 2.0     # one 50 ms slice, with room for a busy machine
        assert child.wait(10) == 0
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
