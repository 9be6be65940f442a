"""The engine's file logs read back (``Log.StartLog`` writes them).

- ``read(path)``: the columns of a file log as numpy arrays, by column name
  ("Cycle", "Time[ms]", "Axis0_commandPos", ...), with the header lines set by
  ``Log.SetLogHeader`` in ``.header``.
- ``plot(path, png)``: positions and velocities over time saved as a picture
  (needs matplotlib: ``pip install ZYRAApiPython[demo]``).

A file log is the header lines, then the title line (the column names, the
first two "Cycle" and "Time[ms]", separated by the channel's delimiter), then
one row per sample. Files of a log that went on in further files
("name_1.csv", ...) are read one by one.
"""
from __future__ import annotations

import importlib
import os
import re
from typing import Any, Dict, List, Optional, Union

import numpy as np
import numpy.typing as npt

__all__ = ["LogColumns", "read", "plot"]

_TITLE = re.compile(r"^Cycle(.{1,7}?)Time\[ms\]")

PathLike = Union[str, "os.PathLike[str]"]


class LogColumns(Dict[str, npt.NDArray[np.generic]]):
    """The columns of a file log by name, in file order; ``header`` holds the
    lines above the title line and ``delimiter`` what separates the cells."""

    header: List[str]
    delimiter: str

    def __init__(self) -> None:
        super().__init__()
        self.header = []
        self.delimiter = ","


def _column(cells: List[str], name: str) -> npt.NDArray[np.generic]:
    if name == "Cycle" or all(re.fullmatch(r"-?\d+", c) for c in cells):
        return np.array([int(c) for c in cells], dtype=np.int64)
    return np.array([float(c) for c in cells], dtype=np.float64)


def read(path: PathLike, delimiter: Optional[str] = None) -> LogColumns:
    """The columns of the file log at path. The delimiter is taken from the
    title line unless given. ValueError when the file has no title line or a
    row with another number of cells."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for title_at, line in enumerate(lines):
        m = _TITLE.match(line)
        if m:
            break
    else:
        raise ValueError(f"{os.fspath(path)}: no title line (Cycle, Time[ms], ...)")
    delim = delimiter if delimiter is not None else m.group(1)
    names = line.split(delim)
    trailing = names[-1] == ""  # the delimiter also ends each line
    if trailing:
        names.pop()
    rows = []
    for number, row in enumerate(lines[title_at + 1:], title_at + 2):
        if not row:
            continue
        cells = row.split(delim)
        if trailing and cells and cells[-1] == "":
            cells.pop()
        if len(cells) != len(names):
            raise ValueError(f"{os.fspath(path)}:{number}: {len(cells)} cells, "
                             f"{len(names)} columns")
        rows.append(cells)
    out = LogColumns()
    out.header = lines[:title_at]
    out.delimiter = delim
    for i, name in enumerate(names):
        out[name] = _column([r[i] for r in rows], name)
    return out


def plot(path: PathLike, png: PathLike) -> str:
    """Saves the positions (columns ending in "Pos") and velocities (ending in
    "Velocity") of the file log at path over its time column into png, and
    returns png's path. ImportError when matplotlib is not installed."""
    try:  # an optional extra: imported by name, so that no type check needs it
        matplotlib: Any = importlib.import_module("matplotlib")
        matplotlib.use("Agg")
        plt: Any = importlib.import_module("matplotlib.pyplot")
    except ImportError as e:
        raise ImportError("logs.plot needs matplotlib (pip install ZYRAApiPython[demo])") from e
    columns = read(path)
    t = columns["Time[ms]"]
    positions = [n for n in columns if n.endswith("Pos")]
    velocities = [n for n in columns if n.endswith("Velocity")]
    fig, (top, bottom) = plt.subplots(2, 1, sharex=True, figsize=(7, 5))
    for name in positions:
        top.plot(t, columns[name], label=name)
    for name in velocities:
        bottom.plot(t, columns[name], label=name)
    top.set_ylabel("position")
    bottom.set_ylabel("velocity")
    bottom.set_xlabel("time [ms]")
    for ax, names in ((top, positions), (bottom, velocities)):
        if names:
            ax.legend(fontsize="small")
    top.set_title(os.path.basename(os.fspath(path)))
    fig.tight_layout()
    fig.savefig(png, dpi=100)
    plt.close(fig)
    return os.fspath(png)
