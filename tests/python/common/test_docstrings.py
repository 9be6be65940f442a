"""Docstrings and help(): every method of the proxy classes says its forms,
arguments and result codes (generated from the docs tables by
tools/gendocs.py); the extension's flat functions keep none; help() of the
package shows its classes while every name stays importable."""
import pathlib
import pydoc
import subprocess
import sys

import pytest

import _ZYRAApiPython
import ZYRAApiPython as Z
from ZYRAApiPython import ZYRAApiPython as proxy

TOOL = pathlib.Path(__file__).resolve().parents[3] / "tools" / "gendocs.py"


def proxy_methods():
    for cname, cls in vars(proxy).items():
        if isinstance(cls, type) and cls.__module__ == proxy.__name__:
            for name, value in vars(cls).items():
                if not name.startswith("_") and isinstance(value, (staticmethod, type(proxy_methods))):
                    yield cname, name, getattr(cls, name)


def test_every_proxy_method_has_a_docstring_headed_by_its_forms():
    missing = [f"{c}.{n}" for c, n, f in proxy_methods()
               if not (f.__doc__ or "").startswith(f"{n}(")]
    assert not missing, missing
    assert len(list(proxy_methods())) >= 440


def test_the_extensions_functions_keep_no_docstring():
    documented = [n for n in dir(_ZYRAApiPython)
                  if type(getattr(_ZYRAApiPython, n)).__name__ == "builtin_function_or_method"
                  and getattr(_ZYRAApiPython, n).__doc__ is not None]
    assert documented == []


# method, what its docstring must say, what it must not
CASES = [
    (Z.Motion.StartPos, ["StartPos(cmd: Motion_PosCommand) -> int",
                         "StartPos(count: int, cmds: list[Motion_PosCommand]) -> int",
                         "absolute target [u]", "301 ", "1555 ", "1556 ", "1548 "], []),
    (Z.Motion.StartJog_TimedJog, ["list[Motion_TimedJogCommand]", "runTimeMilliseconds [ms]"], []),
    (Z.Motion.Wait_TimeMilli, ["timeoutMilliseconds: int", "[ms]", "65616 ",
                               "CoreMotionErrorCode_WaitTimeout"], ["1556 "]),
    (Z.Motion.Wait_AxisSel_TimeMilli, ["axes: AxisSelection", "1547 ", "1549 ", "65616 "], []),
    (Z.Motion.Stop_Dec, ["dec: float", "deceleration [u/s²]"], ["65616 "]),
    (Z.ZYRAApi.CreateDevice, ["enginePath: str, deviceType: int = DeviceType.DeviceTypeNormal, "
                              "waitTime: int = 0, core: int = -1) -> int", "[ms]", "1283 "], ["301 "]),
    (Z.ZYRAApi.SetWatchdog, ["SetWatchdog(watchdog: int) -> int",
                             "SetWatchdog(deviceId: int, watchdog: int) -> int",
                             "(deviceId, watchdog) the watchdog of device deviceId."], []),
    (Z.ZYRAApi.SleepAtEngine, ["microseconds: int", "[µs]"], []),
    (Z.ZYRAApi.ErrorToString, ["ErrorToString(errorCode: int) -> str"], ["Result codes"]),
    (Z.AxisControl.GetAxisCommandMode, ["mode: intArray | intp | pointer", "intp box"], []),
    (Z.AxisControl.GetPosFeedback, ["value: doubleArray | doublep | pointer", "[u]"], []),
    (Z.Profile.SetupTrapezoidal, ["startingVelocity: float = 0", "acc", "[u/s²]"], ["Result codes"]),
    (Z.CoreMotionStatus.GetAxesStatus, ["GetAxesStatus(index: int) -> CoreMotionAxisStatus",
                                        "array field axesStatus"], []),
    (Z.intArray.frompointer, ["-> intArray", "without a copy"], []),
    (Z.doublep.value, ["value() -> float"], []),
]


@pytest.mark.parametrize("method, says, not_says", CASES,
                         ids=[c[0].__qualname__ for c in CASES])
