"""Waits let other threads run and end on Ctrl-C."""
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import ZYRAApiPython as Z
from conftest import wait_until


def _servo_on(core, axis):
    assert core.axisControl.SetServoOn(axis, 1) == 0
    status = Z.CoreMotionStatus()
    assert wait_until(lambda: core.GetStatus(status) == 0 and status.GetAxesStatus(axis).servoOn)


def _start_move(core, axis, target, velocity):
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = axis, target
    cmd.profile = Z.Profile.SetupTrapezoidal(velocity, 10000.0, 10000.0)
    assert core.motion.StartPos(cmd) == 0


def test_other_threads_run_during_a_wait(device):
    core = Z.CoreMotion(device)
    _servo_on(core, 0)
    _start_move(core, 0, 200.0, 100.0)  # 2 s
    ticks = []
    done = threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.05)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        assert core.motion.Wait_TimeMilli(0, 10000) == 0
    finally:
        done.set()
        thread.join()
    # About 40 ticks in 2 s; a wait that held the interpreter lock allows one.
    assert len(ticks) > 20


CHILD = textwrap.dedent("""
    import signal, sys, time
    # Started from a background shell, SIGINT may come in ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    import ZYRAApiPython as Z
    api = Z.ZYRAApi()
    assert api.CreateDevice("", Z.DeviceType_DeviceTypeNormal, 0) == 0
    core = Z.CoreMotion(api)
    assert core.axisControl.SetServoOn(0, 1) == 0
    status = Z.CoreMotionStatus()
    while not (core.GetStatus(status) == 0 and status.GetAxesStatus(0).servoOn):
        time.sleep(0.01)
    cmd = Z.Motion_PosCommand()
    cmd.axis, cmd.target = 0, 2000.0
    cmd.profile = Z.Profile.SetupTrapezoidal(100.0, 10000.0, 10000.0)  # 20 s
    assert core.motion.StartPos(cmd) == 0
    print("waiting", flush=True)
    try:
        core.motion.{wait}
    except KeyboardInterrupt:
        print("interrupted", time.monotonic(), flush=True)
        raise
    print("not interrupted", flush=True)
""")


def test_ctrl_c_ends_a_wait_with_keyboard_interrupt(engine):
    for wait in ("Wait(0)", "Wait_TimeMilli(0, 30000)"):
        child = subprocess.Popen([sys.executable, "-c", CHILD.replace("{wait}", wait)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            assert child.stdout.readline() == "waiting\n"
            time.sleep(0.3)
            sent = time.monotonic()
            child.send_signal(signal.SIGINT)
            out, err = child.communicate(timeout=10)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        word, _, caught = out.partition(" ")
        assert word == "interrupted", (out, err)
        assert float(caught) - sent < 0.2
        assert "KeyboardInterrupt" in err
        assert child.returncode != 0
