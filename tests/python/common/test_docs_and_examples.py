"""The README's code and every numbered example run as a user would run them."""
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = next(p for p in Path(__file__).resolve().parents if (p / "examples").is_dir())
EXAMPLES = sorted((ROOT / "examples").glob("[0-9][0-9]_*.py"))


def run(args, cwd, timeout=60):
    done = subprocess.run([sys.executable, *args], cwd=cwd, capture_output=True, text=True,
                          timeout=timeout, env=dict(os.environ, MPLBACKEND="Agg"))
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def test_readme_code_blocks_run_as_one_program(namespace, tmp_path):
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    blocks = re.findall(r"```python\n(.*?)```", readme, re.S)
    assert len(blocks) >= 3
    program = tmp_path / "readme.py"
    program.write_text("\n".join(blocks), encoding="utf-8")
    lines = run([str(program)], tmp_path).splitlines()
    assert re.fullmatch(r"0 True \d+", lines[0])
    assert lines[2:4] == ["0", "0"]            # StartPos, then its wait
    assert lines[-1] == "100.0 Idle"           # the Pythonic block's move


@pytest.mark.parametrize("example", EXAMPLES, ids=[p.stem for p in EXAMPLES])
def test_example_runs(example, namespace, tmp_path):
    run([str(example)], tmp_path)
