"""The installed stubs refuse what the module refuses: each case is a line a
type checker must reject (and the message part that says why), checked in one
run of mypy over a generated program. The typed program beside this file must
pass `mypy --strict` (scripts/test.sh runs it, and stubtest, too)."""
import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))

PRELUDE = """\
import ZYRAApiPython as Z
api = Z.ZYRAApi()
core = Z.CoreMotion(api)
pos = Z.Motion_PosCommand()
jog = Z.Motion_JogCommand()
timed = Z.Motion_TimedJogCommand()
"""

# line, what the error must mention
REJECTED = [
    ("core.motion.StartPos(jog)", "No overload variant"),            # record of another class
    ("core.motion.StartPos(1, [jog])", "expected \"Motion_PosCommand\""),       # list of another class
    ("core.motion.StartPos(pos, pos)", "No overload variant"),       # no such form
    ("timed.timeMilliseconds = 500", "timeMilliseconds"),            # a field it does not have
    ("pos.target = 'far'", "incompatible types"),                    # field type
    ("api.CreateDevice(3)", "incompatible type"),                    # path is text
    ("core.axisControl.GetPosFeedback(0, Z.intp())", "incompatible type"),  # box of another type
    ("core.axisControl.SetServoOn(0)", "Missing positional argument"),
    ("Z.Profile.SetupTrapezoidal(1.0, 2.0)", "Missing positional argument \"dec\""),
    ("x: str = Z.ZYRAApi.GetLibVersion()[0]", "incompatible types"),  # versions are ints
    ("y: str = Z.ErrorCode_DeviceIsNull", "incompatible types"),     # flat constants are ints
    ("z: str = Z.ProfileType.Trapezoidal", "incompatible types"),    # enumeration values are ints
]


def run_mypy(path, *options):
    return subprocess.run([sys.executable, "-m", "mypy", "--cache-dir", os.devnull, *options, path],
                          capture_output=True, text=True, cwd=HERE)


@pytest.fixture(scope="module")
def report(tmp_path_factory):
    pytest.importorskip("mypy")
    path = tmp_path_factory.mktemp("typing") / "rejected.py"
    path.write_text(PRELUDE + "".join(line + "\n" for line, _ in REJECTED))
    out = run_mypy(str(path)).stdout
    first = PRELUDE.count("\n") + 1
    by_line = {}
    for row in out.splitlines():
        parts = row.split(":", 3)
        if len(parts) == 4 and parts[1].isdigit() and parts[2].strip() == "error":
            by_line.setdefault(int(parts[1]) - first, []).append(parts[3])
    return by_line, out


@pytest.mark.parametrize("index", range(len(REJECTED)), ids=[line for line, _ in REJECTED])
def test_stubs_reject(report, index):
    by_line, out = report
    line, why = REJECTED[index]
    errors = by_line.get(index, [])
    assert any(why.lower() in e.lower() for e in errors), f"{line!r} was not rejected for {why!r}:\n{out}"


def test_prelude_and_typed_program_pass():
    pytest.importorskip("mypy")
    out = run_mypy(os.path.join(HERE, "typed_program.py"), "--strict")
    assert out.returncode == 0, out.stdout
