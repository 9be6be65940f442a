"""The module generator (tools/genmodule.py): manifests it refuses, and the
parts of its output that the build and the binding rely on."""
import pathlib
import re
import subprocess
import sys

import pytest

TOOL = pathlib.Path(__file__).resolve().parents[3] / "tools" / "genmodule.py"

MANIFEST = """
[module]
name = "{name}"
id = {id}
version = {version}
error-block = 0x40000
error-prefix = "{name}"
binding-order = {order}

[members]
part = {{ class = "{name}Part", stub = true }}
tool = "{name}Tool"

[commands]
{commands}
"""


def manifest(root, folder, name="Scratch", id=40, version="[3, 6, 0, 0]", order=5,
             commands="GetVersion = 0\nStart = { id = 7, note = \"and its ramp forms\" }"):
    path = root / "api" / folder / "module.toml"
    path.parent.mkdir(parents=True)
    path.write_text(MANIFEST.format(name=name, id=id, version=version, order=order,
                                    commands=commands))
    return path


def run(*args):
    return subprocess.run([sys.executable, str(TOOL), *map(str, args)], capture_output=True, text=True)


@pytest.mark.parametrize("kwargs, message", [
    ({"commands": "A = 3\nB = 3"}, "a command id is given twice"),
    ({"version": "[3, 6, 0]"}, "version has four numbers"),
])
def test_bad_manifest_is_refused(tmp_path, kwargs, message):
    result = run("cmake", manifest(tmp_path, "scratch", **kwargs), "--out", tmp_path / "m.cmake")
    assert result.returncode != 0
    assert message in result.stderr


def test_two_modules_in_one_binding_place_are_refused(tmp_path):
    a = manifest(tmp_path, "a", name="A", order=3)
    b = manifest(tmp_path, "b", name="B", order=3)
    result = run("binding", a, b, "--out", tmp_path / "modules.i")
    assert result.returncode != 0
    assert "binding-order" in result.stderr


def test_modules_follow_binding_order_and_members_are_taken_over_before_the_class(tmp_path):
    late = manifest(tmp_path, "late", name="Late", order=9)
    early = manifest(tmp_path, "early", name="Early", order=2)
    assert run("binding", late, early, "--out", tmp_path / "modules.i").returncode == 0
    lines = (tmp_path / "modules.i").read_text().splitlines()
    index = {line: i for i, line in enumerate(lines)}
    # SWIG applies the taking-over typemap only to a class read after it.
    for name in ("Early", "Late"):
        assert index[f"ZYRA_MEMBER_OBJECT(zyraApiPython::{name}Part, part)"] < \
            index[f'%include "zyraApiPython/{name}.h"']
        assert index[f"ZYRA_MODULE_KEEPS_DEVICE({name})"] < index[f'%include "zyraApiPython/{name}.h"']
    assert index['%include "zyraApiPython/EarlyMembers.h"'] < index['%include "zyraApiPython/Late.h"']
    # The stub member has no header of its own; the hand-written member has.
    assert '%include "zyraApiPython/EarlyPart.h"' not in index
    assert '%include "zyraApiPython/EarlyTool.h"' in index

    assert run("package", late, early, "--out", tmp_path / "_modules.py").returncode == 0
    owners = {}
    exec((tmp_path / "_modules.py").read_text(), owners)
    assert owners["MEMBER_OBJECTS"] == {"Early": ("part", "tool"), "Late": ("part", "tool")}


def test_command_header_carries_the_manifest_ids(tmp_path):
    assert run("native", manifest(tmp_path, "scratch"), "--gen", tmp_path / "gen").returncode == 0
    header = (tmp_path / "gen" / "api" / "scratch" / "ScratchCommands.h").read_text()
    for line in ["namespace zyraApi::scratch {",
                 "constexpr uint32_t kModuleId = 40;",
                 "inline constexpr QxApiVersion kApiVersion = {3, 6, 0, 0};",
                 "constexpr int32_t kErrorBlock = 0x40000;",
                 "    kGetVersion = 0,",
                 "constexpr uint32_t kLastCommand = kStart;"]:
        assert line in header.splitlines()
    assert re.search(r"^    kStart = 7, +// and its ramp forms$", header, re.M)
