"""What the generators in tools/ share."""
import os


def write(path, text):
    """Writes text to path unless the file holds it already, so that an
    unchanged output keeps its time and rebuilds nothing."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
