"""Which library the package loads."""
import os
import shutil
import subprocess
import sys

import pytest

import vornelfocus as vf

CHOSEN = os.environ.get("VORNELFOCUS_LIBRARY")
needs_chosen = pytest.mark.skipif(not CHOSEN, reason="VORNELFOCUS_LIBRARY names no library")


def _loaded_with(environment):
    program = "import vornelfocus; print(vornelfocus.library_path)"
    return subprocess.run(
        [sys.executable, "-c", program], env=environment, capture_output=True, text=True
    )


@needs_chosen
def test_the_library_named_by_the_environment_is_loaded():
    assert vf.library_path == CHOSEN


def test_a_library_that_cannot_be_loaded_is_named_in_the_error():
    environment = dict(os.environ, VORNELFOCUS_LIBRARY="/nonexistent/libvornelfocus.so.1")
    run = _loaded_with(environment)
    assert run.returncode != 0
    assert "ImportError: vornelfocus: cannot load the library: /nonexistent/" in run.stderr
    assert "VORNELFOCUS_LIBRARY names it. Set the environment variable VORNELFOCUS_LIBRARY" in (
        run.stderr
    )


def test_what_pip_leaves_in_the_source_tree_is_ignored():
    # pip builds in the tree it is given: its build/ and egg-info folders.
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    git = ["git", "-C", source]
    found = shutil.which("git") and subprocess.run(git + ["rev-parse"], capture_output=True)
    if not found or found.returncode:
        pytest.skip("not in a git checkout")
    left = ["build/lib/vornelfocus/__init__.py", "vornelfocus.egg-info/PKG-INFO"]
    run = subprocess.run(
        git + ["check-ignore", "--no-index"] + left, capture_output=True, text=True
    )
    assert run.stdout.split() == left, run.stderr


@needs_chosen
def test_without_the_environment_the_library_beside_the_package_is_loaded(tmp_path):
    package = os.path.dirname(vf.__file__)
    copy = tmp_path / "vornelfocus"
    shutil.copytree(package, copy, ignore=shutil.ignore_patterns("__pycache__"))
    beside = copy / os.path.basename(vf._library.FILE_NAME)
    shutil.copy(CHOSEN, beside)
    environment = {k: v for k, v in os.environ.items() if k != "VORNELFOCUS_LIBRARY"}
    environment["PYTHONPATH"] = str(tmp_path)
    run = _loaded_with(environment)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == str(beside)
