"""The README's Python quick start runs as shown: its block, given the
host's grab and move_focus, focuses a simulated camera."""
import pathlib
import re

import captures as c

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def readme_block(language):
    """The README's first block of the language, as it stands."""
    text = README.read_text(encoding="utf-8")
    found = re.search(r"^```" + language + r"\n(.*?)^```", text, re.S | re.M)
    assert found, "README.md has no %s block" % language
    return found.group(1)


def test_the_python_quick_start_moves_near_the_focus():
    camera = c.Camera(1230)
    moved = []
    host = {"grab": camera.capture, "move_focus": moved.append}
    exec(compile(readme_block("python"), str(README), "exec"), host)
    assert len(moved) == 1 and abs(moved[0] - 1230) <= 50
    assert host["step"].message.startswith("move to %d" % moved[0])
