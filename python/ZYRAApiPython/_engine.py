"""Where the simulated engine installed with this package lives."""
import os

_HERE = os.path.dirname(os.path.abspath(__file__))


def engine_dir() -> str:
    """The folder holding the engine executable: pass it to CreateDevice."""
    return _HERE


def engine_path() -> str:
    """The engine executable itself (``ZYRAEngine``)."""
    return os.path.join(_HERE, "ZYRAEngine")