def test_docstring_says(method, says, not_says):
    doc = " ".join(method.__doc__.split())  # as read, whatever the line breaks
    for text in says:
        assert text in doc, f"{text!r} not in:\n{doc}"
    for text in not_says:
        assert text not in doc, f"{text!r} in:\n{doc}"


@pytest.mark.parametrize("field, starts", [
    (Z.Profile.velocity, "float: [u/s]"),
    (Z.Motion_TimedJogCommand.runTimeMilliseconds, "float: [ms]"),
    (Z.CoreMotion.motion, "Motion: moves"),
    (Z.EngineStatus.state, "int: EngineState_"),
])
def test_field_docs_give_type_and_unit(field, starts):
    assert field.__doc__.startswith(starts), field.__doc__


def test_help_of_the_package_shows_its_classes():
    text = pydoc.render_doc(Z, renderer=pydoc.plaintext)
    classes = text[text.index("\nCLASSES\n"):]
    for name in ("ZYRAApi", "CoreMotion", "Motion", "Motion_PosCommand", "intp", "Profile"):
        assert f"class {name}(builtins.object)" in classes, name
    core = pydoc.render_doc(Z.CoreMotion, renderer=pydoc.plaintext)
    assert "The core-motion module" in core and "GetStatus(status: CoreMotionStatus) -> int" in core


def test_every_name_stays_importable_with_a_star():
    names = {}
    exec("from ZYRAApiPython import *", names)
    flat = [n for n, v in vars(_ZYRAApiPython).items() if type(v) is int and not n.startswith("_")]
    assert len(flat) > 600
    missing = [n for n in flat + ["ZYRAApi", "CoreMotion", "intp", "engine_dir", "engine_path",
                                  "ZYRAApi_ErrorToString", "intArray_frompointer"] if n not in names]
    assert missing == []


def run_gendocs(tmp_path, docs):
    table = tmp_path / "docs.txt"
    table.write_text(docs)
    proxy_file = tmp_path / "proxy.py"
    proxy_file.write_text("class X(object):\n    def F(self, a):\n        return 0\n")
    tree = tmp_path / "tree.xml"
    tree.write_text(TREE)
    return subprocess.run([sys.executable, str(TOOL), str(tree), str(proxy_file), "--docs", str(table)],
                          capture_output=True, text=True), proxy_file


TREE = """<top><class><attributelist><attribute name="sym_name" value="X"/></attributelist>
<cdecl><attributelist><attribute name="sym_name" value="F"/><attribute name="kind" value="function"/>
<attribute name="type" value="int"/><attribute name="decl" value="f(int)."/>
<parmlist><parm><attributelist><attribute name="type" value="int"/><attribute name="name" value="a"/>
</attributelist></parm></parmlist></attributelist></cdecl></class></top>"""


@pytest.mark.parametrize("docs, error", [
    ("arg a  the a.\n", "no op line for X.F"),                      # an operation without text
    ("op X.F  Does F.\n", "no text for argument a of X.F"),        # an argument without text
    ("op X.F  Does F.\narg a  the a.\ncodes X.F  99999\n", "99999"),  # a code no table knows
    ("op X.F Does F.\n", "two spaces"),                             # name and text run together
])
def test_gendocs_refuses_an_incomplete_table(tmp_path, docs, error):
    done, _ = run_gendocs(tmp_path, docs)
    assert done.returncode != 0 and error in done.stderr, done.stderr


def test_gendocs_writes_the_docstring_into_the_proxy(tmp_path):
    done, proxy_file = run_gendocs(tmp_path, "op X.F  Does F.\narg a  the a [ms].\n")
    assert done.returncode == 0, done.stderr
    namespace = {}
    exec(proxy_file.read_text(), namespace)
    doc = namespace["X"].F.__doc__
    assert doc.startswith("F(a: int) -> int") and "Does F." in doc and "the a [ms]." in doc
    assert namespace["X"]().F(1) == 0
